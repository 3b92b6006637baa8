// SPDX-License-Identifier: GPL-3.0-or-later
// One route of the mixer matrix (MixerMatrixCell): microphone `column` to
// output `row`, its level and delay as two meters filling from the bottom
// ("level_meter", "delay_meter", drawn at whole pixels), and the
// "highlight" while selected (opaque) or inside the drag in progress (70 %).
// Threads: message
// Failure: a missing picture ends the process (the layout is linted).
//     auto cell = std::make_unique<MixerMatrixCell>(cellElement, 1, 3);
#pragma once

#include "gui/xui_image_ref.h"
#include "gui/xui_section.h"

namespace qndl {

class MixerMatrixCell : public XUISection {
public:
    MixerMatrixCell(const XUIElement& element, int column, int row);

    void paint(juce::Graphics& g) override;
    void themeChanged() override;

    int column;
    int row;
    bool selected = false;
    bool pending = false;
    XUIImageRef levelMeter;
    XUIImageRef delayMeter;
    XUIImageRef highlight;
    float levelFill = 0.0f;  // 0..1
    float delayFill = 0.0f;  // 0..1

private:
    void paintMeter(juce::Graphics& g, const XUIImageRef& meter, float fill) const;
};

}  // namespace qndl
