// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/xui_slider.h"

#include "bas/notices.h"
#include "gui/xui_description.h"

namespace qndl {
namespace {

// Builds a picture slider from one layout element and keeps its knob pictures in step with the
// theme. The constructor reads the orientation and backgrounds, takes the geometry from the rail
// and button children, and lets themeChanged fill the knob pictures; later theme changes resolve
// the same two stored references again.
inline constexpr const char* kAssertSource = "plugin/xui";

}  // namespace

XUISlider::XUISlider(const XUIElement& element) : ThemeListener(element), element_(element) {
    if (element_.getKind() != XUIElement::kSlider) QNDL_SPEC_ASSERT(kAssertSource, 1093, 0);
    orientation = element_.getStringAttribute("orientation") == "vertical" ? 1 : 0;
    backgroundImage = element_.getStateImage("background", "standard", {}, false).picture;
    backgroundHighlightImage = element_.getStateImage("background", "highlight", {}, false).picture;

    const XUIElement knob = element_.getChildByType("button");
    if (knob.isEmpty()) QNDL_SPEC_ASSERT(kAssertSource, 1102, 0);
    const XUIElement rail = element_.getChildByType("rail");
    if (rail.isEmpty()) QNDL_SPEC_ASSERT(kAssertSource, 1103, 0);
    const juce::Rectangle<int> railBounds = rail.getBounds();
    const juce::Rectangle<int> knobBounds = knob.getBounds();
    knobStandard_ = knob.getStateImage("option", "standard", {}, false);
    knobHighlight_ = knob.getStateImage("option", "highlight", {}, false);
    // Must follow the two knob references being filled, because it copies their pictures into the
    // knob images that the slider uses.
    themeChanged();

    railArea = railBounds;
    // Distance from the knob's corner to the rail's, then moved to the rail's centre line across
    // the travel. Horizontal example: knob at (4, 2), rail at (10, 10) and 8 high gives (6, 8),
    // then (6, 12).
    knobOffset = {railBounds.getX() - knobBounds.getX(), railBounds.getY() - knobBounds.getY()};
    if (orientation == 1) {
        knobOffset.x += railBounds.getWidth() / 2;
    } else {
        knobOffset.y += railBounds.getHeight() / 2;
    }
    setBounds(element_.getBounds());
    setName(element_.getId());
}

XUISlider::~XUISlider() = default;

void XUISlider::themeChanged() {
    const XUITheme& theme = getThemeDescription()->getCurrentTheme();
    knobStandard_.updateForTheme(theme);
    knobHighlight_.updateForTheme(theme);
    knobImage = knobStandard_.picture;
    knobHighlightImage = knobHighlight_.picture;
    setTooltip(element_.getTooltip());
    repaint();
}

}  // namespace qndl
