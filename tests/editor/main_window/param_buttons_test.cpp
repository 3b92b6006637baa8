// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter button and the pedal button: options and values, the
// mapping they keep, MIDI learn, the pedal's click, drag, pop-up and the
// picture steps that follow its value.
#include "editor/main_window/param_button.h"
#include "editor/main_window/pedal_button.h"
#include "editor/undo_ring.h"
#include "midi/mapping_set.h"
#include "tests/editor/editor_rig.h"
#include "tests/editor/main_window/widget_rig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qndl {
namespace {

// Exercises two kinds of button bound to a parameter, one stepping through options and one acting
// as a pedal, with a synthetic mouse. A press writes the parameter and shows up in the host's
// recorded calls; a change made elsewhere reaches the button through an announcement. The pedal's
// picture trails its value and moves on animation ticks, so tests tick before reading where it
// ends up. Learn and pop-up requests travel as messages and have to be delivered before they can
// be checked.
const ParamRef kTemperament(9);  // int 0..6
const ParamRef kSustain(1);      // pedal, 0..1

// The buttons are locals of each test, so they are destroyed before the window and the widget
// world they are attached to.
class ParamButtonsTest : public ::testing::Test {
protected:
    // The caller owns the button; the window only lists it as a child so that the mouse can reach
    // it. The tests use the elements "two" and "three", which have that many options.
    std::unique_ptr<XUIParamButton> button(const char* element, const ParamRef& key = kTemperament) {
        auto made = std::make_unique<XUIParamButton>(w.parent.get(), w.main().findButton(element, false), key);
        window.addAndMakeVisible(*made);
        return made;
    }
    std::unique_ptr<PedalButton> pedal() {
        auto made = std::make_unique<PedalButton>(w.parent.get(), w.main().findButton("pedal", false), kSustain);
        window.addAndMakeVisible(*made);
        return made;
    }
    int intValue(const ParamRef& key) {
        // Both parameters start at 0, so -1 left by a failed read stands out.
        int v = -1;
        EXPECT_TRUE(ParamRef::getInt(key, &w.aup(), &v));
        return v;
    }
    float floatValue(const ParamRef& key) {
        float v = -1.0f;
        EXPECT_TRUE(ParamRef::getFloat(key, &w.aup(), &v));
        return v;
    }
    // Announces after writing, because the buttons refresh their option when told of a change and
    // not by watching the value.
    void setInt(const ParamRef& key, int v) {
        EXPECT_TRUE(ParamRef::setInt(key, &w.aup(), v));
        w.announce(group::kAllButStatusFigures);
    }
    // A button at rest is not ticked, so n is an upper limit; 3 is enough for the longest walk,
    // between steps 0 and 3.
    static void ticks(PedalButton& p, int n) {
        for (int i = 0; i < n; ++i)
            if (p.isAnimating()) p.animationTick();
    }

    test::WidgetWorld w;
    juce::Component window;
    test::SyntheticMouse mouse{window, 640, 260};
};

TEST_F(ParamButtonsTest, AClickSelectsTheNextOptionWrappingAndWritesIt) {
    auto three = button("three");
    // 2 is the last of three options, so the next click has to wrap to 0.
    setInt(kTemperament, 2);
    EXPECT_EQ(three->getOption(), 2);
    test::HeardLog log;
    // Declared after the log it writes to, so it is gone before the log is destroyed.
    test::RecordingListener other(w.parent.get(), "other", log);
    w.automation().calls.clear();
    UndoManager& undo = w.manager->undo();
    undo.takeSnapshot();
    const std::uint32_t states = undo.stateCount();

    mouse.click(*three, {5, 5});
    EXPECT_EQ(undo.stateCount(), states + 1);  // an undo step at once
    EXPECT_EQ(three->getOption(), 0);
    EXPECT_EQ(intValue(kTemperament), 0);
    // A single value with no begin or end: a click is not reported to the host as a gesture.
    EXPECT_EQ(w.automation().calls, std::vector<std::string>{"value 9"});
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].groups.testGroup(group::kAllButStatusFigures));

    mouse.click(*three, {5, 5});
    EXPECT_EQ(intValue(kTemperament), 1);
}

