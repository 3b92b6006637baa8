// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/effects/tremolo_panel.h"

#include "editor/effects/effect_widgets.h"
#include "gui/message_presenter.h"
#include "gui/safe_component_ptr.h"
#include "params/sync/param_group.h"

namespace qndl {
namespace {
// Ties the tremolo's widgets to their parameters and keeps the sync button's text equal to the
// stored sync value. The button's menu answers into syncMenuAnswered, which stores the choice,
// tells the host and announces the change; the text then follows through paramsChanged and
// refreshSyncLabel.
constexpr int kTremoloSettings = 95;
}  // namespace

TremoloSubPanel::TremoloSubPanel(UILink* parent, const XUIElement& section)
    : XUISection(section), UILink(parent) {
    depth_ = addSlider<XUIParamSlider>(*this, parent, section, "tremolo_depth_slider", 73);
    rate_ = addSlider<XUIParamSlider>(*this, parent, section, "tremolo_speed_slider", 74);
    mono_ = addButton<XUIParamButton>(*this, section, "tremolo_mono_switch", parent, 75);
    sync_ = addButton<XUIButton>(*this, section, "btn_tremolo_sync");
    exit_ = addButton<XUIButton>(*this, section, "btn_tremolo_exit");
    onOff_ = addButton<XUIParamButton>(*this, section, "btn_tremolo_switch2", parent, 72);
    sync_->addListener(this);
    // Lies outside the 25 choices, so the refresh below sets the text for whichever of them is
    // stored.
    shownSync_ = -1;
    refreshSyncLabel();
}

TremoloSubPanel::~TremoloSubPanel() {
    depth_.reset();
    rate_.reset();
    mono_.reset();
    sync_.reset();
    exit_.reset();
    onOff_.reset();
}

void TremoloSubPanel::buttonClicked(juce::Button* button) {
    if (button != sync_.get()) return;
    updateLookAndFeelTheme();
    const ParamRef sync(kSyncParam);
    juce::PopupMenu menu;
    // Item ids are the value plus one, which keeps 0 free for a dismissed menu.
    for (int v = 0; v < kSyncChoices; ++v) menu.addItem(v + 1, juce::String(sync.valueToText(v, true)));
    // Guards against an answer that arrives after the panel was deleted.
    const SafeComponentPtr self(this);
    showMenu(menu, sync_.get(), [self](int result) {
        if (auto* panel = dynamic_cast<TremoloSubPanel*>(self.get())) panel->syncMenuAnswered(result);
    });
}

void TremoloSubPanel::syncMenuAnswered(int result) {
    if (result < 1 || result > kSyncChoices) return;
    const ParamRef sync(kSyncParam);
    // When the store fails, neither the host nor the other views are told.
    if (!ParamRef::setInt(sync, hub()->aup(), result - 1)) return;
    tellHostOfMenuValue(*this, sync);
    notifyParamGroupChanged(false, group::kAllButStatusFigures);
}

void TremoloSubPanel::paramsChanged(const ParamGroupMask& groups) {
    if (groups.testGroup(kTremoloSettings)) refreshSyncLabel();
}

void TremoloSubPanel::refreshSyncLabel() {
    const ParamRef sync(kSyncParam);
    int value = 0;
    // The comparison runs only after a successful read; an unchanged value leaves the button
    // untouched.
    if (!ParamRef::getInt(sync, hub()->aup(), &value) || value == shownSync_) return;
    shownSync_ = value;
    sync_->setButtonText(juce::String(sync.valueToText(value, true)));
}

}  // namespace qndl
