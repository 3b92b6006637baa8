// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter slider: a drag as one host gesture, following the hub,
// MIDI flashes, the modified clicks, the revert to the stored preset, the
// parameter's own scale, the randomisation band, and the fine-tune form.
#include "editor/main_window/fine_tune_param_slider.h"
#include "editor/main_window/param_slider.h"
#include "midi/mapping_set.h"
#include "params/records/auto_randomize_range.h"
#include "params/table/param_descriptor.h"
#include "params/table/param_interpolators.h"
#include "tests/editor/editor_rig.h"
#include "tests/editor/main_window/widget_rig.h"

#include <gtest/gtest.h>

#include <functional>

namespace qndl {
namespace {

// Builds sliders over a small test layout, feeds them synthetic mouse, key and MIDI input, and
// checks the results in the parameter record, the recorded host-automation calls, the hub
// listeners and the window messages. A slider is made beneath w.parent, so a value written and
// announced through w comes back to it by the hub, while its own edits travel outwards from it.
// Window messages are posted rather than called, so a test must run w.deliver() before it reads
// w.messages. Ranges are taken from the parameter descriptors, so the expectations follow the
// parameter table.
const ParamRef kVolume(6);
const ParamRef kUnisonWidth(13);
const ParamRef kStrikePoint(27);

class ParamSliderTest : public ::testing::Test {
protected:
    ParamSliderTest() {
        holder.getProperties().set("IsBalloonContainer", true);
        // The same size as the "main" section of the widget layout, from which the slider elements
        // are taken.
        holder.setBounds(0, 0, 640, 260);
        holder.setVisible(true);
    }
    // The caller owns the slider; holder only refers to it. A slider local to a test is destroyed
    // before the fixture's members, so it leaves holder while holder and w still exist.
    std::unique_ptr<XUIParamSlider> slider(const ParamRef& key, const char* element = "slider") {
        auto made = std::make_unique<XUIParamSlider>(w.parent.get(), w.main().findSlider(element, false), key);
        holder.addAndMakeVisible(*made);
        return made;
    }
    // Reads the record, not the widget, so a comparison with getValue() shows whether the two
    // agree. A failed read fails the test and yields 0.
    float value(const ParamRef& key) {
        float v = 0.0f;
        EXPECT_TRUE(ParamRef::getFloat(key, &w.aup(), &v));
        return v;
    }
    // Replaces the whole mapping set, so an empty list removes every mapping. Each controller is
    // mapped on any channel over the full 0 to 1 range of its parameter.
    void setMappings(std::initializer_list<std::pair<int, ParamRef>> controllers) {
        MidiMappingSet set;
        for (const auto& [number, key] : controllers)
            set.appendMapping(MidiMapping(MidiMsg(MidiMsg::Controller, number, 0, 7, MidiMsg::kAnyChannel),
                                          MidiMappingActionData::makeSetParameter(key, 0.0f, 1.0f)));
        {
            // The lock ends with this inner block, so the listeners reached by the announcement
            // below do not run under it.
            const AupLock lock(w.aup(), aup_level::kLists);
            w.aup().mappingSet().assign(set);
        }
        w.announce(group::kMappingSet);
    }
    static double minimumOf(const ParamRef& key) { return key.getDescriptor()->first->minimum(); }
    static double maximumOf(const ParamRef& key) { return key.getDescriptor()->first->maximum(); }

