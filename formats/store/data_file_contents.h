// SPDX-License-Identifier: GPL-3.0-or-later
// What one preset data file brings, as the reader hands it to the
// instrument-data store: its presets, instrument-data records, sample
// entries, named blobs and header texts, with the first error as a status.
//
// Status codes: 0 no error; 1 the file could not be opened; 2 not a data
// file, or an instrument-data record of the version-2 layout failed; 3
// corrupt or truncated; 4 version not supported.
#pragma once

#include "params/records/instrument_data.h"
#include "params/records/preset.h"
#include "synth/samples/sample_set.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qndl {

// One instrument-data record as read from a file.
struct StoredInstrumentData {
    InstrumentData data;
    std::string name;           // the record's name inside its file
    std::string sampleSetName;  // empty: never registered
    int32_t fileIndex = 0;      // position among the file's records, from 0
};

// Where one recorded sample of a set lies.
struct SampleEntry {
    std::string sampleSetName;
    int32_t kind = 0;   // 0 per-note (by index); 1, 2, 3 the fixed samples
    int32_t index = 0;  // 0 for kinds 1 to 3
    SampleLocation location;
};

enum DataFileStatus : int32_t {
    kDataFileOk = 0,
    kDataFileOpenFailed = 1,
    kDataFileNotDataFile = 2,
    kDataFileCorrupt = 3,
    kDataFileVersionUnsupported = 4,
};

inline constexpr int32_t kDefaultDataFileRank = 121212121;

struct DataFileContents {
    explicit DataFileContents(bool isBuiltIn) : builtIn(isBuiltIn) {}

    std::vector<std::unique_ptr<Preset>> presets;
    std::vector<std::unique_ptr<StoredInstrumentData>> instrumentData;
    std::vector<SampleEntry> samples;
    std::map<std::string, std::vector<char>> blobs;
    std::string description;
    std::string build;
    int32_t rank = kDefaultDataFileRank;
    std::string statusText;
    int32_t statusCode = kDataFileOk;
    bool builtIn;  // presets of the resource store get kind 0, others kind 1

    // Records the first error only.
    void fail(int32_t code, const std::string& text) {
        if (statusCode != kDataFileOk) return;
        statusCode = code;
        statusText = text;
    }
    bool failed() const { return statusCode != kDataFileOk; }
};

// The header texts of a file, handed back whether it loaded or not.
struct DataFileTexts {
    std::string description;
    std::string build;
    int32_t rank = 0;
};

// A caller's load status: a non-zero code is never overwritten. `skipped`
// names the presets left out of a file that loaded otherwise.
struct LoadStatus {
    std::string text;
    int32_t code = kDataFileOk;
    std::vector<std::string> skipped;
};

}  // namespace qndl
