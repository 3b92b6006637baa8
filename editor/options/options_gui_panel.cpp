// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/options_gui_panel.h"

#include "editor/options/keyboard_shortcut_editor.h"

namespace qndl {

// Builds the tooltip switch and the shortcut button from their layout elements and reacts to their
// clicks. The switch holds no setting of its own: the constructor and each click show what
// setTooltipsEnabled returns. Passing -1 asks for the state, while 0 or 1 requests one.
GuiSubPanel::GuiSubPanel(UILink* parent, const XUIElement& element) : XUISection(element), UILink(parent) {
    const XUIElement toggleElement = element.findButton("tooltips_bt", false);
    tooltipsToggle_ = std::make_unique<juce::ToggleButton>("Display tooltips");
    tooltipsToggle_->setBounds(toggleElement.getBounds());
    tooltipsToggle_->setTooltip(toggleElement.getTooltip());
    tooltipsToggle_->addListener(this);
    addAndMakeVisible(*tooltipsToggle_);
    keyMapButton_ = std::make_unique<XUIButton>(element.findButton("kbmap_bt", false));
    keyMapButton_->setButtonText("Edit keyboard shortcuts...");
    keyMapButton_->textFont = juce::Font(13.0f, juce::Font::plain);
    keyMapButton_->addListener(this);
    addAndMakeVisible(*keyMapButton_);
    // Set without notification, so that showing the state does not count as a click.
    tooltipsToggle_->setToggleState(setTooltipsEnabled(-1), juce::dontSendNotification);
}

GuiSubPanel::~GuiSubPanel() {
    tooltipsToggle_->removeListener(this);
    keyMapButton_->removeListener(this);
}

void GuiSubPanel::buttonClicked(juce::Button* button) {
    if (button == tooltipsToggle_.get()) {
        // The toggle flipped itself: the state wanted is the one it shows.
        const bool on = setTooltipsEnabled(tooltipsToggle_->getToggleState() ? 1 : 0);
        // Shows the state actually reached, which need not be the one requested.
        tooltipsToggle_->setToggleState(on, juce::dontSendNotification);
    } else if (button == keyMapButton_.get()) {
        openKeyMappingEditor(*this, *this);
    }
}

}  // namespace qndl
