// SPDX-License-Identifier: GPL-3.0-or-later
// The note list of a model and the note tuning: which scale degrees are
// played, on which key each sounds, at which fractional key position and
// at which fundamental frequency after stretching, normalisation and
// detuning.
//
// Units: positions and pitches in (fractional) MIDI keys, frequencies in
// Hz, scale steps in cents.
//
// Threads: model-update
//
// Failure: the checks below are broken invariants; scales whose steps do
// not ascend are laid out in ascending position order.
#pragma once

#include <vector>

namespace qndl {

class FrequencesInharmonicite;
class PianoModel;

// Keys the note list may use.
inline constexpr int kLowestListKey = 12;
inline constexpr int kHighestListKey = 108;
// Degrees generated upwards (degree 0 included) and downwards, at most.
inline constexpr int kMaxScaleDegrees = 2048;

// The nearest key of a position, halves rounded away from zero.
int nearestKey(double position);

// Frequency (Hz) and key position of scale degree 0.
struct ScaleBase {
    double frequency = 0.0;
    double position = 0.0;
};
ScaleBase scaleBase(const FrequencesInharmonicite& tuning, const std::vector<float>& scale);

// Key coordinates for ascending positions: each key's most central
// position lands on the key, the others are spread evenly in between.
std::vector<float> spreadKeyPositions(const std::vector<float>& positions);

// Lays out the model's notes from the tuning part (steps in the source).
void computeNoteTuning(const FrequencesInharmonicite& tuning, PianoModel& model);

}  // namespace qndl
