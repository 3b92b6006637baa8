// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/preset_loading.h"

#include "bas/cfile_ustream.h"
#include "bas/notices.h"
#include "bas/regular_file.h"
#include "editor/freeze_filter.h"
#include "editor/notifications.h"
#include "editor/ui_link.h"
#include "formats/preset/fxp_file.h"
#include "formats/preset/preset_ops.h"
#include "params/sync/all_user_params_record.h"
#include "presets/instrument_identity.h"
#include "presets/presets_manager.h"

#include <filesystem>
#include <system_error>

namespace qndl {

namespace {

// Turns a preset from the library or from an FXP file into the live one. Both routes obtain a
// Preset and hand it to loadPreset, which alone writes to the Aup. It checks the instrument first,
// completes a private copy of the values next, and takes the lock only for the final copy through
// a group mask. Listeners are told after the lock is released. Failures go out through the link as
// notifications and come back as false.
constexpr int32_t kUntilDismissed = -1;
constexpr int32_t kFileErrorSeconds = 10;
constexpr int32_t kRepeatGuardSeconds = 5;

}  // namespace

std::string presetLabel(const std::string& name, const std::string& bank) {
    if (name.empty() && bank.empty()) return "(empty)";
    return bank.empty() ? name : name + " (" + bank + ")";
}

PresetLoader::PresetLoader(PresetsManager& library, UILink& link, const FreezeFilter* freezeFilter)
    : library_(library), link_(link), freezeFilter_(freezeFilter) {}

bool PresetLoader::loadPreset(const Preset* preset, bool useFreezeFilter) {
    if (preset == nullptr) return false;
    const InstrumentId& instrument = preset->values.instrument;
    // Tested before anything is written, so a refused preset leaves the live one as it was.
    if (findInstrumentEntry(library_.instruments, instrument) == nullptr) {
        link_.postNotification({kUntilDismissed, kRepeatGuardSeconds,
                                "The preset " + presetLabel(preset->info.name, preset->info.bank) +
                                    " could not be loaded because it depends on an unavailable instrument: " +
                                    getDisplayName(instrument) + ".",
                                -1});
        return false;
    }
    // Works on a copy because the two completion steps below modify the values, while the caller's
    // preset is const.
    UserValues values = preset->values;
    bool exact = false;
    library_.applyReferencePreset(preset->info.referenceName, values, &exact);
    // The flag is read from the copy after the reference preset has been applied, so the order of
    // the two steps matters. Without stored data for the instrument, a null pointer is passed on.
    if (values.defaultsPending) {
        const StoredInstrumentData* data = library_.findInstrumentData(values.instrument);
        UserValues::applyInstrumentDefaults(values, data != nullptr ? &data->data : nullptr);
    }

    QNDL_ASSERT(link_.hub() != nullptr && link_.hub()->aup() != nullptr);
    Aup& aup = *link_.hub()->aup();
    {
        // Level 2 comes with level 0 wherever user values are written.
        AupLock lock(aup, aup_level::kValues | aup_level::kPedals);
        ParamGroupMask mask;
        if (useFreezeFilter) {
            if (freezeFilter_ != nullptr) freezeFilter_->applyToMask(mask);
            // The filter marks the groups to keep, and the toggle turns that into the groups to
            // write. If it marks groups 3 and 7, those two are left out and the rest are copied. A
            // null filter marks nothing, so the toggle selects them all.
            mask.toggleGroup(group::kAll);
        } else {
            mask.setGroup(group::kAll);
        }
        mask.copyPresetInfo(preset->info, aup);
        mask.copyUserValues(values, aup);
    }
    // Sent outside the lock's scope because listeners read the Aup again: CurrentPresetInfoView,
    // for one, takes a lock of its own in updateInfo.
    link_.notifyParamGroupChanged(false, group::kAllButStatusFigures);
    return true;
}

void PresetLoader::reportFileError(const FilePath& path, const std::string& error) {
    link_.postNotification(
        {kFileErrorSeconds, kRepeatGuardSeconds, "Could not read " + path.componentFromEnd(0) + ": " + error, -1});
}

bool PresetLoader::loadPresetFile(const FilePath& path) {
    // The FXP reader takes only a file path named *.fxp; anything else a
    // user can drop is refused here rather than trusted to it.
    if (path.isEmpty() || path.isInvalid() || path.isFolder() || !path.hasExtension("fxp")) {
        reportFileError(path, "not an FXP preset file");
        return false;
    }
    // Opening a FIFO or a device for reading would wait for a writer that
    // never comes; only a regular file is opened.
    if (!isRegularFile(path.toString())) {
        // The overload with an error code does not throw. It gives false when the query itself
        // fails, so that case is reported as a missing file.
        std::error_code ignored;
        reportFileError(path, std::filesystem::exists(path.toString(), ignored) ? "not a regular file"
                                                                                : "the file does not exist");
        return false;
    }
    Preset preset;
    setFilePath(preset.info, path);
    std::string error;
    {
        CFileUStream stream;
        if (!stream.open(path.toString(), "rb")) {
            error = stream.errorText();
            // From here on an empty error means success, so a failed open must leave some text
            // even when the stream offers none.
            if (error.empty()) error = "the file could not be opened";
        } else {
            loadFxp(preset, stream, error);
        }
        stream.close();
    }
    if (!error.empty()) {
        reportFileError(path, error);
        return false;
    }
    // Set after reading, so the file's name wins over a name that loadFxp may have stored.
    preset.info.name = path.baseNameFromEnd(0);
    return loadPreset(&preset, false);
}

bool PresetLoader::loadPresetByBankAndName(const std::string& bank, const std::string& name) {
    // A failed search gives null, which loadPreset turns into false.
    return loadPreset(library_.findPreset(bank, name, nullptr), true);
}

}  // namespace qndl
