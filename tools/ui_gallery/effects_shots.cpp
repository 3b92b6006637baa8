// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui_gallery/effects_shots.h"

#include "editor/editor_component.h"
#include "editor/effects/effects_page.h"
#include "editor/main_window/main_window.h"
#include "editor/ui_manager.h"
#include "gui/animation_timer_manager.h"
#include "gui/xui_description.h"
#include "params/sync/all_user_params_record.h"
#include "params/table/param_ref.h"

namespace qndl {

// Photographs the effects page of the open editor, either as its list or with one effect's panel
// opened. shootEffects passes the list's button to the page's own click handler, runs the
// animation ticks, cuts the page out of an editor snapshot and then passes the panel's exit button
// the same way. That closing step matters because successive calls share one page and each expects
// to start from the list.
const juce::StringArray& effectsScenes() {
    static const juce::StringArray scenes = {"list", "tremolo", "limiter", "reverb", "action_noises", "wahwah"};
    return scenes;
}

juce::Image shootEffects(SonavireUIManager& ui, const juce::String& scene, const juce::String& theme) {
    SonavireJuceGUI* editor = ui.editor();
    if (editor == nullptr || ui.layout() == nullptr || !effectsScenes().contains(scene)) return {};
    EffectsPanel* page = editor->mainWindow()->effectsPanel();
    EffectsListSubPanel& list = *page->effectList();
    // Pairs each scene with the button that opens its panel and the one that leaves it. "list" has
    // no entry, so nothing is clicked and exit stays null.
    const std::pair<const char*, std::pair<juce::Button*, juce::Button*>> opens[] = {
        {"tremolo", {list.tremoloButton(), page->tremoloPanel()->exitButton()}},
        {"limiter", {list.limiterButton(), page->limiterPanel()->exitButton()}},
        {"reverb", {list.reverbButton(), page->reverbPanel()->exitButton()}},
        {"action_noises", {list.actionButton(), page->actionNoisesPanel()->exitButton()}},
        {"wahwah", {list.wahButton(), page->wahPanel()->exitButton()}}};
    if (scene == "reverb") {
        // "hall - orchestra": 0.5 (about -6.02 dB), 1.8 s, 30 m.
        (void)ParamRef::setFloat(ParamRef(70), &ui.aup(), static_cast<float>(20.0 * std::log10(0.5)));
        (void)ParamRef::setFloat(ParamRef(69), &ui.aup(), 1.8f);
        (void)ParamRef::setFloat(ParamRef(71), &ui.aup(), 30.0f);
        // Announced after all three values are written and before the panel opens. The values are
        // not put back after the shot.
        ParamGroupMask reverb;
        reverb.setGroup(ReverbSubPanel::kReverbSettings);
        ui.broadcastParamChanges(reverb);
    }
    juce::Button* exit = nullptr;
    for (const auto& [name, buttons] : opens)
        if (scene == name) {
            page->buttonClicked(buttons.first);
            exit = buttons.second;
        }
    ui.layout()->setTheme(theme);
    for (int i = 0; i < 30; ++i) AnimationTimerManager::runOneTick();
    // The snapshot is taken of the editor, so the page's bounds are converted to editor
    // coordinates first.
    const juce::Rectangle<int> area = editor->getLocalArea(page, page->getLocalBounds());
    juce::Image shot = editor->createComponentSnapshot(area, true);
    if (exit != nullptr) page->buttonClicked(exit);
    return shot;
}

}  // namespace qndl
