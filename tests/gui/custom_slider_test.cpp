// SPDX-License-Identifier: GPL-3.0-or-later
// Picture slider: value and proportion, the rail jump, the relative drag,
// keys and wheel, listeners, the value balloon; and the themed slider
// built from the layout.
#include "gui/custom_slider.h"
#include "gui/custom_slider_popup.h"
#include "gui/xui_description.h"
#include "gui/xui_slider.h"
#include "tests/gui/support/gui_test_world.h"

#include <gtest/gtest.h>

#include <array>

namespace qndl {
namespace {

// Drives two sliders by calling their mouse, key, timer and paint methods directly, so no real
// input or waiting is needed. The first fixture sets up a plain slider by hand and reads the
// results from its value, a recording listener and the value balloon. A press decides whether a
// drag begins, drags then change the proportion step by step, and the release ends the drag and
// arms the balloon's timer. The second fixture builds sliders from a layout with two themes and
// checks the offsets derived from it and the painted pixels.
juce::MouseEvent mouseAt(juce::Component& c, int x, int y, juce::ModifierKeys mods) {
    return test::mouseEventOn(c, {static_cast<float>(x), static_cast<float>(y)}, mods);
}

const juce::ModifierKeys kLeft(juce::ModifierKeys::leftButtonModifier);
// Shift makes a drag five times finer.
const juce::ModifierKeys kLeftShift(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

struct Recorder : CustomSliderListener {
    // Reads the value back from the slider, so the new value has to be stored before the listeners
    // are called.
    void sliderValueChanged(CustomSlider* s) override { values.push_back(s->getValue()); }
    void sliderDragStarted(CustomSlider*) override { ++started; }
    void sliderDragEnded(CustomSlider*) override { ++ended; }
    std::vector<double> values;
    int started = 0, ended = 0;
};

class CustomSliderTest : public testing::Test {
protected:
    CustomSliderTest() : knob_(test::solidImage(4, 4, juce::Colour(0xff000000u))) {
        slider_.setBounds(0, 0, 120, 40);
        // A rail 100 px long makes one pixel a hundredth of the proportion.
        slider_.railArea = {10, 20, 100, 6};
        slider_.knobOffset = {2, 2};
        // The slider keeps the address, not the picture, so knob_ is declared before slider_ and
        // outlives it.
        slider_.knobImage = &knob_;
        slider_.addListener(&recorder_);
    }
    // Position along the rail from 0 to 1. It equals the value only for a horizontal slider that
    // is not inverted and runs from 0 to 1.
    double proportion() { return slider_.valueToProportion(slider_.getValue()); }

    test::GuiTestWorld world_;
    juce::Image knob_;
    CustomSlider slider_;
    Recorder recorder_;
};

// A vertical slider has its maximum at the top, so its proportion is mirrored, and inverted
// mirrors it once more. For -10 to 10 the value 5 gives 15 / 20 = 0.75. Both directions are
// checked against the same pair.
TEST_F(CustomSliderTest, ProportionAndValue) {
    struct Case {
        int orientation;
        bool inverted;
        double minimum, maximum, value, proportion;
    };
    const Case cases[] = {
        {0, false, 0.0, 1.0, 0.25, 0.25}, {0, false, -10.0, 10.0, 5.0, 0.75}, {1, false, 0.0, 1.0, 0.25, 0.75},
        {1, true, 0.0, 1.0, 0.25, 0.25},  {0, true, 0.0, 2.0, 0.5, 0.75},     {0, false, 3.0, 3.0, 7.0, 0.0},
    };
    for (const Case& c : cases) {
        slider_.orientation = c.orientation;
        slider_.inverted = c.inverted;
        slider_.minimum = c.minimum;
        slider_.maximum = c.maximum;
        EXPECT_DOUBLE_EQ(slider_.valueToProportion(c.value), c.proportion) << c.orientation << c.inverted;
        // An empty range has no width to divide by: the proportion is 0 whatever the value, and
        // the way back gives the minimum, so 7 comes back as 3.
        const double back = c.minimum == c.maximum ? c.minimum : c.value;
        EXPECT_DOUBLE_EQ(slider_.proportionToValue(c.proportion), back) << c.orientation << c.inverted;
    }
}

// The second argument asks for a notification, but the listeners hear of it only if the value
// really changes. The silent 0.7 is stored all the same.
TEST_F(CustomSliderTest, SameValueNeverNotifies) {
    slider_.setValue(0.5, true);
    slider_.setValue(0.5, true);
    slider_.setValue(0.7, false);
    EXPECT_EQ(recorder_.values, std::vector<double>{0.5});
    EXPECT_EQ(slider_.getValue(), 0.7);
}

TEST_F(CustomSliderTest, RailPressJumpsAndOtherPressesSetNothing) {
    // (73 - 10) / 100 = 0.63, measured from the rail's left end.
    slider_.mouseDown(mouseAt(slider_, 73, 23, kLeft));  // on the rail, off the knob at 10
    EXPECT_DOUBLE_EQ(slider_.getValue(), 0.63);
    EXPECT_TRUE(slider_.isDragging());
    EXPECT_EQ(recorder_.started, 1);
    slider_.mouseUp(mouseAt(slider_, 73, 23, kLeft));
    EXPECT_EQ(recorder_.ended, 1);
    // Such a press starts no drag either, so the count of drag ends needs no partner for it.
    slider_.mouseDown(mouseAt(slider_, 60, 2, kLeft));  // neither rail nor knob
    EXPECT_DOUBLE_EQ(slider_.getValue(), 0.63);
    EXPECT_FALSE(slider_.isDragging());
}

// A drag adds to the current proportion instead of following the mouse position. Along the rail 20
// px of 100 count half, giving 0.1. Across it 10 px count a fiftieth, giving 0.002, downwards
// negative. Shift divides both by five.
TEST_F(CustomSliderTest, DragIsRelative) {
    struct Step {
        // Distance from the previous mouse position, not from the press.
        int dx, dy;
        bool shift;
        // Expected change of the proportion in this step alone.
        double change;
    };
    struct Case {
        const char* what;
        // The steps share one press, because the slider remembers the direction of the step
        // before: after a move across, the first move along changes nothing and the next 10 px
        // give 0.05.
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"along at half speed", {{20, 0, false, 0.1}}},
        {"five times finer with shift", {{20, 0, true, 0.02}}},
        {"down across lowers a fiftieth", {{0, 10, false, -0.002}}},
        {"across with shift", {{0, 10, true, -0.0004}}},
        {"first along after sideways ignored", {{0, -10, false, 0.002}, {10, 0, false, 0.0}, {10, 0, false, 0.05}}},
    };
    for (const Case& c : cases) {
        // Back to the middle without notifying, so that no case starts from the result of the one
        // before.
        slider_.setValue(0.5, false);
        const juce::Point<double> knob = slider_.knobRailPoint();
        juce::Point<int> at(static_cast<int>(knob.x), static_cast<int>(knob.y));
        // A press on the rail beside the knob would jump and spoil the start value.
        slider_.mouseDown(mouseAt(slider_, at.x, at.y, kLeft));  // on the knob: no jump
        for (const Step& s : c.steps) {
            const double before = proportion();
            at += {s.dx, s.dy};
            slider_.mouseDrag(mouseAt(slider_, at.x, at.y, s.shift ? kLeftShift : kLeft));
            EXPECT_NEAR(proportion() - before, s.change, 1e-12) << c.what;
        }
        // Ends the drag so that the next case begins with a fresh press and no remembered
        // direction.
        slider_.mouseUp(mouseAt(slider_, at.x, at.y, kLeft));
    }
    // One start and one end for each of the five cases, however many steps they have.
    EXPECT_EQ(recorder_.started, 5);
    EXPECT_EQ(recorder_.ended, 5);
}

// Screen y grows downwards and so does the proportion, while the value falls: 20 px down is 0.2 of
// the rail, halved to 0.1, which takes the proportion to 0.6 and the value to 0.4.
TEST_F(CustomSliderTest, VerticalDragFollowsTheRailDownwards) {
    slider_.orientation = 1;
    slider_.railArea = {20, 10, 6, 100};
    slider_.setValue(0.5, false);
    slider_.mouseDown(mouseAt(slider_, 23, 60, kLeft));
    slider_.mouseDrag(mouseAt(slider_, 23, 80, kLeft));
    EXPECT_NEAR(proportion(), 0.6, 1e-12);
    EXPECT_NEAR(slider_.getValue(), 0.4, 1e-12);
    // 10 px across is a tenth of the rail's length, a fiftieth of that is 0.002. Unlike a move
    // along after one across, this counts at once.
    slider_.mouseDrag(mouseAt(slider_, 33, 80, kLeft));  // right lowers p
    EXPECT_NEAR(proportion(), 0.598, 1e-12);
}

// Arrow keys move by 0.01, page keys by 0.05 and the wheel by a fifth of its delta. The result is
// brought to a hundredth and kept within 0 and 1: 0.333 with half a wheel unit is 0.433 and lands
// on 0.43, while 0.95 ends at 1. Down raises and up lowers, but page up raises.
TEST_F(CustomSliderTest, KeysAndWheelLandOnHundredths) {
    struct Case {
        double start;
        int key;  // 0: wheel up by 0.5
        double proportion;
    };
    const Case cases[] = {
        {0.333, juce::KeyPress::rightKey, 0.34}, {0.333, juce::KeyPress::downKey, 0.34},
        {0.333, juce::KeyPress::leftKey, 0.32},  {0.333, juce::KeyPress::upKey, 0.32},
        {0.333, juce::KeyPress::pageUpKey, 0.38}, {0.02, juce::KeyPress::pageDownKey, 0.0},
        {0.995, juce::KeyPress::rightKey, 1.0},   {0.333, 0, 0.43},
        {0.95, 0, 1.0},
    };
    for (const Case& c : cases) {
        slider_.setValue(c.start, false);
        if (c.key == 0) {
            // The braces clear the other fields, so deltaY alone acts.
            juce::MouseWheelDetails wheel{};
            wheel.deltaY = 0.5f;
            slider_.mouseWheelMove(mouseAt(slider_, 0, 0, {}), wheel);
        } else {
            EXPECT_TRUE(slider_.keyPressed(juce::KeyPress(c.key)));
        }
        EXPECT_NEAR(proportion(), c.proportion, 1e-9) << c.start << " " << c.key;
    }
    // False leaves the key to others. An arrow key counts only without a modifier.
    EXPECT_FALSE(slider_.keyPressed(juce::KeyPress('a')));
    EXPECT_FALSE(slider_.keyPressed(juce::KeyPress(juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0)));
}

// The slider calls its listeners by falling address and has to survive a removal in the middle of
// the pass: the ones after the leaver must still be called, once each.
TEST_F(CustomSliderTest, ListenersFromTheHighestAddressOneMayRemoveItself) {
    struct Ordered : CustomSliderListener {
        void sliderValueChanged(CustomSlider* s) override {
            order->push_back(this);
            if (leave) s->removeListener(this);
        }
        std::vector<const void*>* order = nullptr;
        bool leave = false;
    };
    slider_.removeListener(&recorder_);
    std::vector<const void*> order;
    // An array puts the listeners at rising addresses, so the index tells the expected order.
    std::array<Ordered, 4> listeners;
    for (Ordered& l : listeners) l.order = &order;
    listeners[2].leave = true;
    for (Ordered& l : listeners) slider_.addListener(&l);
    slider_.addListener(&listeners[1]);  // twice is once
    slider_.setValue(0.1, true);
    EXPECT_EQ(order, (std::vector<const void*>{&listeners[3], &listeners[2], &listeners[1], &listeners[0]}));
    order.clear();
    slider_.setValue(0.2, true);
    // Number 2 left during the first pass, so three remain. Number 1 appears once although it was
    // added twice.
    EXPECT_EQ(order, (std::vector<const void*>{&listeners[3], &listeners[1], &listeners[0]}));
}

TEST_F(CustomSliderTest, BalloonShowsAtPressAndFadesAfterRelease) {
    juce::Component editor;
    editor.setBounds(0, 0, 300, 200);
    // The balloon looks for its home up the parent chain, so this mark makes it a child of editor
    // instead of a desktop window.
    editor.getProperties().set("IsBalloonContainer", true);
    editor.addAndMakeVisible(slider_);
    editor.addToDesktop(0);
    editor.setVisible(true);

    slider_.setValue(0.25, false);
    // Off rail and knob, so the value stays, but the balloon opens on this press too.
    slider_.mouseDown(mouseAt(slider_, 60, 2, kLeft));
    CustomSliderPopup* popup = slider_.getValuePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getParentComponent(), &editor);
    EXPECT_EQ(popup->getLabel()->getText(), "0.25");
    // The rail enlarged by 5 px on all four sides, in the slider's coordinates.
    EXPECT_EQ(popup->getTargetArea(), juce::Rectangle<int>(5, 15, 110, 16));
    // The balloon follows changes made without a notification as well.
    slider_.setValue(0.5, false);  // updated in place
    EXPECT_EQ(slider_.getValuePopup(), popup);
    EXPECT_EQ(popup->getLabel()->getText(), "0.50");
    slider_.timerCallback();  // not armed while the button is held
    EXPECT_EQ(slider_.getValuePopup(), popup);

