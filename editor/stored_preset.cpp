// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/stored_preset.h"

#include "editor/preset_library_view.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"

namespace qndl {

namespace {
// The note editors' control-note list: a working aid, not part of the sound.
constexpr int kControlNotesGroup = 69;
}  // namespace

// The result only tells whether the library's version was found; `stored` is filled either way.
bool readStoredPreset(Aup& stored, const Aup& edited, const PresetLibraryView* library) {
    // The full copy comes first, since the bank and name searched for below are read from it.
    Aup::copyLevelsFrom(stored, edited, aup_level::kAll);
    if (library == nullptr) return false;
    const AupLock lock(stored, aup_level::kValues | aup_level::kPedals);
    const PresetInfo& info = stored.presetInfo();
    const Preset* preset = library->findLibraryPreset(info.bank, info.name);
    if (preset == nullptr || preset->values.defaultsPending) return false;
    ParamGroupMask mask;
    mask.setGroup(group::kAllButStatusFigures);
    // Cleared after the wide group is set; the other way round the control notes would be switched
    // on again.
    mask.setGroup(kControlNotesGroup, false);
    mask.copyUserValues(preset->values, stored);
    mask.copyPresetInfo(preset->info, stored);
    return true;
}

}  // namespace qndl
