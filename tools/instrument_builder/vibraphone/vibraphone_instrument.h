// SPDX-License-Identifier: GPL-3.0-or-later
// The vibraphone's instrument data: three octaves F3-F6 of arched
// aluminium bars tuned 1 : 4 : 10, each over a closed tube that resonates
// its fundamental, struck with yarn mallets; a felt damper bar on the
// pedal; a motor turning discs in the tube tops (the engine's tremolo).
// Two approximations are accepted: the tremolo swells the whole output,
// not only the resonated fundamental the discs modulate; and a held key
// keeps its bar undamped, as on a piano (a player's mallet hand has no
// key to hold).
// What it shares with every instrument of bars comes from its design
// (shared/bar_parts.h); the rest is here.
//
// Threads: build tool and tests (one thread).
//
// Units: those of the member roles (Hz, s, dB, MIDI keys).
//
// Failure: none at run time; writeInstrumentData checks the finished record.
#pragma once

#include "params/records/instrument_data.h"
#include "tools/instrument_builder/shared/bar_design.h"

namespace qndl::instruments::vibraphone {

inline constexpr const char* kSampleSetName = "vibraphone-samples";
inline constexpr int kLowestKey = 53;   // F3
inline constexpr int kHighestKey = 89;  // F6

// The vibraphone's bars, mallets and damper bar (vibraphone_design.cpp).
const BarDesign& vibraphoneDesign();

// The whole instrument.
InstrumentData makeVibraphoneInstrument();

// Its frame, listening positions and levels (vibraphone_output.cpp).
void setVibraphoneFrameAndOutput(InstrumentData& d);

}  // namespace qndl::instruments::vibraphone
