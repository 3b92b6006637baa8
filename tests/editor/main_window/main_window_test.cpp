// SPDX-License-Identifier: GPL-3.0-or-later
// The main window over the project's layout: the output and diapason menus
// answered through the test presenter, the pickups, the host gestures of
// their writes, file drops, the shake and the curve page's remembered view.
#include "bas/math_utils.h"
#include "editor/effects/curve_page.h"
#include "editor/notification_panel.h"
#include "editor/notifications.h"
#include "editor/param_popup/param_edit_popup.h"
#include "editor/undo_ring.h"
#include "gui/xui_button.h"
#include "params/table/param_ref.h"
#include "presets/preferences.h"
#include "presets/presets_manager.h"
#include "tests/editor/editor_world.h"
#include "tests/support/library_fixture.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

namespace qndl {
namespace {

// Drives the main window inside a whole editor world: a test clicks a button, drops a file or
// ticks an animation, then reads the result where it should arrive, such as the stored values, the
// host's recorded calls, the notices or the button's own text. Menu answers are queued before the
// click that opens the menu, and a click with no answer queued counts as a dismissal. The helpers
// that change state differ on purpose: setValue announces its change so that controls follow,
// while setOutputMode writes silently.
class MainWindowTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use main()
    // without checking for an editor.
    void SetUp() override { ASSERT_NE(world.openEditor(), nullptr); }
    MainWindowComponent& main() { return world.main(); }
    // The lock is held until the value has been copied out, so the caller gets a plain int and
    // holds no lock.
    int outputMode() {
        const AupLock lock(world.aup(), aup_level::kValues);
        return world.aup().userValues().outputMode;
    }
    // Nothing is announced, so a test that reads the button's text afterwards has to call
    // refreshControls or click first.
    void setOutputMode(int mode) {
        const AupLock lock(world.aup(), aup_level::kValues);
        world.aup().userValues().outputMode = mode;
    }
    float value(int id) {
        // No test here expects -99, so a failed read cannot pass for a right value.
        float v = -99.0f;
        EXPECT_TRUE(ParamRef::getFloat(ParamRef(id), &world.aup(), &v));
        return v;
    }
    // Writes first and announces second, so the controls that refresh read the new value. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    void setValue(int id, float v) {
        ASSERT_TRUE(ParamRef::setFloat(ParamRef(id), &world.aup(), v));
        main().notifyParamGroupChanged(false, group::kAllButStatusFigures);
    }
    // Returns the host's own record by reference, so clear() on the result really empties it
    // before the action under test.
    std::vector<std::string>& gestures() { return world.world.processor.hostAutomation->calls; }
    // For parameter 8 this gives "begin 8", "value 8", "end 8": one complete host gesture with a
    // single write.
    std::vector<std::string> gestureOf(int id) {
        const std::string n = std::to_string(id);
        return {"begin " + n, "value " + n, "end " + n};
    }
    // Calls the window's handler directly instead of sending a mouse event. The modifiers are
    // stored on the button first because buttonClicked receives nothing but the button.
    void click(XUIButton* button, juce::ModifierKeys mods = {}) {
        button->lastClickModifiers = mods;
        main().buttonClicked(button);
    }
    test::EditorWorld world;
};

TEST_F(MainWindowTest, TheOutputMenuFollowsTheThemeAndKeepsTheAcousticRule) {
    struct Case {
        const char* theme;
        std::vector<int> ids;
        const char* modeOneText;
    };
    // Only the electric theme offers id 3, and only there does mode 1 have a text of its own. The
    // other two themes leave 3 out of the menu.
    for (const Case& c : {Case{"default", {1, 2, 4}, "Stereophonic"}, Case{"vibra", {1, 2, 4}, "Stereophonic"},
                          Case{"electric", {1, 2, 3, 4}, "Line out (stereo)"}}) {
        world.setTheme(c.theme);
        world.boxes.menuAnswers.push_back(2);
        click(main().outputModeButton());
        ASSERT_FALSE(world.boxes.menus.empty());
        EXPECT_EQ(world.boxes.menus.back().ids(), c.ids) << c.theme;
        EXPECT_EQ(world.boxes.menus.back().target, main().outputModeButton());
        EXPECT_EQ(outputMode(), 2);
        // Written behind the window's back, to see how the theme words mode 1, which a menu choice
        // would not leave stored under the acoustic themes.
        setOutputMode(1);
        world.setTheme(c.theme);  // the announcement brought the instrument's theme back
        main().refreshControls();
        EXPECT_EQ(main().outputModeButton()->getButtonText(), c.modeOneText) << c.theme;
    }
    // The loop ends on the electric theme; the checks below need one that shows modes 1 and 3 with
    // the same text. Mode 5 matches no entry and gives "fail".
    world.setTheme("default");
    EXPECT_EQ(main().outputModeText(3), "Stereophonic");
    EXPECT_EQ(main().outputModeText(5), "fail");

    // "Stereophonic" (1) is stored as 3.
    world.boxes.menuAnswers.push_back(1);
    click(main().outputModeButton());
    EXPECT_EQ(outputMode(), 3);
    EXPECT_EQ(main().outputModeButton()->getButtonText(), "Stereophonic");

    // A dismissal stores nothing, yet turns 1 into 3, tells the host,
    // announces the change and takes an undo step.
    setOutputMode(1);
    gestures().clear();
    UndoManager& undo = world.manager->undo();
    // Taking a snapshot first puts the silent change to 1 into the baseline, so the one extra
    // state counted below comes from the click alone.
    undo.takeSnapshot();
    const auto states = undo.stateCount();
    click(main().outputModeButton());  // no answer queued: dismissed
    EXPECT_EQ(outputMode(), 3);
    EXPECT_EQ(gestures(), gestureOf(87));
    EXPECT_EQ(undo.stateCount(), states + 1);
}

