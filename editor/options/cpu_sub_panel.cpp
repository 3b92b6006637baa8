// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/cpu_sub_panel.h"

#include "bas/cpu_info.h"
#include "editor/options/cpu_load_meter.h"
#include "editor/options/options_page_helpers.h"
#include "editor/ui_manager.h"
#include "editor/ui_processor.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"

#include <cmath>

namespace qndl {

namespace {

// Shows processor facts and load figures, and ties two switches to the shared engine settings. The
// identification is read once, in the constructor, while the performance index and the clock are
// read again on each timer tick. The switches work both ways: buttonClicked() writes the settings
// and announces the change, and paramsChanged() reads them back through showSwitches(). Both
// directions hold an AupLock while they touch the settings.
constexpr const char* kNoIndexYet = "not yet available, play more.";

std::unique_ptr<juce::ToggleButton> makeToggle(juce::Component& panel, const XUIElement& element,
                                               const juce::String& text, juce::Button::Listener* listener) {
    auto toggle = std::make_unique<juce::ToggleButton>(juce::String());
    toggle->setButtonText(text);
    toggle->setBounds(element.getBounds());
    toggle->setTooltip(element.getTooltip());
    toggle->addListener(listener);
    panel.addAndMakeVisible(*toggle);
    return toggle;
}

juce::String clockText(int mhz) { return mhz > 0 ? juce::String(mhz) + "MHz" : juce::String("unknown"); }

}  // namespace

CpuFacts CpuFacts::system() {
    CpuFacts facts;
    facts.description = [] { return cpuDescription(); };
    facts.count = [] { return cpuCount(); };
    facts.clockMHz = [] { return cpuClockMHz(); };
    facts.clockRange = [](int& current, int& maximum) { return cpuClockRangeMHz(current, maximum); };
    return facts;
}

// The static is made on the first call and returned by reference, so a caller can replace it. Each
// panel copies it when constructed, so a replacement does not reach panels that already exist.
CpuFacts& CpuSubPanel::factsSource() {
    static CpuFacts facts = CpuFacts::system();
    return facts;
}

CpuSubPanel::CpuSubPanel(UILink* parent, const XUIElement& element)
    : XUISection(element), UILink(parent), facts_(factsSource()) {
    const juce::String identification =
        juce::String::fromUTF8(facts_.description().c_str()) + ", x" + juce::String(facts_.count());
    cpuIdLabel_ = addValueLabel(*this, element.findSection("cpu_id", false, false), identification);
    cpuIdCaption_ = addLabelForControl(*cpuIdLabel_, "CPU identification");
    // This text stays for as long as clockRange() reports failure; the first successful timer tick
    // overwrites it.
    cpuFreqLabel_ = addValueLabel(*this, element.findSection("cpu_freq", false, false), clockText(facts_.clockMHz()));
    cpuFreqCaption_ = addLabelForControl(*cpuFreqLabel_, "CPU frequency");
    perfIndexLabel_ = addValueLabel(*this, element.findSection("perf_index", false, false), {});
    perfIndexCaption_ = addLabelForControl(*perfIndexLabel_, "Performance index");
    multicoreToggle_ = makeToggle(*this, element.findButton("multicore", false), "Multicore rendering", this);
    // With a single processor the switch stays visible but cannot be clicked.
    multicoreToggle_->setEnabled(facts_.count() >= 2);
    overloadToggle_ = makeToggle(*this, element.findButton("overload", false), "CPU Overload detection ", this);
    const XUIElement meterElement = element.findSection("audio_load", false, false);
    loadMeter_ = std::make_unique<CpuAudioLoad>(meterElement,
                                                manager() != nullptr ? manager()->cpuLoadHistory() : nullptr);
    loadMeter_->setTooltip(meterElement.getTooltip());
    addAndMakeVisible(*loadMeter_);
    loadMeterCaption_ = addLabelForControl(*loadMeter_, "Audio load");
    // Both calls need the labels and toggles made above, and the timer starts last because its
    // callback uses them too.
    showPerformanceIndex();
    showSwitches();
    startTimer(kRefreshMilliseconds);
}

CpuSubPanel::~CpuSubPanel() { stopTimer(); }

void CpuSubPanel::showPerformanceIndex() {
    const float index = manager() != nullptr ? manager()->processor().performanceIndex() : 0.0f;
    // An index of exactly 0 means no measurement, and it is also what a missing manager gives.
    // Other values are rounded to whole numbers, so 1234.6 shows as 1235.
    perfIndexLabel_->setText(index != 0.0f ? juce::String(static_cast<long long>(std::round(index)))
                                           : juce::String(kNoIndexYet),
                             juce::dontSendNotification);
}

void CpuSubPanel::showSwitches() {
    // Without a hub or its parameters the switches keep the state they have.
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    const AupLock lock(*hub()->aup(), aup_level::kValues | aup_level::kStatus);
    const EngineSettings& settings = hub()->aup()->engineSettings();
    // On a single processor the switch shows off even when the setting is on; the setting itself
    // is left as it is. Leaving out the notification keeps this update from coming back through
    // buttonClicked() as if the user had clicked.
    multicoreToggle_->setToggleState(facts_.count() >= 2 && settings.multicore != 0, juce::dontSendNotification);
    overloadToggle_->setToggleState(settings.cpuOverloadDetection != 0, juce::dontSendNotification);
}

void CpuSubPanel::paramsChanged(const ParamGroupMask& groups) {
    if (groups.testGroup(group::kAllButLive)) showSwitches();
}

void CpuSubPanel::buttonClicked(juce::Button* button) {
    if (button != multicoreToggle_.get() && button != overloadToggle_.get()) return;
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    {
        // The lock ends with this block, before the change is announced, so that listeners which
        // take the lock themselves, as showSwitches() does, are not called while it is held here.
        const AupLock lock(*hub()->aup(), aup_level::kValues);
        EngineSettings& settings = hub()->aup()->engineSettings();
        (button == multicoreToggle_.get() ? settings.multicore : settings.cpuOverloadDetection) =
            button->getToggleState() ? 1 : 0;
    }
    notifyParamGroupChanged(true, group::kAllButStatusFigures);
}

void CpuSubPanel::timerCallback() {
    showPerformanceIndex();
    int current = 0, maximum = 0;
    if (!facts_.clockRange(current, maximum)) return;
    // Once current and maximum have differed, the range form stays for the life of the panel, so
    // the text does not switch between two forms as the clock moves. At 3600 of 3600 it first
    // shows "3600MHz"; after a tick at 1200 of 3600, the same reading shows "3600MHz ... 3600MHz".
    if (current != maximum || clockRangeShown_) {
        cpuFreqLabel_->setText(juce::String(current) + "MHz ... " + juce::String(maximum) + "MHz",
                               juce::dontSendNotification);
        clockRangeShown_ = true;
    } else {
        cpuFreqLabel_->setText(juce::String(current) + "MHz", juce::dontSendNotification);
    }
}

}  // namespace qndl
