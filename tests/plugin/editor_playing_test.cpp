// SPDX-License-Identifier: GPL-3.0-or-later
// Playing with the editor open, through the real processor: a note on the
// on-screen keyboard, a slider drag that the host hears as one gesture,
// values set by the host on a thread of its own, a restored state, the
// preset manager across editors, and two instances side by side.
#include "editor/main_window/main_window.h"
#include "model/engine_front.h"
#include "plugin/engine_owner.h"
#include "editor/main_window/param_slider.h"
#include "editor/main_window/piano_keyboard.h"
#include "editor/toolbar/big_toolbar.h"
#include "editor/toolbar/presets_menu_button.h"
#include "gui/animation_timer_manager.h"
#include "gui/detachable_window_manager.h"
#include "gui/detached_window.h"
#include "gui/look_and_feel.h"
#include "gui/ui_res.h"
#include "params/table/automatable_params.h"
#include "presets/preferences.h"
#include "tests/plugin/plugin_editor_rig.h"
#include "tests/support/signal_measure.h"
#include "tests/support/synthetic_mouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace qndl {
namespace {

using test::PluginEditorRig;

constexpr uint16_t kVolumeId = 6;

// The position of the id in the list is also the parameter's index at the host, so the result can
// index getParameters(). An id that is not in the list gives the list's size, one past the last
// parameter, so pass only listed ids.
int hostIndexOf(uint16_t id) {
    const std::vector<uint16_t>& ids = AllUserParams::parameterIds();
    return static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin());
}

// Renders that many seconds in host blocks, the timer between blocks as a
// host's message thread would run it; the left channel.
template <class Rig>
std::vector<float> render(Rig& rig, double seconds) {
    // Whole blocks are rendered, so the result can be up to one block longer than the seconds
    // asked for. Callers that need the end of it count back from size().
    std::vector<float> left;
    juce::AudioBuffer<float> buffer(2, test::kHostBlock);
    // The buffer stays empty: a note heard here can come only from the editor, not from the host's
    // MIDI.
    juce::MidiBuffer midi;
    for (int done = 0; done < seconds * test::kHostRate; done += test::kHostBlock) {
        // processBlock leaves its output in the buffer, so it is emptied before it serves as the
        // next block's input.
        buffer.clear();
        rig.p().processBlock(buffer, midi);
        left.insert(left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + test::kHostBlock);
        rig.tick();
    }
    return left;
}

// The host's view of the parameter: gestures and values in order.
class HostLog : public juce::AudioProcessorParameter::Listener {
public:
    // Keeps the kind of each call but not its value or index, so a test compares the order and
    // number of calls. Add it to one parameter at a time, or the calls of several can't be told
    // apart.
    void parameterValueChanged(int, float) override { calls.push_back("value"); }
    void parameterGestureChanged(int, bool starting) override { calls.push_back(starting ? "begin" : "end"); }
    std::vector<std::string> calls;
};

