// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/preset_manager/list_header_button.h"

#include "gui/drawing.h"
#include "gui/xui_description.h"

namespace qndl {
namespace {

// Draws one header cell from paths that the constructor computes once from the button's size at
// that moment; a later resize does not recompute them. drawLayer() paints back to front: cell,
// highlight, text, arrow. Colours are looked up on every paint, while the shapes and the text
// settings stay fixed.
constexpr float kTextHeight = 11.0f;
constexpr int kLayerHighlight = 1;
constexpr int kLayerSelect = 2;

// The fallback serves only an element without a description; with one, findColour() decides alone.
juce::Colour themeColour(const XUIElement& element, const char* name, juce::Colour fallback) {
    const XUIDescription* description = element.getDescription();
    return description != nullptr ? description->findColour(name) : fallback;
}

}  // namespace

ListBoxHeaderButton::ListBoxHeaderButton(const XUIElement& element, const juce::String& text, int position,
                                         bool withArrow)
    : XUIButton(element) {
    const bool first = position == kFirst;
    const bool last = position == kLast;
    setButtonText(text);
    textFont = juce::Font(kTextHeight, juce::Font::bold);
    textColour = juce::Colours::white;
    textArea = {17, 0, getWidth() - 15, getHeight()};
    textJustification = juce::Justification::centredLeft;
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    // The half-pixel inset centres the 1-pixel outline on a pixel. With w = 100 a cell that is not
    // last runs from 0.5 to 100.5, so its right line falls outside the component and the next
    // cell's left line separates them; the last one ends at 99.5 and shows its own.
    addRoundedRectangle(cell_, 0.5f, 0.5f, last ? w - 1.0f : w, h - 1.0f, first ? 4.0f : 0.0f, last ? 4.0f : 0.0f,
                        0.0f, 0.0f);
    addRoundedRectangle(highlight_, 1.5f, 1.5f, w - 3.0f, h - 3.0f, first ? 3.0f : 2.0f, last ? 3.0f : 2.0f, 2.0f,
                        2.0f);
    if (withArrow) {
        // Points down, 8 wide and 5 high; with h = 20 it spans y 11.5 to 16.5, and x 4.5 to 12.5
        // keeps it left of the text at 17.
        arrow_.addTriangle(0.0f, 0.0f, 8.0f, 0.0f, 4.0f, 5.0f);
        arrow_.applyTransform(juce::AffineTransform::translation(4.5f, h - 8.5f));
    }
}

void ListBoxHeaderButton::drawLayer(juce::Graphics& g, int layer, float opacity) {
    const XUIElement& element = getXUIElement();
    const juce::Colour base = themeColour(element, "menu_bg", juce::Colours::darkgrey);
    g.setColour(base);
    g.fillPath(cell_);
    g.setColour(base.darker(1.1f));
    g.strokePath(cell_, juce::PathStrokeType(1.0f));
    const bool active = layer == kLayerHighlight || layer == kLayerSelect;
    // The sort state wins over hover, so a toggled cell keeps its colours under the mouse and
    // gains only the arrow.
    if (getToggleState()) {
        g.setColour(themeColour(element, "presets_sort_bt_bg_hl", juce::Colours::grey));
        g.fillPath(highlight_);
        g.setColour(themeColour(element, "presets_sort_bt_fg_hl", juce::Colours::white));
        g.strokePath(highlight_, juce::PathStrokeType(1.2f));
    } else if (active) {
        g.setColour(juce::Colours::white.withAlpha(0.2f * opacity));
        g.fillPath(highlight_);
        g.setColour(juce::Colours::white.withAlpha(0.3f * opacity));
        g.strokePath(highlight_, juce::PathStrokeType(1.2f));
    }
    drawButtonText(g);
    if (active && !arrow_.isEmpty()) {
        g.setColour(juce::Colours::white.withAlpha(opacity));
        g.fillPath(arrow_);
    }
}

}  // namespace qndl
