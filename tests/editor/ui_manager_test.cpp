// SPDX-License-Identifier: GPL-3.0-or-later
// The UI manager's set-up and teardown, the theme that follows the
// instrument, the undo history's first reset, the timer's feed and the
// guard word.
#include "editor/ab_compare.h"
#include "editor/freeze_filter.h"
#include "editor/instrument_theme.h"
#include "editor/notification_panel.h"
#include "editor/notifications.h"
#include "editor/preset_change_tracker.h"
#include "editor/preset_filter.h"
#include "editor/undo_ring.h"
#include "gui/detachable_window_manager.h"
#include "gui/ui_res.h"
#include "gui/xui_description.h"
#include "tests/editor/editor_rig.h"
#include "tests/editor/ui_manager_rig.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Builds one UI manager per test from the rig's world, drives it with broadcasts, ticks and
// commands, and reads the outcome from its services or from what the fake processor recorded.
// Anything the manager reads while starting, such as preferences, store contents and pictures, has
// to be set before world.start(). Live changes are written to the AUP under its lock and then
// announced through the parameter hub, which is how the theme and the undo history learn of them.
// The manager is torn down when the local ui leaves scope, and some tests use an inner block for
// that.
class UIManagerTest : public ::testing::Test {
protected:
    // Returns the library's entry by reference, so tests copy its values before changing anything.
    // The name has to be one that the library holds.
    const Preset& libraryPreset(const std::string& name) {
        const Preset* p = world.processor.presets.findPreset("", name, nullptr);
        EXPECT_NE(p, nullptr) << name;
        return *p;
    }
    // Marks a single group as changed. The theme test needs this to announce an instrument change
    // while leaving out the group that the theme listens to.
    static ParamGroupMask maskOf(int code) {
        ParamGroupMask mask;
        mask.setGroup(code);
        return mask;
    }
    // Google Test builds a new fixture for each test, so no processor state carries over. As a
    // fixture member the world also outlives every ui declared in a test body.
    test::UIManagerWorld world;
};

TEST_F(UIManagerTest, InitialiseBuildsEveryServiceAndTheHubHearsTheFiveInOrder) {
    auto ui = world.start();
    EXPECT_NE(ui->commandManager(), nullptr);
    EXPECT_NE(ui->notifications(), nullptr);
    ASSERT_NE(ui->layout(), nullptr);
    EXPECT_EQ(ui->currentThemeName(), "default");
    EXPECT_NE(ui->freezeFilter(), nullptr);
    EXPECT_NE(ui->changeTracker(), nullptr);
    EXPECT_NE(ui->abCompare(), nullptr);
    EXPECT_NE(ui->presetFilter(), nullptr);
    EXPECT_NE(ui->cpuLoadHistory(), nullptr);
    EXPECT_NE(ui->tooltipWindow(), nullptr);  // "Tooltips" defaults to true
    EXPECT_NE(ui->windowManager(), nullptr);
    EXPECT_FALSE(ui->isMidiLearnActive());
    ASSERT_NE(world.processor.hostAutomation, nullptr);
    EXPECT_EQ(world.processor.hostAutomation->resizes, 1);
    ASSERT_NE(world.processor.selection, nullptr);
    EXPECT_EQ(world.processor.selection->defaultName, "");

    // The manager, host automation, change tracker, A/B slot, selection,
    // then what comes later.
    EXPECT_EQ(ui->paramHub().listenerCount(), 5u);
    // The log is declared before the listener that writes to it, so it is destroyed after that
    // listener.
    test::HeardLog later;
    test::RecordingListener window(ui.get(), "window", later);
    // Drops whatever was recorded during start-up, so the comparison below sees this one broadcast
    // alone.
    world.processor.heard.clear();
    ui->broadcastParamChanges(maskOf(group::kPresetInfo));
    // Just two of the five listeners write to this record, so their relative order is checked here
    // while the others are covered by the count above.
    EXPECT_EQ(world.processor.heard, (std::vector<std::string>{"host automation", "mapping selection"}));
    ASSERT_EQ(later.size(), 1u);
}

TEST_F(UIManagerTest, PreferencesSteerTooltipsAndTheDefaultMappingsAndAreStoredOnTeardown) {
    // The test takes its own reference, which keeps the properties readable after the manager is
    // gone. It also explains the count of 1 expected at the end, and it must be matched by the
    // release.
    Preferences* preferences = Preferences::acquire();
    preferences->getProperties().setValue("Tooltips", "false");
    preferences->getProperties().setValue("DefaultMidiMappings", "Stage");
    {
        auto ui = world.start();
        EXPECT_EQ(ui->tooltipWindow(), nullptr);
        EXPECT_EQ(world.processor.selection->defaultName, "Stage");
        // Changed while the manager runs, so the value read at start ("Stage") differs from the
        // one in force at teardown ("Club"). Finding "Club" afterwards proves that teardown writes
        // the current name back.
        world.processor.selection->defaultName = "Club";
        ui->presetFilter()->nameFilter = "warm";
    }
    EXPECT_EQ(preferences->getProperties().getValue("DefaultMidiMappings"), "Club");
    EXPECT_TRUE(preferences->getProperties().getValue(kPresetFilterPreference).contains("warm"));
    EXPECT_EQ(preferences->referenceCount(), 1);  // the manager let its reference go
    preferences->release();
}

