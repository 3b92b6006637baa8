// SPDX-License-Identifier: GPL-3.0-or-later
// Preset loading over a real preset library: the freeze filter, the hub,
// unavailable instruments and FXP files, and loading by stepping.
#include "editor/freeze_filter.h"
#include "editor/notifications.h"
#include "editor/preset_filter.h"
#include "editor/preset_loading.h"
#include "editor/preset_stepping.h"
#include "editor/presets_manager_view.h"
#include "editor/ui_link.h"
#include "editor/undo_ring.h"
#include "presets/presets_manager.h"
#include "tests/editor/editor_rig.h"
#include "tests/support/library_fixture.h"
#include "tests/support/manual_clock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace qndl {
namespace {

// Drives PresetLoader against a preset library on disk and a live Aup, and checks what each
// outcome leaves behind. The fixture starts with a live preset called "Before" whose reverb
// duration is this marker value. A successful load replaces the name, and the marker survives only
// where the freeze filter held the reverb back. A refused load must leave the name and the
// announcement log untouched, and most refusals add a notification. Live values are read and
// written under AupLock through the fixture's helpers. The marker is exact in binary, so it can be
// compared with plain equality.
constexpr float kFrozenReverb = 9.75f;

class PresetLoadingTest : public ::testing::Test {
protected:
    // Runs after all members are built and before the test body. The edit writes the live values
    // directly and announces nothing, so the log starts empty.
    PresetLoadingTest() {
        hub.setup(&aup, &undo, &view, nullptr);
        services.notifications = &notifications;
        edit([](UserValues& v, PresetInfo& info) {
            info.name = "Before";
            v.reverbDuration = kFrozenReverb;
        });
    }

    // Records what the link itself hears, in the same log as the panel below it, so one list shows
    // who was told and in which order.
    struct Root : UILink {
        Root(UIParamHub& hub, UILinkServices* s, test::HeardLog& log) : UILink(hub, nullptr, s), log_(log) {}
        void paramsChanged(const ParamGroupMask& groups) override { log_.push_back({"link", "params", groups}); }
        test::HeardLog& log_;
    };

    // Runs the change with the lock held. The references it receives point into the live state, so
    // they must not be kept beyond the call.
    template <typename F>
    void edit(F change) {
        AupLock lock(aup, aup_level::kAll);
        change(aup.userValues(), aup.presetInfo());
    }
    std::string liveName() {
        AupLock lock(aup, aup_level::kAll);
        return aup.presetInfo().name;
    }
    float liveReverb() {
        AupLock lock(aup, aup_level::kAll);
        return aup.userValues().reverbDuration;
    }
    std::vector<std::string> noticeTexts() {
        std::vector<std::string> texts;
        for (const auto& e : notifications.entries()) texts.push_back(e.notification.text);
        return texts;
    }
    void freezeReverb() { freeze.root().findChild("REVERB")->selected = true; }

