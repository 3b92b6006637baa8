// SPDX-License-Identifier: GPL-3.0-or-later
// Preset data files: the built-in instruments' files inside the resource
// store and add-on instrument files share one format. A file holds
// instrument-data records, the presets that use them, named blobs and the
// recorded samples (located, never decoded here).
//
// Header: magic int32 0x01020305, version uint32, and for versions above 5
// a reserved int32. Versions 0 to 15 are the version-2 layout (no
// signature); 19 to 24 the current, chunked layout, signed at the end;
// 16, 17, 18 and above 24 are refused.
//
// Files are outside input: every count, length and seek target is checked
// against the stream before it is used. A failure lands in the contents as
// the first status code and text; what was read before stays there but is
// never imported.
//
// Threads: message (one stream per call; no shared state).
#pragma once

#include "bas/archive.h"
#include "bas/ustream.h"
#include "formats/store/data_file_contents.h"
#include "formats/store/data_file_signature.h"

#include <cstdint>
#include <string>

namespace qndl {

inline constexpr int32_t kDataFileMagic = 0x01020305;
inline constexpr uint32_t kDataFileVersion = 24;
inline constexpr uint32_t kHeaderChunkTag = 0xF38CC100;
inline constexpr uint32_t kInstrumentsChunkTag = 0xF38CB100;
inline constexpr uint32_t kInstrumentChunkTag = 0x89238742;
inline constexpr uint32_t kPresetsChunkTag = 0x19475024;
inline constexpr uint32_t kPresetChunkTag = 0x83F873A7;
inline constexpr uint32_t kBlobsChunkTag = 0x56710D03;
inline constexpr uint32_t kSamplesChunkTag = 0x56710D02;
inline constexpr char kSampleChunkTag[4] = {'K', 'V', 'R', '1'};
inline constexpr int32_t kSampleStoredHere = 3214;
inline constexpr int32_t kSampleStoredElsewhere = 1234;
inline constexpr int32_t kSampleReferenceHere = -5;
inline constexpr uint32_t kMaxDataFileRecords = 1000;
inline constexpr uint32_t kMaxDataFilePresets = 1000;
inline constexpr uint32_t kMaxV2Presets = 999;
inline constexpr size_t kMaxRecordNameLength = 100;
inline constexpr size_t kMaxV2NameLength = 99;
inline constexpr size_t kMaxSampleSetNameLength = 99;
inline constexpr size_t kMaxPresetNameLength = 1000;
inline constexpr int32_t kV2DataFileRank = 100000;

// Reads the file the provider opens into the contents. Current-layout
// files must carry a signature by one of the keys (by default the keys
// built into the program).
void readDataFile(DataFileContents& contents, const UStreamProvider& provider);
void readDataFile(DataFileContents& contents, const UStreamProvider& provider, const DataFileKey* keys,
                  size_t keyCount);

// Reads one sample chunk ("KVR1", N, N + 3 entries) at the stream's
// position into the contents' samples; false when it is malformed or
// reaches outside the stream's streamLength bytes.
bool readSampleChunk(DataFileContents& contents, UStream& stream, const UStreamProvider& provider,
                     const std::string& sampleSetName, int64_t streamLength);

}  // namespace qndl
