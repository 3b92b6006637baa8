// SPDX-License-Identifier: GPL-3.0-or-later
// The upright piano's instrument data: a studio upright of about 1.25 m,
// its strings shorter than the grand's (above all in the bass, where the
// inharmonicity is higher and the decay shorter), its board vertical at the
// back of the case, its soft pedal a half blow (the hammers moved closer to
// the strings, no shift). What it shares with every piano comes from its
// design (shared/piano_parts.h); the rest is here.
//
// Threads: build tool and tests (one thread).
//
// Units: those of the member roles (Hz, s, dB, MIDI keys).
//
// Failure: none at run time; writeInstrumentData checks the finished record.
#pragma once

#include "params/records/instrument_data.h"
#include "tools/instrument_builder/shared/piano_design.h"

namespace qndl::instruments::upright {

inline constexpr const char* kSampleSetName = "upright-samples";
inline constexpr int kLowestKey = 21;
inline constexpr int kHighestKey = 108;

// The upright's scale, bridge and voicing (upright_design.cpp).
const PianoDesign& uprightDesign();

// The whole instrument.
InstrumentData makeUprightInstrument();

// Its vertical board, listening positions and levels (upright_output.cpp).
void setUprightBoardAndOutput(InstrumentData& d);

}  // namespace qndl::instruments::upright
