// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui_gallery/preset_manager_shots.h"

#include "editor/editor_component.h"
#include "editor/preset_filter.h"
#include "editor/preset_manager/preset_manager_window.h"
#include "editor/ui_manager.h"
#include "gui/animation_timer_manager.h"
#include "gui/xui_description.h"
#include "tools/ui_gallery/shot_file.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qndl {
namespace {

// Renders the preset manager window by itself, without showing it, for a given theme and sort key,
// and writes eight pictures. The sort key lives in the filter shared through the UI manager, so it
// is swapped in for one shot and put back.
constexpr const char* kThemes[] = {"default", "electric", "celesta", "vibra", "pianoforte", "clavinet"};
constexpr int kSettleTicks = 30;

}  // namespace

juce::Image shootPresetManager(SonavireUIManager& ui, const juce::String& theme, int sortKey) {
    SonavireJuceGUI* editor = ui.editor();
    PresetFilter* filter = ui.presetFilter();
    if (editor == nullptr || filter == nullptr || ui.layout() == nullptr) return {};
    ui.layout()->setTheme(theme);
    const int previous = filter->sortKey;
    // Set before the window is built, so its first listing already uses this key.
    filter->sortKey = sortKey;
    std::unique_ptr<juce::Component> content(createPresetManagerWindow(editor));
    juce::Image shot;
    // If the cast fails the image stays empty, but the clean-up below still runs.
    if (auto* window = dynamic_cast<ObfPMComp*>(content.get())) {
        window->onPresetFilterChanged();
        for (int i = 0; i < kSettleTicks; ++i) AnimationTimerManager::runOneTick();
        shot = window->createComponentSnapshot(window->getLocalBounds(), true);
    }
    // The window goes first, so it is not alive when the filter changes back.
    content.reset();
    filter->sortKey = previous;
    return shot;
}

bool writePresetManagerShots(SonavireUIManager& ui, const std::string& outFolder, std::string& error) {
    ShotFolder out(outFolder, error);
    if (!out.ok()) return false;
    for (const char* theme : kThemes)
        if (!out.write(shootPresetManager(ui, theme, 0), juce::String("presets_manager_") + theme)) return false;
    // Keys 1 and 2 are drawn in the default theme only.
    return out.write(shootPresetManager(ui, "default", 1), "presets_manager_by_name") &&
           out.write(shootPresetManager(ui, "default", 2), "presets_manager_by_bank");
}

}  // namespace qndl
