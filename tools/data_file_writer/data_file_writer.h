// SPDX-License-Identifier: GPL-3.0-or-later
// The build-time writer of preset data files in the current layout
// (version 24): instrument-data records, presets with their user-values
// records, named blobs and sample sets, signed with a private key.
//
// Samples come as 16-bit signed interleaved sound (the raw form of the
// engine's samples) and are stored as FLAC streams made with libFLAC's
// encoder; a sample may instead share the stored data of an earlier sample
// of its set.
//
// Failures (a sample that cannot be encoded, a reference to a later or a
// shared sample, names or counts the reader refuses, a key without its
// private half) come back as false with a reason.
//
//     DataFileSpec fileSpec;  fileSpec.instruments.push_back({"grand", "grand-set", data});
//     std::vector<unsigned char> file;
//     writeSignedDataFile(fileSpec, key, file, error);
#pragma once

#include "params/records/instrument_data.h"
#include "params/records/user_values.h"
#include "tools/key_tool/rsa_key_pair.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qndl {

struct DataFileInstrument {
    std::string name;
    std::string sampleSetName;
    InstrumentData data;
};

struct DataFilePreset {
    std::string name;
    std::string author;
    std::string comment;
    UserValues values;
};

struct DataFileSample {
    int32_t index = 0;  // per-note samples only
    int32_t sampleRate = 44100;
    int32_t channels = 1;
    std::vector<int16_t> interleaved;
    // Position (0 .. N + 2) of an earlier sample of the set whose stored
    // data this one shares; -1 to store its own.
    int32_t sharesWith = -1;
};

struct DataFileSampleSet {
    std::string name;
    std::vector<DataFileSample> perNote;
    std::array<DataFileSample, 3> fixed;  // kinds 1, 2 and 3
};

struct DataFileSpec {
    std::string description;
    std::string build;
    int32_t rank = 1;
    std::vector<DataFileInstrument> instruments;
    std::vector<DataFilePreset> presets;
    std::vector<std::pair<std::string, std::vector<char>>> blobs;
    std::vector<DataFileSampleSet> sampleSets;
};

// Interleaved 16-bit sound as a FLAC stream.
bool encodeFlacSamples(const std::vector<int16_t>& interleaved, int32_t channels, int32_t sampleRate,
                       std::vector<unsigned char>& flac, std::string& error);

// The unsigned file (header and chunks).
bool writeDataFileBody(const DataFileSpec& fileSpec, std::vector<unsigned char>& file, std::string& error);
// The body with its trailer and signature block.
bool writeSignedDataFile(const DataFileSpec& fileSpec, const RsaKeyPair& key, std::vector<unsigned char>& file,
                         std::string& error);

}  // namespace qndl
