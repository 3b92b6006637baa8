// SPDX-License-Identifier: GPL-3.0-or-later
// The note edit window's frame: the "note_edit" preference, the modified
// mark, the list menu, stepping by the wheel, the copy key wherever the
// mouse is, the help balloon, a detached window's stepping in place and
// the active window's look-up; and the drag buttons.
#include "gui/clipboard_access.h"
#include "gui/component_registry.h"
#include "gui/xui_description.h"
#include "presets/preferences.h"
#include "editor/note_editors/spectrum_window.h"
#include "tests/editor/note_editors/note_window_rig.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

using test::NoteWindowWorld;

// Drives the note edit window through its public handlers (wheel, keys, button clicks, menu)
// inside an open editor, and reads the result back from the window, the preferences, the window
// manager's entry and the recorded menus. SetUp opens the pair of key 6, titled "Volume", and the
// tests start from that window. A change of pair puts another component into the entry, so tests
// run the pending messages and look the window up again. The last two tests feed mouse events to
// stand-alone drag buttons and compare the amounts a recording listener receives.
class NoteEditWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = notes.open(NoteWindowWorld::pairOf(6));
        ASSERT_NE(window, nullptr);
    }
    juce::String title() const { return window->listButton()->getButtonText(); }

    // Holds the editor and the window manager whose entries own the windows, so the raw window
    // pointer below stays valid no longer than its entry keeps that content.
    NoteWindowWorld notes;
    // No test hands this object to the window, yet the copy and paste keys work on its text. It
    // therefore has to exist while they are pressed.
    MemoryClipboard clipboard;
    NoteParamFineTuneComponent* window = nullptr;
};

TEST_F(NoteEditWindowTest, BuildingStoresThePairAndTheTitleMarksAModifiedPair) {
    const juce::PropertySet& prefs = *notes.world.manager->services()->preferences;
    EXPECT_EQ(prefs.getValue("note_edit").toStdString(), NoteEditParam::getKeyName(NoteWindowWorld::pairOf(6)));
    EXPECT_EQ(title(), "Volume");
    // Key 7 is the curve belonging to the pair of key 6, so a change to the curve alone is enough
    // to mark the pair.
    notes.setCurve(ParamRef(7), 0.5f);
    EXPECT_EQ(title(), "Volume (*)");
    {
        // The inner block ends the lock before the announcement, so the listeners do not run while
        // the test holds it.
        const AupLock lock(notes.world.aup(), aup_level::kAll);
        notes.world.aup().presetInfo().name = "Not in the library";
    }
    // The name was written directly, which tells nobody; the title follows on this broadcast. With
    // no library preset to compare against, the mark goes and the reset button is hidden.
    notes.announce(group::kAllButStatusFigures);
    EXPECT_EQ(title(), "Volume");
    EXPECT_FALSE(window->resetButton()->isVisible());
}

TEST_F(NoteEditWindowTest, TheListMenuMarksModifiedPairsAndShowsTheChoiceHere) {
    notes.setCurve(ParamRef(7), 0.5f);
    // Taken before the menu runs, because the choice replaces the window and a later search by the
    // old component could not find the entry.
    DetachableWindowManager::Entry* here = notes.windows().findEntryForComponent(window);
    // The answer is queued before the menu opens, since the menu takes its answer from this queue.
    notes.world.boxes.menuAnswers.push_back(9);  // Strike Point
    window->showListMenu();
    ASSERT_EQ(notes.world.boxes.menus.size(), 1u);
    const std::vector<std::string> items = notes.world.boxes.menus[0].texts();
    ASSERT_EQ(items.size(), kNoteEditPairCount);
    EXPECT_EQ(items.back(), "Volume (*)");
    EXPECT_EQ(items[0], "Detune");
    // The chosen pair appears when the pending messages run, not inside showListMenu.
    test::runPendingMessages();
    NoteParamFineTuneComponent* chosen = notes.shown(NoteWindowWorld::pairOf(27));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(notes.windows().findEntryForComponent(chosen), here);
}

TEST_F(NoteEditWindowTest, TheWheelStepsToTheNextOrPreviousPair) {
    struct Case {
        float deltaY;
        int key;
    };
    juce::Component* current = window;
    // The cases build on one another: up goes from 6 to 11, down returns to 6, and down again
    // reaches 64. Up is the direction of the next button, which also leads from 6 to 11.
    for (const Case& c : {Case{0.5f, 11}, Case{-0.5f, 6}, Case{-0.5f, 64}}) {
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = c.deltaY;
        current->mouseWheelMove(test::mouseAt(*current, {30, 30}, {}), wheel);
        test::runPendingMessages();
        // The component that received the wheel may be gone once the messages have run, so the
        // next step has to use the one now shown.
        current = notes.shown(NoteWindowWorld::pairOf(c.key));
        ASSERT_NE(current, nullptr) << c.key;
    }
}

