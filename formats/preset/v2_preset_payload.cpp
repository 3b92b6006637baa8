// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/preset/v2_preset_payload.h"

#include "formats/records/record_io.h"
#include "formats/records/user_values_record.h"
#include "presets/instrument_identity.h"

#include <string>

namespace qndl {

namespace {

// Reads the chunkless 2.x payload into a current preset, strictly in stored order because no tags
// mark the fields. Metadata that the payload lacks is reset first, while the preset's name and
// bank stay as they were. The instrument identity is then rebuilt from the legacy strings.
constexpr int kSkippedBytes = 25;

}  // namespace

void readV2PresetPayload(Preset& preset, Archive& ar) {
    requireReadingArchive(ar);
    for (int i = 0; i < kSkippedBytes; ++i) {
        (void)ar.readByte();
    }
    PresetInfo& info = preset.info;
    info.author.clear();
    info.comment.clear();
    info.date.clear();
    info.extraText.clear();
    info.versionStamp = kV2VersionStamp;
    // No digest was stored: the first save stamps the preset anew.
    info.digest.fill(0);
    uint32_t version = 0;
    static_cast<void>(readRecordVersion(ar, kV2PayloadVersion, version));  // a version error stays in the archive
    std::string legacyName;
    std::string dropped;
    std::string label;
    ar.readString(legacyName);
    ar.readString(dropped);
    ar.readString(label);
    readUserValuesRecord(preset.values, ar);
    // Set only after the user-values record is read, so the legacy identity overrides whatever
    // that left in the instrument. The rename table works on the already converted name.
    InstrumentId& id = preset.values.instrument;
    id.name = legacyName;
    id.variant.clear();
    id.label = label;
    convertLegacyName(id);
    applyRenameTable(id);
    info.referenceName.clear();
}

void serializeV2PresetPayload(Preset& preset, Archive& ar) {
    readV2PresetPayload(preset, ar);
}

}  // namespace qndl
