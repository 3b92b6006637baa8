// SPDX-License-Identifier: GPL-3.0-or-later
// The harpsichord's instrument data: a double-manual harpsichord after the
// Flemish school, five octaves F1-F6, brass in the bass and iron from the
// tenor up at long scalings and low tension, its strings plucked by quills
// in jacks, felt-flag dampers over the whole compass, a light, thin board
// in a long case. Its registrations are variants of one instrument: the
// front 8' alone, both 8' choirs, and the 8' with the 4' an octave up. The
// lute (plucking near the nut) and the buff (leather pressed on the
// strings) are the player's Strike Point and Mute. What it shares with the
// pianos comes from its design (shared/piano_parts.h), the pluck from
// shared/plucked_strings.h; the rest is here.
//
// Threads: build tool and tests (one thread).
//
// Units: those of the member roles (Hz, s, dB, MIDI keys).
//
// Failure: none at run time; writeInstrumentData checks the finished record.
#pragma once

#include "params/records/instrument_data.h"
#include "tools/instrument_builder/shared/piano_design.h"
#include "tools/instrument_builder/shared/plucked_strings.h"

namespace qndl::instruments::harpsichord {

inline constexpr const char* kSampleSetName = "harpsichord-samples";
inline constexpr int kLowestKey = 29;  // F1
inline constexpr int kHighestKey = 89; // F6

// The choirs a registration draws.
enum class Registration { kEight, kTwoEights, kEightFour };

// The string scale, bridge and dampers of the strings a registration
// sounds (harpsichord_design.cpp).
const PianoDesign& harpsichordDesign(Registration r);
// The pluck of a registration.
PluckDesign harpsichordPluck(Registration r);

// The variant text of a registration ("8'", "8'+8'", "8'+4'").
const char* registrationVariant(Registration r);

// The whole instrument in one registration.
InstrumentData makeHarpsichord(Registration r);
// The front 8' (the recipe's record) and the other registrations (its
// variants).
InstrumentData makeHarpsichordEight();
InstrumentData makeHarpsichordTwoEights();
InstrumentData makeHarpsichordEightFour();

// Its board, listening positions and levels (harpsichord_output.cpp).
void setHarpsichordBoardAndOutput(InstrumentData& d);

}  // namespace qndl::instruments::harpsichord