TEST_F(UIManagerTest, TheThemeFollowsTheInstrumentClassOnGroupZeroOnly) {
    auto ui = world.start();
    struct Case {
        const char* preset;
        const char* theme;
    };
    const Case cases[] = {
        {"Baroque", "electric"},  // class 3
        {"Concert Grand", "default"},
        {"Mallets", "vibra"},     // class 4
        {"Tines", "clavinet"},    // class 8
        {"Bells", "celesta"},     // class 10
        {"Vienna", "default"},    // class 1
    };
    // One manager goes through all cases, so each theme must replace the previous one: "Concert
    // Grand" has to bring "electric" back to "default". The last case ends on "default", which the
    // checks after the loop start from.
    for (const Case& c : cases) {
        test::UIManagerWorld::makeLive(*ui, libraryPreset(c.preset));
        EXPECT_EQ(ui->currentThemeName(), c.theme) << c.preset;
    }
    // Another instrument announced without group 0 leaves the theme.
    {
        // The lock covers the write alone and is released at the end of the block, before the
        // broadcast runs the listeners.
        const AupLock lock(ui->aup(), aup_level::kAll);
        ui->aup().userValues() = libraryPreset("Mallets").values;
    }
    // With group 0 in the mask these values would select "vibra", as the loop showed. Staying on
    // "default" therefore proves that the mask decides.
    ui->broadcastParamChanges(maskOf(group::kPresetInfo));
    EXPECT_EQ(ui->currentThemeName(), "default");
    // An instrument the library does not offer leaves it too.
    {
        const AupLock lock(ui->aup(), aup_level::kAll);
        ui->aup().userValues().instrument = InstrumentId{"nowhere", "", ""};
    }
    // The announcement is for kAll this time, so the theme stays because the instrument is not
    // found and not because the mask is too narrow.
    ui->broadcastParamChanges(maskOf(group::kAll));
    EXPECT_EQ(ui->currentThemeName(), "default");

    EXPECT_EQ(instrumentThemeName(6, "x"), "pianoforte");
    EXPECT_EQ(instrumentThemeName(11, "x"), "celesta");
    // Here the instrument's name matters: class 7 with "glockenspiel" gives "celesta". The other
    // calls pass a meaningless name, so their result comes from the class, and class 14 falls
    // through to "default".
    EXPECT_EQ(instrumentThemeName(7, "glockenspiel"), "celesta");
    EXPECT_EQ(instrumentThemeName(14, "x"), "default");
}

TEST_F(UIManagerTest, OnlyTheFirstNotificationResetsTheUndoHistory) {
    auto ui = world.start();
    EXPECT_EQ(ui->undo().stateCount(), 0u);
    test::UIManagerWorld::makeLive(*ui, libraryPreset("Concert Grand"));
    EXPECT_EQ(ui->undo().stateCount(), 1u);
    // No snapshot is taken for this change by itself, so it is stored explicitly with delay 0. The
    // history then holds two states, and a reset by the next notification would bring the count
    // back to 1.
    test::UIManagerWorld::makeLive(*ui, libraryPreset("Soft Hall"));
    ui->undo().scheduleSnapshot(0);
    test::UIManagerWorld::makeLive(*ui, libraryPreset("Concert Grand"));
    EXPECT_EQ(ui->undo().stateCount(), 2u);
}

TEST_F(UIManagerTest, TheTimerTickRunsTheUndoDelaysByTheClock) {
    auto ui = world.start();
    test::UIManagerWorld::makeLive(*ui, libraryPreset("Concert Grand"));
    ui->timerTick();
    {
        const AupLock lock(ui->aup(), aup_level::kAll);
        // A snapshot is stored only when something differs from the current state, so the preset's
        // name is changed to give it something to store.
        ui->aup().presetInfo().name = "Edited";
    }
    ui->undo().scheduleSnapshot(500);
    // 40 steps of 10 ms make 400 ms, short of the 500 ms delay, and the next 20 bring it to 600
    // ms. The margin of 100 ms on both sides keeps rounding of the clock from deciding the result.
    for (int i = 0; i < 40; ++i) {
        world.clock.advanceSeconds(0.01);
        ui->timerTick();
    }
    EXPECT_EQ(ui->undo().stateCount(), 1u);  // 0.4 s: not yet
    for (int i = 0; i < 20; ++i) {
        world.clock.advanceSeconds(0.01);
        ui->timerTick();
    }
    EXPECT_EQ(ui->undo().stateCount(), 2u);
}

