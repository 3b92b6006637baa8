// SPDX-License-Identifier: GPL-3.0-or-later
// The sound randomiser: the window it draws from, the parameters it moves
// for each theme, the hammer order after strong variation, frozen groups,
// and the command's announcement and undo step.
#include "editor/freeze_filter.h"
#include "editor/sound_randomiser.h"
#include "editor/undo_ring.h"
#include "tests/editor/editor_rig.h"
#include "tests/editor/ui_manager_rig.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace qndl {
namespace {

// The window has width amount and is centred on u; where it would leave 0 to 1 it is shifted, not
// cut. For u = 0.9 and amount 0.4 the centred window 0.7 to 1.1 becomes 0.6 to 1.0, so r = 0 gives
// 0.6 and r = 0.5 gives 0.8. Cutting it instead would give 0.7 at r = 0.
TEST(SoundRandomiserWindow, KeepsItsWidthAndIsPushedInsideTheRange) {
    struct Case {
        float u, amount, r, expected;
    };
    const Case cases[] = {
        {0.9f, 0.4f, 0.0f, 0.6f},  {0.9f, 0.4f, 0.5f, 0.8f},  // [0.6, 1.0]
        {0.05f, 0.4f, 0.0f, 0.0f}, {0.05f, 0.4f, 0.5f, 0.2f},  // [0.0, 0.4]
        {0.5f, 0.2f, 0.25f, 0.45f},                            // [0.4, 0.6]
        {0.3f, 0.0f, 0.99f, 0.3f},                             // no width: no change
        {0.3f, 1.0f, 0.0f, 0.0f},  {0.3f, 1.0f, 0.75f, 0.75f}, // anywhere
    };
    for (const Case& c : cases)
        EXPECT_NEAR(randomizedUnitValue(c.u, c.amount, c.r), c.expected, 1e-6f) << c.u << " " << c.amount << " " << c.r;
}

TEST(SoundRandomiserKeys, TheLastTwoOfTheSixteenFollowTheTheme) {
    struct Case {
        const char* theme;
        std::uint16_t a, b;
    };
    const Case cases[] = {{"electric", 31, 33}, {"clavinet", 36, 35}, {"default", 27, 37}, {"celesta", 27, 37}};
    for (const Case& c : cases) {
        const std::vector<ParamRef> keys = soundRandomiserKeys(c.theme);
        // Fatal on a wrong size, because the fixed indices up to 23 below would read past the end
        // of a shorter list.
        ASSERT_EQ(keys.size(), 24u);
        EXPECT_EQ(keys[0], ParamRef(std::uint16_t{12}));
        EXPECT_EQ(keys[14], ParamRef(c.a)) << c.theme;
        EXPECT_EQ(keys[15], ParamRef(c.b)) << c.theme;
        // Entries 16 to 23 are eight elements of parameter 23, addressed as 4096 plus the
        // element's index. Checking both ends catches a run that starts or stops one element off.
        EXPECT_EQ(keys[16], (ParamRef{23, 4096}));
        EXPECT_EQ(keys[23], (ParamRef{23, 4103}));
    }
}

class SoundRandomiserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed makes draws taken from std::rand repeat from run to run.
        std::srand(7);
        ui = world.start();
        live("Concert Grand");
    }
    // A failed assertion here leaves only this helper, before the null preset is dereferenced.
    // When SetUp makes the call, gtest then skips the test body; a test that calls it directly
    // carries on.
    void live(const std::string& name) {
        const Preset* p = world.processor.presets.findPreset("", name, nullptr);
        ASSERT_NE(p, nullptr) << name;
        test::UIManagerWorld::makeLive(*ui, *p);
    }
    // Returns a copy taken under the lock, so a test can hold it as a baseline and compare it
    // later without locking.
    UserValues values() {
        const AupLock lock(ui->aup(), aup_level::kValues);
        return ui->aup().userValues();
    }
    // The start value of -1 lies outside 0 to 1, so a failed read also fails the range checks of
    // the callers.
    float unit(std::uint16_t id) {
        float u = -1.0f;
        EXPECT_TRUE(ParamRef::getUnitValue(ParamRef(id), &ui->aup(), &u)) << id;
        return u;
    }
    // Compares only the values that belong to the given groups. The mask of differing groups is
    // filled by the comparison and dropped here.
    static bool sameIn(const ParamGroupMask& groups, const UserValues& a, const UserValues& b) {
        ParamGroupMask differences;
        return groups.compareUserValues(a, b, differences);
    }
    static ParamGroupMask everything() {
        ParamGroupMask all;
        all.setGroup(group::kAllUserValues);
        return all;
    }
    test::UIManagerWorld world;
    std::unique_ptr<SonavireUIManager> ui;
};