TEST_F(ParamButtonsTest, ItShowsTheValueModuloItsOptionCount) {
    auto two = button("two");
    auto three = button("three");
    struct Case {
        int value, two, three;
    };
    // 5 shows option 1 of two (5 mod 2) and option 2 of three (5 mod 3). For -1 the result must
    // wrap upwards to 1 and 2, whereas the C++ % operator would give -1.
    for (const Case& c : {Case{5, 1, 2}, Case{4, 0, 1}, Case{3, 1, 0}, Case{0, 0, 0}, Case{-1, 1, 2}}) {
        SCOPED_TRACE(c.value);
        setInt(kTemperament, c.value);
        EXPECT_EQ(two->getOption(), c.two);
        EXPECT_EQ(three->getOption(), c.three);
        EXPECT_EQ(two->getToggleState(), c.two == 1);
    }
}

TEST_F(ParamButtonsTest, ItKeepsTheMappingThatDrivesItAndCtrlClickLearnsInstead) {
    auto three = button("three");
    EXPECT_TRUE(three->getMidiAction().isCleared());
    MidiMappingSet set;
    set.appendMapping(MidiMapping(MidiMsg(MidiMsg::Controller, 20, 0, 7, MidiMsg::kAnyChannel),
                                  MidiMappingActionData::makeSetParameter(kTemperament, 0.0f, 1.0f)));
    {
        // The lock ends with the block, so the announcement below runs without it being held.
        const AupLock lock(w.aup(), aup_level::kLists);
        w.aup().mappingSet().assign(set);
    }
    w.announce(group::kMappingSet);
    EXPECT_EQ(three->getMidiEvent().number, 20);
    EXPECT_EQ(three->getMidiAction().param, kTemperament);

    // The value is set to 1 so that a click slipping through would show as 2.
    setInt(kTemperament, 1);
    mouse.click(*three, {5, 5}, juce::ModifierKeys::ctrlModifier);
    w.deliver();
    EXPECT_EQ(intValue(kTemperament), 1);  // no click
    ASSERT_EQ(w.messages.learnt.size(), 1u);
    EXPECT_EQ(w.messages.learnt[0].param, kTemperament);
}

TEST_F(ParamButtonsTest, APedalClickTogglesAndThePictureWalksOneStepATick) {
    auto sustain = pedal();
    EXPECT_EQ(sustain->getOption(), 0);
    w.automation().calls.clear();

    mouse.click(*sustain, {20, 40});
    EXPECT_FLOAT_EQ(floatValue(kSustain), 1.0f);
    EXPECT_EQ(w.automation().calls, std::vector<std::string>{"value 1"});
    EXPECT_EQ(sustain->getTargetStep(), 3);
    // Read before any tick: the click itself has already moved the picture from 0 to 1. Two ticks
    // bring it to 3, and the last one changes nothing, hence 1, 2, 3, 3.
    std::vector<int> walk{sustain->getOption()};
    for (int i = 0; i < 3; ++i) {
        ticks(*sustain, 1);
        walk.push_back(sustain->getOption());
    }
    EXPECT_EQ(walk, (std::vector<int>{1, 2, 3, 3}));
    EXPECT_FALSE(sustain->isAnimating());

    mouse.click(*sustain, {20, 40});
    EXPECT_FLOAT_EQ(floatValue(kSustain), 0.0f);
    ticks(*sustain, 3);
    EXPECT_EQ(sustain->getOption(), 0);
}

