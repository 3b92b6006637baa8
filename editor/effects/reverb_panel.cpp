// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/effects/reverb_panel.h"

#include "editor/effects/effect_widgets.h"
#include "editor/effects/reverb_presets.h"
#include "gui/message_presenter.h"
#include "gui/safe_component_ptr.h"
#include "params/sync/param_group.h"

namespace qndl {

// Ties the reverb's widgets to their parameters and keeps the presets button's text in step with
// duration, room and weight. A click opens the preset menu, whose answer goes to
// presetMenuAnswered; that writes the three values and announces the group. The announcement
// returns through paramsChanged to refreshPresetLabel, which reads the values again instead of
// taking them from the menu.
ReverbSubPanel::ReverbSubPanel(UILink* parent, const XUIElement& section) : XUISection(section), UILink(parent) {
    weight_ = addSlider<XUIParamSlider>(*this, parent, section, "reverb_weight_slider", kWeightParam);
    duration_ = addSlider<XUIParamSlider>(*this, parent, section, "reverb_duration_slider", kDurationParam);
    room_ = addSlider<XUIParamSlider>(*this, parent, section, "reverb_dim_slider", kRoomParam);
    presets_ = addButton<XUIButton>(*this, section, "btn_reverb_presets");
    exit_ = addButton<XUIButton>(*this, section, "btn_reverb_exit");
    onOff_ = addButton<XUIParamButton>(*this, section, "btn_reverb_switch2", parent, 68);
    presets_->addListener(this);
    shownDuration_ = shownRoom_ = shownWeight_ = -1.0f;
    refreshPresetLabel();
}

ReverbSubPanel::~ReverbSubPanel() {
    weight_.reset();
    duration_.reset();
    room_.reset();
    presets_.reset();
    exit_.reset();
    onOff_.reset();
}

void ReverbSubPanel::buttonClicked(juce::Button* button) {
    updateLookAndFeelTheme();
    if (button != presets_.get()) return;
    juce::PopupMenu menu;
    // Ids start at 1 because a dismissed popup menu answers 0.
    int id = 1;
    for (const ReverbPreset& preset : reverbPresets()) menu.addItem(id++, preset.name);
    // The callback holds a guarded pointer, not this: if the panel is gone when the answer comes,
    // the cast gives null and the answer is dropped.
    const SafeComponentPtr self(this);
    showMenu(menu, presets_.get(), [self](int result) {
        if (auto* panel = dynamic_cast<ReverbSubPanel*>(self.get())) panel->presetMenuAnswered(result);
    });
}

void ReverbSubPanel::presetMenuAnswered(int result) {
    const auto& presets = reverbPresets();
    if (result < 1 || result > static_cast<int>(presets.size())) return;
    // Answer 12 picks index 11, "hall - audience".
    const ReverbPreset& preset = presets[static_cast<std::size_t>(result - 1)];
    const std::pair<int, float> writes[] = {
        {kWeightParam, preset.weightDb()}, {kDurationParam, preset.duration}, {kRoomParam, preset.roomDimensions}};
    for (const auto& [param, value] : writes)
        if (ParamRef::setFloat(ParamRef(param), hub()->aup(), value)) tellHostOfMenuValue(*this, ParamRef(param));
    // Announced once, after all three writes, so the label is never worked out from a mix of old
    // and new values.
    notifyParamGroupChanged(false, kReverbSettings);
}

void ReverbSubPanel::paramsChanged(const ParamGroupMask& groups) {
    if (groups.testGroup(kReverbSettings)) refreshPresetLabel();
}

void ReverbSubPanel::refreshPresetLabel() {
    float duration = 0.0f, room = 0.0f, weight = 0.0f;
    Aup* aup = hub()->aup();
    // If one value can't be read, the old text and the remembered values stay as they are.
    if (!ParamRef::getFloat(ParamRef(kDurationParam), aup, &duration) ||
        !ParamRef::getFloat(ParamRef(kRoomParam), aup, &room) || !ParamRef::getFloat(ParamRef(kWeightParam), aup, &weight))
        return;
    // An exact comparison is enough, as it only detects change; the tolerance for matching a
    // preset lies in reverbPresetLabel.
    if (duration == shownDuration_ && room == shownRoom_ && weight == shownWeight_) return;
    shownDuration_ = duration;
    shownRoom_ = room;
    shownWeight_ = weight;
    presets_->setButtonText(juce::String(reverbPresetLabel(duration, room, weight)));
}

}  // namespace qndl
