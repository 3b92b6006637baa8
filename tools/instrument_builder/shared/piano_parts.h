// SPDX-License-Identifier: GPL-3.0-or-later
// The parts every piano's record shares, built from its design: strings,
// unisons and inharmonicity; hammer and partial spectra; bridge, string
// losses and the two-stage decay; dampers and action noises; the
// sympathetic resonance of the open strings. Each value carries its
// reason; what differs between pianos comes from the design.
//
// Threads: build tool (one thread).
//
// Units: those of the member roles (Hz, s, dB, MIDI keys).
#pragma once

#include "params/records/instrument_data.h"
#include "tools/instrument_builder/shared/piano_design.h"

namespace qndl::instruments {

void setPianoStrings(InstrumentData& d, const PianoDesign& p);
void setPianoHammerAndSpectra(InstrumentData& d, const PianoDesign& p);
void setPianoBridgeAndDecay(InstrumentData& d, const PianoDesign& p);
void setPianoDampersAndNoises(InstrumentData& d, const PianoDesign& p);
void setPianoSympatheticResonance(InstrumentData& d);

}  // namespace qndl::instruments
