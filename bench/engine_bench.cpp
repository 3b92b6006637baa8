// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the engine front's host-block rendering with the test voice
// (a sine per voice), to separate the framework's cost (events, internal
// blocks, dampers, voice bookkeeping, mixing, meter) from the voices' own.
// Arguments: voices held, host block frames.
#include "tests/support/engine_rig.h"

#include <benchmark/benchmark.h>

using namespace qndl;
using namespace qndl::test;

namespace {

void BM_RenderHostBlock(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    const int frames = static_cast<int>(state.range(1));
    EngineRig::Options options;
    options.polyphony = 320;
    EngineRig rig(options);
    for (int i = 0; i < voices; ++i) rig.note(kRigFirstNote + i % kRigNotes, 0.5f, 0, i / kRigNotes);
    rig.render(frames);
    rig.info.realTime = false;  // measure without automatic polyphony
    for (auto _ : state) {
        SampleChunk& out = rig.render(frames);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = static_cast<double>(rig.voicesInUse());
    state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * frames,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The test voice alone: four internal blocks of 64 frames, the voice cost
// that BM_RenderHostBlock/1/256 adds to BM_RenderHostBlock/0/256.
void BM_TestVoiceAlone(benchmark::State& state) {
    PianoModel model;
    fillTestModel(model, 44100.0f);
    TestVoice voice;
    NoteStart start;
    start.model = &model.notes[48];
    start.velocity = 0.5f;
    voice.start(start);
    SampleChunk main(1, 64), second(1, 64), mix(1, 64);
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) benchmark::DoNotOptimize(voice.render(main, second, mix, false));
    }
}

// Events: a note on and off per block on top of 16 held voices.
void BM_RenderWithEvents(benchmark::State& state) {
    EngineRig::Options options;
    options.polyphony = 320;
    EngineRig rig(options);
    for (int i = 0; i < 16; ++i) rig.note(40 + i, 0.5f);
    rig.render(256);
    rig.info.realTime = false;
    int n = 0;
    for (auto _ : state) {
        rig.note(70 + n % 20, 0.5f, 10);
        rig.noteOff(70 + (n + 10) % 20, 0.5f, 100);
        rig.post(kEngineEventSustain, n % 2 ? 1.0f : 0.0f, 50);
        ++n;
        benchmark::DoNotOptimize(rig.render(256).data());
    }
    state.counters["voices"] = static_cast<double>(rig.voicesInUse());
}

// Every key played once and silenced, the top ones without dampers: the
// block's cost with the keyboard at rest, where every key sleeps.
void BM_KeysAtRest(benchmark::State& state) {
    EngineRig rig;
    rig.params.userValues().lastDamper = 80.0f;
    rig.apply();
    for (int i = 0; i < kRigNotes; ++i) rig.note(kRigFirstNote + i, 0.5f);
    rig.render(256);
    for (int i = 0; i < kRigNotes; ++i) rig.noteOff(kRigFirstNote + i, 0.5f);
    rig.post(kEngineEventAllSoundsOff, 0.0f);
    rig.renderSeconds(1.0, 256);
    rig.info.realTime = false;
    for (auto _ : state) benchmark::DoNotOptimize(rig.render(256).data());
    state.counters["voices"] = static_cast<double>(rig.voicesInUse());
}

}  // namespace

BENCHMARK(BM_RenderHostBlock)
    ->Args({0, 256})
    ->Args({1, 256})
    ->Args({16, 256})
    ->Args({64, 256})
    ->Args({256, 256})
    ->Args({16, 64})
    ->Args({16, 1024});
BENCHMARK(BM_TestVoiceAlone);
BENCHMARK(BM_RenderWithEvents);
BENCHMARK(BM_KeysAtRest);