TEST_F(ParamButtonsTest, APedalValueFromElsewhereShowsItsStep) {
    auto sustain = pedal();
    struct Case {
        float value;
        int step;
    };
    // The cases fit four equal quarters: 0.6 * 4 = 2.4 gives step 2, 0.25 just reaches step 1 and
    // 0.2499 stays at 0. The button is kept between cases, so the picture walks both up and down.
    for (const Case& c : {Case{0.6f, 2}, Case{0.25f, 1}, Case{0.749f, 2}, Case{0.75f, 3}, Case{0.2499f, 0}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(PedalButton::stepOf(c.value), c.step);
        w.setElsewhere(kSustain, c.value, group::kPedals);
        ticks(*sustain, 3);
        EXPECT_EQ(sustain->getOption(), c.step);
    }
}

TEST_F(ParamButtonsTest, APedalDragBeyondSixPixelsIsAGestureOfTwoHundredthsAPixel) {
    auto sustain = pedal();
    w.automation().calls.clear();

    // 4 pixels: still a click.
    mouse.down(*sustain, {20, 20});
    // Below the drag threshold, so the release still counts as a click and toggles the pedal from
    // 0 to 1.
    mouse.drag(*sustain, {20, 24});
    EXPECT_FALSE(sustain->isDragging());
    mouse.up(*sustain, {20, 24});
    EXPECT_FLOAT_EQ(floatValue(kSustain), 1.0f);
    EXPECT_EQ(w.automation().calls, std::vector<std::string>{"value 1"});

    // Starting from the middle leaves room to move both ways before the value is clamped.
    w.setElsewhere(kSustain, 0.5f, group::kPedals);
    w.automation().calls.clear();
    mouse.down(*sustain, {20, 20});
    mouse.drag(*sustain, {20, 26});  // 6 pixels: not yet
    EXPECT_FALSE(sustain->isDragging());
    mouse.drag(*sustain, {20, 27});  // the first beyond 6 starts it, unchanged
    EXPECT_TRUE(sustain->isDragging());
    EXPECT_FLOAT_EQ(floatValue(kSustain), 0.5f);
    // Counted from y = 27, where the drag began, not from the press at 20: 10 pixels * 0.02 = 0.2,
    // so 0.5 becomes 0.7. Moving back 5 pixels takes off 0.1.
    mouse.drag(*sustain, {20, 37});  // 10 down
    EXPECT_NEAR(floatValue(kSustain), 0.7f, 1e-5);
    mouse.drag(*sustain, {20, 32});  // 5 up
    EXPECT_NEAR(floatValue(kSustain), 0.6f, 1e-5);
    // From 32 to 200 is 168 pixels, or 3.36 in value, far past the top of the range.
    mouse.up(*sustain, {20, 200});   // the release point counts, clamped at fully pressed
    EXPECT_FALSE(sustain->isDragging());
    EXPECT_FLOAT_EQ(floatValue(kSustain), 1.0f);

    const std::vector<std::string>& calls = w.automation().calls;
    // Guards front() and back(). The number of writes in between is left open; what counts is one
    // begin and one end around them all.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), "begin 1");
    EXPECT_EQ(calls.back(), "end 1");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "begin 1"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "end 1"), 1);
}

TEST_F(ParamButtonsTest, APedalLearnsOnCtrlClickAndPopsUpOnTheRightButton) {
    auto sustain = pedal();
    mouse.click(*sustain, {20, 20}, juce::ModifierKeys::ctrlModifier);
    // A modified press never becomes a drag.
    mouse.down(*sustain, {20, 20}, juce::ModifierKeys::ctrlModifier);
    // 40 pixels is well beyond the threshold, so only the modifier can keep this from being a
    // drag.
    mouse.drag(*sustain, {20, 60}, juce::ModifierKeys::ctrlModifier);
    mouse.up(*sustain, {20, 60});
    mouse.rightDown(*sustain, {20, 20});
    mouse.up(*sustain, {20, 20});
    // Both learn requests and the pop-up request are still waiting as messages until this call.
    w.deliver();

    // Neither the learning presses nor the right button may change the pedal.
    EXPECT_FLOAT_EQ(floatValue(kSustain), 0.0f);
    // One request from the click with Ctrl and one from the press that was then moved.
    EXPECT_EQ(w.messages.learnt.size(), 2u);
    ASSERT_EQ(w.messages.popups.size(), 1u);
    const ParamEditPopupEntry& entry = w.messages.popups[0].entries.at(0);
    EXPECT_EQ(entry.key, kSustain);
    EXPECT_TRUE(entry.offerMidiLearn);
    EXPECT_FALSE(entry.offerRandomise);
    EXPECT_EQ(w.messages.popups[0].anchor.get(), sustain.get());
}

}  // namespace
}  // namespace qndl
