// SPDX-License-Identifier: GPL-3.0-or-later
// `PresetsManagerView`: the instance's preset manager seen as the preset
// library of the editor-side state (editor/preset_library_view.h).
//
// Threads: message
//
// Failures: as the manager's lookups: null when nothing is found.
#pragma once

#include "editor/preset_library_view.h"

namespace qndl {

class PresetsManager;

class PresetsManagerView : public PresetLibraryView {
public:
    explicit PresetsManagerView(PresetsManager& manager) : manager_(manager) {}

    const Preset* findLibraryPreset(const std::string& bank, const std::string& name) const override;
    // The sample references the manager also gathers are dropped.
    const InstrumentData* instrumentData(const InstrumentId& id) const override;
    sigslot::Signal0& listsChanged() override;

private:
    PresetsManager& manager_;
};

}  // namespace qndl
