// SPDX-License-Identifier: GPL-3.0-or-later
// The concert grand's instrument data: an InstrumentData record written as
// source, one function per part of the instrument, each value with the
// reason it has. The parts are designed from published acoustics of real
// grands (string scaling, inharmonicity, hammer felt, bridge impedance,
// decay); the model builder reads them as params/DESIGN-records.md says.
// The parts every piano shares are built from the grand's design
// (shared/piano_parts.h).
//
// Threads: build tool and tests (one thread).
//
// Units: those of the member roles (Hz, s, dB, MIDI keys); per-key tables
// cover keys 1..108.
//
// Failure: none at run time; writeInstrumentData checks the finished record.
//
//     InstrumentData grand = makeGrandInstrument();
//     Archive ar(stream, false);
//     writeInstrumentData(grand, ar);
#pragma once

#include "params/records/instrument_data.h"
#include "tools/instrument_builder/shared/piano_design.h"

#include <vector>

namespace qndl::instruments::grand {

// The name of the sample set the grand's recordings are packed as.
inline constexpr const char* kSampleSetName = "grand-samples";

inline constexpr int kLowestKey = 21;
inline constexpr int kHighestKey = 108;
inline constexpr int kKeyCount = kHighestKey - kLowestKey + 1;
// The bass break: the first trichord on the treble bridge.
inline constexpr int kFirstTrichordKey = 42;
// The first bichord (keys below it carry one string).
inline constexpr int kFirstBichordKey = 30;
// The first plain-steel string; below it the strings are copper wound.
inline constexpr int kFirstPlainKey = 47;

// The grand's string scale, bridge and voicing (grand_design.cpp).
const PianoDesign& grandDesign();
// The scale at one key (keys outside A0..C8 clamped).
StringScale stringScale(int key);

// The whole instrument.
InstrumentData makeGrandInstrument();

// The parts of its own, in the order makeGrandInstrument applies them
// among the shared ones.
void setIdentityAndTuning(InstrumentData& d);
void setBoardMicrophonesAndRoom(InstrumentData& d);

// The MIDI keys of the per-note attack recordings (kind 0), ascending.
std::vector<int> attackRecordingKeys();

}  // namespace qndl::instruments::grand
