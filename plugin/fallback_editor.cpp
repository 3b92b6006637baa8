// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/fallback_editor.h"

namespace qndl {
namespace {

// Paints a fixed-size, opaque window with a bold title line and, in the space left below it, the
// reason text handed over at construction.
constexpr int kMargin = 24;
constexpr float kTitleHeight = 20.0f;
constexpr float kTextHeight = 15.0f;

}  // namespace

FallbackEditor::FallbackEditor(juce::AudioProcessor& processor, const juce::String& reason)
    : juce::AudioProcessorEditor(processor), reason_(reason) {
    setOpaque(true);
    setResizable(false, false);
    setSize(kWidth, kHeight);
}

FallbackEditor::~FallbackEditor() = default;

void FallbackEditor::paint(juce::Graphics& g) {
    g.fillAll(juce::Colour(0xff202124));
    // Each step takes its share of one rectangle: 640 x 260 less the margins is 592 x 212, the
    // title takes 32 rows, and 180 stay for the reason.
    juce::Rectangle<int> area = getLocalBounds().reduced(kMargin);
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(kTitleHeight, juce::Font::bold));
    g.drawText("Sonavire LUMO", area.removeFromTop(kMargin + 8), juce::Justification::centredLeft, false);
    g.setColour(juce::Colour(0xffd8d8d8));
    g.setFont(juce::Font(kTextHeight));
    g.drawFittedText(reason_, area, juce::Justification::topLeft, 8, 1.0f);
}

}  // namespace qndl
