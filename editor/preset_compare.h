// SPDX-License-Identifier: GPL-3.0-or-later
// Group-wise comparison of two presets (user values and preset
// information), shared by the undo ring, the change tracker and the A/B
// compare, and the refresh rule of the editor-side observers.
// Threads: message
#pragma once

#include "params/records/preset_info.h"
#include "params/records/user_values.h"
#include "params/sync/param_group.h"

namespace qndl {

// Sets in `differences` every selected group in which the two differ;
// true when none does.
inline bool comparePresetParts(const ParamGroupMask& selection, const UserValues& values, const PresetInfo& info,
                               const UserValues& otherValues, const PresetInfo& otherInfo,
                               ParamGroupMask& differences) {
    const bool sameValues = selection.compareUserValues(values, otherValues, differences);
    const bool sameInfo = selection.comparePresetInfo(info, otherInfo, differences);
    return sameValues && sameInfo;
}

// A selection of one composite or leaf code.
inline ParamGroupMask groupSelection(int code) {
    ParamGroupMask mask;
    mask.setGroup(code);
    return mask;
}

// The observers of the edited preset refresh on every group but the pedals
// and the engine's fast figures (composite 106).
inline bool observersRefreshOn(const ParamGroupMask& groups) { return groups.testGroup(group::kAllButLive); }

}  // namespace qndl
