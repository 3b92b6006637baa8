// SPDX-License-Identifier: GPL-3.0-or-later
// The sound recording window over a real processor's editor side and the
// project's drawn layout, heard in offline renders: its binaural button
// sounds exactly as the host's Output Mode set to binaural, a level offset
// on two routes raises both outputs by that much, and one route's delay
// slider delays its output alone; a microphone dragged 3 m towards the
// player in the top-down view is heard later by what the ray model gives,
// and so is the binaural head dragged 2 m towards the treble at its ears.
#include "editor/sound_recording/sound_recording_window.h"
#include "editor/ui_manager.h"
#include "gui/folder_resource_source.h"
#include "gui/ui_res.h"
#include "gui/xui_description.h"
#include "params/records/user_values.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"
#include "params/table/automatable_params.h"
#include "plugin/host_parameter.h"
#include "synth/room/mic_ray_model.h"
#include "editor/preset_library_view.h"
#include "editor/param_hub.h"
#include "tests/plugin/processor_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qndl {
namespace {

constexpr int kFrames = 256;
constexpr int kBlocks = 120;  // about 0.7 s

// The drawn layout in the picture cache before the processor's editor side
// starts, so it opens the project's layout rather than the store's.
void useDrawnLayout() {
    UIRes::createInstance();
    UIRes::getInstance()->setResourceSource(std::make_unique<FolderResourceSource>(LUMO_UI_BUILD_DIR));
}

std::unique_ptr<SonavireJucePlugin> startedProcessor(const test::ProcessorWorld& world) {
    auto p = world.makeProcessor();
    p->setNonRealtime(true);
    p->prepareToPlay(44100.0, kFrames);
    return p;
}

HostParameter* hostParameter(SonavireJucePlugin& p, uint16_t id) {
    const std::vector<uint16_t>& ids = AllUserParams::parameterIds();
    const auto at = std::find(ids.begin(), ids.end(), id);
    return at == ids.end() ? nullptr : p.hostParameters()[static_cast<std::size_t>(at - ids.begin())];
}

// One note rendered offline as the renderer does, every channel in turn.
std::vector<std::vector<float>> renderNote(SonavireJucePlugin& p) {
    juce::AudioBuffer<float> buffer(2, kFrames);
    std::vector<std::vector<float>> out(2);
    for (int b = 0; b < kBlocks; ++b) {
        buffer.clear();
        juce::MidiBuffer midi;
        if (b == 0) midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
        p.processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c) out[c].insert(out[c].end(), buffer.getReadPointer(c), buffer.getReadPointer(c) + kFrames);
    }
    return out;
}

double rmsDb(const std::vector<float>& v) {
    double sum = 0.0;
    for (float x : v) sum += static_cast<double>(x) * x;
    return 10.0 * std::log10(sum / static_cast<double>(v.size()) + 1e-30);
}

std::unique_ptr<SoundRecordingComponent> windowOver(SonavireUIManager& ui) {
    const XUIElement output =
        ui.layout()->getRootElement().findSection("main", false, false).findSection("output", false, false);
    return std::make_unique<SoundRecordingComponent>(&ui, output);
}

// A note rendered after `setup`, and again on a fresh processor after
// `setup` and `gesture` on the window, each carried to the engine by one
// timer tick.
struct BeforeAfter {
    std::vector<std::vector<float>> before, after;
};
template <typename Setup, typename Gesture>
BeforeAfter rendersAround(const test::ProcessorWorld& world, Setup setup, Gesture gesture) {
    BeforeAfter r;
    {
        auto p = startedProcessor(world);
        setup(*p->uiManager());
        p->timerCallback();
        r.before = renderNote(*p);
    }
    {
        auto p = startedProcessor(world);
        SonavireUIManager& ui = *p->uiManager();
        setup(ui);
        auto window = windowOver(ui);
        gesture(*window, ui);
        p->timerCallback();
        r.after = renderNote(*p);
    }
    return r;
}

TEST(SoundRecordingRender, TheBinauralButtonSoundsAsTheHostsBinauralMode) {
    test::ProcessorWorld world;
    useDrawnLayout();
    std::vector<std::vector<float>> byButton, byHost;
    {
        auto p = startedProcessor(world);
        SonavireUIManager* ui = p->uiManager();
        ASSERT_NE(ui, nullptr);
        ASSERT_NE(ui->layout(), nullptr);
        auto window = windowOver(*ui);
        window->buttonClicked(&window->binauralModeButton());
        p->timerCallback();
        HostParameter* mode = hostParameter(*p, 87);
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->getText(mode->getValue(), 100), "Binaural");
        byButton = renderNote(*p);
        window.reset();
    }
    {
        auto p = startedProcessor(world);
        HostParameter* mode = hostParameter(*p, 87);
        mode->setValueNotifyingHost(mode->getValueForText("Binaural"));
        p->timerCallback();
        byHost = renderNote(*p);
    }
    EXPECT_GT(rmsDb(byButton[0]), -90.0);
    EXPECT_TRUE(byButton == byHost);
}

