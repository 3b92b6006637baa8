// SPDX-License-Identifier: GPL-3.0-or-later
// The "Sample rate" block of the performance page (SampleRateSubPanel): the
// internal rates the host rate allows (one per host:engine ratio; "(no
// choices)" when none fits), the host rate, the sizes of the blocks the
// host asked for lately, and a warning with a "more info" link when those
// sizes fit the engine's blocks badly; the link opens a help balloon
// (registered as "buffer_size_help", so a second one replaces the first)
// and is never opened as an address. Choosing a rate writes the requested
// engine rate (level 0) and announces group 105 to the other listeners.
// Every refresh lists the rates again and selects the ratio in force; the
// combo box reports that asynchronously, so a requested rate that is not
// listed is replaced by the listed rate of its ratio. Any notification
// touching group 106 (which holds the host-block statistics) refreshes it.
// The help balloon goes with the panel (a tab change, the dialog closing).
// Threads: message
//     SampleRateSubPanel panel(&dialogLink, perfElement.findSection("sample_rate_sub_panel", false, false));
#pragma once

#include "editor/options/buffer_size_advice.h"
#include "editor/ui_link.h"
#include "gui/pico_html_component.h"
#include "gui/safe_component_ptr.h"
#include "gui/xui_section.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qndl {

class SampleRateSubPanel : public XUISection,
                           public UILink,
                           public juce::ComboBox::Listener,
                           public PicoHtmlComponent::URLHandler {
public:
    static constexpr const char* kHelpSlot = "buffer_size_help";

    SampleRateSubPanel(UILink* parent, const XUIElement& element);
    ~SampleRateSubPanel() override;

    void refreshRateDisplay();
    bool handleURL(const juce::URL& url) override;
    void paramsChanged(const ParamGroupMask& groups) override;
    void comboBoxChanged(juce::ComboBox* combo) override;

    juce::ComboBox& internalRateCombo() { return *internalRateCombo_; }
    juce::Label& hostRateLabel() { return *hostRateLabel_; }
    juce::Label& bufferSizeLabel() { return *bufferSizeLabel_; }
    PicoHtmlComponent& bufferSizeComment() { return *bufferSizeComment_; }
    const BufferSizeAdvice& advice() const { return advice_; }

private:
    std::unique_ptr<juce::ComboBox> internalRateCombo_;
    std::unique_ptr<juce::Label> internalRateCaption_;
    std::unique_ptr<juce::Label> hostRateCaption_;
    std::unique_ptr<juce::Label> hostRateLabel_;
    std::unique_ptr<juce::Label> bufferSizeCaption_;
    std::unique_ptr<juce::Label> bufferSizeLabel_;
    std::unique_ptr<PicoHtmlComponent> bufferSizeComment_;
    BufferSizeAdvice advice_;
    // The open help balloon's holder; it goes with the panel.
    SafeComponentPtr help_;
};

}  // namespace qndl
