// SPDX-License-Identifier: GPL-3.0-or-later
// Costs of parameter sync at a processor tick: the common case where
// neither copy changed (offline renders run it every 10 ms of audio), and
// a tick that carries one user value from the editor side.
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_sync.h"
#include "params/table/param_table.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace qndl {
namespace {

constexpr int kKeys = 88;

// A real-time record as a loaded instrument leaves it: per-key curves, the
// parameter list and an engine status with its per-key figures.
void fillLikeAnInstrument(Aup& aup) {
    AupLock hold(aup, aup_level::kAll);
    UserValues& values = aup.userValues();
    std::vector<float> keys(kKeys), offsets(kKeys);
    for (int k = 0; k < kKeys; ++k) {
        keys[k] = static_cast<float>(21 + k);
        offsets[k] = 0.01f * static_cast<float>(k % 7);
    }
    for (unsigned id = 6; id <= 103; ++id)
        if (InterpolatedData* curve = values.curveSlot(id)) curve->setFloatPoints(keys, offsets);
    AllUserParams::build(aup.userParams());
    EngineStatus& status = aup.engineStatus();
    status.instrumentName = "Concert Grand";
    status.pitchPerKey.assign(kKeys, 60.0f);
    status.frequencyPerKey.assign(kKeys, 440.0f);
    status.inharmonicityPerKey.assign(kKeys, 1e-4f);
    status.noteToKey.assign(128, -1);
}

struct SyncWorld {
    ParamTableHolder table;
    Aup realTime{AupCopy::kRealTime};
    Aup editor;
    ParamSync sync{&realTime};
    SyncWorld() {
        fillLikeAnInstrument(realTime);
        sync.attachEditor(&editor);
        sync.sync();
    }
};

void BM_ParamSyncUnchanged(benchmark::State& state) {
    SyncWorld world;
    for (auto _ : state) {
        world.sync.sync();
        benchmark::DoNotOptimize(world.sync.allChanges().isEmpty());
    }
}
BENCHMARK(BM_ParamSyncUnchanged);

void BM_ParamSyncOneEditorValue(benchmark::State& state) {
    SyncWorld world;
    float volume = 0.0f;
    for (auto _ : state) {
        {
            AupLock hold(world.editor, aup_level::kValues | aup_level::kPedals);
            volume = volume > 0.0f ? -1.0f : 1.0f;
            world.editor.userValues().volume = volume;
        }
        world.sync.sync();
        benchmark::DoNotOptimize(world.sync.allChanges().isEmpty());
    }
}
BENCHMARK(BM_ParamSyncOneEditorValue);

}  // namespace
}  // namespace qndl
