// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/polyphony_sub_panel.h"

#include "editor/options/options_page_helpers.h"
#include "params/engine/engine_settings.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"

namespace qndl {

namespace {

// Lets the user choose the maximum polyphony and shows how many voices are sounding. The combo
// box's item ids are the stored setting values themselves, so a choice is written to the engine
// settings without translation and then announced. Parameter changes bring the stored value back
// into the box, while a timer polls the voice count. Record access happens under level locks, and
// a missing hub or record makes these steps do nothing.
constexpr int kFixedCounts[] = {2, 4, 8, 16, 24, 32, 48, 64, 96, 128, 256};
constexpr int kMostVoices = 256;

// Rejects the 0 that a JUCE combo box reports when no item is selected, which would otherwise be
// stored as a polyphony. The range accepts counts that are not offered in the list, such as 100.
bool isPolyphonyChoice(int id) {
    return (id >= 1 && id <= kMostVoices) || id == EngineSettings::kPolyphonyAutoOptimistic ||
           id == EngineSettings::kPolyphonyAutoPessimistic;
}

}  // namespace

VoiceSubPanel::VoiceSubPanel(UILink* parent, const XUIElement& element) : XUISection(element), UILink(parent) {
    const XUIElement comboElement = element.findSection("max_polyphony", false, false);
    polyphonyCombo_ = std::make_unique<juce::ComboBox>(juce::String());
    polyphonyCombo_->setBounds(comboElement.getBounds());
    polyphonyCombo_->setTooltip(comboElement.getTooltip());
    polyphonyCombo_->addListener(this);
    addAndMakeVisible(*polyphonyCombo_);
    polyphonyCaption_ = addLabelForControl(*polyphonyCombo_, "Maximum polyphony");
    currentPolyphonyLabel_ = addValueLabel(*this, element.findSection("cur_polyphony", false, false), {});
    currentPolyphonyCaption_ = addLabelForControl(*currentPolyphonyLabel_, "Current polyphony");
    for (int count : kFixedCounts) polyphonyCombo_->addItem(juce::String(count), count);
    polyphonyCombo_->addItem("Auto (Pessimistic)", EngineSettings::kPolyphonyAutoPessimistic);
    polyphonyCombo_->addItem("Auto (Optimistic)", EngineSettings::kPolyphonyAutoOptimistic);
    // The items must be in place by now, because the box can only show an id it knows.
    selectStoredPolyphony();
    startTimer(kRefreshMilliseconds);
}

VoiceSubPanel::~VoiceSubPanel() {
    // The timer stops before the members go, so no tick can reach a destroyed label.
    stopTimer();
    polyphonyCombo_->removeListener(this);
}

void VoiceSubPanel::selectStoredPolyphony() {
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    const AupLock lock(*hub()->aup(), aup_level::kValues | aup_level::kStatus);
    // The notification leads back to comboBoxChanged, which stores the same value and announces
    // it. The cycle ends there, as JUCE sends no change when the id and text are already current.
    // A stored 100 has no item, reads back as 0 and is left alone.
    polyphonyCombo_->setSelectedId(hub()->aup()->engineSettings().polyphony, juce::sendNotification);
}

void VoiceSubPanel::paramsChanged(const ParamGroupMask& groups) {
    if (groups.testGroup(group::kAllButLive)) selectStoredPolyphony();
}

void VoiceSubPanel::comboBoxChanged(juce::ComboBox* combo) {
    if (combo != polyphonyCombo_.get()) return;
    const int id = combo->getSelectedId();
    if (!isPolyphonyChoice(id) || hub() == nullptr || hub()->aup() == nullptr) return;
    {
        const AupLock lock(*hub()->aup(), aup_level::kValues);
        hub()->aup()->engineSettings().polyphony = id;
    }
    // The inner scope has released this function's lock before the announcement reaches other
    // listeners.
    notifyParamGroupChanged(true, group::kAllButStatusFigures);
}

void VoiceSubPanel::timerCallback() {
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    const AupLock lock(*hub()->aup(), aup_level::kValues | aup_level::kStatus);
    const int32_t voices = hub()->aup()->engineStatus().totalVoices;
    // A negative count is shown as 0.
    currentPolyphonyLabel_->setText(juce::String(voices > 0 ? voices : 0), juce::dontSendNotification);
}

}  // namespace qndl
