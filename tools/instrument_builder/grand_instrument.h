// SPDX-License-Identifier: GPL-3.0-or-later
// The concert grand's instrument data: an InstrumentData record written as
// source, one function per part of the instrument, each value with the
// reason it has. The parts are designed from published acoustics of real
// grands (string scaling, inharmonicity, hammer felt, bridge impedance,
// decay); the model builder reads them as params/DESIGN-records.md says.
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

#include <vector>

namespace qndl::grand {

// The name of the sample set the grand's recordings are packed as.
inline constexpr const char* kSampleSetName = "grand-samples";
// The engine rate the grand's data and recordings are made for (Hz).
inline constexpr float kDesignRate = 48000.0f;

// The level the strings' modes are normalised to, and the same factor for
// the recordings that pass through the note's volume. The engine forgets a
// partial whose amplitude falls under 1e-6, does not start one under 2^-19
// and ends a voice whose output stays under 1e-6, whatever the note's
// level: 52 dB down, a partial is forgotten 68 dB under its note's level
// and one that starts 62 dB under it is left out, below the output's noise
// and masked by the note's strong partials. The decay above -60 dB stays
// as it was; at 60 dB down the top octave's decay over its first 3 s
// shortens (C7 from 2.8 to 1.6 s) and the first 50 ms of a mezzo-forte
// C3 lose a seventh of their centroid. The volume curve, which the engine
// holds at +20 dB or less, gives 28 dB of it back and the output offset
// the rest (grand_output.cpp).
inline constexpr float kModeLevelDb = -52.0f;
inline constexpr float kModeLevel = 0.002512f;
inline constexpr float kVolumeCurveLiftDb = 28.0f;
// Sounds that skip the note's volume but pass the output offset (the
// pedal mechanism, the key's return) are scaled by this to keep their
// level: 10^((kModeLevelDb + kVolumeCurveLiftDb) / 20).
inline constexpr float kUnvoicedScale = 0.0631f;

// The whole instrument.
InstrumentData makeGrandInstrument();

// The parts, in the order makeGrandInstrument applies them.
void setIdentityAndTuning(InstrumentData& d);
void setStringsAndInharmonicity(InstrumentData& d);
void setHammerAndSpectra(InstrumentData& d);
void setBridgeAndDecay(InstrumentData& d);
void setDampersAndNoises(InstrumentData& d);
void setSympatheticResonance(InstrumentData& d);
void setBoardMicrophonesAndRoom(InstrumentData& d);

// The MIDI keys of the per-note attack recordings (kind 0), ascending.
std::vector<int> attackRecordingKeys();

}  // namespace qndl::grand
