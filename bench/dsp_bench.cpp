// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the DSP building blocks: the block biquad against a plain
// direct-form biquad (ns per sample), the polyphase resampler (ns per
// output sample, stereo), the FIR filter in blocks (eight at a time with
// AVX2) and four at a time, and the scaled add of one 64-sample block (the
// delay taps' kernel) in its SSE and its AVX2 form.
#include "dsp/block_biquad.h"
#include "dsp/polyphase_resampler.h"
#include "dsp/simd_fir.h"
#include "dsp/filter_design.h"
#include "dsp/vector_ops.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace qndl;

namespace {

constexpr unsigned kBlock = 256;

std::vector<float> signal(size_t n) {
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = float(std::sin(0.01 * i) + 0.1 * std::sin(0.7 * i));
    return v;
}

// A counter shown as time per item (ns per sample or per frame).
benchmark::Counter perItem(double items) {
    return benchmark::Counter(items, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct ScalarBiquad {
    float b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    void process(float* s, unsigned n) {
        for (unsigned i = 0; i < n; ++i) {
            const float y = b0 * s[i] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1; x1 = s[i]; y2 = y1; y1 = y;
            s[i] = y;
        }
    }
};

void BM_BlockBiquad(benchmark::State& state) {
    BlockBiquad f;
    f.setLowShelf(-12.0, 0.02);
    auto buf = signal(kBlock);
    for (auto _ : state) {
        f.process(buf.data(), kBlock);
        benchmark::DoNotOptimize(buf.data());
    }
    state.counters["ns/sample"] = perItem(double(state.iterations()) * kBlock);
}

// The attack's shelf and low pass, one after the other (0) or in one pass (1).
void BM_BlockBiquadChain(benchmark::State& state) {
    BlockBiquad f[2];
    f[0].setLowShelf(-150.0, 0.2);
    f[1].setLowPass(0.05);
    const auto source = signal(kBlock);
    auto buf = source;
    const bool chain = state.range(0) != 0;
    for (auto _ : state) {
        std::copy(source.begin(), source.end(), buf.begin());
        if (chain) {
            BlockBiquad::processChain(f, 2, buf.data(), kBlock);
        } else {
            f[0].process(buf.data(), kBlock);
            f[1].process(buf.data(), kBlock);
        }
        benchmark::DoNotOptimize(buf.data());
    }
    state.counters["ns/sample"] = perItem(double(state.iterations()) * kBlock);
}

void BM_ScalarBiquad(benchmark::State& state) {
    BlockBiquad design;
    design.setLowShelf(-12.0, 0.02);
    ScalarBiquad f{design.b0(), design.b1(), design.b2(), design.a1(), design.a2()};
    auto buf = signal(kBlock);
    for (auto _ : state) {
        f.process(buf.data(), kBlock);
        benchmark::DoNotOptimize(buf.data());
    }
    state.counters["ns/sample"] = perItem(double(state.iterations()) * kBlock);
}

// Stereo stream from 44100 Hz to state.range(0) Hz, in host-sized pieces.
void BM_PQResamplerStereo(benchmark::State& state) {
    PQResampler rs;
    if (!rs.setRatio(double(state.range(0)) / 44100.0, 10)) state.SkipWithError("ratio refused");
    rs.setChannelCount(2);
    const auto in = signal(2 * kBlock);
    std::vector<float> out(2 * rs.maxOutputFrames(kBlock));
    double produced = 0;
    for (auto _ : state) {
        produced += rs.processStream(in.data(), kBlock, out.data(), rs.maxOutputFrames(kBlock));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["ns/output frame"] = perItem(produced);
}

void BM_SimdFir(benchmark::State& state) {
    SimdFir fir;
    fir.setTaps(designHammingLowpass(unsigned(state.range(0)), 0.4));
    auto buf = signal(kBlock);
    for (auto _ : state) {
        fir.process(buf.data(), kBlock);
        benchmark::DoNotOptimize(buf.data());
    }
    state.counters["ns/sample"] = perItem(double(state.iterations()) * kBlock);
}

// The same filter four samples at a time only (the form without AVX2).
void BM_SimdFirFours(benchmark::State& state) {
    SimdFir fir;
    fir.setTaps(designHammingLowpass(unsigned(state.range(0)), 0.4));
    auto buf = signal(kBlock);
    for (auto _ : state) {
        for (unsigned i = 0; i < kBlock; i += 4) fir.process4(buf.data() + i);
        benchmark::DoNotOptimize(buf.data());
    }
    state.counters["ns/sample"] = perItem(double(state.iterations()) * kBlock);
}

// Source and output at odd offsets, as delay taps read them.
template <void (*AddScaled)(float*, const float*, float, size_t) noexcept, bool Avx2>
void addScaledBlock(benchmark::State& state) {
    if (Avx2 && !vops::detail::avx2Available()) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    std::vector<float> src = signal(80), dst(80, 0.0f);
    for (auto _ : state) {
        AddScaled(dst.data() + 1, src.data() + 3, 0.5f, 64);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
        if (dst[1] > 1e6f) dst.assign(dst.size(), 0.0f);
    }
    state.counters["ns_per_sample"] = perItem(static_cast<double>(state.iterations()) * 64);
}

// The SSE form, the AVX2 form, and the routine callers get (the processor's
// form after the check).
void BM_AddScaledBlockSse(benchmark::State& state) { addScaledBlock<vops::detail::addScaledSse, false>(state); }
void BM_AddScaledBlockAvx2(benchmark::State& state) { addScaledBlock<vops::detail::addScaledAvx2, true>(state); }
void BM_AddScaledBlock(benchmark::State& state) { addScaledBlock<vops::addScaled, false>(state); }

// A voice's attack and direct share into its key's delay, and its two
// sends from one mix: two scaled adds (Arg 0) or one fused pass (Arg 1).
void BM_AddSumScaledBlock(benchmark::State& state) {
    const bool fused = state.range(0) != 0;
    std::vector<float> a = signal(64), b = signal(64), dst(64, 0.0f);
    for (auto _ : state) {
        if (fused) {
            vops::addSumScaled(dst.data(), a.data(), b.data(), 0.5f, 64);
        } else {
            vops::addScaled(dst.data(), a.data(), 1.0f, 64);
            vops::addScaled(dst.data(), b.data(), 0.5f, 64);
        }
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
        if (dst[0] > 1e6f) dst.assign(dst.size(), 0.0f);
    }
    state.counters["ns_per_sample"] = perItem(static_cast<double>(state.iterations()) * 64);
}

void BM_AddScaledPairBlock(benchmark::State& state) {
    const bool fused = state.range(0) != 0;
    std::vector<float> src = signal(64), a(64, 0.0f), b(64, 0.0f);
    for (auto _ : state) {
        if (fused) {
            vops::addScaledPair(a.data(), 0.5f, b.data(), 0.25f, src.data(), 64);
        } else {
            vops::addScaled(a.data(), src.data(), 0.5f, 64);
            vops::addScaled(b.data(), src.data(), 0.25f, 64);
        }
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
        if (a[0] > 1e6f) a.assign(a.size(), 0.0f);
    }
    state.counters["ns_per_sample"] = perItem(static_cast<double>(state.iterations()) * 64);
}

// A voice's sends of a 64-sample block: its string sound to a board's two
// shares and its mix to the bank's bus, in one pass (1) or as a pair and a
// scaled add (0).
void BM_VoiceSendsBlock(benchmark::State& state) {
    const bool fused = state.range(0) != 0;
    const std::vector<float> strings = signal(64), mix = signal(64);
    std::vector<std::vector<float>> buses(3, std::vector<float>(64, 0.0f));
    for (auto _ : state) {
        float* direct = buses[0].data();
        float* reflected = buses[1].data();
        float* bank = buses[2].data();
        if (fused) {
            vops::addScaledPairs(direct, 0.5f, reflected, 0.25f, strings.data(), bank, 0.125f, nullptr, 0.0f,
                                 mix.data(), 64);
        } else {
            vops::addScaledPair(direct, 0.5f, reflected, 0.25f, strings.data(), 64);
            vops::addScaled(bank, mix.data(), 0.125f, 64);
        }
        for (const auto& bus : buses) benchmark::DoNotOptimize(bus.data());
        benchmark::ClobberMemory();
        if (direct[0] > 1e6f)
            for (auto& bus : buses) bus.assign(bus.size(), 0.0f);
    }
    state.counters["ns_per_sample"] = perItem(static_cast<double>(state.iterations()) * 64);
}

}  // namespace

BENCHMARK(BM_VoiceSendsBlock)->Arg(0)->Arg(1);
BENCHMARK(BM_AddSumScaledBlock)->Arg(0)->Arg(1);
BENCHMARK(BM_AddScaledPairBlock)->Arg(0)->Arg(1);
BENCHMARK(BM_AddScaledBlockSse);
BENCHMARK(BM_AddScaledBlockAvx2);
BENCHMARK(BM_AddScaledBlock);
BENCHMARK(BM_BlockBiquad);
BENCHMARK(BM_BlockBiquadChain)->Arg(0)->Arg(1);
BENCHMARK(BM_ScalarBiquad);
BENCHMARK(BM_PQResamplerStereo)->Arg(48000)->Arg(96000);
BENCHMARK(BM_SimdFir)->Arg(16)->Arg(64);
BENCHMARK(BM_SimdFirFours)->Arg(16)->Arg(64);
