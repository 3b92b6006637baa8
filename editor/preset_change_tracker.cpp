// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/preset_change_tracker.h"

#include "editor/preset_compare.h"
#include "editor/preset_library_view.h"
#include "params/sync/all_user_params_record.h"

namespace qndl {

// Works out which groups of the edited preset differ from its library counterpart. Parameter
// announcements and library list changes both end in update, which emits only when the mask or the
// library membership changed. The constructor connects first and then refreshes; without a hub
// that refresh does nothing.
PresetChangeTracker::PresetChangeTracker(UIParamChangeListener* parent) : UIParamChangeListener(parent) {
    if (hub() != nullptr && hub()->presets() != nullptr)
        hub()->presets()->listsChanged().connect(this, &PresetChangeTracker::update);
    update();
}

PresetChangeTracker::~PresetChangeTracker() {
    guard_.check();
    changed.disconnectAll();
    disconnectAll();
}

void PresetChangeTracker::paramsChanged(const ParamGroupMask& groups) {
    if (observersRefreshOn(groups)) update();
}

void PresetChangeTracker::update() {
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    const ParamGroupMask old = changed_;
    const bool wasInLibrary = inLibrary_;
    // The comparison only adds groups, so old differences would stay without this.
    changed_.clear();
    Aup& aup = *hub()->aup();
    AupLock lock(aup, aup_level::kAll);
    const PresetInfo& info = aup.presetInfo();
    const Preset* stored =
        hub()->presets() != nullptr ? hub()->presets()->findLibraryPreset(info.bank, info.name) : nullptr;
    if (stored != nullptr) {
        ParamGroupMask selection = groupSelection(group::kAllButStatusFigures);
        selection.setGroup(69, false);  // the note editors' control notes are not the sound
        static_cast<void>(
            comparePresetParts(selection, aup.userValues(), info, stored->values, stored->info, changed_));
    }
    inLibrary_ = stored != nullptr;
    // Membership is tested separately: an unmodified preset that leaves the library has an empty
    // mask before and after.
    if (!(changed_ == old) || inLibrary_ != wasInLibrary) {
        // Set before the emission, so that slots read the new groups.
        reported_ = changed_;
        reported_.setGroup(group::kLiveControls, false);
        changed.emit();
    }
}

}  // namespace qndl
