// SPDX-License-Identifier: GPL-3.0-or-later
// Preset data files for tests: a key pair made once per test program, a
// small file of two instruments, presets, blobs and a sample set, written
// and signed by the data-file writer, and helpers to patch and re-sign.
#pragma once

#include "formats/store/instrument_data_store.h"
#include "formats/store/preset_data_file.h"
#include "formats/store/resource_store.h"
#include "tests/support/test_key_pair.h"
#include "tools/data_file_writer/data_file_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qndl::test {

using Bytes = std::vector<unsigned char>;


InstrumentData instrumentNamed(const std::string& name, const std::string& variant);
// Values of a library preset of that instrument (complete, valid).
UserValues valuesFor(const InstrumentData& instrument);
std::vector<int16_t> testSound(int frames, int channels, int seed);

// Two instruments ("grand", set "grand-set"; "upright", set "upright-set"),
// three presets, two blobs and the "grand-set" samples: per-note 21 and 33
// (33 shares 21's data), then the three fixed samples.
DataFileSpec sampleSpec();
Bytes signedFileOf(const DataFileSpec& fileSpec);
// The body of a signed file (the file without its trailer and block).
Bytes bodyOf(const Bytes& signedFile);
Bytes resigned(const Bytes& body);
// Position of the first occurrence of a little-endian word.
size_t findWord(const Bytes& bytes, uint32_t word, size_t from = 0);
void putWord(Bytes& bytes, size_t at, uint32_t value);
uint32_t wordAt(const Bytes& bytes, size_t at);

// A version-2 layout file: the records (each a version-4 record of that
// layout), no sample sets, then presets naming their record and sample set.
struct V2Preset {
    std::string name;
    int32_t version;
    std::string instrument;
    std::string sampleSet;
};
Bytes v2File(uint32_t version, const std::vector<std::string>& records, const std::vector<V2Preset>& presets);

// The resource store over bytes the test owns.
class BytesMapper : public PResourcesMapper {
public:
    explicit BytesMapper(Bytes bytes) : bytes_(std::move(bytes)) {}
    bool map(std::string&) override {
        data_ = bytes_.data();
        size_ = bytes_.size();
        return true;
    }
    void unmap() override {
        data_ = nullptr;
        size_ = 0;
    }

private:
    Bytes bytes_;
};

// Reads bytes as a data file through a memory provider with the key
// (by default the test key).
DataFileContents readWithTestKey(const Bytes& file, bool builtIn = false, const std::string& name = "test.snv",
                                 const DataFileKey* key = nullptr);

}  // namespace qndl::test
