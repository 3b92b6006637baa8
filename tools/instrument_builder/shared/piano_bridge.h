// SPDX-License-Identifier: GPL-3.0-or-later
// The decay a piano's bridge and strings give a partial, as the engine's
// modal solver forms it from the design's sections and scale.
//
// Threads: build tool (one thread).
//
// Units: MIDI keys, Hz, 1/s (a mode decays as exp(-rate t)); losses in dB.
#pragma once

#include "tools/instrument_builder/shared/piano_design.h"

namespace qndl::instruments {

// The string's own loss at a partial frequency as the drop of the bridge
// impedance that gives the same extra decay (dB, not above 0).
double stringLossDb(const PianoDesign& p, int key, double frequency);
// The estimated decay rate of the prompt (in-phase) mode of a partial.
double promptDecayRate(const PianoDesign& p, int key, double frequency);

}  // namespace qndl::instruments