    // Members are built in this order and destroyed in reverse, so each one that refers to another
    // comes after it: the view after the library, the undo manager after the Aup, Root after the
    // hub, services and log, and the loader last.
    test::ManualClock clock;
    test::LibraryWorld world;
    PresetsManager library;
    PresetsManagerView view{library};
    Aup aup;
    UndoManager undo{aup};
    UIParamHub hub;
    NotificationBackend notifications;
    UILinkServices services;
    test::HeardLog log;
    Root root{hub, &services, log};
    test::RecordingListener panel{&root, "panel", log};
    FreezeFilter freeze;
    PresetLoader loader{library, root, &freeze};
};

TEST_F(PresetLoadingTest, TheFreezeFilterKeepsItsGroupsForLibraryPresetsButNotForFiles) {
    ASSERT_NE(freeze.root().findChild("REVERB"), nullptr);
    freezeReverb();
    const Preset* soft = library.findPreset("", "Soft Hall", nullptr);
    ASSERT_NE(soft, nullptr);
    // If the stored reverb equalled the marker, a kept value and a loaded one would look the same
    // and the checks below would prove nothing.
    ASSERT_NE(soft->values.reverbDuration, kFrozenReverb);

    EXPECT_TRUE(loader.loadPreset(soft, true));
    EXPECT_EQ(liveName(), "Soft Hall");
    EXPECT_EQ(liveReverb(), kFrozenReverb);
    ASSERT_EQ(log.size(), 2u);  // the link itself is told too, first
    EXPECT_EQ(log[0].who, "link");
    EXPECT_EQ(log[1].who, "panel");
    EXPECT_TRUE(log[1].groups.testGroup(group::kPresetInfo));
    EXPECT_FALSE(log[1].groups.testGroup(group::kAllEngineSettings) && log[1].groups.testGroup(83));

    // The REVERB node is still selected here, yet a file load replaces the reverb. The file name
    // and the program name inside differ on purpose, so the live name shows which of the two was
    // used.
    const std::string file = world.writeFxp("Mine/Soft Copy.fxp", "Soft Hall", test::libraryInstrument("grand", "a", 0));
    EXPECT_TRUE(loader.loadPresetFile(FilePath(file, true)));
    EXPECT_EQ(liveName(), "Soft Copy");  // the file's name, not the program name inside
    EXPECT_NE(liveReverb(), kFrozenReverb);

    // Without the filter, or with the filter switched off, every group is replaced.
    for (bool filterEnabled : {true, false}) {
        // The load before this one replaced the marker, so it is put back for each round.
        edit([](UserValues& v, PresetInfo&) { v.reverbDuration = kFrozenReverb; });
        freeze.setEnabled(filterEnabled);
        // The argument is the opposite of filterEnabled. With the filter on, false asks the loader
        // to pass it by; with the filter off, true asks for it but it has no effect. Both ways the
        // preset's own reverb must arrive.
        EXPECT_TRUE(loader.loadPreset(soft, !filterEnabled ? true : false));
        EXPECT_EQ(liveReverb(), soft->values.reverbDuration) << filterEnabled;
    }
    EXPECT_TRUE(notifications.entries().empty());
}

TEST_F(PresetLoadingTest, AnUnavailableInstrumentChangesNothingAndNamesPresetAndInstrument) {
    struct Case {
        const char* name;
        const char* bank;
        const char* label;
    };
    const Case cases[] = {{"Warm", "", "Warm"}, {"Warm", "Jazz", "Warm (Jazz)"}, {"", "", "(empty)"}};
    for (const Case& c : cases) {
        // This preset exists only on the stack, not in the library. Its instrument is not
        // installed, which is the one reason for the refusal, and the label set below is the
        // instrument name the user gets to read.
        Preset ghost;
        ghost.values = test::valuesOf(test::libraryInstrument("ghost", "", 0));
        ghost.values.instrument.label = "Ghost Piano";
        ghost.info.name = c.name;
        ghost.info.bank = c.bank;
        log.clear();
        EXPECT_FALSE(loader.loadPreset(&ghost, true));
        EXPECT_EQ(liveName(), "Before");
        EXPECT_TRUE(log.empty());
        clock.advanceSeconds(6);  // past the repeat guard of the one before
    }
    const auto entries = notifications.entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].notification.text,
              "The preset Warm (Jazz) could not be loaded because it depends on an unavailable instrument: Ghost Piano.");
    EXPECT_EQ(entries[2].notification.text.substr(0, 19), "The preset (empty) ");
    EXPECT_EQ(entries[0].notification.displaySeconds, -1);  // until dismissed
    EXPECT_EQ(entries[0].notification.repeatGuardSeconds, 5);
    // A null preset is answered with false.
    EXPECT_FALSE(loader.loadPreset(nullptr, true));

    // The same from a file that reads well.
    const std::string file = world.writeFxp("Mine/Haunted.fxp", "Haunted", test::libraryInstrument("ghost", "", 0));
    // The file itself parses, so the refusal comes from the instrument check and the text is the
    // one for unavailable instruments, not "Could not read".
    EXPECT_FALSE(loader.loadPresetFile(FilePath(file, true)));
    EXPECT_EQ(liveName(), "Before");
    EXPECT_EQ(noticeTexts().back().substr(0, 35), "The preset Haunted could not be loa");
}

