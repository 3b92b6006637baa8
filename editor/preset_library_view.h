// SPDX-License-Identifier: GPL-3.0-or-later
// `PresetLibraryView`: what the editor-side state needs of an instance's
// preset library: a library preset by bank and name, the data of an
// instrument, and the news that the library lists changed. The instance's
// preset manager answers through `PresetsManagerView`
// (editor/presets_manager_view.h); tests give a small fake.
//
// Threads: message
//
// Failures: a lookup that finds nothing returns null (an instrument that is
// not loaded, a preset the library does not hold).
#pragma once

#include "bas/signals.h"
#include "params/records/instrument_id.h"
#include "params/records/preset.h"

#include <string>

namespace qndl {

struct InstrumentData;

class PresetLibraryView {
public:
    virtual ~PresetLibraryView() = default;

    // The first library preset of that bank and name (byte-wise), or null.
    // Good until the lists change.
    virtual const Preset* findLibraryPreset(const std::string& bank, const std::string& name) const = 0;
    // The loaded data of the instrument (name and variant), or null.
    virtual const InstrumentData* instrumentData(const InstrumentId& id) const = 0;
    // Emitted after every refresh of the library lists.
    virtual sigslot::Signal0& listsChanged() = 0;
};

}  // namespace qndl