    // The release, not the press, starts the half second after which the balloon goes.
    slider_.mouseUp(mouseAt(slider_, 60, 2, kLeft));
    EXPECT_TRUE(slider_.isTimerRunning());
    EXPECT_EQ(slider_.getTimerInterval(), 500);
    // Called by hand in place of waiting for the interval.
    slider_.timerCallback();
    EXPECT_EQ(slider_.getValuePopup(), nullptr);
    EXPECT_FALSE(slider_.isTimerRunning());
    auto& animator = juce::Desktop::getInstance().getAnimator();
    EXPECT_TRUE(animator.isAnimating());  // the fading proxy
    // slider_ belongs to the fixture and outlives the local editor, so it is taken out first.
    editor.removeFromDesktop();
    editor.removeChildComponent(&slider_);
}

// The release arms the timer whether or not a balloon exists, so the callback must cope with none
// and still stop the timer, or it would keep firing.
TEST_F(CustomSliderTest, NoBalloonWhenDisabledButTheTimerStillStops) {
    juce::Component editor;
    editor.getProperties().set("IsBalloonContainer", true);
    editor.addAndMakeVisible(slider_);
    slider_.popupEnabled = false;
    slider_.mouseDown(mouseAt(slider_, 60, 23, kLeft));
    slider_.keyPressed(juce::KeyPress(juce::KeyPress::rightKey));
    EXPECT_EQ(slider_.getValuePopup(), nullptr);
    slider_.mouseUp(mouseAt(slider_, 60, 23, kLeft));
    EXPECT_TRUE(slider_.isTimerRunning());
    slider_.timerCallback();
    EXPECT_FALSE(slider_.isTimerRunning());
    editor.removeChildComponent(&slider_);
}

TEST_F(CustomSliderTest, ValueTextFollowsTheFormat) {
    slider_.valueFormat = "%.1f dB";
    // -3.25 is exact in binary, and the tie goes to the even digit, hence -3.2.
    EXPECT_EQ(slider_.getTextFromValue(-3.25), "-3.2 dB");
    slider_.valueFormat = "%s%%";  // a conversion of another type is harmless
    EXPECT_EQ(slider_.getTextFromValue(1.5), "1.5%");
}

using CustomSliderDeathTest = CustomSliderTest;

TEST_F(CustomSliderDeathTest, BrokenConfigurationEndsTheProcess) {
    // The statement runs in a child process, so the knob image is still set in the test itself
    // afterwards.
    EXPECT_DEATH(
        {
            slider_.knobImage = nullptr;
            juce::Image canvas(juce::Image::ARGB, 120, 40, true);
            juce::Graphics g(canvas);
            slider_.paint(g);
        },
        "plugin/custom_slider:65: failed assertion `0'");
    // Set in the test itself, so it holds in the child too. A press needs a rail with both sides
    // above zero.
    slider_.railArea = {10, 20, 100, 0};
    EXPECT_DEATH(slider_.mouseDown(mouseAt(slider_, 60, 20, kLeft)), "plugin/custom_slider:145: failed assertion `0'");
}

// The themed slider.
const char* kLayout = R"(
<sonavire-ui width="200" height="100">
  <defs>
    <themes><theme path="a"/><theme path="b" fallback="a"/></themes>
    <interface/>
  </defs>
  <slider id="across" x="0" y="0" width="120" height="40">
    <background mode="standard" img-src="back.png"/>
    <tooltip>level</tooltip>
    <rail x="10" y="20" width="100" height="6"/>
    <button x="4" y="12" width="4" height="4"><option mode="standard" img-src="knob.png"/></button>
  </slider>
  <slider id="upright" x="0" y="0" width="120" height="40" orientation="vertical">
    <rail x="10" y="20" width="100" height="6"/>
    <button x="4" y="12" width="4" height="4"><option mode="standard" img-src="knob.png"/></button>
  </slider>
  <slider id="capital" x="0" y="0" width="120" height="40" orientation="Vertical">
    <rail x="10" y="20" width="100" height="6"/>
    <button x="4" y="12" width="4" height="4"><option mode="standard" img-src="knob.png"/></button>
  </slider>
  <slider id="norail" x="0" y="0" width="10" height="10">
    <button x="4" y="12" width="4" height="4"><option mode="standard" img-src="knob.png"/></button>
  </slider>
</sonavire-ui>)";

