// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/sound_recording/placement_decorations.h"

#include "gui/xui_description.h"

namespace qndl {

// Lays the themed frame picture over the placement views at the bounds its section gives, and lets
// the picture's own alpha decide which clicks it takes.
SR2DForegroundDecorations::SR2DForegroundDecorations(const XUIElement& placementSection)
    : ThemeListener(placementSection.findSection("decorations", false, false)) {
    const XUIElement section = placementSection.findSection("decorations", false, false);
    foreground = section.getStateImage("foreground", {}, {}, true);
    setBounds(section.getBounds());
}

// Component coordinates serve as picture pixels because paint draws unscaled at 0, 0. The range
// check comes before the pixel is read, and any part of the component beyond the picture lets
// clicks through.
bool SR2DForegroundDecorations::hitTest(int x, int y) {
    if (!foreground.hasPicture()) return false;
    const juce::Image& picture = *foreground.picture;
    if (x < 0 || y < 0 || x >= picture.getWidth() || y >= picture.getHeight()) return false;
    return picture.getPixelAt(x, y).getAlpha() >= 128;
}

void SR2DForegroundDecorations::paint(juce::Graphics& g) {
    if (!foreground.hasPicture()) return;
    g.setOpacity(1.0f);
    g.drawImageAt(*foreground.picture, 0, 0, false);
}

void SR2DForegroundDecorations::themeChanged() {
    foreground.updateForTheme(getThemeDescription()->getCurrentTheme());
    repaint();
}

}  // namespace qndl
