// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the delay-network stages on 64-sample blocks: a comb tap and its
// share of the tap sum, and an allpass stage, each as separate passes
// (Arg 0) and as the one-pass kernel (Arg 1); six reflections of a room's
// send line tap after tap (Arg 0) and in one pass (Arg 1); the anti-denormal feed sample
// by sample (Arg 0) and four at a time (Arg 1); and one block of a line of
// eight comb taps and two allpass stages a block or more long, plain
// (Arg 0) and with modulated taps (Arg 1), and all inside the block (Arg 2).
#include "dsp/delay_buffer.h"
#include "dsp/vector_ops.h"
#include "synth/room/mic_renderer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using namespace qndl;

namespace {

// The one block length the kernels, the delay lines and the per-sample counter share.
// DelayBuffer::writeBlock() is passed no length, so the arrays given to it are sized by this too.
constexpr size_t kBlock = 64;

std::vector<float> signal(size_t n, double w) {
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<float>(0.5 * std::sin(w * static_cast<double>(i)));
    return v;
}

// The rate flag divides the samples by the elapsed time and the invert flag turns that into time
// per sample: 1000 iterations in 64 us are 64000 samples, so 1 ns. Call it after the timing loop,
// when iterations() holds the full count.
benchmark::Counter perSample(benchmark::State& state) {
    return benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CombTapSumBlock(benchmark::State& state) {
    const bool fused = state.range(0) != 0;
    const std::vector<float> in = signal(kBlock, 0.01), fb = signal(kBlock, 0.3);
    std::vector<float> y(kBlock), sum(kBlock, 0.0f);
    for (auto _ : state) {
        if (fused) {
            vops::combTapSum(y.data(), sum.data(), in.data(), fb.data(), 0.7f, nullptr, 0.5f, kBlock);
        } else {
            vops::scaledSum(y.data(), in.data(), fb.data(), 0.7f, kBlock);
            vops::addScaled(sum.data(), y.data(), 0.5f, kBlock);
        }
        // Nothing else reads the whole output, so these barriers make the compiler finish the
        // stores in each iteration; without them it could drop or merge the work being timed.
        benchmark::DoNotOptimize(y.data());
        benchmark::DoNotOptimize(sum.data());
        benchmark::ClobberMemory();
        if (sum[0] > 1e6f) sum.assign(kBlock, 0.0f);
    }
    state.counters["ns_per_sample"] = perSample(state);
}
BENCHMARK(BM_CombTapSumBlock)->Arg(0)->Arg(1);

void BM_AllpassStageBlock(benchmark::State& state) {
    const bool fused = state.range(0) != 0;
    const std::vector<float> pd = signal(kBlock, 0.01), p = signal(kBlock, 0.2), td = signal(kBlock, 0.05);
    std::vector<float> t(kBlock);
    for (auto _ : state) {
        if (fused) {
            vops::allpassStage(t.data(), pd.data(), p.data(), -0.6f, td.data(), 0.6f, kBlock);
        } else {
            // t = pd - 0.6 p + 0.6 td. The copy comes first because it overwrites the last
            // iteration's result, so t cannot grow; at index 1 that is 0.0050 - 0.0596 + 0.0150,
            // about -0.0396.
            vops::copy(t.data(), pd.data(), kBlock);
            vops::addScaled(t.data(), p.data(), -0.6f, kBlock);
            vops::addScaled(t.data(), td.data(), 0.6f, kBlock);
        }
        benchmark::DoNotOptimize(t.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_sample"] = perSample(state);
}
BENCHMARK(BM_AllpassStageBlock)->Arg(0)->Arg(1);

void BM_SixReflectionsBlock(benchmark::State& state) {
    const bool fused = state.range(0) != 0;
    DelayBuffer send;
    // The range has to cover the longest tap below, 2999 samples. That tap reads only written
    // signal from the 48th block on, whose first sample is 3008 and reaches back to sample 9.
    send.setDelayRange(static_cast<int>(kBlock), 3000);
    const std::vector<float> x = signal(kBlock, 0.03);
    const unsigned delays[] = {300, 710, 1234, 1900, 2450, 2999};
    const float gains[] = {-0.5f, 0.4f, -0.3f, 0.25f, -0.2f, 0.15f};
    std::vector<float> q(kBlock);
    for (auto _ : state) {
        send.writeBlock(x.data());
        // The taps add into q, so it starts from zero in each iteration. Both forms pay for the
        // clear, which leaves their difference to the taps alone.
        vops::clear(q.data(), kBlock);
        if (fused) {
            send.addDelayedScaledTaps(delays, gains, 6, q.data());
        } else {
            for (size_t k = 0; k < 6; ++k) send.addDelayedScaled(delays[k], gains[k], q.data());
        }
        benchmark::DoNotOptimize(q.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_sample"] = perSample(state);
}
BENCHMARK(BM_SixReflectionsBlock)->Arg(0)->Arg(1);

void BM_DenormalGuardBlock(benchmark::State& state) {
    const bool wide = state.range(0) != 0;
    std::vector<float> x = signal(kBlock, 0.01);
    for (auto _ : state) {
        if (wide) {
            addDenormalGuard(x.data(), static_cast<int>(kBlock));
        } else {
            // The sign flips every four samples: 0 to 3 get -1e-16, 4 to 7 get +1e-16. x is kept
            // between iterations, but the feed is lost in rounding at ordinary levels such as
            // x[1], about 0.005; x[0] starts at zero and does take it.
            for (size_t n = 0; n < kBlock; ++n) x[n] += (n / 4) % 2 == 0 ? -1e-16f : 1e-16f;
        }
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_sample"] = perSample(state);
}
BENCHMARK(BM_DenormalGuardBlock)->Arg(0)->Arg(1);

void BM_MicLineTaps(benchmark::State& state) {
    // Arg 2 changes only the delays and stays unmodulated, so it compares directly with Arg 0.
    const bool modulated = state.range(0) == 1, inside = state.range(0) == 2;
    MicLineSettings s;
    s.rate = 44100.0f;
    s.blockSize = static_cast<int>(kBlock);
    // At 44100 Hz the longest short tap, 0.00089 s, is about 39 samples, less than a block, while
    // the shortest of the other set, 0.0023 s, is about 101. The allpass delays follow the same
    // split: about 49 and 31 samples here, 150 and 75 otherwise.
    if (inside)
        s.tapDelays = {0.00023f, 0.00031f, 0.00042f, 0.00049f, 0.00057f, 0.00066f, 0.00078f, 0.00089f};
    else
        s.tapDelays = {0.0023f, 0.0031f, 0.0042f, 0.0049f, 0.0057f, 0.0066f, 0.0078f, 0.0089f};
    s.setCombTaps(1.5f, 1.0f);
    s.allpassDelays = inside ? std::vector<float>{0.0011f, 0.0007f} : std::vector<float>{0.0034f, 0.0017f};
    s.allpassGains = {0.6f, -0.5f};
    s.outputDelay = 0.0007f;
    MicLine line;
    line.configure(s);
    DelayBuffer modulation;
    // Follows configure(), since the line's own longest tap delay sets how far back the modulation
    // must reach.
    modulation.setDelayRange(s.blockSize, line.maxTapDelay());
    const std::vector<float> x = signal(kBlock, 0.02), m = signal(kBlock, 0.001);
    for (auto _ : state) {
        // The input pointer is fetched anew for each block and filled before the taps are
        // rendered; the allpass stages run last.
        float* in = line.nextInputBlock();
        vops::copy(in, x.data(), kBlock);
        // Written inside the timed loop, so the Arg 1 figure includes storing the modulation block
        // as well as reading it.
        if (modulated) modulation.writeBlock(m.data());
        line.renderTaps(modulated ? &modulation : nullptr);
        benchmark::DoNotOptimize(line.renderAllpass());
    }
    state.counters["ns_per_sample"] = perSample(state);
}
BENCHMARK(BM_MicLineTaps)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