TEST_F(MainWindowTest, TheDiapasonMenuWritesTheHertzOrAsksForThePopUp) {
    // A whole number of hertz is shown without decimals, any other with two: 440 gives "440 Hz",
    // 441.5 gives "441.50 Hz".
    EXPECT_EQ(main().diapasonButton()->getButtonText(), "440 Hz");
    setValue(8, 441.5f);
    EXPECT_EQ(main().diapasonButton()->getButtonText(), "441.50 Hz");

    gestures().clear();
    // Answers are item ids, which count from 1 here, so 11 picks items[10].
    world.boxes.menuAnswers.push_back(11);  // 440 Hz
    click(main().diapasonButton());
    const test::RecordedMenu& menu = world.boxes.menus.back();
    // Twenty fixed pitches and, last, the entry that asks for the pop-up.
    ASSERT_EQ(menu.items.size(), 21u);
    EXPECT_EQ(menu.items[0].text, "414 Hz");
    EXPECT_EQ(menu.items[10].text, "440 Hz");
    EXPECT_EQ(menu.items[20].id, MainWindowComponent::kOtherDiapason);
    EXPECT_EQ(menu.items[20].text, "Other...");
    EXPECT_FLOAT_EQ(value(8), 440.0f);
    EXPECT_EQ(main().diapasonButton()->getButtonText(), "440 Hz");
    EXPECT_EQ(gestures(), gestureOf(8));

    world.boxes.menuAnswers.push_back(MainWindowComponent::kOtherDiapason);
    click(main().diapasonButton());
    // The pop-up is requested through a posted message, so it does not exist until the queue has
    // run.
    test::runPendingMessages();
    auto* holder = world.editor->registry().findComponent("param_edit_popup");
    ASSERT_NE(holder, nullptr);
    ParamEditPopup* popup = nullptr;
    // The holder may have children of other types, so the pop-up is picked out by its class.
    for (juce::Component* child : holder->getChildren())
        if (auto* p = dynamic_cast<ParamEditPopup*>(child)) popup = p;
    ASSERT_NE(popup, nullptr);
    const ParamEditPopupRequest& request = popup->request();
    ASSERT_EQ(request.entries.size(), 1u);
    EXPECT_EQ(request.entries[0].key, ParamRef(8));
    EXPECT_TRUE(request.entries[0].offerMidiLearn);
    EXPECT_FALSE(request.entries[0].offerRandomise);
    EXPECT_TRUE(request.entries[0].secondKey.isEmpty());
    EXPECT_EQ(request.anchor.get(), main().diapasonButton());

    // A right-click opens nothing.
    const std::size_t menus = world.boxes.menus.size();
    click(main().diapasonButton(), juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ(world.boxes.menus.size(), menus);
}

TEST_F(MainWindowTest, AMenuAnsweredAfterTheEditorWentDoesNothing) {
    // Deferring holds the answer back, which leaves room to close the editor between the click and
    // the reply.
    world.boxes.deferMenus = true;
    world.boxes.menuAnswers.push_back(4);
    // Differs from the queued answer 4, so a late write would be seen.
    setOutputMode(2);
    click(main().outputModeButton());
    world.closeEditor();
    EXPECT_TRUE(world.boxes.answerMenu());
    EXPECT_EQ(outputMode(), 2);
}

TEST_F(MainWindowTest, ThePickupsStepThroughTheirPairsAndShowOnlyForTheClavinet) {
    world.setTheme("default");
    EXPECT_FALSE(main().pickupAbButton()->isVisible());
    world.setTheme("clavinet");
    EXPECT_TRUE(main().pickupAbButton()->isVisible());
    EXPECT_TRUE(main().pickupCdButton()->isVisible());

    setValue(36, 0.0f);  // both off
    // Each option is 0 or 1, so a sum of 0 means both off and, further down, 2 means both on.
    EXPECT_EQ(main().pickupAbButton()->getOption() + main().pickupCdButton()->getOption(), 0);
    struct Step {
        bool ab;  // the button clicked
        float high, low;
    };
    // Parameter 36 is high and 35 is low. From (0, 0) a click on CD gives (1, 1), CD alone; AB
    // then gives (1, -1), both on; CD again gives (1, 0), which leaves AB alone.
    for (const Step s : {Step{false, 1, 1}, Step{true, 1, -1}, Step{false, 1, 0}}) {
        gestures().clear();
        click(s.ab ? main().pickupAbButton() : main().pickupCdButton());
        EXPECT_EQ(value(36), s.high);
        EXPECT_EQ(value(35), s.low);
        // The order matters: the gesture of 36 is finished before that of 35 begins, so the two
        // are never nested.
        std::vector<std::string> expected = gestureOf(36);
        for (const std::string& g : gestureOf(35)) expected.push_back(g);
        EXPECT_EQ(gestures(), expected);
    }
    EXPECT_EQ(main().pickupAbButton()->getOption(), 1);
    EXPECT_EQ(main().pickupCdButton()->getOption(), 0);
    // (-1, 1) shows both on, like (1, -1).
    setValue(36, -1.0f);
    setValue(35, 1.0f);
    EXPECT_EQ(main().pickupAbButton()->getOption() + main().pickupCdButton()->getOption(), 2);
}

TEST_F(MainWindowTest, DroppedPresetsLoadAddOnsInstallAndOtherDropsAreRefused) {
    test::UIManagerWorld& w = world.world;
    // The upper-case extension checks that the match ignores case.
    const std::string song = w.library.writeFxp("Mine/Song.FXP", "Song", test::libraryInstrument("grand", "a", 0));
    const juce::StringArray drop{juce::String(song)};
    ASSERT_TRUE(main().isInterestedInFileDrag(drop));
    main().filesDropped(drop, 10, 10);
    // The same drop again at once, to provoke a second notice with the same text.
    main().filesDropped(drop, 10, 10);
    int loaded = 0;
    // Counted by text, so unrelated notices in the panel do not disturb the result.
    for (const auto& entry : world.manager->notifications()->entries())
        if (entry.notification.text == "Loaded preset Song.FXP !") {
            ++loaded;
            EXPECT_EQ(entry.notification.displaySeconds, 3);
        }
    EXPECT_EQ(loaded, 1) << "the repeat within 5 s is dropped";
    {
        // The inner block releases the lock before the next drop is handled.
        const AupLock lock(world.aup(), aup_level::kValues);
        EXPECT_EQ(world.aup().presetInfo().name, "Song");
    }

    test::ScratchDir downloads;
    const std::string addon = downloads.path() + "/Addon.SNV";
    test::writeFileBytes(addon, {'s', 'n', 'v'});
    main().filesDropped({juce::String(addon)}, 0, 0);
    EXPECT_EQ(test::readFileBytes(w.library.addonsFolder() + "/Addon.SNV"), std::vector<unsigned char>({'s', 'n', 'v'}));

    const std::string fifo = downloads.path() + "/x.fxp";
    // The extension is an accepted one, so only the file's type can cause the refusal.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string other = downloads.path() + "/notes.txt";
    test::writeFileBytes(other, {'x'});
    // Four reasons to refuse: two files at once, although the song alone was accepted; a FIFO; a
    // foreign extension; and a path that does not exist.
    for (const juce::StringArray& refused :
         {juce::StringArray{juce::String(song), juce::String(addon)}, juce::StringArray{juce::String(fifo)},
          juce::StringArray{juce::String(other)}, juce::StringArray{juce::String(downloads.path() + "/gone.fxp")}})
        EXPECT_FALSE(main().isInterestedInFileDrag(refused)) << refused.joinIntoString(" ");
}

TEST_F(MainWindowTest, ASeededShakeComesBackHomeAfterSevenTicks) {
    // A fixed seed makes rand() repeatable, so the check that the window moved at all cannot fail
    // by chance.
    std::srand(17);
    main().shake();
    int moved = 0;
    for (int tick = 1; tick <= 7; ++tick) {
        main().animationTick();
        if (main().getPosition() != juce::Point<int>()) ++moved;
        // The allowed offset shrinks by a pixel a tick: up to 6 after the first, 0 after the
        // seventh.
        EXPECT_LE(std::abs(main().getX()), 7 - tick);
    }
    EXPECT_GT(moved, 0);
    EXPECT_EQ(main().getPosition(), juce::Point<int>());
    EXPECT_FALSE(main().isAnimating());
}

TEST_F(MainWindowTest, TheCurvePageRemembersItsView) {
    EXPECT_TRUE(main().equalizerVelocityPanel()->isVelocityViewShown());
    main().equalizerVelocityPanel()->showEqualizer();
    // Reopening builds a new window, so the view it shows must come from the stored preference and
    // not from the old panel.
    world.closeEditor();
    world.openEditor();
    EXPECT_FALSE(main().equalizerVelocityPanel()->isVelocityViewShown()) << "\"equalizer_panel\" false";
    // Puts back the velocity view that the test started with.
    main().equalizerVelocityPanel()->showVelocityOrNextMap();
}

}  // namespace
}  // namespace qndl
