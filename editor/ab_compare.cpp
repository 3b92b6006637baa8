// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ab_compare.h"

#include "bas/timing.h"
#include "editor/preset_compare.h"
#include "editor/preset_library_view.h"
#include "params/sync/all_user_params_record.h"

#include <utility>

namespace qndl {

// Keeps a second preset beside the edited one and tracks which parameter groups differ. Storing
// replaces B and then compares again, while swapping exchanges the contents in place and tells
// listeners. The creation time is set before the first store, because the update it runs uses that
// time to decide whether B should still follow A.
PresetABCompare::PresetABCompare(UIParamChangeListener* parent)
    : UIParamChangeListener(parent), createdAt_(coarseClockSeconds()) {
    storeCurrent();
}

PresetABCompare::~PresetABCompare() {
    guard_.check();
    changed.disconnectAll();
}

bool PresetABCompare::settling(double now) const {
    // Created at 100 with the editor opened at 103, settling ends at 104; the initial 1e30 leaves
    // only the ten-second limit, so it ends at 110.
    return now - createdAt_ < kSettlingSeconds && now < editorOpenedAt_ + kEditorSettlingSeconds;
}

void PresetABCompare::editorOpened() { editorOpenedAt_ = coarseClockSeconds(); }

void PresetABCompare::copyEditedIntoB() {
    // Without a record to copy, B keeps its content.
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    Aup& aup = *hub()->aup();
    AupLock lock(aup, aup_level::kAll);
    b_.info = aup.presetInfo();
    b_.values = aup.userValues();
}

void PresetABCompare::storeCurrent() {
    copyEditedIntoB();
    update();
}

void PresetABCompare::storeLibraryVersion() {
    const Preset* stored = nullptr;
    if (hub() != nullptr && hub()->aup() != nullptr && hub()->presets() != nullptr) {
        AupLock lock(*hub()->aup(), aup_level::kAll);
        const PresetInfo& info = hub()->aup()->presetInfo();
        stored = hub()->presets()->findLibraryPreset(info.bank, info.name);
    }
    if (stored != nullptr)
        b_ = *stored;
    else
        copyEditedIntoB();
    update();
}

void PresetABCompare::swap() {
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    Aup& aup = *hub()->aup();
    AupLock lock(aup, aup_level::kAll);
    // Info and values move under one lock, so no holder of these locks sees one preset's name with
    // another's values.
    std::swap(b_.info, aup.presetInfo());
    std::swap(b_.values, aup.userValues());
    showingB_ = !showingB_;
    notifyParamGroupChanged(false, group::kAllButStatusFigures);
    changed.emit();
}

void PresetABCompare::paramsChanged(const ParamGroupMask& groups) {
    if (observersRefreshOn(groups)) update();
}

void PresetABCompare::update() {
    const double now = coarseClockSeconds();
    if (settling(now)) {
        copyEditedIntoB();
        differences_.clear();
        return;
    }
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    // The previous set is kept so that `changed` fires only when the differing groups are not the
    // same as before.
    const ParamGroupMask old = differences_;
    differences_.clear();
    Aup& aup = *hub()->aup();
    AupLock lock(aup, aup_level::kAll);
    static_cast<void>(comparePresetParts(groupSelection(group::kAllButStatusFigures), aup.userValues(),
                                         aup.presetInfo(), b_.values, b_.info, differences_));
    if (!(differences_ == old)) changed.emit();
}

}  // namespace qndl
