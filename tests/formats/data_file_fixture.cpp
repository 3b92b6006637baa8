// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/formats/data_file_fixture.h"

#include "tests/formats/instrument_record_bytes.h"
#include "tests/formats/preset_archive_bytes.h"
#include "presets/instrument_identity.h"
#include "tests/support/sample_sources.h"
#include "tests/formats/user_values_bytes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qndl::test {

// Builds the inputs of the data-file tests in memory: a description of instruments, presets, blobs
// and samples, then its signed bytes, then altered forms of those bytes. sampleSpec gathers the
// parts and signedFileOf has them written and signed. To test a damaged but correctly signed file,
// a caller cuts the signature off with bodyOf, finds and patches a word, and signs again with
// resigned. Signing and cutting both use testKeyPair(), so the length that bodyOf removes fits
// what was appended. v2File lays out the older format by hand and leaves its result unsigned.
InstrumentData instrumentNamed(const std::string& name, const std::string& variant) {
    InstrumentData d = makeSampleInstrument();
    d.info.name = name;
    d.info.variant = variant;
    d.info.displayName = name;
    return d;
}

// Starts from the complete sample values and replaces just the instrument id, so the result
// depends on the instrument's info and on nothing else in it.
UserValues valuesFor(const InstrumentData& instrument) {
    UserValues v = samplePreset().values;
    v.instrument = getId(instrument.info);
    return v;
}

// The wave runs over the flat index, so channels only multiplies the count. Starting at i + 1
// avoids a leading zero: with seed 1 the first value is 9000 * sin(0.02), rounded to 180. The peak
// of 9000 fits int16_t.
std::vector<int16_t> testSound(int frames, int channels, int seed) {
    std::vector<int16_t> s;
    for (int i = 0; i < frames * channels; ++i)
        s.push_back(static_cast<int16_t>(std::lround(9000.0 * std::sin(0.01 * (i + 1) * (seed + 1)))));
    return s;
}

DataFileSpec sampleSpec() {
    DataFileSpec fileSpec;
    fileSpec.description = "Test instruments";
    fileSpec.build = "test-build-7";
    fileSpec.rank = 42;
    fileSpec.instruments.push_back({"grand", "grand-set", instrumentNamed("testgrand", "bright")});
    fileSpec.instruments.push_back({"upright", "upright-set", instrumentNamed("testupright", "")});
    // The instruments must be in the list before this point, as the presets take their ids from
    // it. Two presets share the name "Soft" and differ by instrument.
    fileSpec.presets.push_back({"Soft", "Maker", "A soft grand", valuesFor(fileSpec.instruments[0].data)});
    fileSpec.presets.push_back({"Hard", "Maker", "", valuesFor(fileSpec.instruments[0].data)});
    fileSpec.presets.push_back({"Soft", "Maker", "An upright", valuesFor(fileSpec.instruments[1].data)});
    fileSpec.blobs.push_back({"instr_pic/grand.png", {'P', 'N', 'G', '1'}});
    fileSpec.blobs.push_back({"notes.txt", {'h', 'i'}});
    DataFileSampleSet set;
    set.name = "grand-set";
    set.perNote.push_back({21, 44100, 2, testSound(300, 2, 1), -1});
    // This entry has no samples of its own: 0 is the index in perNote of the entry for 21, while
    // -1 marks entries that bring their own.
    set.perNote.push_back({33, 44100, 2, {}, 0});
    // Lengths of 200, 250 and 300 frames and seeds 5 to 7 keep the three sounds distinguishable.
    for (int k = 0; k < 3; ++k) set.fixed[static_cast<size_t>(k)] = {0, 48000, 1, testSound(200 + 50 * k, 1, k + 5), -1};
    fileSpec.sampleSets.push_back(std::move(set));
    return fileSpec;
}

Bytes signedFileOf(const DataFileSpec& fileSpec) {
    Bytes file;
    std::string error;
    EXPECT_TRUE(writeSignedDataFile(fileSpec, testKeyPair(), file, error)) << error;
    return file;
}

// The block is the modulus rounded up to whole 32-bit words: 1453 bits give 46 words, or 184
// bytes. A file shorter than the tail yields an empty body.
Bytes bodyOf(const Bytes& signedFile) {
    const size_t tail = kDataFileTrailerSize + 4 * ((testKeyPair().modulus.bitLength() + 31) / 32);
    return Bytes(signedFile.begin(), signedFile.end() - static_cast<std::ptrdiff_t>(std::min(tail, signedFile.size())));
}

// Expects a body without a signature, since the new one is appended to whatever is there.
Bytes resigned(const Bytes& body) {
    Bytes file = body;
    std::string error;
    EXPECT_TRUE(appendDataFileSignature(file, testKeyPair(), error)) << error;
    return file;
}

// Moves one byte at a time, so a match need not be aligned. A missing word fails the test but
// still returns 0.
size_t findWord(const Bytes& bytes, uint32_t word, size_t from) {
    for (size_t i = from; i + 4 <= bytes.size(); ++i)
        if (wordAt(bytes, i) == word) return i;
    ADD_FAILURE() << "word not found";
    return 0;
}

// Overwrites four bytes, lowest first, without changing the size, so at + 4 must not pass the end.
void putWord(Bytes& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

uint32_t wordAt(const Bytes& bytes, size_t at) { return readLittleEndianWord(&bytes[at]); }

Bytes v2File(uint32_t version, const std::vector<std::string>& records, const std::vector<V2Preset>& presets) {
    RecordBytes b;
    b.u32(static_cast<uint32_t>(kDataFileMagic)).u32(version);
    // Versions above 5 carry one more word before the record count.
    if (version > 5) b.u32(0);
    b.u32(static_cast<uint32_t>(records.size()));
    for (const std::string& r : records) b.append(str(r)).append(v2LayoutBytes(4));
    b.u32(0);  // no sample sets
    b.u32(static_cast<uint32_t>(presets.size()));
    StoredValues stored;
    for (const V2Preset& p : presets) {
        b.append(str(p.name)).u32(static_cast<uint32_t>(p.version));
        b.append(str(p.instrument)).append(str(p.sampleSet)).append(str("ignored"));
        b.append(oldLayoutRecord(5, stored));
    }
    return b.bytes;
}

// Nothing here reports whether the read succeeded, so callers judge by the returned contents.
DataFileContents readWithTestKey(const Bytes& file, bool builtIn, const std::string& name, const DataFileKey* key) {
    MemoryStreamProvider provider(name, file);
    DataFileContents contents(builtIn);
    readDataFile(contents, provider, key != nullptr ? key : &testKey(), 1);
    // Locations must not outlive the provider here.
    for (SampleEntry& e : contents.samples) e.location.provider = nullptr;
    return contents;
}

}  // namespace qndl::test