// Takes the expected frequency from the engine's own status, plays the key with the mouse, and
// looks for that frequency in the rendered sound. The second render, after the release, must fade
// to near silence.
TEST(PluginEditorPlaying, C4OnTheKeyboardSoundsItsFundamentalAndStopsAfterTheRelease) {
    test::BasicEditorRig<test::ShippedWorld> rig;
    rig.p().prepareToPlay(test::kHostRate, test::kHostBlock);
    SonavireJuceGUI* gui = rig.openGui();
    ASSERT_NE(gui, nullptr);
    ASSERT_NE(gui->keyboard(), nullptr);
    rig.tick();
    float frequency = 0.0f;
    {
        // The inner block limits the lock to this reading. It is released before the test renders
        // and ticks, where the status may be needed again.
        const Aup& aup = rig.ui().aup();
        const AupLock lock(aup, aup_level::kStatus);
        const EngineStatus& status = aup.engineStatus();
        ASSERT_EQ(status.noteToKey.size(), 128u);
        // Two steps lead from note to pitch: the MIDI note gives a key, and the key gives a
        // frequency. A negative key would mean the note has none, so it is checked before it is
        // used as an index.
        const int key = status.noteToKey[60];
        ASSERT_GE(key, 0);
        frequency = status.frequencyPerKey.at(static_cast<std::size_t>(key));
    }
    // Middle C in equal temperament with A at 440 Hz is about 261.6 Hz. The 3 Hz margin leaves
    // room for the tuning of the instrument.
    EXPECT_NEAR(frequency, 261.6, 3.0);

    rig.show();
    AnimationTimerManager::runOneTick();  // the keys read the engine's status
    PianoKeyboardComponent& keys = *gui->keyboard();
    const juce::Point<float> c4 = test::keyPoint(keys, 60).toFloat();
    keys.mouseDown(test::mouseAt(keys, c4));
    // The mouse stays down during this render, so the note is held for all of it.
    const std::vector<float> held = render(rig, 0.6);
    keys.mouseUp(test::mouseAt(keys, c4, juce::ModifierKeys(), c4));
    const std::vector<float> after = render(rig, 4.0);

    // Skips the first 4410 samples, a tenth of a second at 44.1 kHz, so that the start of the note
    // does not blur the measurement.
    const std::vector<float> tone(held.begin() + 4410, held.end());
    const double fundamental = test::magnitudeAt(tone, frequency, test::kHostRate);
    EXPECT_GT(test::toDb(fundamental), -50.0);
    // About a semitone to either side: for 261.6 Hz these are 245.9 and 277.3 Hz. The fundamental
    // must be ten times as strong as both, which noise or a neighbouring note would not satisfy.
    for (const double off : {frequency * 0.94, frequency * 1.06})
        EXPECT_GT(fundamental, 10.0 * test::magnitudeAt(tone, off, test::kHostRate)) << off;
    // Only the last half second of the four is measured, which gives the release about 3.5 s to
    // die away.
    const std::size_t lastHalfSecond = after.size() - static_cast<std::size_t>(test::kHostRate / 2);
    EXPECT_LT(test::toDb(test::peakOf(after, lastHalfSecond)), -80.0);
}

// Listens as a host would while the mouse presses, drags and releases the volume slider. However
// many values arrive, they must lie between a single begin and a single end.
TEST(PluginEditorPlaying, AVolumeDragIsOneGestureForTheHost) {
    PluginEditorRig rig;
    rig.p().prepareToPlay(test::kHostRate, test::kHostBlock);
    SonavireJuceGUI* gui = rig.openGui();
    ASSERT_NE(gui, nullptr);
    juce::AudioProcessorParameter* volume = rig.p().getParameters()[hostIndexOf(kVolumeId)];
    HostLog log;
    volume->addListener(&log);
    rig.show();
    XUIParamSlider& slider = *gui->mainWindow()->volumeSlider();
    // On the rail, away from the knob: the press jumps there and drags on.
    const juce::Rectangle<int> rail = slider.railArea;
    const juce::Point<float> middle(static_cast<float>(rail.getX() + rail.getWidth() / 2),
                                    static_cast<float>(rail.getCentreY()));
    const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
    const float before = volume->getValue();
    slider.mouseDown(test::mouseAt(slider, middle));
    // Four moves to the left, at 6, 12, 18 and 24 pixels from the press. The release below is at
    // the same 24 pixels, so it adds no further move.
    for (int step = 1; step <= 4; ++step)
        slider.mouseDrag(test::mouseAt(slider, middle.translated(-6.0f * step, 0.0f), left, middle));
    // A tick while the button is still down makes the gesture span more than one report. The end
    // can then not be merged into the report that carried the begin.
    rig.tick();
    slider.mouseUp(test::mouseAt(slider, middle.translated(-24.0f, 0.0f), left, middle));
    rig.tick(2);
    // Removed before the assertions, because a failing ASSERT leaves the function at once and log
    // is destroyed before rig and its parameters.
    volume->removeListener(&log);
    // The least a gesture can be: a begin, one value and an end.
    ASSERT_GE(log.calls.size(), 3u);
    EXPECT_EQ(log.calls.front(), "begin");
    EXPECT_EQ(log.calls.back(), "end");
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "begin"), 1);
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "end"), 1);
    EXPECT_NE(volume->getValue(), before);
}

