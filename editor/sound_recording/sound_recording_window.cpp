// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/sound_recording/sound_recording_window.h"

#include "editor/ui_manager.h"
#include "editor/window_messages.h"
#include "params/records/user_values.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"
#include "params/table/param_ref.h"

namespace qndl {
namespace {
// Builds the window's buttons and its two panels, and keeps the mode buttons in step with the
// stored output mode. A click on one goes through setMode, which writes the record and then
// announces the change; updateModeButtons reads the value back when the output-mode group is
// flagged. Both work under the record's lock at the values level. The exit button and Escape share
// one request to hide the window.
constexpr int kOutputModeGroup = 66;
constexpr std::uint16_t kOutputModeId = 87;
}  // namespace

SoundRecordingComponent::SoundRecordingComponent(UILink* parent, const XUIElement& section)
    : XUISection(section), UILink(parent) {
    getProperties().set("IsBalloonContainer", true);
    setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
    setOpaque(true);
    const auto addButton = [&](const char* id) {
        auto button = std::make_unique<XUIButton>(section.findButton(id, false));
        button->addListener(this);
        addAndMakeVisible(*button);
        return button;
    };
    micModeButton_ = addButton("btn_mic_mode");
    binauralModeButton_ = addButton("btn_binaural_mode");
    exitButton_ = addButton("btn_output_exit");
    detachButton_ = std::make_unique<DetachButton>(this, manager() != nullptr ? manager()->windowManager() : nullptr);
    detachButton_->setBounds(getLocalBounds());
    addAndMakeVisible(*detachButton_);
    lowerPanel_ = std::make_unique<SRLowerPanel>(parent, section.findSection("output_lower_panel", false, false));
    // The panel has already set its own visibility from the output mode in its constructor;
    // addAndMakeVisible would override that and show it in every mode.
    addChildComponent(*lowerPanel_);
    upperPanel_ = std::make_unique<MicPlacementComponent>(parent, section.findSection("output_upper_panel", false, false));
    addAndMakeVisible(*upperPanel_);
    updateModeButtons();
}

SoundRecordingComponent::~SoundRecordingComponent() {
    micModeButton_.reset();
    binauralModeButton_.reset();
    exitButton_.reset();
    detachButton_.reset();
    lowerPanel_.reset();
    upperPanel_.reset();
}

// With no record the mode stays 0, so neither button is lit; the same holds for a stored mode
// other than 3 or 4. The toggles are set without notification, because a notifying change would
// reach buttonClicked and run setMode again.
void SoundRecordingComponent::updateModeButtons() {
    int mode = 0;
    if (hub() != nullptr && hub()->aup() != nullptr) {
        const AupLock lock(*hub()->aup(), aup_level::kValues);
        mode = hub()->aup()->userValues().outputMode;
    }
    micModeButton_->setToggleState(mode == 3, juce::dontSendNotification);
    binauralModeButton_->setToggleState(mode == 4, juce::dontSendNotification);
    QNDL_ASSERT(micModeButton_->getOptionCount() == 2);
}

void SoundRecordingComponent::setMode(int mode) {
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    const AupLock lock(*hub()->aup(), aup_level::kValues);
    // The value is stored before the announcements below, so a listener that reads the record sees
    // the new mode. The lock lasts until the method returns and so covers them too.
    hub()->aup()->userValues().outputMode = mode;
    // Output Mode is a host parameter: the host hears the switch as one gesture.
    const ParamRef key(kOutputModeId);
    beginParameterChangeGesture(key);
    notifyHostParameterChanged(key);
    endParameterChangeGesture(key);
    notifyParamGroupChanged(false, group::kAllButStatusFigures);
}

void SoundRecordingComponent::buttonClicked(juce::Button* button) {
    if (button == exitButton_.get())
        showSoundRecordingWindow(window_mode::kHide);
    else if (button == micModeButton_.get())
        setMode(3);
    else if (button == binauralModeButton_.get())
        setMode(4);
}

bool SoundRecordingComponent::keyPressed(const juce::KeyPress& key) {
    // Escape counts only without modifiers; for other keys the false result lets JUCE offer the
    // key to the parent component.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && key.getModifiers() == juce::ModifierKeys()) {
        showSoundRecordingWindow(window_mode::kHide);
        return true;
    }
    return false;
}

void SoundRecordingComponent::paramsChanged(const ParamGroupMask& groups) {
    if (groups.testGroup(kOutputModeGroup)) updateModeButtons();
}

}  // namespace qndl
