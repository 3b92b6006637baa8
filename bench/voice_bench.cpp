// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of sustained notes: one three-string note, and 64 and 256 notes
// across the keyboard, rendered by note generators block by block on one
// core with the worker off. Time per 64-frame block for all the notes; the
// "realtime_factor" counter is the block's duration over its render time.
// Each note is laid out like a piano note's modes: three strings of
// harmonics with slight inharmonicity up to 0.45 R (682 per string at
// most), decays rising with frequency but slow enough to stay sustained.
#include "dsp/sample_chunk.h"
#include "model/piano_model.h"
#include "synth/voice.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace qndl;

namespace {

constexpr int kFrames = 64;
constexpr float kRate = 44100.0f;

struct BenchNote {
    SharedNoteParams shared;
    NoteModel model;

    explicit BenchNote(int key) {
        shared.engineBlockLength = kFrames;
        shared.releaseTimePolynomial = {0.0f, 0.0f, 0.0f, 0.0f};
        shared.amplitudeNorm = 0.1f;
        shared.mainBankLevel = 1.0f;
        shared.nonlinearityMode = 2.0f;
        shared.maxPartialFrequency = 20000.0f;
        shared.dynamicsDb = 40.0f;
        shared.dynamicsRatio = 10.0f;
        shared.velocityCurve.setConstant(0.0f);
        model.sharedParams = &shared;
        model.index = 0;
        model.key = key;
        const float f0 = 440.0f * std::exp2((key - 69) / 12.0f);
        (void)model.engineRate.set(kRate);
        (void)model.frequency.set(f0);
        (void)model.envelopeSlope.set(0.0f);
        (void)model.volumeGain.set(1.0f);
        (void)model.hammerSpectrumOffsets.set({0.0f, 0.0f, 0.0f});
        (void)model.outputFilterCorners.set({1000.0f, 2000.0f, 5000.0f});
        model.hardnessVelocities = {0.0f, 1.0f};
        model.hardnessValues = {1.0f, 1.0f};
        model.modelStrikePoint = 0.12f;
        model.dampingDuration = 0.5f;
        model.releaseDampingCutoff = 5000.0f;
        model.releasePitchRatio = 1.0f;
        model.fadeInPeriodsSoft = model.fadeInPeriodsHard = 1.0f;
        model.damperPosition = 0.1f;
        const int partials = std::min(682, static_cast<int>(0.45f * kRate / f0));
        for (ModeMatrix* m : {&model.modes.frequencies, &model.modes.decays, &model.modes.amplitudes,
                              &model.modes.phases})
            m->resize(3, partials);
        for (int s = 0; s < 3; ++s)
            for (int p = 0; p < partials; ++p) {
                const float n = static_cast<float>(p + 1);
                model.modes.frequencies.at(s, p) = f0 * n * std::sqrt(1.0f + 1e-5f * n * n) * (1.0f + 3e-4f * (s - 1));
                model.modes.decays.at(s, p) = 0.01f * (1.0f + 0.02f * n);
                model.modes.amplitudes.at(s, p) = 0.1f / n;
                model.modes.phases.at(s, p) = 0.3f * (s + p);
            }
    }
};

void BM_SustainedNotes(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    NoteGeneratorShared shared(kFrames);
    std::vector<std::unique_ptr<BenchNote>> notes;
    std::vector<std::unique_ptr<NoteGenerator>> voices;
    int partials = 0;
    for (int i = 0; i < count; ++i) {
        const int key = count == 1 ? 45 : 21 + (i * 88) / count;
        notes.push_back(std::make_unique<BenchNote>(key));
        voices.push_back(std::make_unique<NoteGenerator>(i, shared));
        NoteStart s;
        s.model = &notes.back()->model;
        s.velocity = 0.7f;
        s.strikePoint = 0.12f;
        voices.back()->start(s);
        partials += voices.back()->mainPartialCount();
    }
    SampleChunk main(1, kFrames), second(1, kFrames), mix(1, kFrames);
    for (auto _ : state) {
        for (auto& voice : voices) {
            main.clear();
            (void)voice->render(main, second, mix, false);
        }
        benchmark::DoNotOptimize(mix.data());
    }
    for (auto& voice : voices) voice->kill();
    state.counters["partials"] = partials;
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(kFrames) / kRate, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_SustainedNotes)->Arg(1)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
