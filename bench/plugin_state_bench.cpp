// SPDX-License-Identifier: GPL-3.0-or-later
// Costs of the host's state calls: saving and restoring the whole set of
// 32 programs (the state chunk a host stores in its project), and one
// program's chunk.
#include "formats/programs_set.h"
#include "params/sync/all_user_params_record.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace qndl {
namespace {

// 32 programs that differ from each other, as a session's would.
struct StateWorld {
    StateWorld() {
        for (int i = 0; i < ProgramsSet::kCount; ++i) {
            // Selects the slot first, so the edits to the live record and the name that follow are
            // made while program i is the current one.
            programs.changeProgram(i);
            {
                // Held for the inner block only: the lock is released before the program is named
                // and the next one selected.
                AupLock lock(live, aup_level::kValues | aup_level::kPedals);
                live.userValues().instrument = {"grandmodel", "b", "Grand B"};
                // Over the 32 programs this runs from 430 to 461, and strikePoint from 0.1 to
                // 0.41, so no two programs hold the same values.
                live.userValues().diapason = 430.0f + static_cast<float>(i);
                live.userValues().strikePoint = 0.1f + 0.01f * static_cast<float>(i);
            }
            (void)programs.setProgramName(static_cast<unsigned>(i), "Session program " + std::to_string(i));
        }
        programs.changeProgram(0);
    }
    // Must stay declared before programs, which is constructed from it.
    Aup live;
    ProgramsSet programs{live};
};

using Bytes = std::vector<unsigned char>;

void BM_StateSave32(benchmark::State& state) {
    StateWorld world;
    Bytes bytes;
    for (auto _ : state) {
        // Index -1 takes the whole set; a program's own index takes that one alone.
        const int result = world.programs.getState(-1, bytes);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_StateSave32)->Unit(benchmark::kMicrosecond);

void BM_StateRestore32(benchmark::State& state) {
    StateWorld world;
    Bytes bytes;
    // No return is needed: an error set before the loop makes it run zero iterations.
    if (world.programs.getState(-1, bytes) != 0) state.SkipWithError("state not written");
    for (auto _ : state) {
        const int result = world.programs.setState(-1, bytes);
        benchmark::DoNotOptimize(result);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_StateRestore32)->Unit(benchmark::kMicrosecond);

void BM_ProgramSaveRestore(benchmark::State& state) {
    StateWorld world;
    Bytes bytes;
    for (auto _ : state) {
        const int written = world.programs.getState(0, bytes);
        const int read = world.programs.setState(0, bytes);
        // Summing uses both results, so neither the save nor the restore goes unobserved.
        benchmark::DoNotOptimize(written + read);
    }
}
BENCHMARK(BM_ProgramSaveRestore)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qndl