TEST_F(NoteEditWindowTest, CopyKeyCopiesWhereverTheMouseIsAndOtherKeysGoOn) {
    EXPECT_TRUE(window->keyPressed(juce::KeyPress('c', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_TRUE(clipboard.text.startsWith("Volume = ["));
    // A bare list without the "Volume = " prefix is accepted too, and its single value goes to the
    // first bar.
    clipboard.text = "[1]";
    EXPECT_TRUE(window->keyPressed(juce::KeyPress('v', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FLOAT_EQ(window->graph()->bars[0].value, 1.0f);
    // False hands the key on to whoever handles it next. The command key with another letter, and
    // the letter c without the command key, both go on.
    EXPECT_FALSE(window->keyPressed(juce::KeyPress('x', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FALSE(window->keyPressed(juce::KeyPress('c')));
}

TEST_F(NoteEditWindowTest, ASecondHelpReplacesTheFirst) {
    ComponentRegistry& registry = notes.world.editor->registry();
    window->showHelp();
    // A safe pointer tells that the first balloon was deleted; comparing raw addresses could
    // mislead if the second were allocated at the same place.
    const SafeComponentPtr first(registry.findComponent("fine_tune_help"));
    ASSERT_NE(first.get(), nullptr);
    window->showHelp();
    test::runPendingMessages();
    EXPECT_TRUE(first.isDeleted());
    // The name must still find a balloon after the first is gone, so removing the old one must not
    // take the new one's registration with it.
    EXPECT_NE(registry.findComponent("fine_tune_help"), nullptr);
}

TEST_F(NoteEditWindowTest, ADetachedWindowStepsInPlaceAndIsFoundAsActive) {
    notes.windows().setAttached(window, false);
    DetachableWindowManager::Entry* entry = notes.windows().findEntryForComponent(window);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->detached);
    ASSERT_NE(entry->window, nullptr);
    // The cast does not adjust the address, so it relies on juce::Component lying at the start of
    // the window object. The look-up goes from the outer frame to the content inside.
    EXPECT_EQ(noteEditWindowOf(reinterpret_cast<juce::Component*>(entry->window)), window);
    window->buttonClicked(window->nextButton());
    test::runPendingMessages();
    // The entry stays the same object while its content is exchanged, so the new window is read
    // from the entry taken before the click.
    auto* next = dynamic_cast<NoteParamFineTuneComponent*>(entry->content.get());
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->pair() == NoteWindowWorld::pairOf(11));
    EXPECT_TRUE(entry->detached);
    EXPECT_EQ(noteEditWindowOf(next), next);
    EXPECT_EQ(noteEditWindowOf(&notes.world.main()), nullptr);
}

TEST(NoteEditWindowCreate, TheSpectrumPairGetsItsOwnWindowAndNothingOpensWithoutALayout) {
    NoteWindowWorld notes;
    // create returns the component without entering it in the window manager, so the test owns and
    // deletes it.
    std::unique_ptr<juce::Component> spectrum(
        FineTuneComponent::create(NoteWindowWorld::pairOf(24), notes.world.manager.get()));
    EXPECT_NE(dynamic_cast<SpectrumFineTuneComponent*>(spectrum.get()), nullptr);
    // Pair 27 is valid and opens elsewhere in these tests; the null manager alone makes create
    // return null.
    EXPECT_EQ(FineTuneComponent::create(NoteWindowWorld::pairOf(27), nullptr), nullptr);
}

// The drag buttons, on the window's randomize button.
class Listener : public XUIButtonAsSliderListener {
public:
    void buttonClicked(juce::Button*) override { ++clicks; }
    // Records the flag of each start: false when a drag begins, true when the measure starts again
    // during the same drag.
    void dragStarted(XUIButtonAsSlider*, bool restarted) override { starts.push_back(restarted); }
    void dragged(XUIButtonAsSlider*, float amount) override { amounts.push_back(amount); }
    int clicks = 0;
    std::vector<bool> starts;
    std::vector<float> amounts;
};

TEST_F(NoteEditWindowTest, DragButtonAmounts) {
    // The element comes from the project's own layout, so a button can be built from it without a
    // window around it.
    const XUIElement element = notes.world.manager->layout()->getRootElement()
                                   .findSection("main", false, false)
                                   .findSection("fine_tune", false, false)
                                   .findSection("note_param", false, false)
                                   .findButton("randomize", false);
    struct Case {
        int mode;
        juce::Point<float> to;
        int mods;
        float amount;  // NaN: no drag
    };
    const int left = juce::ModifierKeys::leftButtonModifier, shift = juce::ModifierKeys::shiftModifier;
    const float none = std::nanf("");
    // The first 5 pixels do not count and each further one gives 0.0025. From (10, 10) up to -95
    // is 105 pixels, so 100 * 0.0025 = 0.25, or a tenth of that with shift. Going 20 to the right
    // gives -15 * 0.0025 = -0.0375. Radially, (-30, 40) is 50 pixels away, leaving 45. A move of
    // exactly 5 starts nothing, nor does the right button.
    for (const Case& c : {Case{XUIButtonAsSlider::kVertical, {10, -95}, left, 0.25f},
                          Case{XUIButtonAsSlider::kVertical, {10, -95}, left | shift, 0.025f},
                          Case{XUIButtonAsSlider::kHorizontal, {30, 10}, left, -0.0375f},
                          Case{XUIButtonAsSlider::kRadial, {-20, 50}, left, 45 * 0.0025f},
                          Case{XUIButtonAsSlider::kVertical, {10, 5}, left, none},
                          Case{XUIButtonAsSlider::kVertical, {10, -95}, juce::ModifierKeys::rightButtonModifier, none}}) {
        XUIButtonAsSlider button(element);
        Listener listener;
        button.setListener(&listener);
        button.dragMode = c.mode;
        const juce::Point<float> start(10, 10);
        button.mouseDown(test::mouseAt(button, start, juce::ModifierKeys(c.mods)));
        button.mouseDrag(test::mouseAt(button, c.to, juce::ModifierKeys(c.mods), start));
        // NaN compares unequal even to itself, so the marker for "no drag" needs isnan. Such a
        // case must not report a start either.
        if (std::isnan(c.amount)) {
            EXPECT_TRUE(listener.starts.empty()) << c.mode;
            EXPECT_TRUE(listener.amounts.empty());
        } else {
            EXPECT_EQ(listener.starts, std::vector<bool>{false});
            ASSERT_EQ(listener.amounts.size(), 1u);
            EXPECT_NEAR(listener.amounts[0], c.amount, 1e-6f) << c.mode;
        }
        button.mouseUp(test::mouseAt(button, c.to, {}, start));
    }
}

TEST_F(NoteEditWindowTest, ShiftMidDragRestartsTheMeasureOnce) {
    XUIButtonAsSlider& button = *window->rescaleButton();
    Listener listener;
    // A separate button made from the same element reports to this listener alone, leaving the
    // window's own button and its pair untouched.
    XUIButtonAsSlider fresh(button.getXUIElement());
    fresh.setListener(&listener);
    const int left = juce::ModifierKeys::leftButtonModifier, shift = juce::ModifierKeys::shiftModifier;
    const juce::Point<float> start(10, 200);
    fresh.mouseDown(test::mouseAt(fresh, start, juce::ModifierKeys(left)));
    fresh.mouseDrag(test::mouseAt(fresh, {10, 95}, juce::ModifierKeys(left), start));
    // The mouse stays where it was and shift alone changes: the measure restarts here, so the
    // amount falls from 0.25 to 0.
    fresh.mouseDrag(test::mouseAt(fresh, {10, 95}, juce::ModifierKeys(left | shift), start));
    // Shift is still down, so there is no second restart. The way from 95 to -10 is 105 pixels;
    // less the 5 that do not count, 100 * 0.00025 = 0.025.
    fresh.mouseDrag(test::mouseAt(fresh, {10, -10}, juce::ModifierKeys(left | shift), start));
    EXPECT_EQ(listener.starts, (std::vector<bool>{false, true}));
    ASSERT_EQ(listener.amounts.size(), 3u);
    EXPECT_NEAR(listener.amounts[0], 0.25f, 1e-6f);
    EXPECT_NEAR(listener.amounts[1], 0.0f, 1e-6f);
    EXPECT_NEAR(listener.amounts[2], 0.025f, 1e-6f);
    // The amount reached before the restart is kept, so a listener can add the new, smaller
    // amounts to it.
    EXPECT_NEAR(fresh.getPreviousAmount(), 0.25f, 1e-6f);
}

}  // namespace
}  // namespace qndl
