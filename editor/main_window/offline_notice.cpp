// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/main_window/offline_notice.h"

#include "params/sync/all_user_params_record.h"

namespace qndl {

namespace {
// Measures the engine time that passes while the host is not rendering in real time and draws it
// as outlined text over a translucent veil. Each animation tick copies the engine status under its
// lock, then either hides the component and moves the start mark, or turns the clock difference
// into text. Changed text goes through layOutText() into a cached path, so paint() needs neither
// the status nor a new glyph layout.
constexpr int kLineHeight = 20;        // the "offline rendering in progress" line at the bottom
constexpr double kLongestRender = 1e6;  // seconds; a larger jump is not a render
}  // namespace

BounceInfoComponent::BounceInfoComponent(UILink* parent, const XUIElement& section)
    : XUISection(section), UILink(parent), font_(36.0f, juce::Font::bold) {}

BounceInfoComponent::~BounceInfoComponent() = default;

void BounceInfoComponent::animationTick() {
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    bool realTime = false;
    double clock = 0.0;
    {
        const Aup& aup = *hub()->aup();
        // The lock covers just the two reads, so both figures belong together and it is released
        // before the component calls below.
        const AupLock lock(aup, aup_level::kStatus);
        realTime = aup.engineStatus().realTime;
        clock = aup.engineStatus().engineClock;
    }
    // A mark of 0.0 means none has been taken, so even an offline first tick only sets it. With a
    // mark of 100.0, a clock of 112.7 then shows "... 12 sec ...".
    if (realTime || startTime_ == 0.0) {
        if (isVisible()) setVisible(false);
        startTime_ = clock;
        return;
    }
    const double elapsed = clock - startTime_;
    // Testing for the accepted range and negating it also turns away a NaN.
    if (!(elapsed > 0.0 && elapsed < kLongestRender)) return;
    if (!isVisible()) setVisible(true);
    const juce::String shown = "... " + juce::String(static_cast<juce::int64>(elapsed)) + " sec ...";
    if (shown == text_) return;
    text_ = shown;
    layOutText();
    repaint();
}

void BounceInfoComponent::resized() {
    XUISection::resized();
    if (text_.isNotEmpty()) layOutText();
}

void BounceInfoComponent::layOutText() {
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font_, text_, 0.0f, 0.0f);
    glyphs.justifyGlyphs(0, glyphs.getNumGlyphs(), 0.0f, 0.0f, static_cast<float>(getWidth()),
                         static_cast<float>(getHeight() - kLineHeight), juce::Justification::centred);
    textPath_.clear();
    glyphs.createPath(textPath_);
}

void BounceInfoComponent::paint(juce::Graphics& g) {
    g.fillAll(juce::Colours::white.withAlpha(0.2f));
    g.setColour(juce::Colours::white);
    g.fillPath(textPath_);
    g.setColour(juce::Colours::black);
    g.strokePath(textPath_, juce::PathStrokeType(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    g.setFont(juce::Font(13.0f, juce::Font::plain));
    g.setColour(juce::Colours::white);
    g.drawText("offline rendering in progress", 0, getHeight() - kLineHeight, getWidth(), kLineHeight,
               juce::Justification::centred, true);
}

}  // namespace qndl
