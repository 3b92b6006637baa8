// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/preset/preset_payload.h"

#include "formats/records/record_io.h"
#include "formats/records/user_values_record.h"

#include <string>

namespace qndl {

namespace {

// The int32 that the metadata holds from container version 0x02000004.
constexpr int32_t kMetadataMarker = 82;
// Both limits gate reading and writing alike. Container version 0x02000002, for example, has the
// reference name but no marker, and 0x02000000 has neither.
constexpr uint32_t kReferenceNameFrom = 0x02000001;
constexpr uint32_t kMarkerFrom = 0x02000004;

void transferMetadata(PresetInfo& info, Archive& ar, bool useStoredName, uint32_t containerVersion) {
    // Name and bank pass through copies, so both strings are consumed and the reader stays in step
    // even when the caller keeps its own name.
    std::string name = info.name;
    std::string bank = info.bank;
    ar.serializeString(name);
    ar.serializeString(bank);
    if (ar.isReading() && useStoredName) {
        info.name = name;
        info.bank = bank;
    }
    ar.serializeString(info.author);
    ar.serializeString(info.comment);
    ar.serializeString(info.extraText);
    if (containerVersion >= kMarkerFrom) {
        // On reading, the stored number lands in this local and is dropped.
        int32_t marker = kMetadataMarker;
        transferInt32(ar, marker);
    }
    if (containerVersion >= kReferenceNameFrom) {
        ar.serializeString(info.referenceName);
    } else if (ar.isReading()) {
        // Without this, a preset reused for an older archive would keep the reference name of its
        // former content.
        info.referenceName.clear();
    }
}

}  // namespace

void serializePresetPayload(Preset& preset, Archive& ar, bool useStoredName, uint32_t containerVersion) {
    ar.beginChunk(kMetadataChunkTag);
    transferMetadata(preset.info, ar, useStoredName, containerVersion);
    ar.endChunk(kMetadataChunkTag);
    ar.beginChunk(kUserValuesChunkTag);
    serializeUserValuesRecord(preset.values, ar);
    ar.endChunk(kUserValuesChunkTag);
}

void readPresetPayload(Preset& preset, Archive& ar, bool useStoredName, uint32_t containerVersion) {
    // The shared function would write the preset if handed a writing archive, so the direction is
    // checked first.
    requireReadingArchive(ar);
    serializePresetPayload(preset, ar, useStoredName, containerVersion);
}

}  // namespace qndl
