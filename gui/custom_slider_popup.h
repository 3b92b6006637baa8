// SPDX-License-Identifier: GPL-3.0-or-later
// The value balloon of a picture slider (CustomSliderPopup): a balloon
// whose content is a bold 14-pixel label with a margin of 3, pointing at
// the owner's rail grown by 5 pixels on every side.
// Pixels, in the owner's coordinates.
// Threads: message
#pragma once

#include "gui/balloon_component.h"

namespace qndl {

class CustomSlider;

class CustomSliderPopup : public BalloonComponent {
public:
    explicit CustomSliderPopup(CustomSlider* owner);

    juce::Label* getLabel() const { return label_; }
    CustomSlider* getOwner() const { return owner_; }
    juce::Rectangle<int> getTargetArea() const { return targetArea_; }
    // Sets the text, sizes the label to it and points at the target again.
    void showText(const juce::String& text);

private:
    juce::Label* label_;  // the balloon's content, deleted with it
    CustomSlider* owner_;
    juce::Rectangle<int> targetArea_;
};

}  // namespace qndl
