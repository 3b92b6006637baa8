// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/cpu_load_meter.h"

#include "editor/latest_midi_events.h"
#include "gui/look_and_feel.h"

#include <cmath>

namespace qndl {

namespace {

// Draws the load history as one-pixel columns and repaints on a timer. paint() walks from the
// right edge leftwards, maps each column to a slot of the ring buffer, and hands that slot's
// highest and lowest load to drawBar(). The lowest is drawn second, over the taller bar, so both
// stay visible in one column. The colours come from the look and feel, or from greys when there is
// none.
const juce::Colour kOverloadUpper(255, 0, 0);

// One bar of a column: from the top its load reaches down to the bottom
// line, its top edge smoothed by one pixel at the fraction's opacity.
void drawBar(juce::Graphics& g, int x, int h, float load, juce::Colour colour) {
    const float v = juce::jlimit(0.0f, 1.0f, load);
    const float y = v * static_cast<float>(h - 2);
    const float whole = std::trunc(y);
    // With a height of 43 and a load of 0.5, y is 20.5: the solid line starts at row 21 and row 20
    // is filled at half opacity. A load of 0 still leaves one pixel at row 41, which forms the
    // base line.
    const int top = (h - 2) - static_cast<int>(whole);
    g.setColour(colour.withAlpha(1.0f));
    g.drawVerticalLine(x, static_cast<float>(top), static_cast<float>(h - 1));
    const float fraction = y - whole;
    if (fraction > 0.0f) {
        g.setColour(colour.withAlpha(fraction));
        g.fillRect(x, top - 1, 1, 1);
    }
}

}  // namespace

CpuAudioLoad::CpuAudioLoad(const XUIElement& element, const CpuLoadHistory* history)
    : XUISection(element), history_(history) {
    // An opaque JUCE component must cover its whole area, which the fillAll() in paint() does.
    setOpaque(true);
    startTimer(kRepaintMilliseconds);
}

CpuAudioLoad::~CpuAudioLoad() { stopTimer(); }

juce::Colour CpuAudioLoad::lowerColour(juce::Colour widgetTint) { return widgetTint.brighter(0.7f); }

juce::Colour CpuAudioLoad::upperColour(juce::Colour widgetTint) {
    return lowerColour(widgetTint).withMultipliedSaturation(1.4f);
}

juce::Colour CpuAudioLoad::frameColour(juce::Colour windowBackground) { return windowBackground.darker(0.4f); }

void CpuAudioLoad::paint(juce::Graphics& g) {
    const int w = getWidth(), h = getHeight();
    juce::Colour tint = juce::Colours::grey, ground = juce::Colours::lightgrey;
    if (SnvLookAndFeel::hasInstance()) {
        tint = SnvLookAndFeel::getInstance()->getWidgetTint();
        ground = SnvLookAndFeel::getInstance()->getClearWindowBackground();
    }
    g.fillAll(juce::Colours::white);
    g.setColour(frameColour(ground));
    g.drawRect(0, 0, w, h, 1);
    const juce::Colour lower = lowerColour(tint), upper = upperColour(tint);
    const juce::Colour overloadLower = kOverloadUpper.brighter(0.4f);
    constexpr int kSlots = CpuLoadHistory::kSlots;
    // Column 0 and column w - 1 belong to the frame, so the bars use columns w - 2 down to 1.
    for (int i = 0; i < w - 2; ++i) {
        const int x = w - 2 - i;
        float highest = 0.0f, lowest = 0.0f;
        if (history_ != nullptr) {
            // The remainder of a negative number is negative in C++, so kSlots is added before the
            // second remainder: with a write index of 0, column 0 gives -1 and so reads slot
            // kSlots - 1.
            const int k = ((history_->writeIndex() - 1 - i) % kSlots + kSlots) % kSlots;
            highest = history_->maxima()[static_cast<size_t>(k)];
            lowest = history_->minima()[static_cast<size_t>(k)];
        }
        const bool overloaded = highest >= 1.0f;
        drawBar(g, x, h, highest, overloaded ? kOverloadUpper : upper);
        // A lowest load of 0 is skipped, since drawBar() would still put its base pixel over the
        // first bar.
        if (lowest != 0.0f) drawBar(g, x, h, lowest, overloaded ? overloadLower : lower);
    }
}

}  // namespace qndl
