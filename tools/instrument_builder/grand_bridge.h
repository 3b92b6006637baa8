// SPDX-License-Identifier: GPL-3.0-or-later
// The grand's bridge and string losses as numbers the data is built from:
// the section boundaries, the bridge impedance per section and the decay
// rate they give a partial, the way the engine's modal solver forms it
// (2 f0 Re(1 / Z) per string, Z falling above the cutoff, the string's own
// losses on top). The spectra use the estimate to turn initial amplitudes
// into the energies the solver normalises to.
//
// Units: MIDI keys, Hz, 1/s (a mode decays as exp(-rate t)); impedances as
// ratios to the string's wave impedance; losses in dB.
#pragma once

#include <vector>

namespace qndl::grand {

// String-section boundaries (strictly increasing MIDI keys).
const std::vector<int>& sectionNotes();
// Per section: bridge impedance ratio, roll-off corner (Hz) and slope
// (the engine's 10 log units per octave).
const std::vector<float>& impedanceBySection();
const std::vector<float>& cutoffBySection();
const std::vector<float>& rollOffBySection();
// A section table at a key, interpolated as the engine does.
double sectionValue(const std::vector<float>& table, int key);

// The string's own loss at a partial frequency as the drop of the bridge
// impedance that gives the same extra decay (dB, not above 0).
double stringLossDb(int key, double frequency);
// The estimated decay rate of the prompt (in-phase) mode of a partial.
double promptDecayRate(int key, double frequency);

}  // namespace qndl::grand
