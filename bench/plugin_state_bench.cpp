// SPDX-License-Identifier: GPL-3.0-or-later
// Costs of the host's state calls: saving and restoring the whole set of
// 32 programs (the state chunk a host stores in its project), and one
// program's chunk.
#include "formats/programs_set.h"
#include "params/sync/all_user_params_record.h"
#include "plugin/host_programs.h"

#include <benchmark/benchmark.h>

namespace qndl {
namespace {

// 32 programs that differ from each other, as a session's would.
struct StateWorld {
    StateWorld() {
        for (int i = 0; i < ProgramsSet::kCount; ++i) {
            programs.changeProgram(i);
            {
                AupLock lock(live, aup_level::kValues | aup_level::kPedals);
                live.userValues().instrument = {"grandmodel", "b", "Grand B"};
                live.userValues().diapason = 430.0f + static_cast<float>(i);
                live.userValues().strikePoint = 0.1f + 0.01f * static_cast<float>(i);
            }
            (void)programs.setProgramName(static_cast<unsigned>(i), "Session program " + std::to_string(i));
        }
        programs.changeProgram(0);
    }
    Aup live;
    ProgramsSet programs{live};
};

void BM_StateSave32(benchmark::State& state) {
    StateWorld world;
    HostPrograms host(world.programs);
    juce::MemoryBlock block;
    for (auto _ : state) {
        host.getStateInformation(block);
        benchmark::DoNotOptimize(block.getData());
    }
    state.counters["bytes"] = static_cast<double>(block.getSize());
}
BENCHMARK(BM_StateSave32)->Unit(benchmark::kMicrosecond);

void BM_StateRestore32(benchmark::State& state) {
    StateWorld world;
    HostPrograms host(world.programs);
    juce::MemoryBlock block;
    host.getStateInformation(block);
    for (auto _ : state) {
        const bool read = host.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
        benchmark::DoNotOptimize(read);
    }
    state.counters["bytes"] = static_cast<double>(block.getSize());
}
BENCHMARK(BM_StateRestore32)->Unit(benchmark::kMicrosecond);

void BM_ProgramSaveRestore(benchmark::State& state) {
    StateWorld world;
    HostPrograms host(world.programs);
    juce::MemoryBlock block;
    for (auto _ : state) {
        host.getCurrentProgramStateInformation(block);
        const bool read = host.setCurrentProgramStateInformation(block.getData(), static_cast<int>(block.getSize()));
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_ProgramSaveRestore)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qndl
