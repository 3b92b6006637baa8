// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the model builder: a first build of the instrument-wide parts
// and the note list of a fresh model (88 notes, three strings each), a
// rebuild with nothing changed, the tuning-curve fit alone, and acquiring
// the synthetic instrument's samples into a fresh sample manager (ms).
#include "model/piano_model.h"
#include "model/tuning_fit.h"
#include "params/records/user_values.h"
#include "synth/samples/sample_manager.h"
#include "tests/support/synthetic_instrument.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace qndl;

namespace {

// The synthetic instrument widened to 88 keys of three strings.
struct GrandPiano : test::SyntheticInstrument {
    GrandPiano() {
        data.noteRange = {21, 108};
        for (int n = 21; n <= 108; ++n) {
            data.noteStringCounts.stringCounts[n] = 3;
        }
        param.userValues().octaveStretching = 1.0f;
        refresh();
    }
};

void buildInstrumentParts(const Param& set, PianoModel& model) {
    model.inharmonicityTables.update(set);
    model.tuning.update(set, model);
    model.profiles.update(set, model);
    model.shared.update(set, nullptr);
}

void BM_FirstModelBuild(benchmark::State& state) {
    GrandPiano piano;
    for (auto _ : state) {
        auto model = std::make_unique<PianoModel>();
        buildInstrumentParts(piano.param, *model);
        benchmark::DoNotOptimize(model->notes.data());
    }
    state.counters["notes"] = 88;
}
BENCHMARK(BM_FirstModelBuild)->Unit(benchmark::kMillisecond);

void BM_UnchangedRebuild(benchmark::State& state) {
    GrandPiano piano;
    PianoModel model;
    buildInstrumentParts(piano.param, model);
    for (auto _ : state) {
        buildInstrumentParts(piano.param, model);
        benchmark::DoNotOptimize(model.notes.data());
    }
}
BENCHMARK(BM_UnchangedRebuild)->Unit(benchmark::kMillisecond);

void BM_TuningFit(benchmark::State& state) {
    GrandPiano piano;
    PianoModel model;
    buildInstrumentParts(piano.param, model);
    for (auto _ : state) {
        fitTuningCurve(model.tuning, model.inharmonicityTables);
        benchmark::DoNotOptimize(model.tuning.fittedFrequencies.data());
    }
}
BENCHMARK(BM_TuningFit)->Unit(benchmark::kMillisecond);

void BM_AcquireSamples(benchmark::State& state) {
    test::SyntheticInstrument piano;
    piano.samples.engineRate = 44100.0f;  // every sample is resampled
    for (auto _ : state) {
        SampleManager manager;
        SampleSet set = piano.samples;
        benchmark::DoNotOptimize(manager.acquireSampleSet(set));
        manager.releaseSampleSet(set);
    }
}
BENCHMARK(BM_AcquireSamples)->Unit(benchmark::kMillisecond);

}  // namespace
