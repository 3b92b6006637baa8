// SPDX-License-Identifier: GPL-3.0-or-later
// The "CPU" block of the performance page (CpuSubPanel): the processor's
// identification ("<description>, x<count>") and clock ("<n>MHz", or
// "unknown" when the system does not say), the performance index measured
// while the instrument renders (refreshed every 500 ms; "not yet available,
// play more." until enough was measured), the audio-load meter, and the
// switches for multicore rendering (only with two processors or more) and
// CPU overload detection. The switches write the editor-side engine
// settings (level 0) and announce group 105 to the other listeners; any
// notification touching group 106 shows them again. The page never touches
// the preferences: the processor carries the settings to the engine and
// keeps them for later runs.
// Threads: message
//     CpuSubPanel panel(&dialogLink, perfElement.findSection("cpu_sub_panel", false, false));
#pragma once

#include "editor/ui_link.h"
#include "gui/xui_section.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace qndl {

class CpuAudioLoad;

// What the panel asks of the machine; tests replace it.
struct CpuFacts {
    std::function<std::string()> description;
    std::function<int()> count;
    std::function<int()> clockMHz;  // 0: the system does not say
    std::function<bool(int& current, int& maximum)> clockRange;
    // The machine's own facts.
    static CpuFacts system();
};

class CpuSubPanel : public XUISection, public UILink, public juce::Button::Listener, public juce::Timer {
public:
    static constexpr int kRefreshMilliseconds = 500;

    CpuSubPanel(UILink* parent, const XUIElement& element);
    ~CpuSubPanel() override;

    void paramsChanged(const ParamGroupMask& groups) override;
    void timerCallback() override;
    void buttonClicked(juce::Button* button) override;

    // The facts the next panel reads (the machine's unless a test set others).
    static CpuFacts& factsSource();

    juce::Label& cpuIdLabel() { return *cpuIdLabel_; }
    juce::Label& cpuFreqLabel() { return *cpuFreqLabel_; }
    juce::Label& perfIndexLabel() { return *perfIndexLabel_; }
    juce::ToggleButton& multicoreToggle() { return *multicoreToggle_; }
    juce::ToggleButton& overloadToggle() { return *overloadToggle_; }
    CpuAudioLoad& loadMeter() { return *loadMeter_; }

private:
    void showPerformanceIndex();
    void showSwitches();

    CpuFacts facts_;
    std::unique_ptr<juce::Label> cpuIdLabel_;
    std::unique_ptr<juce::Label> cpuIdCaption_;
    std::unique_ptr<juce::Label> cpuFreqLabel_;
    std::unique_ptr<juce::Label> cpuFreqCaption_;
    std::unique_ptr<juce::Label> perfIndexLabel_;
    std::unique_ptr<juce::Label> perfIndexCaption_;
    std::unique_ptr<CpuAudioLoad> loadMeter_;
    std::unique_ptr<juce::Label> loadMeterCaption_;
    std::unique_ptr<juce::ToggleButton> multicoreToggle_;
    std::unique_ptr<juce::ToggleButton> overloadToggle_;
    bool clockRangeShown_ = false;
};

}  // namespace qndl