// Microphones 0 and 1 on their own outputs, the limiter off.
void twoMicrophones(SonavireUIManager& ui) {
    {
        const AupLock lock(ui.aup(), aup_level::kAll);
        UserValues& v = ui.aup().userValues();
        v.outputMode = 3;
        for (std::size_t n = 0; n < v.mics.size(); ++n) v.mics[n].enabled = n < 2 ? 1 : 0;
        v.mics[0].levels = {0.0f, -60.0f, -60.0f, -60.0f, -60.0f};
        v.mics[1].levels = {-60.0f, 0.0f, -60.0f, -60.0f, -60.0f};
    }
    ASSERT_TRUE(ParamRef::setInt(ParamRef(83), &ui.aup(), 0));
    ParamGroupMask all;
    all.setGroup(group::kAllButStatusFigures);
    ui.broadcastParamChanges(all);
}

TEST(SoundRecordingRender, ALevelOffsetOnTwoRoutesRaisesBothOutputs) {
    test::ProcessorWorld world;
    useDrawnLayout();
    const BeforeAfter r = rendersAround(world, twoMicrophones, [](SoundRecordingComponent& window, SonavireUIManager&) {
        MixerMatrix& matrix = window.lowerPanel().mixerMatrix();
        const juce::Point<int> a = matrix.cell(0).getBounds().getCentre(), b = matrix.cell(6).getBounds().getCentre();
        matrix.pressAt(a.x, a.y, {});
        matrix.releaseAt(a.x, a.y, a.x, a.y);
        matrix.pressAt(b.x, b.y, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier));
        matrix.releaseAt(b.x, b.y, b.x, b.y);
        CustomSlider* level = window.lowerPanel().mixerSettings().levelSlider();
        ASSERT_NE(level, nullptr);
        level->setValue(3.0, true);
    });
    for (int c = 0; c < 2; ++c) {
        EXPECT_GT(rmsDb(r.before[c]), -90.0) << c;
        EXPECT_NEAR(rmsDb(r.after[c]) - rmsDb(r.before[c]), 3.0, 0.01) << c;
    }
}

// The first frame of the channel's sound: the first sample above a
// thousandth of the peak of its first 20 ms (the direct sound, before the
// reverberation builds), so a quieter microphone is timed alike.
int onsetOf(const std::vector<float>& v) {
    std::size_t first = 0;
    while (first < v.size() && std::fabs(v[first]) <= 1e-9f) ++first;
    float peak = 0.0f;
    for (std::size_t i = first; i < v.size() && i < first + 882; ++i) peak = std::max(peak, std::fabs(v[i]));
    for (std::size_t i = 0; i < v.size(); ++i)
        if (std::fabs(v[i]) > 1e-3f * peak) return static_cast<int>(i);
    return -1;
}

TEST(SoundRecordingRender, ARoutesDelaySliderDelaysItsOutput) {
    test::ProcessorWorld world;
    useDrawnLayout();
    const BeforeAfter r = rendersAround(world, twoMicrophones, [](SoundRecordingComponent& window, SonavireUIManager& ui) {
        MixerMatrix& matrix = window.lowerPanel().mixerMatrix();
        const juce::Point<int> route = matrix.cell(5 * 1 + 1).getBounds().getCentre();
        matrix.pressAt(route.x, route.y, {});
        matrix.releaseAt(route.x, route.y, route.x, route.y);
        CustomSlider* delay = window.lowerPanel().mixerSettings().delaySlider();
        ASSERT_NE(delay, nullptr);
        delay->setValue(0.012, true);
        float stored = 0.0f;
        ASSERT_TRUE(ParamRef::getFloat(MixerSettingsComponent::delayRef(1, 1), &ui.aup(), &stored));
        EXPECT_NEAR(stored, 0.012f, 1e-6f);
    });
    EXPECT_EQ(onsetOf(r.after[0]), onsetOf(r.before[0]));
    EXPECT_NEAR(onsetOf(r.after[1]) - onsetOf(r.before[1]), 0.012 * 44100.0, 2.0);
}

// The arrival of key 60's sound at output 1 less that at output 0 (s), as
// the ray model gives them for these user values on the first board.
double arrivalDifference(SonavireUIManager& ui) {
    UserValues values;
    EngineSettings settings;
    {
        const AupLock lock(ui.aup(), aup_level::kAll);
        values = ui.aup().userValues();
        settings = ui.aup().engineSettings();
    }
    PParam set;
    set.setInstrumentData(ui.hub()->presets()->instrumentData(values.instrument));
    set.setParts(&values, &settings);
    set.buildOutputList();
    MicRayModel model;
    model.compute(RayModelParams::fromParam(set, 0));
    return static_cast<double>(model.outputs[1].keyDelays[60]) - model.outputs[0].keyDelays[60];
}