    // Declared before holder, so it is destroyed after it.
    test::WidgetWorld w;
    juce::Component holder;
};

TEST_F(ParamSliderTest, ADragIsOneGestureThatWritesTheRecordAndTellsTheOthers) {
    auto volume = slider(kVolume);
    test::HeardLog log;
    test::RecordingListener other(w.parent.get(), "other", log);
    // Cleared after the slider is built, so that the first entry is the start of this gesture.
    w.automation().calls.clear();

    // A press on the rail away from the knob jumps and starts the drag.
    volume->mouseDown(test::mouseAt(*volume, {100.0f, 10.0f}));
    // The last argument is the press point. It stays at x = 100 while the pointer moves to 60,
    // both within the rail, which runs from 10 to 110.
    volume->mouseDrag(test::mouseAt(*volume, {60.0f, 10.0f}, test::withLeft(0), juce::Point<float>(100.0f, 10.0f)));
    volume->mouseUp(test::mouseAt(*volume, {60.0f, 10.0f}, test::withLeft(0), juce::Point<float>(100.0f, 10.0f)));

    const std::vector<std::string>& calls = w.automation().calls;
    // At least a begin, one value for the jump at the press, one for the drag, and an end.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls.front(), "begin 6");
    EXPECT_EQ(calls.back(), "end 6");
    // The bounds skip the first and last entries: with four calls only 1 and 2 are checked. A
    // second begin or an early end would fail here.
    for (std::size_t i = 1; i + 1 < calls.size(); ++i) EXPECT_EQ(calls[i], "value 6");
    // The record holds a float and the slider a double, hence the cast before comparing.
    EXPECT_FLOAT_EQ(value(kVolume), static_cast<float>(volume->getValue()));
    ASSERT_FALSE(log.empty());
    EXPECT_TRUE(log.back().groups.testGroup(group::kAllButStatusFigures));
}

TEST_F(ParamSliderTest, FollowsChangesMadeElsewhereButNotDuringItsOwnDrag) {
    auto volume = slider(kVolume);
    const auto middle = static_cast<float>((minimumOf(kVolume) + maximumOf(kVolume)) / 2.0);
    // Writes the record and then announces it; the slider has to pick the value up from the
    // announcement.
    w.setElsewhere(kVolume, middle);
    EXPECT_FLOAT_EQ(static_cast<float>(volume->getValue()), middle);

    volume->mouseDown(test::mouseAt(*volume, {100.0f, 10.0f}));
    const double dragged = volume->getValue();
    // The press near the right end of the rail set a high value, so the minimum is far from it and
    // a slider that followed would show it at once.
    w.setElsewhere(kVolume, static_cast<float>(minimumOf(kVolume)));
    // Compared exactly, since during the drag the shown value must not be touched at all.
    EXPECT_EQ(volume->getValue(), dragged);
    volume->mouseUp(test::mouseAt(*volume, {100.0f, 10.0f}));

    // A live control follows the live-control group; a sound value does not
    // need it.
    auto strike = slider(kStrikePoint);
    EXPECT_TRUE(strike->isDirectControl());
    EXPECT_FALSE(volume->isDirectControl());
    // Only the live-control group is announced here, not the wide default group, so the slider
    // must react to that group by itself.
    w.setElsewhere(kStrikePoint, 0.25f, group::kLiveControls);
    EXPECT_FLOAT_EQ(static_cast<float>(strike->getValue()), 0.25f);
}

TEST_F(ParamSliderTest, AMappedControllerFlashesTheValueBalloonOfItsSliderOnly) {
    auto volume = slider(kVolume);
    auto width = slider(kUnisonWidth);
    setMappings({{7, kVolume}, {8, kUnisonWidth}});
    EXPECT_EQ(volume->getMidiEvent().number, 7);
    EXPECT_EQ(volume->getMidiEvent().channel, MidiMsg::kAnyChannel);

    TimedMidiMsg event;
    // Channels count from 0. The mapping was made for any channel, so this one matches as well.
    event.message = MidiMsg(MidiMsg::Controller, 7, 100, 7, 2);  // channel 3
    w.manager->addLatestMidiEvents({event});
    EXPECT_NE(volume->getValuePopup(), nullptr);
    EXPECT_EQ(width->getValuePopup(), nullptr);

    // The mapping follows the set: without it nothing flashes.
    setMappings({});
    EXPECT_TRUE(width->getMidiAction().isCleared());
    // Controller 8 is used because the width slider has not flashed yet: a balloon on it now could
    // come only from this event, whereas the volume slider may still show its earlier one.
    event.message = MidiMsg(MidiMsg::Controller, 8, 100, 7, 0);
    w.manager->addLatestMidiEvents({event});
    EXPECT_EQ(width->getValuePopup(), nullptr);
}

TEST_F(ParamSliderTest, ModifiedClicksAndReturnAskForLearningThePopUpOrTheRevert) {
    auto volume = slider(kVolume);
    auto strike = slider(kStrikePoint);
    // Presses land on the knob itself, since a plain press elsewhere on the rail would move the
    // value.
    const auto knob = [](XUIParamSlider& s) { return s.knobRailPoint().toFloat(); };

    volume->mouseDown(test::mouseAt(*volume, knob(*volume), test::withLeft(juce::ModifierKeys::ctrlModifier)));
    volume->mouseDown(test::mouseAt(*volume, knob(*volume), juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)));
    EXPECT_TRUE(volume->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    // Return with Shift is left unhandled and must not add a pop-up to the three counted below.
    EXPECT_FALSE(volume->keyPressed(juce::KeyPress(juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    strike->mouseDown(test::mouseAt(*strike, knob(*strike), juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)));
    // No release was sent after any of these presses, so this shows that a modified press does not
    // start a drag in the first place.
    EXPECT_FALSE(volume->isDragging());
    w.deliver();

    ASSERT_EQ(w.messages.learnt.size(), 1u);
    EXPECT_EQ(w.messages.learnt[0].toString(), MidiMappingActionData::makeSetParameter(kVolume, 0.0f, 1.0f).toString());
    // In order: the right click on volume, Return on volume, and the right click on the strike
    // point, which is why index 2 is checked for that key.
    ASSERT_EQ(w.messages.popups.size(), 3u);
    for (const ParamEditPopupRequest& request : w.messages.popups) {
        ASSERT_EQ(request.entries.size(), 1u);
        EXPECT_TRUE(request.title.isEmpty());
        // A plain slider edits one parameter, so there is no second key; the fine-tune form in the
        // last test fills it in.
        EXPECT_TRUE(request.entries[0].secondKey.isEmpty());
        EXPECT_TRUE(request.entries[0].offerMidiLearn);
    }
    EXPECT_EQ(w.messages.popups[0].anchor.get(), volume.get());
    EXPECT_FALSE(w.messages.popups[0].entries[0].offerRandomise);
    EXPECT_EQ(w.messages.popups[2].entries[0].key, kStrikePoint);
    EXPECT_TRUE(w.messages.popups[2].entries[0].offerRandomise);  // only the strike point has a range
}

TEST_F(ParamSliderTest, AltClickRevertsToTheStoredPresetOrKeepsTheValue) {
    const Preset* stored = w.world.processor.presets.findPreset("", "Concert Grand", nullptr);
    ASSERT_NE(stored, nullptr);
    test::UIManagerWorld::makeLive(*w.manager, *stored);
    auto volume = slider(kVolume);
    // Read only after the preset has been made live, so it is the preset's own volume.
    const float storedVolume = value(kVolume);
    // The two outcomes can be told apart only while the stored volume differs from this value.
    const float edited = static_cast<float>(minimumOf(kVolume) + 1.0);
    const auto altClick = [&] {
        // The same spot makes an unmodified press jump, so Alt has to take over before the usual
        // rail handling.
        volume->mouseDown(test::mouseAt(*volume, {100.0f, 10.0f}, test::withLeft(juce::ModifierKeys::altModifier)));
    };

    struct Case {
        const char* what;
        std::function<void(PresetInfo&)> rename;
        bool reverts;
    };
    // The order matters: the second case changes the live preset's name and nothing puts it back,
    // so the case that needs the stored name comes first.
    const Case cases[] = {
        {"the stored preset", [](PresetInfo&) {}, true},
        {"an unsaved name", [](PresetInfo& info) { info.name = "Not saved anywhere"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            const AupLock lock(w.aup(), aup_level::kValues);
            c.rename(w.aup().presetInfo());
        }
        // Done before the calls are cleared and the listener is made, so that this setup's own
        // announcement is not taken for one of the click's.
        w.setElsewhere(kVolume, edited);
        w.automation().calls.clear();
        test::HeardLog log;
        test::RecordingListener other(w.parent.get(), "other", log);

        altClick();
        EXPECT_FLOAT_EQ(value(kVolume), c.reverts ? storedVolume : edited);
        // The revert sends no hub notice, so the slider must refresh its own display.
        EXPECT_FLOAT_EQ(static_cast<float>(volume->getValue()), value(kVolume));
        EXPECT_TRUE(log.empty());  // no hub notice
        EXPECT_TRUE(w.automation().calls.empty());
        EXPECT_FALSE(volume->isDragging());
    }
}

TEST_F(ParamSliderTest, TheKnobMovesOnTheParametersOwnScaleAndDirection) {
    auto horizontal = slider(kVolume);
    auto vertical = slider(kVolume, "vslider");
    EXPECT_EQ(vertical->orientation, 1);
    const double low = minimumOf(kVolume);
    const double high = maximumOf(kVolume);
    struct Case {
        XUIParamSlider* slider;
        bool inverted;
        double atZero;  // the value at rail proportion 0 (left or top)
    };
    // Proportion 0 is the left or the top. A horizontal slider therefore starts at its minimum and
    // a vertical one at its maximum, and inversion swaps the two ends.
    for (const Case& c : {Case{horizontal.get(), false, low}, Case{horizontal.get(), true, high},
                          Case{vertical.get(), false, high}, Case{vertical.get(), true, low}}) {
        c.slider->inverted = c.inverted;
        EXPECT_DOUBLE_EQ(c.slider->proportionToValue(0.0), c.atZero);
        // A round trip at 0.3, off centre, would catch a direction applied in one conversion but
        // not in the other: 0.3 would come back as 0.7.
        EXPECT_NEAR(c.slider->valueToProportion(c.slider->proportionToValue(0.3)), 0.3, 1e-6);
    }
    // The loop leaves this slider inverted.
    horizontal->inverted = false;
    const Param01Interpolator& scale = *kVolume.getDescriptor()->first;
    EXPECT_NEAR(horizontal->proportionToValue(0.5), scale.unitToValue(0.5), 1e-4);
    EXPECT_EQ(horizontal->getTextFromValue(-6.0), juce::String(kVolume.valueToText(-6.0, true)));
}

TEST_F(ParamSliderTest, TheRandomisationBandShowsAfterTheNextSoundRefresh) {
    auto strike = slider(kStrikePoint);
    w.setElsewhere(kStrikePoint, 0.125f);
    // Counts band pixels along the middle row of the rail by colour. The test pictures cannot be
    // miscounted: the background is 0x202020, with too little blue, and the knob 0xe0e0e0, with
    // too much red.
    const auto bandPixels = [&] {
        const juce::Image shot = strike->createComponentSnapshot(strike->getLocalBounds());
        int count = 0;
        for (int x = 0; x < shot.getWidth(); ++x)
            if (shot.getPixelAt(x, strike->railArea.getCentreY()).getBlue() > 0xc0 &&
                shot.getPixelAt(x, strike->railArea.getCentreY()).getRed() < 0x80)
                ++count;
        return count;
    };
    EXPECT_EQ(strike->getAutoRandomizeRange().enabled, 0);
    EXPECT_EQ(bandPixels(), 0);

    AutoRandomizeRange range;
    range.enabled = 1;
    range.mode = AutoRandomizeRange::kMultiplicative;
    range.low = 0.5f;
    range.high = 2.0f;
    // Writes the range without announcing it, so the slider keeps the copy it read before.
    ASSERT_TRUE(ParamRef::setAutoRandomizeRange(kStrikePoint, &w.aup(), range));
    EXPECT_EQ(bandPixels(), 0);  // not read yet
    w.announce(group::kSound);
    EXPECT_EQ(strike->getAutoRandomizeRange().enabled, 1);
    // The rail is 100 pixels long and the knob 12 wide; the low threshold leaves room for the knob
    // to hide part of the band.
    EXPECT_GT(bandPixels(), 10);
}

TEST_F(ParamSliderTest, TheFineTuneFormOffersItsPairAndRemembersItOnFocus) {
    XUIParamSliderWithFineTune width(w.parent.get(), w.main().findSlider("slider", false), kUnisonWidth);
    holder.addAndMakeVisible(width);
    EXPECT_EQ(width.getNoteEditParam(), findNoteEditParam(kUnisonWidth));
    width.showEditPopup();
    // The recorder keeps only learn and pop-up messages, and the count of one below shows that a
    // double click asks for no second pop-up.
    width.mouseDoubleClick(test::mouseAt(width, {60.0f, 10.0f}));
    // Called directly, so the test does not depend on the desktop giving the window real focus.
    width.focusGained(juce::Component::focusChangedDirectly);
    w.deliver();

    ASSERT_EQ(w.messages.popups.size(), 1u);
    EXPECT_EQ(w.messages.popups[0].entries[0].key, kUnisonWidth);
    EXPECT_EQ(w.messages.popups[0].entries[0].secondKey, findNoteEditParam(kUnisonWidth).curveRef);
    ASSERT_NE(w.parent->services(), nullptr);
    // The pair is stored by name under the key that showNoteEditWindow reads when its caller gives
    // no pair.
    EXPECT_EQ(w.parent->services()->preferences->getValue("note_edit").toStdString(),
              NoteEditParam::getKeyName(findNoteEditParam(kUnisonWidth)));

    // The fine-tune key, when given, names the pair.
    XUIParamSliderWithFineTune volume(w.parent.get(), w.main().findSlider("slider", false), kVolume, ParamRef(7));
    // Keys 6 and 7 are the main and curve halves of one pair, so the explicit curve key finds the
    // pair of the volume slider itself.
    EXPECT_EQ(volume.getNoteEditParam(), findNoteEditParam(ParamRef(7)));
}

}  // namespace
}  // namespace qndl
