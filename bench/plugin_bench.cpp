// SPDX-License-Identifier: GPL-3.0-or-later
// Costs of the processor around the engine: a host block through
// processBlock (MIDI in, the sliced render of an idle engine, the live
// controllers, the copy out) for 64 to 4096 frames, 1 to 5 channels and 0,
// 10 or 1000 MIDI controller events, with the allocations the rendering
// thread makes counted (expect 0). The state calls have their own
// benchmarks (plugin_state_bench). Offline blocks with their timer work
// too.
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

}  // namespace
}  // namespace qndl
