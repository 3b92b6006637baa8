// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/key_tool/rsa_key_pair.h"

#include "bas/md5.h"
#include "bas/string_utils.h"
#include "tools/key_tool/montgomery_modexp.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace qndl {

namespace {

constexpr size_t kModulusWords = kDataFileKeyWords;

bool randomWords(uint32_t* words, size_t count, std::string& error) {
    unsigned char* bytes = reinterpret_cast<unsigned char*>(words);
    size_t done = 0;
    const size_t want = count * sizeof(uint32_t);
    while (done < want) {
        const ssize_t n = getrandom(bytes + done, want - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::string("no random bytes: ") + std::strerror(errno);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

constexpr unsigned kSmallPrimes[] = {3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67,
                                     71, 73, 79, 83, 89, 97, 101, 103, 107, 109, 113, 127, 131, 137, 139, 149};

unsigned remainderOf(const vlong& value, unsigned divisor) {
    uint32_t r = 0;
    (value % vlong(divisor)).toWords(&r, 1);
    return r;
}

// Miller-Rabin with random bases; value odd and large.
bool probablyPrime(const vlong& value, int rounds, std::string& error, bool& failed) {
    const vlong one(1);
    const vlong minusOne = value - one;
    vlong odd = minusOne;
    unsigned shifts = 0;
    while (!odd.bit(0)) {
        odd = odd / vlong(2);
        ++shifts;
    }
    const size_t words = value.wordCount();
    std::vector<uint32_t> baseWords(words);
    for (int round = 0; round < rounds; ++round) {
        if (!randomWords(baseWords.data(), words - 1, error)) {
            failed = true;
            return false;
        }
        baseWords[words - 1] = 0;
        vlong base;
        base.fromWords(baseWords.data(), words);
        base = base + vlong(2);  // 2 <= base < value
        vlong x = montgomeryModexp(base, odd, value);
        if (x == one || x == minusOne) continue;
        bool witness = true;
        for (unsigned i = 1; i < shifts && witness; ++i) {
            x = (x * x) % value;
            if (x == minusOne) witness = false;
        }
        if (witness) return false;
    }
    return true;
}

// A prime of exactly `bits` bits with its top two bits set, p mod 65537 != 1
// (so that 65537 is invertible modulo p - 1).
bool randomPrime(unsigned bits, vlong& prime, std::string& error) {
    const size_t words = (bits + 31) / 32;
    std::vector<uint32_t> w(words);
    for (;;) {
        if (!randomWords(w.data(), words, error)) return false;
        const unsigned topBits = bits - 32 * static_cast<unsigned>(words - 1);
        uint32_t& top = w[words - 1];
        if (topBits < 32) top &= (uint32_t{1} << topBits) - 1;
        if (topBits >= 2) {
            top |= uint32_t{3} << (topBits - 2);
        } else {
            top = 1;
            w[words - 2] |= 0x80000000u;
        }
        w[0] |= 1;
        vlong candidate;
        candidate.fromWords(w.data(), words);
        for (int step = 0; step < 2000; ++step, candidate = candidate + vlong(2)) {
            if (candidate.bitLength() != bits) break;
            bool composite = false;
            for (unsigned p : kSmallPrimes) {
                if (remainderOf(candidate, p) == 0) {
                    composite = true;
                    break;
                }
            }
            if (composite || remainderOf(candidate, kSigningPublicExponent) == 1) continue;
            bool failed = false;
            if (probablyPrime(candidate, 12, error, failed)) {
                prime = candidate;
                return true;
            }
            if (failed) return false;
        }
    }
}

std::string hexOf(const vlong& value) {
    const size_t count = value.wordCount();
    if (count == 0) return "0";
    std::vector<uint32_t> w(count);
    value.toWords(w.data(), count);
    std::string text = formatString("%x", w[count - 1]);
    for (size_t i = count - 1; i-- > 0;) text += formatString("%08x", w[i]);
    return text;
}

bool parseHex(const std::string& text, vlong& value) {
    if (text.empty() || text.size() > 8 * 64) return false;
    std::vector<uint32_t> w((text.size() + 7) / 8, 0);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[text.size() - 1 - i];
        unsigned digit;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else return false;
        w[i / 8] |= digit << (4 * (i % 8));
    }
    value.fromWords(w.data(), w.size());
    return true;
}

constexpr const char* kKeyFileHeader = "lumo-signing-key 1";

}  // namespace

bool generateRsaKeyPair(RsaKeyPair& pair, std::string& error, unsigned bits) {
    if (bits < 192 || bits > 32 * kModulusWords) {
        error = "a signing modulus has 192 to 1472 bits";
        return false;
    }
    // Halves with the top two bits of each set: the product has exactly
    // `bits` bits (727 + 726 for 1453).
    vlong p, q;
    if (!randomPrime(bits - bits / 2, p, error) || !randomPrime(bits / 2, q, error)) return false;
    const vlong one(1);
    const vlong phi = (p - one) * (q - one);
    // d = (1 + k * phi) / e for the k in 1..e-1 that makes it whole.
    const unsigned e = kSigningPublicExponent;
    const uint64_t r = remainderOf(phi, e);
    uint64_t k = 1;
    while (k < e && (1 + k * r) % e != 0) ++k;
    if (k == e) {
        error = "public exponent not invertible";
        return false;
    }
    pair.modulus = p * q;
    pair.publicExponent = vlong(e);
    pair.privateExponent = (one + vlong(static_cast<unsigned>(k)) * phi) / vlong(e);
    if (pair.modulus.bitLength() != bits) {
        error = "generated modulus of the wrong size";
        return false;
    }
    return true;
}

std::string publicKeyFileText(const RsaKeyPair& pair) {
    return std::string(kKeyFileHeader) + "\nmodulus " + hexOf(pair.modulus) + "\nexponent " +
           hexOf(pair.publicExponent) + "\n";
}

std::string privateKeyFileText(const RsaKeyPair& pair) {
    return publicKeyFileText(pair) + "private " + hexOf(pair.privateExponent) + "\n";
}

bool parseKeyFileText(const std::string& text, RsaKeyPair& pair, std::string& error) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kKeyFileHeader) {
        error = "not a signing key file";
        return false;
    }
    RsaKeyPair read;
    bool haveModulus = false, haveExponent = false;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const size_t blank = line.find(' ');
        const std::string field = line.substr(0, blank);
        const std::string number = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        vlong* target = field == "modulus" ? &read.modulus
                        : field == "exponent" ? &read.publicExponent
                        : field == "private" ? &read.privateExponent
                                             : nullptr;
        if (target == nullptr || !parseHex(number, *target)) {
            error = "malformed line in signing key file: " + field;
            return false;
        }
        haveModulus |= target == &read.modulus;
        haveExponent |= target == &read.publicExponent;
    }
    if (!haveModulus || !haveExponent || read.modulus.bitLength() != kSigningModulusBits ||
        read.publicExponent.wordCount() != 1) {
        error = "signing key file does not hold a 1453-bit key with a one-word exponent";
        return false;
    }
    pair = read;
    return true;
}

