// SPDX-License-Identifier: GPL-3.0-or-later
// The "Perf" page of the options dialog (PerfPanel): the "CPU", "Sample
// rate" and "Polyphony" blocks stacked as the layout places them, each in
// a titled frame the page paints beneath it. The page itself follows no
// parameter changes; its blocks do.
// Threads: message
//     auto* page = new PerfPanel(&dialogLink);   // the dialog's page factory
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qndl {

class CpuSubPanel;
class SampleRateSubPanel;
class UILink;
class VoiceSubPanel;

class PerfPanel : public juce::Component {
public:
    explicit PerfPanel(UILink* parent);
    ~PerfPanel() override;

    void paint(juce::Graphics& g) override;

    CpuSubPanel& cpuPanel() { return *cpuPanel_; }
    SampleRateSubPanel& sampleRatePanel() { return *sampleRatePanel_; }
    VoiceSubPanel& voicePanel() { return *voicePanel_; }

private:
    std::unique_ptr<CpuSubPanel> cpuPanel_;
    std::unique_ptr<SampleRateSubPanel> sampleRatePanel_;
    std::unique_ptr<VoiceSubPanel> voicePanel_;
};

}  // namespace qndl
