// SPDX-License-Identifier: GPL-3.0-or-later
// Preset: one complete sound, its metadata and its user values, copied by
// value. The unit of the preset library, the host programs, the A/B slot,
// the undo ring and preset files; the operations on it live with the
// preset files (formats/preset/preset_ops.h).
#pragma once

#include "params/records/preset_info.h"
#include "params/records/user_values.h"

namespace qndl {

// The number of host programs of an instance.
inline constexpr int kProgramCount = 32;

struct Preset {
    PresetInfo info;
    UserValues values;
};

}  // namespace qndl
