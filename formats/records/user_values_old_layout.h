// SPDX-License-Identifier: GPL-3.0-or-later
// The old layout of the user-values record (record versions 0 to 9): no
// instrument identity and fewer fields; everything it lacks gets a fixed
// value, and the instrument's defaults are always left pending.
//
//   float   Volume
//   int32   levelOffsetIndex
//   float   Pedal Noise, Key Release Noise          from version 4
//   float   Damping Duration                        from version 9
//   float   Diapason (dorevuv 1315), int32 Temperament
//   record  microtonal tuning                       from version 8
//   float   Octave Stretching, Sympathetic Resonance, Character,
//           Dynamics, Quadratic Effect
//   floats  equalizer keys, floats equalizer values (non-empty and of the
//           same count, else dorevuv 1362)
//   float   String Length (Piano Size takes it too)
//   float   Reverb Duration, Reverb Weight, Room Dimensions
//           (versions 0 to 2: a linear weight above 0, else dorevuv 1411,
//           turned into dB)
//   float   dropped                                 from version 7
//   float   dropped (in place of Duplex Scale Resonance)
//   float   Lid Position                            from version 6
//   records unison, string, hammer
#pragma once

#include "bas/archive.h"
#include "params/records/user_values.h"

#include <cstdint>

namespace qndl {

inline constexpr uint32_t kLastOldLayoutVersion = 9;

// Reads the fields after the version word. False when a check stopped the
// record (the fields not yet reached keep what they held).
[[nodiscard]] bool readOldUserValuesLayout(UserValues& values, Archive& ar, uint32_t version);

}  // namespace qndl
