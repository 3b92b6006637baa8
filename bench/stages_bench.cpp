// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the fixed stages after the voices, one stage at a time on a
// steady signal. Arguments: host block frames, detector order (limiter).
#include "dsp/sample_chunk.h"
#include "synth/stages/limiter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

using namespace qndl;

namespace {

void BM_LimiterBlock(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    LimiterSettings s;
    s.on = true;
    s.hostRate = 44100.0f;
    s.hostChannels = 2;
    s.shelfGainDb = 6.0f;
    s.detectorOrder = static_cast<unsigned>(state.range(1));
    Limiter limiter;
    limiter.configure(s);
    SampleChunk source(2, static_cast<unsigned>(frames));
    for (int ch = 0; ch < 2; ++ch)
        for (int f = 0; f < frames; ++f) source.at(ch, f) = 0.5f * std::sin(0.05f * static_cast<float>(f + ch));
    SampleChunk chunk(2, static_cast<unsigned>(frames));
    for (auto _ : state) {
        for (int ch = 0; ch < 2; ++ch) std::copy(source.channel(ch), source.channel(ch) + frames, chunk.channel(ch));
        limiter.process(chunk);
        benchmark::DoNotOptimize(chunk.data());
    }
    state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * frames,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_LimiterBlock)->Args({256, 1})->Args({256, 2})->Args({64, 2});
