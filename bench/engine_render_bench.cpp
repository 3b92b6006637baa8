// SPDX-License-Identifier: GPL-3.0-or-later
// Real-time factor of VPiano::render offline at 44.1 kHz, 64-frame internal
// blocks and 256-frame host blocks, for sustained notes of the test voice
// (a sine per voice), with the stages after the voices on: the resonance
// bank over an 88-note resonator set with the sustain pedal down, wah,
// tremolo and limiter. Reported per host block: mean, 99th percentile and
// worst time, and the real-time factor (mean time / block duration).
// Arguments: notes held, stages (0: limiter only, 1: every stage).
#include "model/piano_model.h"
#include "synth/engine_stages.h"
#include "tests/support/engine_rig.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace qndl;
using namespace qndl::test;

namespace {

constexpr int kHostFrames = 256;
constexpr int kPartialsPerNote = 8;

// Resonators for the 88 keys: the first partials of each note below 10 kHz.
void addResonators(PianoModel& model) {
    ResonanceData& d = model.resonanceData;
    d.noteResonators.assign(model.notes.size(), {});
    for (size_t n = 0; n < model.notes.size(); ++n) {
        const float f0 = model.notes[n].frequency.value();
        for (int k = 1; k <= kPartialsPerNote && f0 * k < 10000.0f; ++k) {
            d.noteResonators[n].push_back(static_cast<unsigned>(d.resonatorFrequencies.size()));
            d.resonatorFrequencies.push_back(f0 * k);
            d.resonatorInputGains.push_back(0.01f / k);
            d.resonatorDampedDecays.push_back(20.0f);
            d.resonatorFreeDecays.push_back(0.5f);
            d.resonatorNoteCounts.push_back(1);
        }
    }
    d.firstAlwaysFreeResonator = static_cast<unsigned>(d.resonatorFrequencies.size());
}

void BM_EngineRender(benchmark::State& state) {
    const int notes = static_cast<int>(state.range(0));
    const bool allStages = state.range(1) != 0;
    EngineRig::Options options;
    options.polyphony = 320;
    options.limiter = true;
    EngineRig rig(options);
    UserValues& user = rig.params.userValues();
    user.sympatheticResonance = allStages ? 1.0f : 0.0f;
    user.wahSwitch = allStages ? 1 : 0;
    user.wahDepth = 0.3f;
    user.wahRate = 1.0f;
    user.tremoloSwitch = allStages ? 1 : 0;
    user.tremoloDepth = 6.0f;
    rig.params.buildOutputList();
    rig.params.updateCaches();
    fillTestModel(rig.piano.spareModel(), options.rate);
    if (allStages) addResonators(rig.piano.spareModel());
    rig.piano.swapInSpareModel(rig.params, rig.samples);
    if (allStages) rig.post(kEngineEventSustain, 1.0f);
    for (int i = 0; i < notes; ++i) rig.note(kRigFirstNote + i % kRigNotes, 0.5f, 0, i / kRigNotes);
    rig.info.realTime = false;  // no automatic polyphony
    rig.renderSeconds(0.2, kHostFrames);
    std::vector<double> times;
    times.reserve(1 << 16);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        SampleChunk& out = rig.render(kHostFrames);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(out.data());
        if (times.size() < times.capacity()) times.push_back(std::chrono::duration<double>(t1 - t0).count());
    }
    std::sort(times.begin(), times.end());
    double mean = 0.0;
    for (double t : times) mean += t;
    mean /= std::max<size_t>(times.size(), 1);
    const double block = kHostFrames / 44100.0;
    state.counters["voices"] = static_cast<double>(rig.voicesInUse());
    state.counters["resonators"] = static_cast<double>(rig.manager().stages().harpBank.resonatorCount());
    state.counters["rtf"] = mean / block;
    state.counters["mean_us"] = mean * 1e6;
    state.counters["p99_us"] = times.empty() ? 0.0 : times[times.size() * 99 / 100] * 1e6;
    state.counters["worst_us"] = times.empty() ? 0.0 : times.back() * 1e6;
}

}  // namespace

BENCHMARK(BM_EngineRender)
    ->ArgsProduct({{8, 32, 64, 128, 256}, {0, 1}})
    ->Args({88, 1})
    ->Unit(benchmark::kMicrosecond);
