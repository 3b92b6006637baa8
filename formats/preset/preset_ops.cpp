// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/preset/preset_ops.h"

#include "bas/notices.h"
#include "formats/preset/preset_names.h"

namespace qndl {
namespace {

// Fills in the descriptive fields of preset records. resetPresetInfo is the common base: the
// program bank and the library set-up both call it first and then write their own values over the
// cleared fields. The stamp, date, slot names and name repair come from the preset name functions,
// and broken preconditions are reported through QNDL_SPEC_ASSERT.
constexpr const char* kAssertSource = "pst";

}  // namespace

bool canBeLibraryPreset(const UserValues& values) {
    return !values.instrument.name.empty();
}

void setFilePath(PresetInfo& info, const FilePath& path) {
    info.filePath = path;
    if (path.isFolder()) {
        QNDL_SPEC_ASSERT(kAssertSource, 52, 0);
    }
    // The test reads info.kind, so the kind must be set before the path. An empty path passes for
    // a user preset, and other kinds may have any extension.
    if (info.kind == PresetInfo::kUser && !path.isEmpty() && !path.hasExtension("fxp")) {
        QNDL_SPEC_ASSERT(kAssertSource, 53, 0);
    }
}

void restoreNameFromFxp(PresetInfo& info, const std::string& programName) {
    info.name = restoreNameFromProgramName(info.name, programName);
}

void stampVersion(PresetInfo& info) {
    info.versionStamp = presetVersionStamp();
    info.date = currentDateString();
}

void resetPresetInfo(PresetInfo& info, int32_t kind) {
    info.kind = kind;
    info.author = kind == PresetInfo::kUser ? std::string() : std::string(kMakerCreditLine);
    info.name.clear();
    info.bank.clear();
    info.filePath.clear();
    info.order = 0;
    info.comment.clear();
    info.extraText.clear();
    info.referenceName.clear();
    stampVersion(info);
}

void initProgramBank(std::span<Preset, kProgramCount> programs) {
    for (int i = 0; i < kProgramCount; ++i) {
        PresetInfo& info = programs[static_cast<size_t>(i)].info;
        resetPresetInfo(info, PresetInfo::kUser);
        // Must follow the reset, which clears the name.
        info.name = programSlotName(i);
    }
}

void initLibraryPreset(Preset& preset, uint8_t kind, const FilePath& path, int32_t order,
                       const UserValues& newValues, const std::string& name) {
    PresetInfo& info = preset.info;
    // Has to come first, because it clears the path, order and names assigned below.
    resetPresetInfo(info, kind);
    info.bank.clear();
    info.filePath = path;
    info.order = order;
    if (!canBeLibraryPreset(newValues)) {
        QNDL_SPEC_ASSERT(kAssertSource, 33, 0);
    }
    preset.values = newValues;
    if (kind != PresetInfo::kBuiltInLibrary && kind != PresetInfo::kAddOnLibrary) {
        QNDL_SPEC_ASSERT(kAssertSource, 35, 0);
    }
    stampVersion(info);
    info.name = name;
    info.referenceName = name;
}

}  // namespace qndl
