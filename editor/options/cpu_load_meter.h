// SPDX-License-Identifier: GPL-3.0-or-later
// The audio-load meter of the performance page (CpuAudioLoad): the recent
// rendering load as a scrolling bar chart, one pixel column per slot of the
// UI manager's load history, newest at the right (column w - 2), older ones
// to the left, the ring repeating when the meter is wider than it. Each
// column has a bar up to the slot's highest load and a paler one up to its
// lowest; a slot that reached the whole real time (1.0) is red. Loads are
// drawn clamped to 0..1. It repaints every 40 ms and keeps no state but the
// history it reads (which the UI manager owns and outlives it).
// Threads: message
//     auto meter = std::make_unique<CpuAudioLoad>(element, manager->cpuLoadHistory());
#pragma once

#include "gui/xui_section.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

class CpuLoadHistory;

class CpuAudioLoad : public XUISection, public juce::Timer {
public:
    static constexpr int kRepaintMilliseconds = 40;

    // A null history draws every slot as 0.
    CpuAudioLoad(const XUIElement& element, const CpuLoadHistory* history);
    ~CpuAudioLoad() override;

    void paint(juce::Graphics& g) override;
    void timerCallback() override { repaint(); }

    // The bar colours: the normal lower and upper ones from the theme's
    // widget tint, and the frame from its window background.
    static juce::Colour lowerColour(juce::Colour widgetTint);
    static juce::Colour upperColour(juce::Colour widgetTint);
    static juce::Colour frameColour(juce::Colour windowBackground);

private:
    const CpuLoadHistory* history_;
};

}  // namespace qndl
