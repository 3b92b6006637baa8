// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the oscillator banks: partial-samples per second on one core for
// the scalar bank, the SSE path and the AVX2 path, at 64, 512 and 2048
// partials, rendering 64-frame blocks (the "items_per_second" column; the
// "ns_per_partial_sample" counter is its inverse); and the cost of governed
// sustained notes per block.
#include "synth/oscillator_bank.h"

#include "dsp/sample_chunk.h"
#include "model/piano_model.h"
#include "synth/partial_governor.h"
#include "synth/partial_table.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace qndl;

namespace {

constexpr int kFrames = 64;

// Slowly decaying partials spread over the band, so that none dies during
// the run.
void loadPartials(SGenImpl_Base& bank, int n) {
    bank.count = n;
    bank.prepare();
    for (int i = 0; i < n; ++i) {
        const double w = 0.001 + 2.8 * i / n, r = 1.0 - 1e-7;
        const double twoCos = 2.0 * std::cos(w);
        if (bank.hornerForm)
            bank.setCoefficients(i, static_cast<float>(-r / twoCos), static_cast<float>(twoCos * r));
        else
            bank.setCoefficients(i, static_cast<float>(-r * r), static_cast<float>(twoCos * r));
        bank.setState(i, 0.0f, static_cast<float>(r * std::sin(w) / n));
    }
}

void runBank(benchmark::State& state, int variant, BankPath path) {
    if (path == BankPath::kAvx2 && !bankAvx2Available()) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    std::unique_ptr<SGenImpl_Base> bank;
    createBank(bank, variant);
    bank->setCapacity(2048);
    if (auto* vector = dynamic_cast<SGenImpl_SSE*>(bank.get())) vector->setPath(path);
    loadPartials(*bank, n);
    SampleChunk out(1, kFrames);
    for (auto _ : state) {
        bank->render(out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        // Keep the output bounded without touching the partials.
        if (out.at(0, 0) > 1e6f || out.at(0, 0) < -1e6f) out.clear();
    }
    const double items = static_cast<double>(state.iterations()) * n * kFrames;
    state.SetItemsProcessed(static_cast<int64_t>(items));
    state.counters["ns_per_partial_sample"] =
        benchmark::Counter(items * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BankScalar(benchmark::State& state) { runBank(state, 0, BankPath::kSse); }
void BM_BankSse(benchmark::State& state) { runBank(state, 3, BankPath::kSse); }
void BM_BankAvx2(benchmark::State& state) { runBank(state, 3, BankPath::kAvx2); }

}  // namespace

BENCHMARK(BM_BankScalar)->Arg(64)->Arg(512)->Arg(2048);
BENCHMARK(BM_BankSse)->Arg(64)->Arg(512)->Arg(2048);
BENCHMARK(BM_BankAvx2)->Arg(64)->Arg(512)->Arg(2048);

// ----- governed notes -----
// Sustained notes of three strings: a partial table laid out like a piano
// note's (harmonics with slight inharmonicity up to 0.45 R, decay rising
// with frequency), governed block by block (coefficients, bank, pruning).
// Time per 64-frame block for 1, 64 and 256 notes across the keyboard; the
// "realtime_factor" counter is the block's duration over its render time on
// one core.

namespace {

constexpr float kRate = 44100.0f;

struct BenchNote {
    SharedNoteParams shared;
    NoteModel model;
    PartialTable table;
    SynthGeneratorGovernor governor;

    explicit BenchNote(int key) {
        shared.engineBlockLength = kFrames;
        model.sharedParams = &shared;
        (void)model.engineRate.set(kRate);
        const float f0 = 440.0f * std::exp2((key - 69) / 12.0f);
        (void)model.frequency.set(f0);
        model.dampingDuration = 0.5f;
        model.releaseDampingCutoff = 5000.0f;
        model.releasePitchRatio = 1.0f;
        const int partials = std::min(682, static_cast<int>(0.45f * kRate / f0));
        for (ModeMatrix* m : {&model.modes.frequencies, &model.modes.decays, &model.modes.amplitudes,
                              &model.modes.phases})
            m->resize(3, partials);
        for (int s = 0; s < 3; ++s) {
            for (int p = 0; p < partials; ++p) {
                const float n = static_cast<float>(p + 1);
                model.modes.frequencies.at(s, p) = f0 * n * std::sqrt(1.0f + 1e-5f * n * n) * (1.0f + 3e-4f * (s - 1));
                // Slow decays, so that the notes stay sustained during the run.
                model.modes.decays.at(s, p) = 0.01f * (1.0f + 0.02f * n);
                model.modes.amplitudes.at(s, p) = 0.1f / n;
                model.modes.phases.at(s, p) = 0.3f * (s + p);
            }
        }
        table.resizeCapacity(2048);
        (void)table.loadFromModel(model);
        governor.setCapacity(2048);
        governor.setTargetPitch(0.0f);
        governor.setDamper(1.0f, false, true);
        governor.setDamperPosition(0.1f);
        governor.setup(model, 1.0f, 1.0f, table);
    }
};

void BM_SustainedNotes(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<BenchNote>> notes;
    int partials = 0;
    for (int i = 0; i < count; ++i) {
        // Spread over keys 21..108.
        const int key = count == 1 ? 45 : 21 + (i * 88) / count;
        notes.push_back(std::make_unique<BenchNote>(key));
        partials += notes.back()->governor.partialCount();
    }
    SampleChunk block(1, kFrames);
    SynthStats stats;
    for (auto _ : state) {
        for (auto& note : notes) {
            block.clear();
            note->governor.processBlock(block, stats);
        }
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["partials"] = partials;
    state.counters["realtime_factor"] = benchmark::Counter(
        static_cast<double>(kFrames) / kRate, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_SustainedNotes)->Arg(1)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);
