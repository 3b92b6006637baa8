// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/sound_recording/mixer_matrix_cell.h"

#include "gui/xui_description.h"

#include <algorithm>
#include <cmath>

namespace qndl {

// Paints one matrix cell and keeps its three pictures in step with the theme. Each paint reads the
// public flags and fills afresh: background first, then the highlight, then both meters on top.
// Writing those fields does not repaint here, so the writer has to ask for it.
MixerMatrixCell::MixerMatrixCell(const XUIElement& element, int column, int row)
    : XUISection(element),
      column(column),
      row(row),
      levelMeter(element.getNamedImage("level_meter", true)),
      delayMeter(element.getNamedImage("delay_meter", true)),
      highlight(element.getNamedImage("highlight", true)) {}

// Cuts rows off the top, counted on the picture's full height: 40 px at fill 0.25 hides 30 rows
// and draws the last 10, 30 px below the anchor.
void MixerMatrixCell::paintMeter(juce::Graphics& g, const XUIImageRef& meter, float fill) const {
    if (!meter.hasPicture()) return;
    const juce::Image& picture = *meter.picture;
    const int hidden = static_cast<int>(std::round(std::clamp(1.0f - fill, 0.0f, 1.0f) * static_cast<float>(picture.getHeight())));
    const int width = std::min(getWidth() / 2, picture.getWidth());
    const int height = std::min(getHeight(), picture.getHeight()) - hidden;
    if (width <= 0 || height <= 0) return;
    // Whole pixels: the meter's cut row stays sharp.
    g.drawImage(picture, meter.anchorX, meter.anchorY + hidden, width, height, 0, hidden, width, height, false);
}

void MixerMatrixCell::paint(juce::Graphics& g) {
    XUISection::paint(g);
    if ((selected || pending) && highlight.hasPicture()) {
        g.setOpacity(selected ? 1.0f : 0.7f);
        g.drawImageAt(*highlight.picture, 0, 0);
    }
    // The highlight may have left 0.7 in the context, which would dim the meters.
    g.setOpacity(1.0f);
    paintMeter(g, levelMeter, levelFill);
    paintMeter(g, delayMeter, delayFill);
}

void MixerMatrixCell::themeChanged() {
    XUISection::themeChanged();
    const XUITheme& theme = getThemeDescription()->getCurrentTheme();
    levelMeter.updateForTheme(theme);
    delayMeter.updateForTheme(theme);
    highlight.updateForTheme(theme);
}

}  // namespace qndl
