// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui_gallery/learn_freeze_shots.h"

#include "editor/editor_component.h"
#include "editor/effects/freeze_panel.h"
#include "editor/effects/midi_learn_panel.h"
#include "editor/freeze_filter.h"
#include "editor/ui_manager.h"
#include "gui/animation_timer_manager.h"
#include "gui/component_registry.h"
#include "gui/fake_modal_window_holder.h"
#include "gui/xui_description.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"

namespace qndl {
namespace {

// Takes pictures of two panels of the open editor and puts back the state they disturb. Each
// function saves that state, sets the theme, brings its panel into the wanted condition, takes the
// snapshot and restores. The learn panel is opened over the editor through the component registry,
// while the freeze panel is a local object that is drawn alone.
constexpr const char* kRegistryName = "midi_learn";

// Runs 30 animation ticks at once instead of waiting for the timer, so that changes spread over
// ticks have taken effect before a snapshot.
void settle() {
    for (int i = 0; i < 30; ++i) AnimationTimerManager::runOneTick();
}

}  // namespace

juce::Image shootMidiLearn(SonavireUIManager& ui, bool assigned, const juce::String& theme) {
    SonavireJuceGUI* editor = ui.editor();
    if (editor == nullptr || ui.layout() == nullptr) return {};
    ui.layout()->setTheme(theme);
    Aup& aup = ui.aup();
    MappingSetSlot kept;
    {
        const AupLock lock(aup, 15);
        kept = aup.mappingSet();
    }
    auto* panel = new MidiLearnComponent(editor, MidiMappingActionData::makeSetParameter(ParamRef(70), 0.0f, 1.0f));
    // Nothing is deleted here: the panel is passed to the holder and the holder to the registry,
    // whose entry is cleared after the shot.
    auto* holder = new FakeModalWindowHolder(editor, panel, true, false, false);
    panel->setCentreRelative(0.5f, 0.5f);
    editor->registry().setComponent(kRegistryName, holder);
    // The message goes straight to the panel, so no MIDI device is needed to show an assignment.
    if (assigned) panel->midiEventsReceived({{MidiMsg(MidiMsg::Controller, 20, 100, 7, 0), 0.0}});
    settle();
    juce::Image shot = editor->createComponentSnapshot(editor->getLocalBounds(), true);
    // The panel is taken down first; then the saved set replaces whatever the learning wrote, and
    // the broadcast announces it.
    editor->registry().setComponent(kRegistryName, nullptr);
    {
        const AupLock lock(aup, 15);
        aup.mappingSet() = kept;
    }
    ParamGroupMask all;
    all.setGroup(group::kAllButStatusFigures);
    ui.broadcastParamChanges(all);
    settle();
    return shot;
}

juce::Image shootFreeze(SonavireUIManager& ui, const juce::String& theme) {
    if (ui.editor() == nullptr || ui.layout() == nullptr || ui.freezeFilter() == nullptr) return {};
    ui.layout()->setTheme(theme);
    FreezeFilter& filter = *ui.freezeFilter();
    const juce::String kept = filter.selectionXml();
    // The root's own flag is kept apart from the XML and written back after it, so it ends up as
    // it was whatever applying the XML does to it.
    const bool rootKept = filter.root().selected;
    FreezeFilter::clearSelection(filter.root());
    // If the node is not found, the shot shows the panel with nothing selected.
    if (FreezeFilterNode* tremolo = filter.root().findChild("TREMO")) {
        tremolo->selected = true;
        if (!tremolo->children.empty()) tremolo->children.front().selected = true;
    }
    juce::Image shot;
    {
        // The inner block destroys the panel before the selection is put back.
        FreezeFilterComponent panel(ui.editor(),
                                    ui.layout()->getRootElement().findSection("freeze_filter", true, false));
        // Called by hand because the theme was set before this panel existed.
        panel.themeChanged();
        shot = panel.createComponentSnapshot(panel.getLocalBounds(), true);
    }
    (void)filter.applySelectionXml(kept);
    filter.root().selected = rootKept;
    return shot;
}

}  // namespace qndl
