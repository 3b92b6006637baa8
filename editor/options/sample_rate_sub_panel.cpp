// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/sample_rate_sub_panel.h"

#include "editor/options/options_page_helpers.h"
#include "gui/balloon_component.h"
#include "gui/component_registry.h"
#include "gui/fake_modal_window_holder.h"
#include "params/engine/engine_settings.h"
#include "params/engine/rate_ratios.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"

namespace qndl {

namespace {

// Builds the rate and buffer widgets from the XUI element and keeps them in step with the engine
// settings and status. refreshRateDisplay reads both under the lock, fills the widgets and the
// advice_ snapshot, and decides whether the warning shows. paramsChanged runs it again,
// comboBoxChanged goes the other way and writes a requested rate, and handleURL turns the latest
// advice_ into a balloon. Selection ids are the ratio index plus one throughout, because a JUCE
// combo box keeps id 0 for "nothing selected".
constexpr int kHelpWidth = 400;

// Negative figures become 0; a plain cast would turn -1 into 4294967295.
uint32_t unsignedOf(int32_t value) { return value > 0 ? static_cast<uint32_t>(value) : 0u; }

}  // namespace

SampleRateSubPanel::SampleRateSubPanel(UILink* parent, const XUIElement& element)
    : XUISection(element), UILink(parent) {
    const XUIElement comboElement = element.findSection("internal_rate", false, false);
    internalRateCombo_ = std::make_unique<juce::ComboBox>(juce::String());
    internalRateCombo_->setBounds(comboElement.getBounds());
    internalRateCombo_->setTooltip(comboElement.getTooltip());
    internalRateCombo_->setTextWhenNoChoicesAvailable("(no choices)");
    internalRateCombo_->addListener(this);
    addAndMakeVisible(*internalRateCombo_);
    internalRateCaption_ = addLabelForControl(*internalRateCombo_, "Internal sample rate");
    hostRateLabel_ = addValueLabel(*this, element.findSection("host_rate", false, false), {});
    hostRateCaption_ = addLabelForControl(*hostRateLabel_, "Host sample rate");
    bufferSizeLabel_ = addValueLabel(*this, element.findSection("buffer_size", false, false), {});
    bufferSizeCaption_ = addLabelForControl(*bufferSizeLabel_, "Buffer size");
    bufferSizeComment_ = std::make_unique<PicoHtmlComponent>();
    // The font comes from the caption, so the caption has to be created first.
    bufferSizeComment_->setFont(bufferSizeCaption_->getFont());
    bufferSizeComment_->setURLHandler(this);
    bufferSizeComment_->setBounds(element.findSection("buffer_size_comment", false, false).getBounds());
    bufferSizeComment_->setJustification(juce::Justification::centredLeft);
    addAndMakeVisible(*bufferSizeComment_);
    // Comes last because the refresh dereferences the combo box, both value labels and the
    // comment. Without a hub it returns at once and they stay empty.
    refreshRateDisplay();
}

SampleRateSubPanel::~SampleRateSubPanel() {
    internalRateCombo_->removeListener(this);
    // The registry forgets a holder that died elsewhere.
    delete help_.get();
}

void SampleRateSubPanel::refreshRateDisplay() {
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    Aup& aup = *hub()->aup();
    {
        const AupLock lock(aup, aup_level::kValues | aup_level::kStatus);
        const EngineSettings& settings = aup.engineSettings();
        const EngineStatus& status = aup.engineStatus();
        const int index = rateRatioIndex(settings);
        // JUCE posts the notifications of clear and setSelectedId and merges them, so
        // comboBoxChanged runs after the lock is released and sees the final id, not the 0 that
        // clear leaves.
        internalRateCombo_->clear(juce::sendNotification);
        for (const InternalRateChoice& choice : internalRateChoices(settings.hostSampleRate))
            internalRateCombo_->addItem(juce::String(choice.rate) + " Hz", choice.id);
        internalRateCombo_->setSelectedId(index + 1, juce::sendNotification);
        hostRateLabel_->setText(juce::String(static_cast<int>(settings.hostSampleRate)) + " Hz",
                                juce::dontSendNotification);
        bufferSizeLabel_->setText(hostBlockText(unsignedOf(status.hostBlockMin), unsignedOf(status.hostBlockMean),
                                                unsignedOf(status.hostBlockMax)),
                                  juce::dontSendNotification);
    }
    {
        const AupLock lock(aup, aup_level::kValues | aup_level::kStatus);
        const EngineSettings& settings = aup.engineSettings();
        const EngineStatus& status = aup.engineStatus();
        const int index = rateRatioIndex(settings);
        // advice_ is a plain copy, so showsWarning below and helpText in handleURL need no lock.
        advice_.engineBlockSize = unsignedOf(settings.blockSize);
        advice_.ratioHostPart = unsignedOf(rateRatioHostPart(index));
        advice_.ratioEnginePart = unsignedOf(rateRatioEnginePart(index));
        advice_.minHostBlock = unsignedOf(status.hostBlockMin);
        advice_.maxHostBlock = unsignedOf(status.hostBlockMax);
        advice_.meanHostBlock = unsignedOf(status.hostBlockMean);
    }
    if (advice_.showsWarning()) {
        if (bufferSizeComment_->getText() != kSuboptimalBufferText) bufferSizeComment_->setText(kSuboptimalBufferText);
        bufferSizeComment_->setVisible(true);
    } else {
        bufferSizeComment_->setVisible(false);
    }
}

void SampleRateSubPanel::paramsChanged(const ParamGroupMask& groups) {
    if (groups.testGroup(group::kAllButLive)) refreshRateDisplay();
}

void SampleRateSubPanel::comboBoxChanged(juce::ComboBox* combo) {
    if (combo != internalRateCombo_.get()) return;
    const int id = combo->getSelectedId();
    // Id 0 means that nothing is selected. The range check also keeps id - 1 a valid ratio index:
    // id 3 stands for ratio index 2.
    if (id < 1 || id > rateRatioCount() || hub() == nullptr || hub()->aup() == nullptr) return;
    {
        // The lock ends with this block, before the notice goes out, because the hub's
        // refreshParam and the listeners take it themselves.
        const AupLock lock(*hub()->aup(), aup_level::kValues);
        EngineSettings& settings = hub()->aup()->engineSettings();
        settings.requestedEngineRate = static_cast<int32_t>(engineRateForRatio(settings.hostSampleRate, id - 1));
    }
    // The sender is left out: a refresh in answer to its own notice would select the item again,
    // and the combo box would report that as another change.
    notifyParamGroupChanged(true, group::kAllButStatusFigures);
}

// Returns true whether or not a balloon opens.
bool SampleRateSubPanel::handleURL(const juce::URL&) {
    const std::string text = advice_.helpText();
    // Without a block quantum or a mean there is no advice to give.
    if (text.empty() || manager() == nullptr) return true;
    auto* help = new PicoHtmlComponent;
    help->setText(juce::String::fromUTF8(text.c_str()));
    help->setMargins(10, 10, 10, 10);
    help->setSize(kHelpWidth, 10);
    help->resizeToFitText();
    auto* balloon = new BalloonComponent;
    balloon->setContentComponent(help, 3);
    auto* holder = new FakeModalWindowHolder(BalloonComponent::findBalloonContainer(this), balloon, true, true, true);
    balloon->pointAtComponent(bufferSizeLabel_.get());
    getComponentRegistry().setComponent(kHelpSlot, holder);
    // Held by a safe pointer because the holder can die before the panel, for example when a
    // second balloon replaces it; the destructor then has nothing left to delete.
    help_ = SafeComponentPtr(holder);
    return true;
}

}  // namespace qndl
