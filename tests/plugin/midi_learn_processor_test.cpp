// SPDX-License-Identifier: GPL-3.0-or-later
// MIDI learn through a real processor: host MIDI reaches the learn panel
// at the processor's tick, the learned mapping reaches the real-time
// filter at the next one, and the learned controller then drives the
// real-time parameter or curve point; while the panel lives, queued
// mapped commands are dropped.
#include "editor/effects/midi_learn_panel.h"
#include "editor/ui_manager.h"
#include "midi/mapping_set.h"
#include "params/records/interpolated_data.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"
#include "plugin/engine_owner.h"
#include "plugin/processor.h"
#include "tests/plugin/processor_world.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

void play(juce::AudioProcessor& p, const juce::MidiMessage& message) {
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    midi.addEvent(message, 0);
    p.processBlock(buffer, midi);
}

// Learns the controller for the action: one tick delivers the MIDI to the
// panel, the next syncs the edited set into the real-time copy.
void learn(SonavireJucePlugin& p, const MidiMappingActionData& action, int controller) {
    MidiLearnComponent panel(p.uiManager(), action);
    play(p, juce::MidiMessage::controllerEvent(4, controller, 64));
    p.timerCallback();
    ASSERT_TRUE(panel.isAssigned());
    p.timerCallback();
}

TEST(ProcessorMidiLearn, ALearnedControllerDrivesTheRealTimeValueAndCommandsWaitMeanwhile) {
    test::ProcessorWorld world;
    auto p = world.makeProcessor();
    p->prepareToPlay(44100.0, 256);
    SonavireUIManager& ui = *p->uiManager();
    {
        const AupLock lock(ui.aup(), 15);
        MidiMappingSet set;
        set.addMapping(MidiMapping(MidiMsg(MidiMsg::NoteOn, 60, 0, 7, MidiMsg::kAnyChannel),
                                   MidiMappingActionData::makeNamed("NextPreset")),
                       false);
        set.sortAndUpdateDigest();
        ui.aup().mappingSet().assign(set);
    }
    // The equaliser with two points, the second (id 2) to be learned.
    InterpolatedData eq;
    eq.setFloatPoints({100.0f, 1000.0f}, {0.0f, 0.0f});
    ASSERT_TRUE(ParamRef::setCurve(ParamRef(100), &ui.aup(), eq));
    ui.notifyParamGroupChanged(false, group::kAllButStatusFigures);
    p->timerCallback();

    const auto presetName = [&ui] {
        const AupLock lock(ui.aup(), 15);
        return ui.aup().presetInfo().name;
    };
    const std::string preset = presetName();
    {
        MidiLearnComponent waiting(&ui, MidiMappingActionData::makeSetParameter(ParamRef(70), 0.0f, 1.0f));
        play(*p, juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)));
        p->timerCallback();
        EXPECT_FALSE(waiting.isAssigned()) << "a parameter learns no note";
    }
    p->timerCallback();
    EXPECT_EQ(presetName(), preset) << "the queued command was dropped";
    play(*p, juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)));
    p->timerCallback();
    EXPECT_NE(presetName(), preset) << "without a panel it runs";

    learn(*p, MidiMappingActionData::makeSetParameter(ParamRef(70), 0.0f, 1.0f), 20);
    play(*p, juce::MidiMessage::controllerEvent(1, 20, 127));
    float weight = 0.0f;
    ASSERT_TRUE(ParamRef::getFloat(ParamRef(70), &p->engineOwner().realTime(), &weight));
    EXPECT_FLOAT_EQ(weight, 50.0f);

    const ParamRef point({100, 4096 + 2, 93});
    learn(*p, MidiMappingActionData::makeSetParameter(point, 0.0f, 1.0f), 21);
    play(*p, juce::MidiMessage::controllerEvent(1, 21, 127));
    InterpolatedData live;
    ASSERT_TRUE(ParamRef::getCurve(ParamRef(100), &p->engineOwner().realTime(), &live));
    ASSERT_EQ(live.pointCount(), 2u);
    EXPECT_FLOAT_EQ(live.valueAt(1), 25.0f);
    EXPECT_FLOAT_EQ(live.valueAt(0), 0.0f);
}

}  // namespace
}  // namespace qndl
