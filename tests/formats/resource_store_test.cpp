// SPDX-License-Identifier: GPL-3.0-or-later
// The resource store and its packer: entries read back as their plain
// bytes, the index limits and every broken-file message, the digest the
// build generates, and the process-wide store found through the bundle.
#include "formats/store/resource_store.h"

#include "tests/formats/data_file_fixture.h"
#include "formats/bundle_paths.h"
#include "formats/store/resource_store_layout.h"
#include "resource_store_digest.h"
#include "tests/support/test_support.h"
#include "tools/store_packer/resource_store_packer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace qndl {
namespace {

using test::Bytes;

// The bytes are moved into a mapper that the store owns, so the store does not depend on the
// caller's vector.
std::unique_ptr<PResources> storeOf(Bytes bytes) {
    return std::make_unique<PResources>(std::make_unique<test::BytesMapper>(std::move(bytes)));
}

Bytes textBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The three files cover different sizes: a short text, a picture larger than the 1000-byte buffer
// of readAllOf, and an entry with no bytes. The picture's bytes run 3, 10, 17 and so on, so a read
// that starts one byte off gives different data. Their order matters too, because the broken-file
// cases patch the first index entry.
std::vector<ResourceFile> sampleFiles() {
    Bytes large(70000);
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<unsigned char>(i * 7 + 3);
    return {{"layout.xml", textBytes("<layout/>")}, {"pictures/grand.png", large}, {"empty", {}}};
}

// Plain little-endian word at a position of a scrambled store.
void putPlainWord(Bytes& store, size_t at, uint32_t value) {
    // The store keeps its bytes scrambled with one XOR byte, so a plain value has to be scrambled
    // the same way before it is put in. The four bytes are overwritten in place, lowest first, and
    // must already exist.
    for (size_t i = 0; i < 4; ++i)
        store[at + i] = static_cast<unsigned char>(value >> (8 * i)) ^ kResourceScrambleByte;
}

// Reads from the current position and not from the start, which lets a test seek first and then
// compare the rest. A read of zero bytes ends the loop, so the 70000-byte entry takes at least 70
// reads.
Bytes readAllOf(UStream& s) {
    Bytes out;
    unsigned char buf[1000];
    while (size_t n = s.read(buf, sizeof buf)) out.insert(out.end(), buf, buf + n);
    return out;
}

TEST(ResourceStoreTest, EntriesReadAsTheirPlainBytes) {
    const auto files = sampleFiles();
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(packResourceStore(files, bytes, error)) << error;
    // Scrambled on disk: the magic is not readable as it stands.
    EXPECT_NE(std::string(bytes.begin(), bytes.begin() + 16), kResourceStoreMagic);
    const auto store = storeOf(bytes);
    ASSERT_TRUE(store->isValid()) << store->failureText();
    EXPECT_EQ(store->entryCount(), files.size());
    for (const ResourceFile& f : files) {
        SCOPED_TRACE(f.name);
        ASSERT_TRUE(store->contains(f.name));
        auto s = store->openStream(f.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(readAllOf(*s), f.bytes);
        EXPECT_TRUE(s->endReached());
        // Back to the middle and again: the same plain bytes.
        ASSERT_TRUE(s->seek(static_cast<int64_t>(f.bytes.size() / 2), 0));
        // For the empty entry the middle is position 0, and both sides are empty.
        EXPECT_EQ(readAllOf(*s), Bytes(f.bytes.begin() + static_cast<std::ptrdiff_t>(f.bytes.size() / 2), f.bytes.end()));
        // Never outside the entry.
        EXPECT_FALSE(s->seek(static_cast<int64_t>(f.bytes.size()) + 1, 0));
        EXPECT_FALSE(s->seek(-1, 0));
        // The second argument says where the offset counts from: 0 is the start of the entry and 2
        // is its end. The end itself is a valid position, and one byte beyond it is refused from
        // either side.
        EXPECT_FALSE(s->seek(1, 2));
        EXPECT_TRUE(s->seek(0, 2));
    }
    EXPECT_FALSE(store->contains("Layout.xml"));  // exact names
}

TEST(ResourceStoreTest, MissingEntryGivesNoStream) {
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(packResourceStore(sampleFiles(), bytes, error));
    const auto store = storeOf(bytes);
    // Only the difference is compared, as other tests may have raised warnings before. A missing
    // name gives a null stream and exactly one warning.
    const int warnings = warningCount();
    EXPECT_EQ(store->openStream("nothing.png"), nullptr);
    EXPECT_EQ(warningCount(), warnings + 1);
}

TEST(ResourceStoreTest, LaterEntryOfTheSameNameWins) {
    // The entries go straight to the encoder because packResourceStore refuses a name that is
    // listed twice.
    const auto store = storeOf(encodeResourceStore({{"a", textBytes("first")}, {"a", textBytes("second")}}));
    ASSERT_TRUE(store->isValid());
    EXPECT_EQ(readAllOf(*store->openStream("a")), textBytes("second"));
}

// The names differ and the contents are tiny, so the number of entries is the only thing that
// matters to a test.
std::vector<ResourceFile> manyFiles(size_t count) {
    std::vector<ResourceFile> files;
    for (size_t i = 0; i < count; ++i) files.push_back({"entry" + std::to_string(i), textBytes("x")});
    return files;
}

// The bytes come from a function, so each store is built when its own test runs and not when the
// table of cases is set up.
struct BrokenStoreCase {
    const char* what;
    std::function<Bytes()> make;
    const char* failure;  // "" when the store is valid
};

class BrokenStoreTest : public ::testing::TestWithParam<BrokenStoreCase> {};

TEST_P(BrokenStoreTest, GivesItsMessage) {
    const auto store = storeOf(GetParam().make());
    EXPECT_EQ(store->failureText(), GetParam().failure);
    EXPECT_EQ(store->isValid(), std::string(GetParam().failure).empty());
    // A store that failed must not expose the entries it had read before the failure, so its count
    // has to be zero.
    if (!store->isValid()) {
        EXPECT_EQ(store->entryCount(), 0u);
    }
}

Bytes sampleStore() { return encodeResourceStore(sampleFiles()); }
// The length must not exceed the size of the sample store, or the end iterator would lie outside
// the vector.
Bytes sampleStorePrefix(size_t length) {
    const Bytes b = sampleStore();
    return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(length));
}
// The index follows 16 bytes of magic and the 4-byte entry count at offset 16.
constexpr size_t kFirstEntry = 20;  // first index entry

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenStoreTest,
    ::testing::Values(
        BrokenStoreCase{"1000 entries", [] { return encodeResourceStore(manyFiles(1000)); }, ""},
        BrokenStoreCase{"1001 entries",
                        [] {
                            // The encoder gets 1000 entries and only the count is patched, so the
                            // refusal has to come from the count itself. The message shows it in
                            // hexadecimal: 1001 is 3e9.
                            Bytes b = encodeResourceStore(manyFiles(1000));
                            putPlainWord(b, 16, 1001);
                            return b;
                        },
                        "corrupt rsrc file (err 2 - 3e9)"},
        BrokenStoreCase{"999-byte name",
                        [] { return encodeResourceStore({{std::string(999, 'n'), textBytes("x")}}); }, ""},
        BrokenStoreCase{"1000-byte name",
                        [] { return encodeResourceStore({{std::string(1000, 'n'), textBytes("x")}}); },
                        "corrupt rsrc file (err 3)"},
        BrokenStoreCase{"empty file", [] { return Bytes(); }, "corrupt rsrc file"},
        BrokenStoreCase{"wrong magic",
                        [] {
                            Bytes b = sampleStore();
                            // Changes one bit inside the 16-byte magic.
                            b[3] ^= 1;
                            return b;
                        },
                        "corrupt rsrc file"},
        BrokenStoreCase{"no count", [] { return sampleStorePrefix(18); },
                        "corrupt rsrc file"},
        BrokenStoreCase{"index cut in an entry's fields",
                        [] { return sampleStorePrefix(30); },
                        "corrupt rsrc file (err 6 - truncated index)"},
        BrokenStoreCase{"entry beyond the file",
                        [] {
                            Bytes b = sampleStore();
                            // The word 4 bytes into an entry is its size. A size equal to the
                            // whole file can't fit, because the entry's data starts after the
                            // header and the index.
                            putPlainWord(b, kFirstEntry + 4, static_cast<uint32_t>(b.size()));
                            return b;
                        },
                        "corrupt rsrc file (err 7 - entry 0 outside the file)"},
        BrokenStoreCase{"negative offset",
                        [] {
                            Bytes b = sampleStore();
                            // Read as a signed 32-bit number this offset is -16, which lies before
                            // the start of the file.
                            putPlainWord(b, kFirstEntry, 0xFFFFFFF0u);
                            return b;
                        },
                        "corrupt rsrc file (err 7 - entry 0 outside the file)"},
        BrokenStoreCase{"offset and size that overflow 32 bits",
                        [] {
                            Bytes b = sampleStore();
                            // Each value is a positive 32-bit number, but their sum, 0xFFFFFFE0,
                            // is -32 when held in a signed 32-bit integer. It would then pass a
                            // plain comparison with the file size, so the range check has to add
                            // in a wider type.
                            putPlainWord(b, kFirstEntry, 0x7FFFFFF0u);
                            putPlainWord(b, kFirstEntry + 4, 0x7FFFFFF0u);
                            return b;
                        },
                        "corrupt rsrc file (err 7 - entry 0 outside the file)"},
        BrokenStoreCase{"wrong index marker",
                        [] {
                            // A single entry with a one-byte name makes the marker easy to find:
                            // 20 bytes of header, 28 for the entry's fixed part and 1 for the name
                            // put it at offset 49.
                            Bytes b = encodeResourceStore({{"a", textBytes("abcd")}});
                            putPlainWord(b, kFirstEntry + 28 + 1, 0x1235);
                            return b;
                        },
                        "corrupt rsrc file (err 4)"},
        BrokenStoreCase{"wrong end marker",
                        [] {
                            Bytes b = sampleStore();
                            // The end marker is the last thing in the file, so changing the final
                            // byte damages it and nothing else.
                            b[b.size() - 1] ^= 1;
                            return b;
                        },
                        "corrupt rsrc file (err (5)"},
        BrokenStoreCase{"no end marker", [] {
                            const Bytes b = sampleStore();
                            // Drops the four bytes of the end marker and leaves the index and the
                            // entry data whole.
                            return Bytes(b.begin(), b.end() - 4);
                        },
                        "corrupt rsrc file (err (5)"}),
    [](const auto& info) {
        // Names of parameterized tests may hold only letters, digits and underscores, so "1000
        // entries" becomes "1000_entries". The names must also stay unique after the change, which
        // a new case has to respect. The cast is needed because isalnum is undefined for negative
        // char values.
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(ResourceStoreTest, BuiltStoreMatchesItsGeneratedDigest) {
    // The store and the digest header both come from the build, so they match only when they were
    // generated together.
    const Bytes built = test::readFileBytes(LUMO_BUILT_RESOURCE_STORE);
    ASSERT_FALSE(built.empty());
    auto store = storeOf(built);
    ASSERT_TRUE(store->isValid()) << store->failureText();
    EXPECT_TRUE(store->contains("licence.txt"));
    EXPECT_TRUE(store->digestMatches(kExpectedResourceDigest));
    // Any one stored byte changed, in the index or inside entry data.
    for (size_t at : {size_t{0}, built.size() / 2, built.size() - 1}) {
        Bytes changed = built;
        // Flips one bit in the first, the middle and the last byte in turn. Damage to the first
        // byte breaks the magic as well, so digestMatches must also answer false for a store that
        // is not valid.
        changed[at] ^= 0x40;
        EXPECT_FALSE(storeOf(changed)->digestMatches(kExpectedResourceDigest)) << "byte " << at;
    }
}

// Sets the bundle folder for the life of the object.
class BundleFolderOverride {
public:
    // The last argument makes setenv replace a value that is already there.
    explicit BundleFolderOverride(const std::string& folder) { setenv(kBundleFolderVariable, folder.c_str(), 1); }
    ~BundleFolderOverride() { unsetenv(kBundleFolderVariable); }
};

TEST(ResourceStoreTest, ProcessStoreComesFromTheBundle) {
    test::ScratchDir bundle;
    // The variable has to be set before the first acquire, which is when the store is looked up.
    // Declared after the scratch folder, this object is destroyed first, so the variable never
    // names a folder that has already gone.
    BundleFolderOverride overrideFolder(bundle.path());
    std::filesystem::create_directories(bundle.file(kBundleResourcesPath));
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(packResourceStore(sampleFiles(), bytes, error));
    test::writeFileBytes(bundle.file(std::string(kBundleResourcesPath) + "/presources.dat"), bytes);

    // The process-wide store counts its holders. Two calls to acquire give the same object, the
    // first release leaves one holder, and the second leaves none, so the store is dropped.
    PResources* first = PResources::acquire();
    ASSERT_TRUE(first->isValid()) << first->failureText();
    EXPECT_EQ(PResources::acquire(), first);
    PResources::release();
    EXPECT_EQ(&PResources::get(), first);  // one holder left
    EXPECT_TRUE(PResources::get().contains("layout.xml"));
    PResources::release();
    // Mapped again by the next first holder.
    std::filesystem::remove(bundle.file(std::string(kBundleResourcesPath) + "/presources.dat"));
    // The file is gone, so a valid store here would mean that the old mapping had been kept. A
    // failed acquire still returns an object and counts as a holder, so it needs its own release.
    PResources* again = PResources::acquire();
    EXPECT_FALSE(again->isValid());
    // Searching backwards from position 0 finds only a match at the very start, so this tests the
    // beginning of the message and leaves the rest open.
    EXPECT_EQ(again->failureText().rfind("could not map resources: could not open ", 0), 0u) << again->failureText();
    EXPECT_EQ(again->openStream("layout.xml"), nullptr);
    PResources::release();
}

TEST(ResourceStoreTest, PackerRefusesWhatTheStoreCannotRead) {
    // The limits match those of the reader: at most 1000 entries and names of at most 999 bytes.
    // The packer is stricter about repeated names, which the reader accepts by letting the later
    // entry win, and it also refuses an empty list.
    const struct {
        std::vector<ResourceFile> files;
        const char* error;
    } cases[] = {
        {{}, "a resource store needs at least one entry"},
        {manyFiles(1001), "1001 entries, at most 1000 fit a resource store"},
        {{{std::string(1000, 'n'), {}}}, "entry name of 1000 bytes: names have 1 to 999 bytes"},
        {{{"", {}}}, "entry name of 0 bytes: names have 1 to 999 bytes"},
        {{{"a", {}}, {"a", {}}}, "entry name listed twice: a"},
    };
    for (const auto& c : cases) {
        Bytes out;
        std::string error;
        EXPECT_FALSE(packResourceStore(c.files, out, error));
        EXPECT_EQ(error, c.error);
        // A refused list must leave no partly written store behind.
        EXPECT_TRUE(out.empty());
    }
}

}  // namespace
}  // namespace qndl