class XUISliderTest : public testing::Test {
protected:
    // The two themes use different colours for the same file names, so a pixel tells which theme a
    // picture came from. The resources are added before the description that is built on them.
    void SetUp() override {
        auto& r = world_.resources();
        r.add("ui/interface.build.xml", kLayout);
        r.add("ui/a/back.png", test::pngBytes(test::solidImage(120, 40, juce::Colour(0xff0000ffu))));
        r.add("ui/a/knob.png", test::pngBytes(test::solidImage(4, 4, juce::Colour(0xffff0000u))));
        r.add("ui/b/back.png", test::pngBytes(test::solidImage(120, 40, juce::Colour(0xffffff00u))));
        r.add("ui/b/knob.png", test::pngBytes(test::solidImage(4, 4, juce::Colour(0xff00ff00u))));
        r.add("ui/a/colors.xml", "<c>" + test::lookAndFeelColourEntries() + "</c>");
        // Theme b brings no colours of its own and names a as its fallback in the layout.
        r.add("ui/b/colors.xml", "<c/>");
        description_ = std::make_unique<XUIDescription>();
        root_ = description_->getRootElement();
    }
    // The description goes while world_ and its resources still stand.
    void TearDown() override { description_.reset(); }
    // Paints straight into a clear canvas of the slider's size, so no window is needed.
    static juce::Image paint(CustomSlider& slider) {
        juce::Image image(juce::Image::ARGB, 120, 40, true);
        juce::Graphics g(image);
        slider.paint(g);
        return image;
    }

