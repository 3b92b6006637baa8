// SPDX-License-Identifier: GPL-3.0-or-later
// Costs of the processor around the engine: a host block through
// processBlock (MIDI in, the sliced render of an idle engine, the live
// controllers, the copy out) for 64 to 4096 frames, 1 to 5 channels and 0,
// 10 or 1000 MIDI controller events, with the allocations the rendering
// thread makes counted (expect 0). The state calls have their own
// benchmarks (plugin_state_bench). Offline blocks with their timer work
// too.
//
// BM_LivePiece: the worst block. The shipped concert grand (the build's
// bundle and its resource store) with its default preset, in real time at
// 48 kHz, plays a dense piece of the tests' data (0: the pedalled song,
// 1: the four-voice fugue) in host blocks of 64 or 128 frames, with the
// synthesis worker off or on. Reported: the 50th, 99th and 99.9th
// percentile and the worst block time, in microseconds and the 99.9th and
// the worst in percent of the block's deadline; the stages that ran in
// every block over a quarter of its deadline go to standard error. The
// timer work runs between blocks every 30 ms of music, untimed, as a
// host's message thread would; blocks are paced at the music's speed, as
// live (the worker renders ahead meanwhile, the caches cool). A fourth
// argument of 0 leaves the render profile's detail timers off (that the
// switch costs nothing: compare the two rows' times).
#include "bas/thread_role.h"
#include "bench/block_times.h"
#include "bench/shipped_grand.h"
#include "plugin/engine_owner.h"
#include "model/engine_front.h"
#include "params/sync/all_user_params_record.h"
#include "synth/synth_manager.h"
#include "tests/support/allocation_counter.h"
#include "tests/plugin/processor_world.h"

#include <benchmark/benchmark.h>


namespace qndl {
namespace {

void BM_ProcessBlock(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    const int events = static_cast<int>(state.range(2));
    test::ProcessorWorld world;
    auto p = world.makeProcessor();
    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add(juce::AudioChannelSet::discreteChannels(channels));
    (void)p->setBusesLayout(layout);
    p->prepareToPlay(44100.0, frames);
    juce::AudioBuffer<float> buffer(channels, frames);
    juce::MidiBuffer midi;
    for (int i = 0; i < events; ++i) midi.addEvent(juce::MidiMessage::controllerEvent(1, 20, i % 128), i % frames);
    p->processBlock(buffer, midi);
    long allocations = 0;
    for (auto _ : state) {
        test::AllocationCounter counter;
        p->processBlock(buffer, midi);
        allocations += counter.allocations();
        // The editor's list is emptied by the timer, every tick.
        state.PauseTiming();
        p->timerCallback();
        state.ResumeTiming();
    }
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProcessBlock)
    ->ArgsProduct({{64, 512, 4096}, {1, 2, 5}, {0, 10, 1000}})
    ->Unit(benchmark::kMicrosecond);

// Offline every host block of more than 10 ms also runs the timer work
// (parameter sync, host parameters): an idle engine, so that work shows.
void BM_OfflineProcessBlock(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    test::ProcessorWorld world;
    auto p = world.makeProcessor();
    p->setNonRealtime(true);
    p->prepareToPlay(44100.0, frames);
    juce::AudioBuffer<float> buffer(2, frames);
    juce::MidiBuffer midi;
    p->processBlock(buffer, midi);
    const int runs = p->timerWorkRuns();
    for (auto _ : state) p->processBlock(buffer, midi);
    state.counters["timer runs/block"] =
        static_cast<double>(p->timerWorkRuns() - runs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OfflineProcessBlock)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

void BM_LivePiece(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(1));
    const bool multicore = state.range(2) != 0;
    const bool detail = state.range(3) != 0;
    constexpr double kRate = 48000.0;
    MidiSchedule schedule;
    std::string piece;
    if (!bench::loadPiece(state, static_cast<int>(state.range(0)), kRate, schedule, piece)) return;
    const bench::ShippedGrand world;
    auto p = std::make_unique<SonavireJucePlugin>();
    p->prepareToPlay(kRate, frames);
    PianoPlugin& owner = p->engineOwner();
    if (!owner.usable()) {
        state.SkipWithError("the shipped instrument does not load (build the bundle first)");
        return;
    }
    {
        const ScopedThreadRole role(ThreadRole::kMessage);
        {
            AupLock values(owner.realTime(), aup_level::kValues);
            owner.realTime().engineSettings().multicore = multicore ? 1 : 0;
        }
        owner.engine()->stopUpdateThread();
        (void)owner.rebuildEngine(true);
        owner.engine()->startUpdateThread();
    }
    juce::AudioBuffer<float> buffer(2, frames);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    const int timerEvery = static_cast<int>(0.03 * kRate / frames);
    bench::playPaced(
        state, schedule, frames, kRate, detail,
        piece + ", " + std::to_string(frames) + " frames, worker " + (multicore ? "on" : "off"),
        [&](const ScheduledMidi& e, int offset) { midi.addEvent(e.bytes, e.size, offset); },
        [&] {
            p->processBlock(buffer, midi);
            midi.clear();
        },
        [&](size_t b) {
            if (static_cast<int>(b) % timerEvery == 0) p->timerCallback();
        });
    state.counters["workers"] = static_cast<double>(owner.engine()->manager().workerThreads());
}
BENCHMARK(BM_LivePiece)
    ->ArgsProduct({{0, 1}, {64, 128}, {0, 1}, {1}})
    ->Args({0, 64, 0, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace qndl
