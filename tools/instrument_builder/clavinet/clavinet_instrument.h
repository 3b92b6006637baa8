// SPDX-License-Identifier: GPL-3.0-or-later
// The clavinet's instrument data: an electric clavichord of 60 keys,
// F1-E6, one steel string a key (wound in the bass) struck by a
// rubber-tipped tangent that holds it against an anvil while the key is
// down; yarn woven round the strings damps the part beyond the tangent
// and, at key-up, the whole string after a short release sound; two
// electromagnetic pickups under the strings near the far end, heard
// through a line output ("Line out") or an amplifier in a room
// ("Room mic"). No soundboard, no sympathetic resonance, no pedal. The
// string, bridge and damper parts it shares with the pianos come from its
// design (shared/piano_parts.h); the rest is here.
//
// Threads: build tool and tests (one thread).
//
// Units: those of the member roles (Hz, s, dB, MIDI keys); pickup
// positions as fractions of the speaking length from the string's end.
//
// Failure: none at run time; writeInstrumentData checks the finished record.
#pragma once

#include "params/records/instrument_data.h"
#include "tools/instrument_builder/shared/piano_design.h"

namespace qndl::instruments::clavinet {

inline constexpr const char* kSampleSetName = "clavinet-samples";
inline constexpr int kLowestKey = 29;   // F1
inline constexpr int kHighestKey = 88;  // E6

// The clavinet's scale, bridge, tangent and dampers (clavinet_design.cpp).
const PianoDesign& clavinetDesign();

// Where the two pickups sit under the string of a key, as fractions of
// its speaking length from the bridge end: the first ("Clavinet Low Mic",
// the warmer one further along the string: 0.2 at C4) and the second
// ("Clavinet High Mic", the brighter one nearer the end: 1/7 at C4).
float firstPickupPosition(int key);
float secondPickupPosition(int key);

// The whole instrument.
InstrumentData makeClavinetInstrument();

// The tangent's spectra as both pickups hear them, the pickup curves, the
// tangent's pitch glide and the release (clavinet_pickups.cpp).
void setClavinetTangentAndPickups(InstrumentData& d);

// Its amplifier as board 0, the line output's stored paths and the
// levels (clavinet_output.cpp).
void setClavinetOutput(InstrumentData& d);

}  // namespace qndl::instruments::clavinet