TEST_F(SoundRandomiserTest, TheCommandVariesTheSoundOrdersTheHammersAnnouncesAndTakesAnUndoStep) {
    test::HeardLog log;
    test::RecordingListener window(ui.get(), "window", log);
    ui->freezeFilter()->setEnabled(false);
    const UserValues before = values();
    const uint32_t states = ui->undo().stateCount();
    // A single draw could leave the three hammer values in order by chance, so the order is
    // checked after each of five variations, each starting from the result of the one before.
    for (int round = 0; round < 5; ++round) {
        EXPECT_TRUE(ui->invokeCommand(13124));
        EXPECT_LE(unit(17), unit(19));
        EXPECT_LE(unit(19), unit(21));
        for (std::uint16_t id : {12, 13, 15, 38, 40, 42, 44, 46, 48, 49, 25, 27, 37}) {
            EXPECT_GE(unit(id), 0.0f);
            EXPECT_LE(unit(id), 1.0f);
        }
    }
    EXPECT_FALSE(sameIn(everything(), before, values()));
    EXPECT_EQ(log.size(), 5u);
    ParamGroupMask announced;
    announced.setGroup(group::kAllButStatusFigures);
    EXPECT_TRUE(log.back().groups == announced);
    EXPECT_EQ(ui->undo().stateCount(), states + 5);
    ASSERT_TRUE(ui->invokeCommand(13120));  // the last variation is one undo step
    // Five steps were added and two are taken back, so three variations remain and the sound still
    // differs from the starting values.
    ASSERT_TRUE(ui->invokeCommand(13120));
    EXPECT_FALSE(sameIn(everything(), before, values()));
}

TEST_F(SoundRandomiserTest, AmountZeroChangesNothingButStillAnnounces) {
    test::HeardLog log;
    test::RecordingListener window(ui.get(), "window", log);
    const UserValues before = values();
    ui->randomizeSound(0.0f);
    EXPECT_TRUE(sameIn(everything(), before, values()));
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(SoundRandomiserTest, FrozenGroupsKeepTheirValuesAndTheOthersMove) {
    FreezeFilter& freeze = *ui->freezeFilter();
    ASSERT_FALSE(freeze.root().children.empty());
    freeze.root().children.front().selected = true;
    ParamGroupMask frozen;
    freeze.applyToMask(frozen);
    // With an empty mask there would be nothing to compare, and the check on the frozen groups
    // would prove nothing.
    ASSERT_FALSE(frozen.isEmpty());
    const UserValues before = values();
    ui->randomizeSound(1.0f);
    EXPECT_TRUE(sameIn(frozen, before, values()));
    EXPECT_FALSE(sameIn(everything(), before, values()));

    freeze.setEnabled(false);
    // The first variation has already moved the other groups, so the second half needs its own
    // baseline. The selection stays as it was; only the filter is switched off, and the same
    // groups must now move.
    const UserValues again = values();
    ui->randomizeSound(1.0f);
    EXPECT_FALSE(sameIn(frozen, again, values()));
}

TEST_F(SoundRandomiserTest, TheElectricThemeVariesThePickupsInsteadOfStrikePointAndSoftLevel) {
    live("Baroque");  // class 3: the "electric" theme
    ASSERT_EQ(ui->currentThemeName(), "electric");
    ui->freezeFilter()->setEnabled(false);
    // 27 and 37 are the last two keys of the default theme, 31 and 33 those of the electric one.
    // The first pair is compared for exact equality, since a parameter outside the key list keeps
    // its value bit for bit.
    const float strike = unit(27), soft = unit(37), symmetry = unit(31), distance = unit(33);
    ui->randomizeSound(1.0f);
    EXPECT_EQ(unit(27), strike);
    EXPECT_EQ(unit(37), soft);
    EXPECT_NE(unit(31), symmetry);
    EXPECT_NE(unit(33), distance);
}

}  // namespace
}  // namespace qndl
