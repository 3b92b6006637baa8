// SPDX-License-Identifier: GPL-3.0-or-later
// Sympathetic-resonance data: the resonators of the resonance bank derived
// from the finished note records (frequencies, decays with and without
// damper, input gains, the resonators each note feeds and how many notes
// feed each resonator), plus the duplex-scale resonators.
//
// Units: frequencies in Hz, decay rates in 1/s, gains linear.
//
// Threads: model-update
//
// Failure: a note whose mode matrices do not have one row per string is a
// broken invariant ("frrbmp" 1164, 1165); so is a permutation of the wrong
// size ("frrbmp" 1114). Everything else is data and builds.
//
//     for (NoteModel& n : model.notes) n.update(set, recordings);
//     buildResonanceData(set, model);
//     bank.configure(model.resonanceData);
//     bank.configure(model.resonanceData);
#pragma once

#include "model/piano_model.h"

#include <vector>

namespace qndl {

class Param;

// What the resonance data takes from the instrument and the user.
struct ResonanceSettings {
    std::vector<unsigned> selectedPartials;  // partial numbers from 1, in list order
    float upperFrequency = 0.0f;             // Hz; resonators stay below min(R / 2, this)
    float gainNorm = 0.0f;                   // Euclidean norm of the input gains
    float dampedDecayFactor = 1.0f;
    float freeDecayFactor = 1.0f;
    float duplexThreshold = 0.0f;       // Hz; resonators above it get a duplex twin
    float duplexFrequencyFactor = 1.0f;
    float duplexDecayFactor = 1.0f;
    float duplexInputGain = 0.0f;
    float sympatheticResonance = 0.0f;  // user "Sympathetic Resonance"
    float duplexScaleResonance = 0.0f;  // user "Duplex Scale Resonance"
    float engineRate = 48000.0f;        // R, Hz
};

// The coupling of the open strings for the user's "Sympathetic
// Resonance" a (0 .. 10, 1 the instrument's own): a (1 + c) / (1 + c a)
// with c = 1/2. 0 gives 0 and 1 gives 1, and it rises smoothly towards
// 3: an open string driven through the bridge can take up no more than
// the string that drives it, so the top of the range makes the strings'
// answer 2.5 times (8 dB) the default, not ten times (it used to be a
// plain factor: 20 dB more at the top, louder than the note itself).
float sympatheticCoupling(float amount) noexcept;

// The settings of a parameter set: the instrument's lists, limits and
// factors, the user's two resonance amounts (an unset "Duplex Scale
// Resonance" counts as 1) and the engine rate. Missing decay factors count
// as 1, with a warning.
ResonanceSettings resonanceSettings(const Param& set);

// Rebuilds the resonance data from the note records (their pitch, string
// count, damper, damping duration and modes).
void buildResonanceData(const ResonanceSettings& settings, const std::vector<NoteModel>& notes,
                        ResonanceData& data);

// One note's resonator list: each of the note's ascending frequencies goes
// to the nearest resonator (ties towards the higher one), scanning the
// resonators in frequency order (`order`, a permutation of their indices)
// and never back; the scan stops once it reaches the last resonator. Only
// string resonators (index < stringResonators) are listed, without
// immediate repeats.
// buildResonanceData with the settings of the set, into model.resonanceData.
void buildResonanceData(const Param& set, PianoModel& model);

void mapNoteToResonators(const std::vector<float>& noteFrequencies, const std::vector<float>& resonatorFrequencies,
                         const std::vector<unsigned>& order, unsigned stringResonators,
                         std::vector<unsigned>& resonators);

}  // namespace qndl
