// SPDX-License-Identifier: GPL-3.0-or-later
// One cell of the preset list's header (ListBoxHeaderButton): drawn in the
// menu colour, the first cell with a rounded top-left corner and the last
// with a rounded top-right one; the sort column filled and outlined in its
// highlight colours; a white hover highlight and, for the sorting cells, a
// small down arrow at the bottom left while the mouse is over it or it is
// pressed. The text is white, 11 points bold, right of the arrow.
//
// Threads: message
//
//     auto name = std::make_unique<ListBoxHeaderButton>(header.findButton("preset_name", false), "Preset Name",
//                                                       ListBoxHeaderButton::kFirst, true);
#pragma once

#include "gui/xui_button.h"

namespace qndl {

class ListBoxHeaderButton : public XUIButton {
public:
    enum Position { kMiddle = 0, kFirst = 1, kLast = 2 };

    ListBoxHeaderButton(const XUIElement& element, const juce::String& text, int position, bool withArrow);
    void drawLayer(juce::Graphics& g, int layer, float opacity) override;

    const juce::Path& cellShape() const { return cell_; }
    const juce::Path& arrowShape() const { return arrow_; }

private:
    juce::Path cell_;
    juce::Path highlight_;
    juce::Path arrow_;
};

}  // namespace qndl
