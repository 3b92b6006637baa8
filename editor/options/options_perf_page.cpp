// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/options_perf_page.h"

#include "editor/options/cpu_sub_panel.h"
#include "editor/options/polyphony_sub_panel.h"
#include "editor/options/sample_rate_sub_panel.h"
#include "editor/options/options_page_helpers.h"
#include "editor/ui_manager.h"
#include "gui/look_and_feel.h"
#include "gui/xui_description.h"

namespace qndl {

// Builds the performance page from its layout section and frames its three blocks. The constructor
// sizes the page, then makes each block from its own subsection and shows it; the parent link is
// dereferenced at once, so it must not be null. Painting later reads the blocks' current bounds,
// so the frames need no positions of their own.
PerfPanel::PerfPanel(UILink* parent) {
    const XUIElement element = optionsPageElement(*parent, "perf_options_panel");
    setSize(element.getWidth(), element.getHeight());
    cpuPanel_ = std::make_unique<CpuSubPanel>(parent, element.findSection("cpu_sub_panel", false, false));
    addAndMakeVisible(*cpuPanel_);
    sampleRatePanel_ =
        std::make_unique<SampleRateSubPanel>(parent, element.findSection("sample_rate_sub_panel", false, false));
    addAndMakeVisible(*sampleRatePanel_);
    voicePanel_ = std::make_unique<VoiceSubPanel>(parent, element.findSection("voice_sub_panel", false, false));
    addAndMakeVisible(*voicePanel_);
}

// The blocks go in the order they were made.
PerfPanel::~PerfPanel() {
    // Left to themselves, the members would be destroyed in reverse order of declaration, with
    // voicePanel_ first.
    cpuPanel_.reset();
    sampleRatePanel_.reset();
    voicePanel_.reset();
}

void PerfPanel::paint(juce::Graphics& g) {
    if (!SnvLookAndFeel::hasInstance()) return;
    const juce::Font font(13.0f, juce::Font::bold);
    const std::pair<juce::Component*, const char*> frames[] = {
        {cpuPanel_.get(), "CPU"}, {sampleRatePanel_.get(), "Sample rate"}, {voicePanel_.get(), "Polyphony"}};
    // JUCE paints a parent before its children, so each frame lies under its block.
    for (const auto& [panel, title] : frames)
        SnvLookAndFeel::getInstance()->drawTitledFrame(g, panel->getBounds(), font, title);
}

}  // namespace qndl