TEST(PluginEditorPlaying, TheHostsValuesAndRestoredStatesReachTheOpenEditor) {
    PluginEditorRig rig;
    rig.p().prepareToPlay(test::kHostRate, test::kHostBlock);
    SonavireJuceGUI* gui = rig.openGui();
    ASSERT_NE(gui, nullptr);
    XUIParamSlider& slider = *gui->mainWindow()->volumeSlider();
    PresetsMenuButton& presets = *gui->mainWindow()->toolbar()->presetsButton();
    juce::AudioProcessorParameter* volume = rig.p().getParameters()[hostIndexOf(kVolumeId)];
    rig.tick();
    EXPECT_EQ(presets.getButtonText(), "Concert Grand");

    // Set by the host on a thread of its own: the slider follows at the next tick.
    const double first = slider.getValue();
    // The join completes the write before the tick, so the test does not depend on how the threads
    // are scheduled.
    std::thread host([volume] { volume->setValueNotifyingHost(0.2f); });
    host.join();
    rig.tick();
    // The slider's value for a host value of 0.2. The restored state below must bring back exactly
    // this value.
    const double hosts = slider.getValue();
    EXPECT_NE(hosts, first);

    // The state of another instance, whose first program is renamed and
    // plays at the same volume.
    juce::MemoryBlock saved;
    {
        // The block deletes the other instance before its state is loaded, so the restore relies
        // on nothing but the saved bytes.
        std::unique_ptr<SonavireJucePlugin> other = rig.world.makeProcessor();
        other->changeProgramName(0, "Restored");
        other->getParameters()[hostIndexOf(kVolumeId)]->setValueNotifyingHost(0.2f);
        other->getStateInformation(saved);
    }
    // Moves the volume away from 0.2 first. Otherwise the slider would already stand at the
    // expected value and the last check would pass without a restore.
    volume->setValueNotifyingHost(0.9f);
    rig.tick();
    EXPECT_NE(slider.getValue(), hosts);
    rig.p().setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    rig.tick();
    EXPECT_EQ(presets.getButtonText(), "Restored");
    EXPECT_DOUBLE_EQ(slider.getValue(), hosts);
}

// The entry found here is used across a close and a reopening of the editor. The window must
// therefore be hidden with the editor and not deleted, and the next editor shows it without
// another request.
TEST(PluginEditorPlaying, ThePresetManagerHidesWithTheEditorAndComesBackWithTheNext) {
    PluginEditorRig rig;
    ASSERT_NE(rig.openGui(), nullptr);
    rig.ui().showPresetManagerWindow(window_mode::kShow);
    test::runPendingMessages();
    DetachableWindowManager::Entry* entry = rig.ui().windowManager()->findEntryByName("Preset Manager");
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->window, nullptr);
    EXPECT_TRUE(entry->window->isVisible());
    rig.close();
    EXPECT_FALSE(entry->window->isVisible());
    ASSERT_NE(rig.openGui(), nullptr);
    EXPECT_TRUE(entry->window->isVisible());
    // Closed again, and the instance deleted with the window hidden: both go.
    rig.close();
    rig.processor.reset();
}

TEST(PluginEditorPlaying, TwoInstancesShareTheToolkitUntilTheLastGoes) {
    PluginEditorRig rig;
    std::unique_ptr<SonavireJucePlugin> second = rig.world.makeProcessor();
    // Both orders are tried, as the editor that stays must not depend on which of the two
    // instances closes first.
    for (const bool closeFirstInstanceFirst : {true, false}) {
        ASSERT_NE(rig.openGui(), nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> other(second->createEditor());
        ASSERT_NE(dynamic_cast<SonavireJuceGUI*>(other.get()), nullptr);
        // Bound to the editor itself before the other one closes, so it stays valid whichever
        // branch runs.
        juce::AudioProcessorEditor& staying = closeFirstInstanceFirst ? *other : *rig.editor;
        if (closeFirstInstanceFirst)
            rig.close();
        else
            other.reset();
        AnimationTimerManager::runOneTick();
        const juce::Image shot = staying.createComponentSnapshot(staying.getLocalBounds());
        // A default Colour is transparent black, so any other pixel near the top centre shows that
        // the remaining editor still paints.
        EXPECT_NE(shot.getPixelAt(shot.getWidth() / 2, 20), juce::Colour()) << closeFirstInstanceFirst;
        EXPECT_NE(AnimationTimerManager::getInstance(), nullptr);
        EXPECT_TRUE(UIRes::hasInstance());
        EXPECT_TRUE(SnvLookAndFeel::hasInstance());
        // One of the two is closed already. Closing both here lets the next pass start with no
        // editor open.
        rig.close();
        other.reset();
    }
    second.reset();
    EXPECT_NE(AnimationTimerManager::getInstance(), nullptr);  // the first instance keeps them
    // Reset by hand and not left to the rig's destructor, since the checks below must run after
    // the last instance has gone.
    rig.processor.reset();
    EXPECT_EQ(AnimationTimerManager::getInstance(), nullptr);
    EXPECT_FALSE(SnvLookAndFeel::hasInstance());
    EXPECT_EQ(Preferences::instanceIfAny(), nullptr);
}

}  // namespace
}  // namespace qndl
