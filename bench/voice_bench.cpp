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
#include "synth/voice/voice.h"
#include "synth/voice/voice_output_mix.h"
#include "tests/support/test_note_model.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace qndl;

namespace {

constexpr int kFrames = 64;
constexpr float kRate = 44100.0f;

// The test note model (tests/support/test_note_model.h) with the modes of
// a piano note at the key.
struct BenchNote : test::TestNoteModel {
    explicit BenchNote(int key) : TestNoteModel(440.0f * std::exp2((key - 69) / 12.0f), 0.0f, key, kRate, kFrames) {
        const float f0 = model.frequency.value();
        const int partials = std::min(682, static_cast<int>(0.45f * kRate / f0));
        setModes(3, partials, [&](int s, int p, float& f, float& d, float& a, float& ph) {
            const float n = static_cast<float>(p + 1);
            f = f0 * n * std::sqrt(1.0f + 1e-5f * n * n) * (1.0f + 3e-4f * (s - 1));
            d = 0.01f * (1.0f + 0.02f * n);
            a = 0.1f / n;
            ph = 0.3f * (s + p);
        });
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

// The voice's last stage for one block: output gains then the waveshaper,
// as two passes (Arg 0), one in the form the processor picks (Arg 1), one
// in the SSE form (Arg 2), or one with a silent second output (Arg 3).
void BM_VoiceOutputMix(benchmark::State& state) {
    const bool fused = state.range(0) != 0;
    const bool sse = state.range(0) == 2;
    const bool silent = state.range(0) == 3;
    const VoiceOutputMix v{0.37f, 1.9f, 0.23f, 0.031f, -0.012f};
    std::vector<float> main(kFrames, 0.01f), second(kFrames, 0.02f), mix(kFrames);
    for (auto _ : state) {
        if (silent) {
            benchmark::DoNotOptimize(
                v.gainAndShapeSilentSecond(main.data(), second.data(), mix.data(), kFrames, 1e-6f));
        } else if (sse) {
            benchmark::DoNotOptimize(
                voice_mix_kernels::gainAndShapeSse(v, main.data(), second.data(), mix.data(), kFrames, 1e-6f));
        } else if (fused) {
            benchmark::DoNotOptimize(v.gainAndShape(main.data(), second.data(), mix.data(), kFrames, 1e-6f));
        } else {
            for (int i = 0; i < kFrames; ++i) {
                main[static_cast<size_t>(i)] *= v.mainGain;
                second[static_cast<size_t>(i)] *= v.secondGain;
            }
            benchmark::DoNotOptimize(main.data());
            v.shape(main.data(), second.data(), mix.data(), kFrames);
        }
        benchmark::DoNotOptimize(mix.data());
        std::fill(main.begin(), main.end(), 0.01f);
        std::fill(second.begin(), second.end(), 0.02f);
    }
}

}  // namespace

BENCHMARK(BM_VoiceOutputMix)->Arg(0)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(BM_SustainedNotes)->Arg(1)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