TEST_F(PresetLoadingTest, AFileThatDoesNotReadIsReportedAndChangesNothing) {
    const std::string folder = world.presetsFolder() + "/Mine";
    test::makeFolders(folder);
    test::writeFileBytes(folder + "/Broken.fxp", {'n', 'o', 't', ' ', 'f', 'x', 'p'});
    test::writeFileBytes(folder + "/Empty.fxp", {});
    test::writeFileBytes(folder + "/Notes.txt", {'h', 'i'});
    // A folder whose name ends in .fxp gets past a check of the extension alone, so it has to be
    // refused as something that is not a readable file.
    ASSERT_EQ(::mkdir((folder + "/Folder.fxp").c_str(), 0755), 0);
    // A FIFO would block the reader for ever: it is refused unopened.
    ASSERT_EQ(::mkfifo((folder + "/Pipe.fxp").c_str(), 0644), 0);
    struct Case {
        FilePath path;
        const char* start;  // of the notification text, a reason after it
    };
    // For the pipe, the text file and the plain folder the reason is fixed and part of the
    // expected text. For the other four only the beginning is compared, and the check on the last
    // character makes sure that some reason follows.
    const Case cases[] = {
        {FilePath(folder + "/Missing.fxp", true), "Could not read Missing.fxp: "},
        {FilePath(folder + "/Broken.fxp", true), "Could not read Broken.fxp: "},
        {FilePath(folder + "/Empty.fxp", true), "Could not read Empty.fxp: "},
        {FilePath(folder + "/Folder.fxp", true), "Could not read Folder.fxp: "},
        {FilePath(folder + "/Pipe.fxp", true), "Could not read Pipe.fxp: not a regular file"},
        {FilePath(folder + "/Notes.txt", true), "Could not read Notes.txt: not an FXP preset file"},
        {FilePath(folder + "/Mine", false), "Could not read Mine: not an FXP preset file"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(loader.loadPresetFile(c.path)) << c.start;
        EXPECT_EQ(liveName(), "Before");
        const auto entries = notifications.entries();
        ASSERT_FALSE(entries.empty());
        const Notification n = entries.back().notification;
        EXPECT_EQ(n.text.substr(0, std::string(c.start).size()), c.start);
        EXPECT_NE(n.text.back(), ' ') << "a reason is given: " << n.text;
        // A file that cannot be read is reported for ten seconds, unlike an unavailable
        // instrument, whose notice stays until it is dismissed.
        EXPECT_EQ(n.displaySeconds, 10);
    }
    // Seven cases must leave seven entries, one for each, although the clock is not moved between
    // them.
    EXPECT_EQ(notifications.entries().size(), std::size(cases));
    EXPECT_TRUE(log.empty());
}

TEST_F(PresetLoadingTest, ByBankAndNameAndByStepping) {
    world.writeFxp("Mine/Warm.fxp", "Warm", test::libraryInstrument("grand", "a", 0));
    // The loader finds presets through the library, which learns of the new file only by scanning
    // again.
    library.refresh(true);
    EXPECT_TRUE(loader.loadPresetByBankAndName("Mine", "Warm"));
    EXPECT_EQ(liveName(), "Warm");
    EXPECT_FALSE(loader.loadPresetByBankAndName("Mine", "Cold"));  // nothing, and nothing said
    // The bank is part of the key: Warm is in "Mine", and asking for it in the empty bank finds
    // nothing.
    EXPECT_FALSE(loader.loadPresetByBankAndName("", "Warm"));
    EXPECT_EQ(liveName(), "Warm");
    EXPECT_TRUE(notifications.entries().empty());

    PresetFilter filter;
    filter.instrumentFilterEnabled = true;
    filter.instruments = {"grand"};
    filter.sortKey = 1;  // by name: Concert Grand, Soft Hal, Soft Hall, Warm
    freezeReverb();
    edit([](UserValues& v, PresetInfo&) { v.reverbDuration = kFrozenReverb; });
    struct Step {
        int32_t step;
        const char* expected;
    };
    // Starting from Warm, the last of the four, +1 wraps round to Concert Grand and the next +1
    // gives Soft Hal. Then -1 goes back to Concert Grand and another -1 wraps to Warm. The final
    // +2 still returns true but leaves Warm live; it does not move two entries on to Soft Hal.
    for (const Step& s : {Step{+1, "Concert Grand"}, Step{+1, "Soft Hal"}, Step{-1, "Concert Grand"},
                          Step{-1, "Warm"}, Step{+2, "Warm"}}) {
        EXPECT_TRUE(loadNextPreset(loader, filter, s.step));
        EXPECT_EQ(liveName(), s.expected) << s.step;
    }
    EXPECT_EQ(liveReverb(), kFrozenReverb);  // stepping honours the freeze filter
    // With no preset passing the filter there is nothing to step to: the call returns false and
    // the live preset stays.
    filter.instruments = {"nothing"};
    EXPECT_FALSE(loadNextPreset(loader, filter, +1));
    EXPECT_EQ(liveName(), "Warm");
}

}  // namespace
}  // namespace qndl
