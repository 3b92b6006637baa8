// SPDX-License-Identifier: GPL-3.0-or-later
// A hand-made note model for the voice tests (`TestNoteModel`): three
// strings of six harmonic partials at f0 (the strings `detune` apart),
// decaying at 1 + p per second with amplitude 1 / (p + 1), and a blow that
// leaves the spectrum alone (hardness 1, no level profile, no randomness);
// velocity changes the decays by the decay-velocity factor 0.5.
#pragma once

#include "model/piano_model.h"

namespace qndl::test {

struct TestNoteModel {
    SharedNoteParams shared;
    NoteModel model;

    explicit TestNoteModel(float f0, float detune = 0.001f, int key = 57, float rate = 44100.0f, int block = 64) {
        shared.engineBlockLength = block;
        shared.releaseTimePolynomial = {0.0f, 0.0f, 0.0f, 0.0f};
        shared.amplitudeNorm = 0.5f;
        shared.mainBankLevel = 1.0f;
        shared.nonlinearityMode = 2.0f;
        shared.maxPartialFrequency = 20000.0f;
        shared.decayVelocityFactor = 0.5f;
        shared.dynamicsDb = 40.0f;
        shared.dynamicsRatio = 10.0f;
        shared.velocityCurve.setConstant(0.0f);
        model.sharedParams = &shared;
        model.index = 0;
        model.key = key;
        (void)model.engineRate.set(rate);
        (void)model.frequency.set(f0);
        (void)model.envelopeSlope.set(0.0f);
        (void)model.volumeGain.set(1.0f);
        (void)model.hammerSpectrumOffsets.set({0.0f, 0.0f, 0.0f});
        (void)model.outputFilterCorners.set({1000.0f, 2000.0f, 5000.0f});
        model.hardnessVelocities = {0.0f, 1.0f};
        model.hardnessValues = {1.0f, 1.0f};
        model.modelStrikePoint = 0.12f;
        model.dampingDuration = 0.3f;
        model.releaseDampingCutoff = 5000.0f;
        model.releasePitchRatio = 1.0f;
        model.fadeInPeriodsSoft = model.fadeInPeriodsHard = 1.0f;
        model.damperPosition = 0.1f;
        model.directSplitExponent = 0.5f;
        setModes(3, 6, [&](int s, int p, float& f, float& d, float& a, float& ph) {
            f = f0 * (p + 1) * (1.0f + detune * (s - 1));
            d = 1.0f + p;
            a = 1.0f / (p + 1);
            ph = 0.5f * s;
        });
    }

    // Replaces the modes: fill(string, partial, frequency, decay, amplitude, phase).
    template <class Fill>
    void setModes(int strings, int partials, Fill fill) {
        for (ModeMatrix* m : {&model.modes.frequencies, &model.modes.decays, &model.modes.amplitudes,
                              &model.modes.phases})
            m->resize(strings, partials);
        for (int s = 0; s < strings; ++s)
            for (int p = 0; p < partials; ++p)
                fill(s, p, model.modes.frequencies.at(s, p), model.modes.decays.at(s, p),
                     model.modes.amplitudes.at(s, p), model.modes.phases.at(s, p));
    }
    TestNoteModel(const TestNoteModel&) = delete;
    TestNoteModel& operator=(const TestNoteModel&) = delete;
};

}  // namespace qndl::test
