// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the oscillator banks: partial-samples per second on one core for
// the scalar bank, the SSE path and the AVX2 path, at 64, 512 and 2048
// partials (the AVX2 path also at 40, 56, 72 and 104, a dense piece's
// voices, whose last pass is short), rendering 64-frame blocks (the
// "items_per_second" column; the
// "ns_per_partial_sample" counter is its inverse, in nanoseconds); and the
// resonance bank's resonator kernels, SSE and AVX2, at 64, 282 (the concert
// grand) and 1024 resonators ("ns_per_resonator_sample"). BM_BankVoices:
// the 36 voices of a pedalled piece's block (their banks of 1..14 vectors
// as often as they come there) rendered one at a time (0) or queued on a
// batch that packs their short passes together (1), per 64-frame block.
#include "synth/voice/oscillator_bank.h"
#include "synth/stages/resonance_bank.h"

#include "dsp/sample_chunk.h"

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

// Vectors of the 36 voices: the share of each count in a pedalled piece's
// voice-blocks (1 vector 20 %, 2 17 %, 3 16 %, then falling).
constexpr int kVoiceVectors[] = {1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3,
                                 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 11, 12, 13, 14};

void BM_BankVoices(benchmark::State& state) {
    if (!bankAvx2Available()) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    const bool packed = state.range(0) != 0;
    std::vector<std::unique_ptr<SGenImpl_Base>> banks;
    std::vector<SampleChunk> outs;
    long partials = 0;
    for (int vectors : kVoiceVectors) {
        banks.emplace_back();
        createBank(banks.back(), 3);
        banks.back()->setCapacity(2048);
        loadPartials(*banks.back(), 8 * vectors);
        outs.emplace_back(1, kFrames);
        partials += 8 * vectors;
    }
    BankBatch batch;
    batch.reserve(static_cast<int>(banks.size()));
    for (auto _ : state) {
        for (size_t v = 0; v < banks.size(); ++v) {
            if (!packed || !banks[v]->queueRender(outs[v], batch)) banks[v]->render(outs[v]);
        }
        batch.run();
        for (SampleChunk& out : outs) {
            benchmark::DoNotOptimize(out.data());
            if (out.at(0, 0) > 1e6f || out.at(0, 0) < -1e6f) out.clear();
        }
        benchmark::ClobberMemory();
    }
    const double items = static_cast<double>(state.iterations()) * static_cast<double>(partials) * kFrames;
    state.SetItemsProcessed(static_cast<int64_t>(items));
    state.counters["ns_per_block"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BankScalar(benchmark::State& state) { runBank(state, 0, BankPath::kSse); }
void BM_BankSse(benchmark::State& state) { runBank(state, 3, BankPath::kSse); }
void BM_BankAvx2(benchmark::State& state) { runBank(state, 3, BankPath::kAvx2); }

// Lightly damped resonators over the band, driven by a steady noise.
void runHarp(benchmark::State& state, HarpPath path) {
    const int n = static_cast<int>(state.range(0));
    HarpImpl_SIMD impl(kFrames);
    impl.setPath(path);
    if (impl.path() != path) {
        state.SkipWithError("the processor lacks this path's instructions");
        return;
    }
    impl.setResonatorCount(n);
    for (int i = 0; i < n; ++i) {
        const double w = 0.001 + 2.8 * i / n;
        const float l = -1e-4f;
        impl.setCoefficients(i, static_cast<float>(std::sin(w)) * (1.0f + l) * 1e-3f,
                             static_cast<float>(-2.0 * std::cos(w)) * (1.0f + l), 1.0f + 2.0f * l);
    }
    SampleChunk in(1, kFrames), out(1, kFrames);
    unsigned noise = 1;
    for (int j = 0; j < kFrames; ++j) {
        noise = noise * 1664525u + 1013904223u;
        in.at(0, j) = static_cast<float>(noise >> 8) / 16777216.0f - 0.5f;
    }
    for (auto _ : state) {
        out.clear();
        impl.process(out, in);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const double items = static_cast<double>(state.iterations()) * n * kFrames;
    state.SetItemsProcessed(static_cast<int64_t>(items));
    state.counters["ns_per_resonator_sample"] =
        benchmark::Counter(items * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_HarpSse(benchmark::State& state) { runHarp(state, HarpPath::kSse); }
void BM_HarpAvx2(benchmark::State& state) { runHarp(state, HarpPath::kAvx2); }
void BM_HarpAvx2Fma(benchmark::State& state) { runHarp(state, HarpPath::kAvx2Fma); }

}  // namespace

BENCHMARK(BM_HarpSse)->Arg(64)->Arg(282)->Arg(1024);
BENCHMARK(BM_HarpAvx2)->Arg(64)->Arg(282)->Arg(1024);
BENCHMARK(BM_HarpAvx2Fma)->Arg(64)->Arg(282)->Arg(1024);
BENCHMARK(BM_BankScalar)->Arg(64)->Arg(512)->Arg(2048);
BENCHMARK(BM_BankSse)->Arg(64)->Arg(512)->Arg(2048);
BENCHMARK(BM_BankVoices)->Arg(0)->Arg(1);
BENCHMARK(BM_BankAvx2)->Arg(40)->Arg(56)->Arg(64)->Arg(72)->Arg(104)->Arg(512)->Arg(2048);