// Output 1's onset less output 0's (frames).
int onsetDifference(const std::vector<std::vector<float>>& out) { return onsetOf(out[1]) - onsetOf(out[0]); }

// Output 1's lag behind output 0 (frames): where their cross-correlation
// over the first 20 ms peaks, within 2 ms either way. Each ear's shelf
// reshapes the attack's first rise, whose form the note's random phases
// set, so two ears are compared by the whole attack rather than by the
// first sample over a threshold.
int correlationLag(const std::vector<std::vector<float>>& out) {
    const int start = std::min(onsetOf(out[0]), onsetOf(out[1]));
    constexpr int kSpan = 882, kMaxLag = 88;
    double best = -1e300;
    int lag = 0;
    for (int d = -kMaxLag; d <= kMaxLag; ++d) {
        double sum = 0.0;
        for (int i = start; i < start + kSpan; ++i) {
            const int j = i + d;
            if (i < 0 || j < 0 || j >= static_cast<int>(out[1].size()) || i >= static_cast<int>(out[0].size())) continue;
            sum += static_cast<double>(out[0][static_cast<size_t>(i)]) * out[1][static_cast<size_t>(j)];
        }
        if (sum > best) {
            best = sum;
            lag = d;
        }
    }
    return lag;
}

// How far a drag in the top-down view moves output 1's onset against
// output 0's (frames), and what the ray model says it should (s): one
// render after `place`, one after `place` and the drag of the marker the
// view shows at `from` by (dx, dy) pixels, committed at the release.
struct OnsetShift {
    int moved = 0;
    double expected = 0.0;
};
template <typename Place>
OnsetShift onsetShiftOfDrag(const test::ProcessorWorld& world, Place place, const std::vector<float>& from, int dx,
                            int dy, int (*between)(const std::vector<std::vector<float>>&) = onsetDifference) {
    OnsetShift shift;
    const BeforeAfter r = rendersAround(world, place, [&](SoundRecordingComponent& window, SonavireUIManager& ui) {
        shift.expected -= arrivalDifference(ui);
        SR2DView& top = window.placementPanel().topView();
        const juce::Point<float> at = top.worldToPixel(from);
        const int x = juce::roundToInt(at.x), y = juce::roundToInt(at.y);
        const juce::ModifierKeys left(juce::ModifierKeys::leftButtonModifier);
        top.pressAt(x, y, left);
        EXPECT_FALSE(top.backgroundMarker.pressed);
        top.dragTo(x + dx, y + dy, left);
        top.releaseAt(x + dx, y + dy, left);
        shift.expected += arrivalDifference(ui);
    });
    shift.moved = between(r.after) - between(r.before);
    return shift;
}

void announceAll(SonavireUIManager& ui) {
    ParamGroupMask all;
    all.setGroup(group::kAllButStatusFigures);
    ui.broadcastParamChanges(all);
}

TEST(SoundRecordingRender, AMicrophoneDraggedTowardsThePlayerIsHeardLater) {
    test::ProcessorWorld world;
    useDrawnLayout();
    const auto place = [](SonavireUIManager& ui) {
        twoMicrophones(ui);
        {
            const AupLock lock(ui.aup(), aup_level::kAll);
            UserValues& v = ui.aup().userValues();
            v.mics[0].position = {0.5f, -1.0f, 1.5f};
            v.mics[1].position = {1.0f, -1.0f, 1.5f};
            v.micLevelCompensation = 0;
            v.micDelayCompensation = 0;
        }
        announceAll(ui);
    };
    // 150 px down: 3 m towards the player.
    const OnsetShift shift = onsetShiftOfDrag(world, place, {1.0f, -1.0f, 1.5f}, 0, 150);
    EXPECT_GT(shift.expected, 0.005);
    EXPECT_NEAR(shift.moved, shift.expected * 44100.0, 2.0);
}

TEST(SoundRecordingRender, AHeadDraggedTowardsTheTrebleChangesTheEarsDifference) {
    test::ProcessorWorld world;
    useDrawnLayout();
    const auto place = [](SonavireUIManager& ui) {
        {
            const AupLock lock(ui.aup(), aup_level::kAll);
            UserValues& v = ui.aup().userValues();
            v.outputMode = 4;
            v.head = {0.0f, -1.0f, 1.2f};
            v.headAngle = 0.0f;
        }
        ASSERT_TRUE(ParamRef::setInt(ParamRef(83), &ui.aup(), 0));
        announceAll(ui);
    };
    // 100 px right: 2 m towards the treble.
    const OnsetShift shift = onsetShiftOfDrag(world, place, {0.0f, -1.0f, 1.2f}, 100, 0, correlationLag);
    EXPECT_GT(std::fabs(shift.expected), 1e-4);
    // The head filter shapes each ear by its own shelf, and the shelves
    // change as the head moves: the ears' attacks part by the arrivals
    // within a few frames (4 frames: 0.09 ms).
    EXPECT_NEAR(shift.moved, shift.expected * 44100.0, 4.0);
}

}  // namespace
}  // namespace qndl
