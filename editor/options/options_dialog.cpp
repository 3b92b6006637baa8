// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/options_dialog.h"

#include "editor/main_window/panel_size.h"

namespace qndl {

OptionsPanel::OptionsPanel(UILink* parent) {
    setBounds(layoutSize(parent, {"options"}, {0, 0, 600, 310}));
}

void OptionsPanel::showPage(const juce::String& page) { pages_.add(page); }

juce::Component* createOptionsPanel(UILink* parent) { return new OptionsPanel(parent); }

void showOptionsPanelPage(juce::Component* panel, const juce::String& page) {
    if (auto* options = dynamic_cast<OptionsPanel*>(panel)) options->showPage(page);
}

}  // namespace qndl
