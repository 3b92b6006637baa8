// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/store/data_file_signature.h"

#include "bas/md5.h"
#include "bas/rsa_public_key.h"

#include <algorithm>
#include <vector>

namespace qndl {

namespace {

// Decides whether a data file is signed by one of a list of public keys, using only the stream and
// the keys. For each key the file is measured, its body hashed in chunks, and the block at its end
// raised to the key's exponent; the result must equal the message built from the hash and the body
// length. The first key that matches ends the search and yields the length of the signed body,
// which the reader then takes as the end of the data.
constexpr size_t kHashChunk = 16384;

bool verifyWithKey(UStream& stream, const DataFileKey& key, int64_t& signedLength) {
    public_key rsa;
    rsa.m.fromWords(key.modulus, kDataFileKeyWords);
    rsa.e.fromWords(&key.exponent, 1);
    const unsigned bits = rsa.m.bitLength();
    // 192 bits give a block of 24 bytes, just enough for 16 of digest, 4 of length and 4 zero
    // bytes.
    if (bits < 8 * 24 || rsa.e.isZero()) return false;
    const size_t size = 4 * ((bits + 31) / 32);
    const size_t words = size / 4;

    if (!stream.seek(0, 2)) return false;
    const int64_t length = stream.tell();
    if (!stream.seek(0, 0)) return false;
    if (stream.hasError() || stream.endReached() || length < static_cast<int64_t>(size)) return false;
    // With a 46-word key, 184 + 8 bytes come off the end: a file of 1000 bytes has a body of 808.
    // A file of 184 to 191 bytes passes the test above but turns negative here.
    const int64_t bodyLength = length - static_cast<int64_t>(size + kDataFileTrailerSize);
    if (bodyLength < 0 || bodyLength > static_cast<int64_t>(UINT32_MAX)) return false;

    Md5 md5;
    std::vector<unsigned char> buffer(kHashChunk);
    uint64_t done = 0;
    // A body of 40000 bytes is hashed as 16384, 16384 and 7232 bytes.
    while (done < static_cast<uint64_t>(bodyLength)) {
        if (stream.hasError() || stream.endReached()) return false;
        const size_t want = static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(bodyLength) - done, kHashChunk));
        if (stream.read(buffer.data(), want) != want) return false;
        md5.update(buffer.data(), want);
        done += want;
    }
    stream.readUInt32();
    stream.readUInt32();
    std::vector<unsigned char> block(size);
    if (stream.hasError() || stream.read(block.data(), size) != size) return false;

    std::vector<uint32_t> w(words);
    for (size_t i = 0; i < words; ++i) w[i] = readLittleEndianWord(block.data() + 4 * i);
    vlong signature;
    signature.fromWords(w.data(), words);
    // S and S + n give the same message, so only the smaller form is accepted.
    if (signature >= rsa.m) return false;
    rsa.encrypt(signature).toWords(w.data(), words);
    std::vector<unsigned char> message(size);
    for (size_t i = 0; i < words; ++i)
        for (size_t b = 0; b < 4; ++b) message[4 * i + b] = static_cast<unsigned char>(w[i] >> (8 * b));

    uint8_t digest[16];
    md5.finish(digest);
    std::vector<unsigned char> expected(size);
    // The cast loses nothing, because the body length was held to UINT32_MAX above.
    fillDataFileSignatureMessage(digest, static_cast<uint32_t>(done), expected.data(), size);
    if (message != expected) return false;
    signedLength = bodyLength;
    return true;
}

}  // namespace

bool verifyDataFileSignature(UStream& stream, const DataFileKey* keys, size_t keyCount, int64_t* bodyLength) {
    int64_t signedLength = 0;
    for (size_t i = 0; i < keyCount; ++i) {
        // Each attempt seeks to the start and hashes the body again, so it does not depend on
        // where the previous key left the stream.
        if (verifyWithKey(stream, keys[i], signedLength)) {
            if (bodyLength != nullptr) *bodyLength = signedLength;
            return true;
        }
    }
    return false;
}

bool verifyDataFileSignature(UStream& stream) {
    size_t count = 0;
    const DataFileKey* keys = builtInDataFileKeys(count);
    return verifyDataFileSignature(stream, keys, count);
}

}  // namespace qndl
