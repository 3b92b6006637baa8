// SPDX-License-Identifier: GPL-3.0-or-later
// The tine piano's instrument data: 73 keys E1-E7, each a stiff steel
// tine struck by a rubber-tipped hammer, one prong of an asymmetric
// tuning fork whose other prong is a brass tone bar, heard through an
// electromagnetic pickup in front of the tine's tip, then a line out or
// the amplifier's speaker in the room. What it shares with the reed piano
// comes from its design (shared/electric_parts.h); the rest is here.
//
// Threads: build tool and tests (one thread).
//
// Units: those of the member roles (Hz, s, dB, MIDI keys).
//
// Failure: none at run time; writeInstrumentData checks the finished record.
#pragma once

#include "params/records/instrument_data.h"
#include "tools/instrument_builder/shared/electric_parts.h"

namespace qndl::instruments::tine {

inline constexpr const char* kSampleSetName = "tine-samples";
inline constexpr int kLowestKey = 28;   // E1
inline constexpr int kHighestKey = 100; // E7

// The tine's decay, harmonics, pickup and action (tine_design.cpp).
const ElectricDesign& tineDesign();

// The whole instrument.
InstrumentData makeTineInstrument();

// Its amplifier as the board, the line out and the levels (tine_output.cpp).
void setTineAmplifierAndOutput(InstrumentData& d);

}  // namespace qndl::instruments::tine
