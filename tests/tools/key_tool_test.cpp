// SPDX-License-Identifier: GPL-3.0-or-later
// The build-time tools' libraries: key files, the Montgomery exponentiation
// the key tool signs with, the public-key header, the store packer's folder
// walk and the data-file writer's manifest.
#include "tools/data_file_writer/data_file_manifest.h"
#include "tools/key_tool/montgomery_modexp.h"
#include "tools/key_tool/rsa_key_pair.h"
#include "tools/store_packer/resource_store_packer.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace qndl {
namespace {

// Runs the build tools' libraries on small inputs made on the spot and compares results and exact
// error texts. The modular-power test draws its numbers through randomNumber, which fills the
// given count of 32-bit words from a seeded generator, so a failing round comes back on the next
// run. The key tests pass fresh keys through their text form, and the folder and manifest tests
// first write their files into a scratch directory.
vlong randomNumber(std::mt19937& rng, size_t words) {
    std::vector<uint32_t> w(words);
    for (uint32_t& x : w) x = static_cast<uint32_t>(rng());
    vlong v;
    v.fromWords(w.data(), words);
    return v;
}

TEST(MontgomeryModexpTest, AgreesWithThePlainForm) {
    std::mt19937 rng(1453);
    for (size_t words : {size_t{1}, size_t{2}, size_t{7}, size_t{23}}) {
        for (int round = 0; round < 4; ++round) {
            // Montgomery reduction needs an odd modulus. Adding 2 rules out 0 and 1, and the next
            // line makes an even sum odd: a draw of 0 becomes 2, then 3.
            vlong modulus = randomNumber(rng, words) + vlong(2);
            if (!modulus.bit(0)) modulus = modulus + vlong(1);
            // One word more than the modulus was drawn with, so the base is nearly always the
            // larger and arrives unreduced.
            const vlong base = randomNumber(rng, words + 1);
            const vlong exponent = randomNumber(rng, 2);
            EXPECT_EQ(montgomeryModexp(base, exponent, modulus), modexp(base, exponent, modulus)) << words;
        }
    }
    EXPECT_EQ(montgomeryModexp(vlong(5), vlong(0), vlong(7)), vlong(1));
}

TEST(KeyFileTest, PrivateAndPublicFilesReadBack) {
    RsaKeyPair pair;
    std::string error;
    ASSERT_TRUE(generateRsaKeyPair(pair, error)) << error;
    RsaKeyPair read;
    ASSERT_TRUE(parseKeyFileText(privateKeyFileText(pair), read, error)) << error;
    EXPECT_EQ(read.modulus, pair.modulus);
    EXPECT_EQ(read.privateExponent, pair.privateExponent);
    const std::string publicText = publicKeyFileText(pair);
    EXPECT_EQ(publicText.find("private"), std::string::npos);
    // read still carries the private exponent from the first parse, so the check after this one
    // also shows that a public file clears it.
    ASSERT_TRUE(parseKeyFileText(publicText, read, error)) << error;
    EXPECT_FALSE(read.hasPrivate());
    std::vector<unsigned char> file = {1, 2, 3};
    EXPECT_FALSE(appendDataFileSignature(file, read, error));
    EXPECT_EQ(error, "the key has no private half");
    // The generated header holds the public numbers only.
    const std::string header = publicKeysHeader({pair});
    EXPECT_NE(header.find("kBuiltInDataFileKeys"), std::string::npos);
    // 65537, the public exponent, as one 32-bit word.
    EXPECT_NE(header.find("0x00010001"), std::string::npos);
}

TEST(KeyFileTest, MalformedFilesAreRefused) {
    RsaKeyPair pair;
    std::string error;
    // A 256-bit key gives public text that is well formed but of the wrong size, which the last
    // row of the table needs.
    ASSERT_TRUE(generateRsaKeyPair(pair, error, 256)) << error;
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"", "not a signing key file"},
        {"lumo-signing-key 2\n", "not a signing key file"},
        {"lumo-signing-key 1\nmodulus 12g4\n", "malformed line in signing key file: modulus"},
        {"lumo-signing-key 1\nsecret 12\n", "malformed line in signing key file: secret"},
        {"lumo-signing-key 1\nexponent 10001\n",
         "signing key file does not hold a 1453-bit key with a one-word exponent"},
        {publicKeyFileText(pair), "signing key file does not hold a 1453-bit key with a one-word exponent"},
    };
    for (const auto& c : cases) {
        RsaKeyPair read;
        EXPECT_FALSE(parseKeyFileText(c.text, read, error));
        EXPECT_EQ(error, c.error);
    }
    EXPECT_FALSE(readKeyFile("/nonexistent/key", pair, error));
}

