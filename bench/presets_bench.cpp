// SPDX-License-Identifier: GPL-3.0-or-later
// Costs of the preset library: starting it from the seven built-in data
// files (signature check and parse), the first and the incremental scans
// of 1000 FXP files, and the idle refresh of a view that every processor
// timer tick makes.
#include "bas/user_folder_manager.h"
#include "formats/preset/fxp_file.h"
#include "presets/presets_manager.h"
#include "tests/support/library_fixture.h"
#include "tests/support/manual_clock.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>

namespace qndl {
namespace {

// count FXP files in banks of 100 under <root>/Presets.
void writeUserPresets(const std::string& root, int count) {
    const InstrumentData grand = test::libraryInstrument("grand", "a", 0);
    for (int i = 0; i < count; ++i) {
        Preset preset;
        preset.info.name = "Preset " + std::to_string(i);
        preset.values = test::valuesOf(grand);
        std::string error;
        saveFxp(preset, root + "/Presets/Bank" + std::to_string(i / 100) + "/" + preset.info.name + ".fxp", error);
    }
}

void BM_LibraryStart(benchmark::State& state) {
    test::LibraryWorld world;
    for (auto _ : state) {
        PresetsManager manager;
        benchmark::DoNotOptimize(manager.presets.size());
    }
}
BENCHMARK(BM_LibraryStart)->Unit(benchmark::kMillisecond);

// A root-folder change makes the library read every file of the new root.
void BM_FirstScanOf1000Fxp(benchmark::State& state) {
    test::LibraryWorld world;
    const std::string roots[2] = {world.dir.path() + "/rootA", world.dir.path() + "/rootB"};
    for (const std::string& root : roots) writeUserPresets(root, 1000);
    PresetsManager manager;
    int next = 0;
    for (auto _ : state) {
        UserFolderManager::instance().setRootFolder(FilePath(roots[next ^= 1], false), UserFolderManager::kUserRoot);
        manager.refresh(true);
        benchmark::DoNotOptimize(manager.presets.size());
    }
    state.counters["presets"] = static_cast<double>(manager.presets.size());
}
BENCHMARK(BM_FirstScanOf1000Fxp)->Unit(benchmark::kMillisecond);

// One of 1000 files changed: every file is looked at, one is read, and the
// view copies the library once.
void BM_IncrementalScanOf1000Fxp(benchmark::State& state) {
    test::LibraryWorld world;
    const std::string root = world.dir.path() + "/root";
    writeUserPresets(root, 1000);
    UserFolderManager::acquire();
    UserFolderManager::instance().setRootFolder(FilePath(root, false), UserFolderManager::kUserRoot);
    PresetsManager manager;
    const InstrumentData grand = test::libraryInstrument("grand", "a", 0);
    Preset changed;
    changed.info.name = "Preset 500";
    changed.values = test::valuesOf(grand);
    const std::string path = root + "/Presets/Bank5/Preset 500.fxp";
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        changed.info.comment.assign(static_cast<size_t>(++round % 2), 'c');  // a new size
        std::string error;
        saveFxp(changed, path, error);
        state.ResumeTiming();
        manager.refresh(true);
    }
    UserFolderManager::release();
}
BENCHMARK(BM_IncrementalScanOf1000Fxp)->Unit(benchmark::kMillisecond);

// Nothing changed and no scan due: a lock and a revision comparison.
void BM_IdleRefreshOf500Presets(benchmark::State& state) {
    test::LibraryWorld world;
    const std::string root = world.dir.path() + "/root";
    writeUserPresets(root, 490);
    test::ManualClock clock;
    UserFolderManager::acquire();
    UserFolderManager::instance().setRootFolder(FilePath(root, false), UserFolderManager::kUserRoot);
    PresetsManager manager;
    for (auto _ : state) manager.refresh(false);
    state.counters["presets"] = static_cast<double>(manager.presets.size());
    UserFolderManager::release();
}
BENCHMARK(BM_IdleRefreshOf500Presets)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qndl
