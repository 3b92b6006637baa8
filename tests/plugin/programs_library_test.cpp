// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/programs_library.h"

#include "params/sync/all_user_params_record.h"
#include "presets/presets_manager.h"
#include "tests/support/library_fixture.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Checks the preset and instrument lookups, and the saving and restoring of a program set, against
// a library world set up for each test. The members are built in the order they are declared: the
// world, then the manager whose presets the lookups go over, then the library object that is
// handed this manager. They are destroyed in reverse, so the library object is gone before the
// manager it was given.
class ProgramsLibraryTest : public ::testing::Test {
protected:
    test::LibraryWorld world;
    PresetsManager manager;
    ProgramsLibrary library{manager};
};

TEST_F(ProgramsLibraryTest, LookupsOverTheInstancesLibrary) {
    const std::vector<const Preset*> ordered = library.presetsInOrder();
    ASSERT_EQ(ordered.size(), manager.presets.size());
    EXPECT_EQ(ordered.front()->values.instrument.name, "grand");
    EXPECT_EQ(library.firstPreset(), manager.presets.front().get());

    const InstrumentId& grand = ordered.front()->values.instrument;
    EXPECT_TRUE(library.hasInstrument(grand));
    EXPECT_NE(library.instrumentData(grand), nullptr);
    const InstrumentId missing{"harmonium", "a", "Harmonium"};
    // An unknown instrument gives false here and a null pointer below, not some other instrument
    // as a fallback.
    EXPECT_FALSE(library.hasInstrument(missing));
    EXPECT_EQ(library.instrumentData(missing), nullptr);

    const Preset* concert = library.findPreset(ordered.front()->info.bank, ordered.front()->info.name);
    // Pointers are compared, so the lookup must return the manager's own preset and not an equal
    // copy.
    EXPECT_EQ(concert, ordered.front());
    EXPECT_EQ(library.findPreset("no bank", "no name"), nullptr);
}

// A restored state against the real library: library programs get their
// library information back, a program of a missing instrument becomes the
// first library preset.
TEST_F(ProgramsLibraryTest, RestoredProgramsAreResolvedAgainstTheLibrary) {
    Aup live;
    ProgramsSet programs(live);
    programs.fillFromLibrary(&library);
    const std::vector<const Preset*> ordered = library.presetsInOrder();
    for (size_t i = 0; i < ordered.size(); ++i) {
        EXPECT_EQ(programs.slot(static_cast<int>(i)).info.name, ordered[i]->info.name) << i;
    }

    std::vector<unsigned char> state;
    // Zero means success. The index -1 covers more than one program: slots 1 and 2 are both
    // checked after such round trips.
    ASSERT_EQ(programs.getState(-1, state), 0);
    ASSERT_EQ(programs.setState(-1, state), 0);
    EXPECT_EQ(programs.slot(1).info.kind, ordered[1]->info.kind);
    EXPECT_EQ(programs.slot(1).info.filePath, ordered[1]->info.filePath);
    EXPECT_FALSE(programs.slot(1).values.defaultsPending);

    // Program 2 on an instrument the library lacks.
    programs.changeProgram(2);
    {
        // The inner braces release the lock before the next changeProgram.
        AupLock lock(live, aup_level::kValues | aup_level::kPedals);
        live.userValues().instrument = {"harmonium", "a", "Harmonium"};
    }
    // The edit went into the live values of program 2, so the set moves to another program before
    // it is saved.
    programs.changeProgram(0);
    ASSERT_EQ(programs.getState(-1, state), 0);
    ASSERT_EQ(programs.setState(-1, state), 0);
    EXPECT_EQ(programs.slot(2).values.instrument.name, library.firstPreset()->values.instrument.name);
    EXPECT_EQ(programs.slot(2).values.instrument.variant, library.firstPreset()->values.instrument.variant);
    EXPECT_EQ(programs.slot(2).info.name, library.firstPreset()->info.name);
}

}  // namespace
}  // namespace qndl
