// SPDX-License-Identifier: GPL-3.0-or-later
// The parts every instrument of struck bars shares, built from its
// design: one bar a key with its mode ratios and spectra, the decay of the
// resonated fundamental and the faster upper modes, no sympathetic
// resonance (the bars do not drive one another), every output channel's
// tremolo in phase (a motor's discs turn in the resonators, so the whole
// instrument swells together); the action, dampers, noises, body and room
// as a piano's.
//
// Threads: build tool (one thread).
//
// Units: those of the member roles (Hz, s, dB, MIDI keys).
#pragma once

#include "params/records/instrument_data.h"
#include "tools/instrument_builder/shared/bar_design.h"

namespace qndl::instruments {

// The decay rate of mode `ratio` of a key relative to mode 1's, as the
// engine's roll-off forms it from the design.
double barModeDecayFactor(const BarDesign& b, double ratio);

// The bars' sections: the range's ends and every six keys between, with
// the impedance that gives mode 1 its T60 and the roll-off corner at the
// design's multiple of f0.
PianoBridge barBridge(const BarDesign& b);

void setBarModes(InstrumentData& d, const BarDesign& b);
void setBarDecay(InstrumentData& d, const BarDesign& b);
void setNoSympatheticResonance(InstrumentData& d);

// A whole instrument of bars: the unread members, its identity, the
// shared parts from its design, then its own frame, positions and levels.
InstrumentData makeBars(const BarDesign& b, void (*identity)(InstrumentData&), void (*output)(InstrumentData&));

}  // namespace qndl::instruments
