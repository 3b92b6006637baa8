// SPDX-License-Identifier: GPL-3.0-or-later
// The tuning-curve fit of the tuning part: the stretched tuning of a piano
// whose tuner matches a chosen partial of each note to the fundamental of
// the note an interval above, as smooth as possible otherwise.
//
// Units: fitted frequencies in Hz per MIDI note, anchored at 440 Hz at
// note 69; inharmonicity in cents.
//
// Threads: model-update
//
// Failure: a tuning partial outside 2..12 (instrument data) fits octaves,
// with a warning; a residual above 1e-6 is a broken invariant.
#pragma once

#include <vector>

namespace qndl {

class FrequencesInharmonicite;
class Inharmonicite;

// The fit covers MIDI notes 11 to 109.
inline constexpr int kFitFirstNote = 11;
inline constexpr int kFitNoteCount = 99;
inline constexpr int kFitAnchorNote = 69;
// Weight of the third differences against the second differences.
inline constexpr double kThirdDifferenceWeight = 100.0;

// Semitones between a note and the one whose fundamental matches its
// partial a (1..12).
int tuningIntervalSemitones(int partial);

// Recomputes tuning.fittedFrequencies (128 entries, 0 outside 11..109) from
// the tuning part's stretching and tuning partial and the per-key
// inharmonicity in cents.
void fitTuningCurve(FrequencesInharmonicite& tuning, const Inharmonicite& inharmonicity);

}  // namespace qndl
