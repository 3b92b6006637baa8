// SPDX-License-Identifier: GPL-3.0-or-later
// The reed piano's instrument data: 64 keys A1-C7, each a steel reed
// tuned by the solder at its tip, struck by a felt hammer, one plate of a
// capacitor whose other plate is the pickup comb at a high DC voltage;
// heard on the line out or through the small speaker in its case. What
// it shares with the tine piano comes from its design
// (shared/electric_parts.h); the rest is here.
//
// Threads: build tool and tests (one thread).
//
// Units: those of the member roles (Hz, s, dB, MIDI keys).
//
// Failure: none at run time; writeInstrumentData checks the finished record.
#pragma once

#include "params/records/instrument_data.h"
#include "tools/instrument_builder/shared/electric_parts.h"

namespace qndl::instruments::reed {

inline constexpr const char* kSampleSetName = "reed-samples";
inline constexpr int kLowestKey = 33;  // A1
inline constexpr int kHighestKey = 96; // C7

// The reed's decay, harmonics, pickup and action (reed_design.cpp).
const ElectricDesign& reedDesign();

// The whole instrument.
InstrumentData makeReedInstrument();

// Its speaker as the board, the line out and the levels (reed_output.cpp).
void setReedSpeakerAndOutput(InstrumentData& d);

}  // namespace qndl::instruments::reed
