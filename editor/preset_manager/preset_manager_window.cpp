// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/preset_manager/preset_manager_window.h"

#include "editor/main_window/panel_size.h"

namespace qndl {

juce::Component* createPresetManagerWindow(UILink* parent) {
    auto* panel = new juce::Component;
    panel->setBounds(layoutSize(parent, {"main", "presets_manager"}, {0, 0, 640, 320}));
    return panel;
}

}  // namespace qndl
