// SPDX-License-Identifier: GPL-3.0-or-later
// The celesta's instrument data: four octaves C4-C8 of small steel bars,
// each over a wooden resonator tuned to its fundamental, struck by felt
// hammers through a simplified piano action, with dampers and a sustain
// pedal that lifts them, in a small upright cabinet. What it shares with
// every instrument of bars comes from its design (shared/bar_parts.h);
// the rest is here.
//
// Threads: build tool and tests (one thread).
//
// Units: those of the member roles (Hz, s, dB, MIDI keys).
//
// Failure: none at run time; writeInstrumentData checks the finished record.
#pragma once

#include "params/records/instrument_data.h"
#include "tools/instrument_builder/shared/bar_design.h"

namespace qndl::instruments::celesta {

inline constexpr const char* kSampleSetName = "celesta-samples";
inline constexpr int kLowestKey = 60;   // C4
inline constexpr int kHighestKey = 108; // C8, the engine's top key

// The celesta's bars, hammers and dampers (celesta_design.cpp).
const BarDesign& celestaDesign();

// The whole instrument.
InstrumentData makeCelestaInstrument();

// Its cabinet, listening positions and levels (celesta_output.cpp).
void setCelestaCabinetAndOutput(InstrumentData& d);

}  // namespace qndl::instruments::celesta
