// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/custom_slider_popup.h"

#include "gui/custom_slider.h"

namespace qndl {

// Sizes a bold label to each text and points the balloon at the owner's rail. The rail is read
// once, here, so a later change of railArea does not move the target.
CustomSliderPopup::CustomSliderPopup(CustomSlider* owner)
    : label_(new juce::Label()), owner_(owner), targetArea_(owner->railArea.expanded(5)) {
    setAlwaysOnTop(true);
    label_->setFont(juce::Font(14.0f, juce::Font::bold));
    setContentComponent(label_, 3);
}

void CustomSliderPopup::showText(const juce::String& text) {
    label_->setText(text, juce::dontSendNotification);
    const juce::Font font = label_->getFont();
    // The casts drop fractions after the padding: a text 30.6 wide gives a label of 40.
    label_->setSize(static_cast<int>(font.getStringWidthFloat(text) + 10.0f), static_cast<int>(font.getHeight() + 4.0f));
    pointAtComponentArea(owner_, targetArea_);
    repaint();
}

}  // namespace qndl
