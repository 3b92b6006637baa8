// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui_gallery/options_shots.h"
#include "tools/ui_gallery/shot_file.h"

#include "editor/options/options_dialog.h"
#include "editor/ui_manager.h"
#include "gui/xui_description.h"
#include "midi/mapping_set.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qndl {
namespace {

constexpr const char* kThemes[] = {"default", "electric", "celesta", "vibra", "pianoforte", "clavinet"};

MidiMappingSet fixtureSet() {
    MidiMappingSet set;
    set.setName("Gallery rules");
    set.setChannel(0);
    set.setTranspose(-12);
    set.addMapping({MidiMsg(MidiMsg::Controller, 64, 0, 7, MidiMsg::kAnyChannel),
                    MidiMappingActionData::makeSetParameter(ParamRef(1), 0.8f, 0.2f)},
                   false);
    set.addMapping({MidiMsg(MidiMsg::ProgramChange, 3, 0, 0, 1),
                    MidiMappingActionData::makeLoadPreset("Grands", "Concert D")},
                   false);
    set.addMapping({MidiMsg(MidiMsg::Mmc, 1, 0, 0, MidiMsg::kAnyChannel), MidiMappingActionData::makeNamed("Undo")},
                   false);
    set.sortAndUpdateDigest();
    return set;
}

std::vector<TimedMidiMsg> fixtureEvents() {
    std::vector<TimedMidiMsg> events;
    double time = 1.5;
    for (int type = MidiMsg::Controller; type <= MidiMsg::NoteTuning; ++type) {
        const int value = type == MidiMsg::PitchBend ? 0 : 100;
        const uint8_t channel = type == MidiMsg::Mmc ? MidiMsg::kAnyChannel : 0;
        events.push_back({MidiMsg(type, type == MidiMsg::Mmc ? 1 : 60, value, 7, channel), time});
        time += 0.25;
    }
    return events;
}

}  // namespace

void applyMidiPageFixture(SonavireUIManager& ui, bool withEvents) {
    {
        const AupLock lock(ui.aup(), aup_level::kLists);
        ui.aup().mappingSet().assign(fixtureSet());
    }
    if (withEvents) ui.addLatestMidiEvents(fixtureEvents());
}

juce::Image shootMidiPage(SonavireUIManager& ui, const juce::String& theme) {
    if (ui.layout() == nullptr) return {};
    ui.layout()->setTheme(theme);
    std::unique_ptr<SnvOptionsPanel> panel(createOptionsPanel(&ui));
    showOptionsPanelPage(panel.get(), "MIDI");
    return panel->createComponentSnapshot(panel->getLocalBounds(), true);
}

bool writeOptionsShots(SonavireUIManager& ui, const std::string& outFolder, std::string& error) {
    const juce::File folder(juce::String::fromUTF8(outFolder.c_str()));
    const auto write = [&](const juce::Image& shot, const juce::String& name) {
        return writeShotFile(shot, folder.getChildFile(name + ".png"), error);
    };
    applyMidiPageFixture(ui, false);
    if (!write(shootMidiPage(ui, "default"), "options_midi_empty")) return false;
    applyMidiPageFixture(ui, true);
    for (const char* theme : kThemes)
        if (!write(shootMidiPage(ui, theme), juce::String("options_midi_") + theme)) return false;
    return true;
}

}  // namespace qndl
