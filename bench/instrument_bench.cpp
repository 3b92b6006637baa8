// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of every built-in instrument (the builder's recipes) through the
// program's engine: offline at 48 kHz on one core, with the room reverb
// and the sympathetic resonance on (the program's defaults). The grand's
// dense passage holds the sustain pedal down and sounds 26 strings (a
// spread chord from C2 to C5 struck once and left to ring for 4 s; with
// `restrikes` 4 it is struck every second, and the restruck keys sound
// twice); every instrument plays an eight-key pedalled chord over its
// range and single notes across it, held for two seconds. Each reports
// `realtime`, the seconds of sound rendered per second of processor time.
// Arguments: restrikes; the single note's key.
#include "params/engine/engine_event.h"
#include "tests/instruments/rig/instrument_rig.h"
#include "tools/instrument_builder/instrument_recipes.h"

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

test::RigSetup defaultsOf(const std::string& instrument) {
    test::RigSetup setup = RigSetup::programDefaults();
    setup.instrument = instrument;
    return setup;
}

// Eight keys spread evenly over the instrument's range, struck together
// with the pedal down, held 0.5 s and left to ring for 3.5 s.
void pedalledChord(benchmark::State& state, const std::string& instrument) {
    InstrumentRig rig(defaultsOf(instrument));
    const int lowest = rig.data.noteRange[0], highest = rig.data.noteRange[1];
    double rendered = 0.0, spent = 0.0;
    for (auto _ : state) {
        NoteTake take;
        const double start = threadSeconds();
        rig.post(kEngineEventSustain, 0, 1.0f);
        for (int i = 0; i < 8; ++i) rig.post(kEngineEventNoteOn, lowest + i * (highest - lowest) / 7, 0.7f);
        rig.render(0.5, take);
        for (int i = 0; i < 8; ++i) rig.post(kEngineEventNoteOff, lowest + i * (highest - lowest) / 7, 0.5f);
        rig.render(3.5, take);
        rig.post(kEngineEventSustain, 0, 0.0f);
        rig.render(0.1, take);
        rig.reset();
        spent += threadSeconds() - start;
        rendered += static_cast<double>(take.left.size()) / InstrumentRig::kRate;
        benchmark::DoNotOptimize(take.left.data());
    }
    reportRealTime(state, rendered, spent);
}

// Single notes at five keys over the instrument's range.
void singleNote(benchmark::State& state, const std::string& instrument) {
    InstrumentRig rig(defaultsOf(instrument));
    const int lowest = rig.data.noteRange[0], highest = rig.data.noteRange[1];
    const int key = lowest + static_cast<int>(state.range(0)) * (highest - lowest) / 4;
    state.SetLabel("key " + std::to_string(key));
    double rendered = 0.0, spent = 0.0;
    for (auto _ : state) {
        const double start = threadSeconds();
        const NoteTake take = rig.play(key, 90, 2.0, 0.5);
        spent += threadSeconds() - start;
        rendered += static_cast<double>(take.left.size()) / InstrumentRig::kRate;
        benchmark::DoNotOptimize(take.left.data());
    }
    reportRealTime(state, rendered, spent);
}

const bool kRegistered = [] {
    // Every record the build writes: the recipes' and their variants' (a
    // harpsichord's registrations sound different strings).
    for (const std::string& name : instruments::instrumentRecordNames()) {
        benchmark::RegisterBenchmark(("BM_PedalledChord/" + name).c_str(), pedalledChord, name)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(("BM_SingleNote/" + name).c_str(), singleNote, name)
            ->DenseRange(0, 4)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