bool readKeyFile(const std::string& path, RsaKeyPair& pair, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open key file " + path;
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!parseKeyFileText(text, pair, error)) {
        error += " (" + path + ")";
        return false;
    }
    return true;
}

DataFileKey dataFileKeyOf(const RsaKeyPair& pair) {
    DataFileKey key{};
    pair.modulus.toWords(key.modulus, kModulusWords);
    pair.publicExponent.toWords(&key.exponent, 1);
    return key;
}

std::string publicKeysHeader(const std::vector<RsaKeyPair>& keys) {
    std::string text =
        "// SPDX-License-Identifier: GPL-3.0-or-later\n"
        "// Generated by key_tool at build time: the public keys that signed data\n"
        "// files are checked against. Do not edit.\n"
        "#pragma once\n\n#include \"formats/store/data_file_signature.h\"\n\nnamespace qndl {\n\n"
        "inline constexpr DataFileKey kBuiltInDataFileKeys[] = {\n";
    for (const RsaKeyPair& pair : keys) {
        const DataFileKey key = dataFileKeyOf(pair);
        text += "    {{";
        for (size_t i = 0; i < kModulusWords; ++i)
            text += formatString("%s0x%08x", i == 0 ? "" : (i % 6 == 0 ? ",\n      " : ", "), key.modulus[i]);
        text += formatString("},\n     0x%08x},\n", key.exponent);
    }
    text += "};\n\n}  // namespace qndl\n";
    return text;
}

bool appendDataFileSignature(std::vector<unsigned char>& file, const RsaKeyPair& pair, std::string& error) {
    if (!pair.hasPrivate()) {
        error = "the key has no private half";
        return false;
    }
    if (file.size() > UINT32_MAX) {
        error = "a signed body has at most 4 GiB";
        return false;
    }
    Md5 md5;
    constexpr size_t kChunk = size_t{1} << 30;
    for (size_t at = 0; at < file.size(); at += kChunk)
        md5.update(file.data() + at, std::min(kChunk, file.size() - at));
    const Md5::Digest digest = md5.finish();
    // The block has as many words as the modulus.
    const size_t count = (pair.modulus.bitLength() + 31) / 32;
    unsigned char message[kDataFileSignatureBlockSize];
    fillDataFileSignatureMessage(digest.data(), static_cast<uint32_t>(file.size()), message, 4 * count);
    std::vector<uint32_t> words(count);
    for (size_t i = 0; i < count; ++i) words[i] = readLittleEndianWord(message + 4 * i);
    vlong plain;
    plain.fromWords(words.data(), count);
    const vlong signature = montgomeryModexp(plain, pair.privateExponent, pair.modulus);
    signature.toWords(words.data(), count);
    // The two trailer words: a tag and the body length.
    const uint32_t trailer[2] = {0x4F4D554Cu /* "LUMO" */, static_cast<uint32_t>(file.size())};
    for (uint32_t w : trailer)
        for (int b = 0; b < 4; ++b) file.push_back(static_cast<unsigned char>(w >> (8 * b)));
    for (uint32_t w : words)
        for (int b = 0; b < 4; ++b) file.push_back(static_cast<unsigned char>(w >> (8 * b)));
    return true;
}

}  // namespace qndl
