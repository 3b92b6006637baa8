// SPDX-License-Identifier: GPL-3.0-or-later
// The "Polyphony" block of the performance page (VoiceSubPanel): the
// maximum number of voices (2 to 256, or the engine's two automatic modes)
// and, every 20 ms, how many voices sound. A choice writes the editor-side
// engine settings (level 0) and announces group 105 to the other
// listeners; any notification touching group 106 selects the stored value
// again (a value that is no item selects nothing and writes nothing).
// Threads: message
//     VoiceSubPanel panel(&dialogLink, perfElement.findSection("voice_sub_panel", false, false));
#pragma once

#include "editor/ui_link.h"
#include "gui/xui_section.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qndl {

class VoiceSubPanel : public XUISection, public UILink, public juce::ComboBox::Listener, public juce::Timer {
public:
    static constexpr int kRefreshMilliseconds = 20;

    VoiceSubPanel(UILink* parent, const XUIElement& element);
    ~VoiceSubPanel() override;

    void paramsChanged(const ParamGroupMask& groups) override;
    void comboBoxChanged(juce::ComboBox* combo) override;
    void timerCallback() override;

    juce::ComboBox& polyphonyCombo() { return *polyphonyCombo_; }
    juce::Label& currentPolyphonyLabel() { return *currentPolyphonyLabel_; }

private:
    void selectStoredPolyphony();

    std::unique_ptr<juce::Label> polyphonyCaption_;
    std::unique_ptr<juce::ComboBox> polyphonyCombo_;
    std::unique_ptr<juce::Label> currentPolyphonyCaption_;
    std::unique_ptr<juce::Label> currentPolyphonyLabel_;
};

}  // namespace qndl