TEST(StorePackerTest, FolderEntriesAreNamedByRelativePath) {
    test::ScratchDir dir;
    std::filesystem::create_directories(dir.file("pictures/keys"));
    test::writeFileBytes(dir.file("b.txt"), {'b'});
    test::writeFileBytes(dir.file("pictures/keys/white.png"), {1, 2});
    std::vector<ResourceFile> files;
    std::string error;
    ASSERT_TRUE(collectResourceFolder(dir.path(), "ui/", files, error)) << error;
    // The two folders on the way to white.png give no entries of their own. The fixed positions
    // below rely on the collector's order, since directory iteration itself promises none.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "ui/b.txt");
    EXPECT_EQ(files[1].name, "ui/pictures/keys/white.png");
    EXPECT_EQ(files[1].bytes, (std::vector<unsigned char>{1, 2}));
    EXPECT_FALSE(collectResourceFolder(dir.file("missing"), "", files, error));
    // Value-initialised, so the bytes after the first are zero. The text looked for closes its
    // brace after eight values, half of a 16-byte MD5 digest.
    Md5::Digest digest{};
    digest[0] = 0xAB;
    EXPECT_NE(resourceDigestHeader(digest).find("{0xab, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}"),
              std::string::npos);
}

TEST(DataFileManifestTest, ItemsAndErrors) {
    test::ScratchDir dir;
    test::writeFileBytes(dir.file("pic.png"), {'P'});
    // Two little-endian 16-bit samples: 01 80 is 0x8001, or -32767, and FF 7F is 0x7FFF, or 32767.
    test::writeFileBytes(dir.file("note.raw"), {0x01, 0x80, 0xFF, 0x7F});
    DataFileSpec fileSpec;
    std::string error;
    ASSERT_TRUE(parseDataFileManifest("# a comment\n\ndescription\tTest\nrank\t7\nblob\tinstr_pic/a.png\tpic.png\n"
                                      "sample\tset\t0\t60\t44100\t1\tnote.raw\nsample\tset\t2\t0\t44100\t1\tnote.raw\n",
                                      dir.path(), fileSpec, error))
        << error;
    EXPECT_EQ(fileSpec.description, "Test");
    EXPECT_EQ(fileSpec.rank, 7);
    ASSERT_EQ(fileSpec.blobs.size(), 1u);
    // Both sample lines name the same set, so they join into one. Kind 0 goes to perNote with its
    // key, and kind 2 lands in fixed[1], one below its number.
    ASSERT_EQ(fileSpec.sampleSets.size(), 1u);
    EXPECT_EQ(fileSpec.sampleSets[0].perNote[0].index, 60);
    EXPECT_EQ(fileSpec.sampleSets[0].perNote[0].interleaved, (std::vector<int16_t>{-32767, 32767}));
    EXPECT_EQ(fileSpec.sampleSets[0].fixed[1].interleaved.size(), 2u);
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"rank\tmany\n", "line 1: rank is no number"},
        {"blob\ta\tmissing.png\n", "line 1: cannot read missing.png"},
        {"\npreset\tSoft\tgrand\t\t\n", "line 2: preset Soft names no instrument listed before it"},
        {"sample\tset\t4\t0\t44100\t1\tnote.raw\n", "line 1: sample needs kind 0..3, index, rate, channels and a 16-bit raw file"},
        {"colour\tred\n", "line 1: unknown item or wrong field count: colour"},
    };
    for (const auto& c : cases) {
        DataFileSpec s;
        EXPECT_FALSE(parseDataFileManifest(c.text, dir.path(), s, error));
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace qndl
