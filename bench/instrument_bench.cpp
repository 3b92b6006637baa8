// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the default concert grand through the program's engine: offline
// at 48 kHz on one core, with the room reverb and the sympathetic
// resonance on (the program's defaults). A dense passage holds the sustain
// pedal down and sounds 26 strings (a spread chord from C2 to C5 struck
// once and left to ring for 4 s; with `restrikes` 4 it is struck every
// second, and the restruck keys sound twice); single notes are held for
// two seconds. Each reports `realtime`, the seconds of sound rendered per
// second of processor time. Arguments: restrikes; the single note's key.
#include "params/engine/engine_event.h"
#include "tests/instruments/rig/instrument_rig.h"

#include <benchmark/benchmark.h>

#include <ctime>

using namespace qndl;
using test::InstrumentRig;
using test::RigSetup;
using test::NoteTake;

namespace {

// C2 (two strings) and eight trichords up to C5.
constexpr int kChord[] = {36, 43, 48, 52, 55, 60, 64, 67, 72};

// The calling thread's processor time (s): the figure holds on a loaded
// machine too, where the wall clock also counts the waits.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void reportRealTime(benchmark::State& state, double renderedSeconds, double processorSeconds) {
    state.counters["realtime"] = renderedSeconds / processorSeconds;
}

void BM_GrandDensePassage(benchmark::State& state) {
    const int restrikes = static_cast<int>(state.range(0));
    InstrumentRig grand(RigSetup::programDefaults());
    double rendered = 0.0, spent = 0.0;
    for (auto _ : state) {
        NoteTake take;
        const double start = threadSeconds();
        grand.post(kEngineEventSustain, 0, 1.0f);
        for (int strike = 0; strike < restrikes; ++strike) {
            for (int key : kChord) grand.post(kEngineEventNoteOn, key, 0.7f);
            grand.render(0.5, take);
            for (int key : kChord) grand.post(kEngineEventNoteOff, key, 0.5f);
            grand.render(4.0 / restrikes - 0.5, take);
        }
        grand.post(kEngineEventSustain, 0, 0.0f);
        grand.render(0.1, take);
        grand.reset();
        spent += threadSeconds() - start;
        rendered += static_cast<double>(take.left.size()) / InstrumentRig::kRate;
        benchmark::DoNotOptimize(take.left.data());
    }
    reportRealTime(state, rendered, spent);
}
BENCHMARK(BM_GrandDensePassage)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GrandSingleNote(benchmark::State& state) {
    const int key = static_cast<int>(state.range(0));
    InstrumentRig grand(RigSetup::programDefaults());
    double rendered = 0.0, spent = 0.0;
    for (auto _ : state) {
        const double start = threadSeconds();
        const NoteTake take = grand.play(key, 90, 2.0, 0.5);
        spent += threadSeconds() - start;
        rendered += static_cast<double>(take.left.size()) / InstrumentRig::kRate;
        benchmark::DoNotOptimize(take.left.data());
    }
    reportRealTime(state, rendered, spent);
}
BENCHMARK(BM_GrandSingleNote)->Arg(21)->Arg(36)->Arg(60)->Arg(84)->Arg(108)->Unit(benchmark::kMillisecond);

}  // namespace
