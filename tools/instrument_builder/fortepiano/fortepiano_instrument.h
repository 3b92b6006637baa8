// SPDX-License-Identifier: GPL-3.0-or-later
// The fortepiano's instrument data: a Viennese fortepiano of about 1820,
// six octaves F1-F7, two strings a note in the bass and three above, plain
// brass in the bass and iron in the treble at a fraction of a modern
// piano's tension, leather-covered hammers, quick dampers over the whole
// compass and an una corda that leaves the hammer on one string. What it
// shares with every piano comes from its design (shared/piano_parts.h);
// the rest is here.
//
// Threads: build tool and tests (one thread).
//
// Units: those of the member roles (Hz, s, dB, MIDI keys).
//
// Failure: none at run time; writeInstrumentData checks the finished record.
#pragma once

#include "params/records/instrument_data.h"
#include "tools/instrument_builder/shared/piano_design.h"

namespace qndl::instruments::fortepiano {

inline constexpr const char* kSampleSetName = "fortepiano-samples";
inline constexpr int kLowestKey = 29;   // F1
inline constexpr int kHighestKey = 101; // F7

// The fortepiano's scale, bridge and voicing (fortepiano_design.cpp).
const PianoDesign& fortepianoDesign();

// The whole instrument.
InstrumentData makeFortepianoInstrument();

// Its board, listening positions and levels (fortepiano_output.cpp).
void setFortepianoBoardAndOutput(InstrumentData& d);

}  // namespace qndl::instruments::fortepiano