TEST_F(UIManagerTest, TheTimerFeedKeepsMidiEventsForTheOtherListenersAndFoldsTheLoad) {
    auto ui = world.start();
    test::HeardLog log;
    test::RecordingListener window(ui.get(), "window", log);
    // Three events in one call must give one "midi" entry in the log: listeners are told once per
    // batch, and the events themselves stay readable from the manager.
    ui->addLatestMidiEvents(std::vector<TimedMidiMsg>(3));
    EXPECT_EQ(ui->latestMidiEvents().size(), 3u);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].what, "midi");
    {
        // The engine status is written under its own lock level, kStatus, where the user values
        // elsewhere in these tests take kAll.
        const AupLock lock(ui->aup(), aup_level::kStatus);
        ui->aup().engineStatus().loadSamples = 2;
        ui->aup().engineStatus().engineClock = 1.0;
        ui->aup().engineStatus().loadMin = 0.25f;
        ui->aup().engineStatus().loadMax = 0.5f;
    }
    // Called directly, without a timer tick. The pending maximum of 0.5 lands in slot 0 and the
    // write index moves on to 1.
    ui->collectCpuLoad();
    EXPECT_EQ(ui->cpuLoadHistory()->writeIndex(), 1);
    EXPECT_FLOAT_EQ(ui->cpuLoadHistory()->maxima()[0], 0.5f);
}

TEST_F(UIManagerTest, AMissingLayoutIsANotificationAndTheRestWorks) {
    // Must be set before start(), because the store is opened there. The single opening expected
    // below shows that a missing layout is not tried again.
    world.processor.storeHasLayout = false;
    auto ui = world.start();
    EXPECT_EQ(world.processor.storeOpenings, 1);
    EXPECT_EQ(ui->layout(), nullptr);
    EXPECT_EQ(ui->currentThemeName(), "");
    const auto entries = ui->notifications()->entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].notification.text.find("layout"), std::string::npos);
    // The theme name is empty at this point, so the instrument change has to pass through without
    // a layout to apply a theme to.
    test::UIManagerWorld::makeLive(*ui, libraryPreset("Tines"));  // no theme to follow
    EXPECT_TRUE(ui->invokeCommand(13124));
}

TEST_F(UIManagerTest, ABrokenLayoutIsRefusedLikeAMissingOne) {
    // Three ways to be unusable: XML that is never closed, well-formed XML without themes, and a
    // theme whose fallback "b" is not defined.
    const char* layouts[] = {"<sonavire-ui><defs>", "<sonavire-ui><defs/></sonavire-ui>",
                             "<sonavire-ui><defs><themes><theme path='a' fallback='b'/></themes></defs></sonavire-ui>"};
    for (const char* text : layouts) {
        world.pictures.resources->add("ui/interface.build.xml", text);
        // Each round has its own manager, destroyed at the end of the round, so exactly one
        // notification is expected every time.
        auto ui = world.start();
        EXPECT_EQ(ui->layout(), nullptr) << text;
        EXPECT_EQ(ui->notifications()->entries().size(), 1u) << text;
    }
}

// The library's pictures: a good one is registered, an empty or broken one
// (from a damaged data file) is refused with a warning, never fatal.
TEST(UIManagerPictures, EmbeddedInstrumentPicturesAreRegisteredAndBadOnesRefused) {
    std::vector<test::BuiltInFileSpec> files = test::sevenBuiltInFiles();
    // The pictures are added to the first built-in file before the world is constructed from the
    // list.
    auto& blobs = files[0].fileSpec.blobs;
    blobs.push_back({"instr_pic/good.png", test::smallPng(juce::Colours::red)});
    blobs.push_back({"instr_pic/empty.png", {}});
    test::UIManagerWorld world(files);
    const auto& names = world.processor.presets.resourceNames;
    // Makes sure that the empty picture reached the library's resource names. Without this, the
    // check that it was refused would also pass if it had never been offered.
    ASSERT_NE(std::find(names.begin(), names.end(), "instr_pic/empty.png"), names.end());
    auto ui = world.start();
    EXPECT_TRUE(UIRes::getInstance()->isImageRegistered("instr_pic/good.png"));
    EXPECT_FALSE(UIRes::getInstance()->isImageRegistered("instr_pic/empty.png"));
    EXPECT_FALSE(UIRes::getInstance()->isImageRegistered("instr_pic/grand.png"));  // "PNG" alone
}

using UIManagerDeathTest = UIManagerTest;

TEST_F(UIManagerDeathTest, ACorruptedGuardWordEndsTheProcessWithItsText) {
    // The statement runs in a child process, so the manager is started inside it and this process
    // goes on. The overwritten word is noticed by the next command, and the second number in the
    // expected text is the value written here.
    EXPECT_DEATH(
        {
            auto ui = world.start();
            ui->overwriteGuardForTest(0x12345678u);
            ui->invokeCommand(13122);
        },
        "corrupted 98237de8:12345678!!");
}

}  // namespace
}  // namespace qndl