    test::GuiTestWorld world_;
    std::unique_ptr<XUIDescription> description_;
    XUIElement root_;
};

// The knob offset leads from the button's corner to the start of the rail along its axis and to
// the middle of the rail across it. For "across" that is 10 - 4 = 6 and 23 - 12 = 11, for
// "upright" 60 - 4 = 56 and 20 - 12 = 8.
TEST_F(XUISliderTest, KnobOffsetsAndPlaces) {
    XUISlider across(root_.findSlider("across", false));
    XUISlider upright(root_.findSlider("upright", false));
    XUISlider capital(root_.findSlider("capital", false));
    EXPECT_EQ(across.knobOffset, juce::Point<int>(6, 11));
    EXPECT_EQ(upright.knobOffset, juce::Point<int>(56, 8));
    EXPECT_EQ(across.railArea, juce::Rectangle<int>(10, 20, 100, 6));
    EXPECT_EQ(upright.orientation, 1);
    // The attribute is compared with its case, so "Vertical" leaves the slider horizontal.
    EXPECT_EQ(capital.orientation, 0);
    EXPECT_EQ(across.getName(), "across");
    EXPECT_EQ(across.getTooltip(), "level");

    struct Probe {
        double value;
        int x, y;
    };
    // The knob's corner is the rail point minus the offset: (10, 23) gives (4, 12) at 0 and (110,
    // 23) gives (104, 12) at 1.
    for (const Probe& p : {Probe{0.0, 4, 12}, Probe{1.0, 104, 12}}) {
        across.setValue(p.value, false);
        const juce::Image image = paint(across);
        EXPECT_EQ(image.getPixelAt(p.x, p.y).getARGB(), 0xffff0000u) << p.value;
        // The knob is 4 px wide and high, so 3 is its last pixel and 4 is background again.
        EXPECT_EQ(image.getPixelAt(p.x + 3, p.y + 3).getARGB(), 0xffff0000u) << p.value;
        EXPECT_EQ(image.getPixelAt(p.x - 1, p.y).getARGB(), 0xff0000ffu) << p.value;
        EXPECT_EQ(image.getPixelAt(p.x + 4, p.y + 4).getARGB(), 0xff0000ffu) << p.value;
    }
}

// The slider exists before the switch. Its knob follows the current theme, while the background
// keeps the picture it had, although theme b has a back.png too.
TEST_F(XUISliderTest, ThemeSwitchChangesTheKnobNotTheBackground) {
    XUISlider across(root_.findSlider("across", false));
    description_->setTheme("b");
    const juce::Image image = paint(across);
    EXPECT_EQ(image.getPixelAt(5, 13).getARGB(), 0xff00ff00u);
    EXPECT_EQ(image.getPixelAt(60, 2).getARGB(), 0xff0000ffu);
}

// The rail is required, and the constructor already checks for it.
TEST_F(XUISliderTest, SliderWithoutRailEndsTheProcess) {
    EXPECT_DEATH(XUISlider(root_.findSlider("norail", false)), "plugin/xui:1103: failed assertion `0'");
}

}  // namespace
}  // namespace qndl
