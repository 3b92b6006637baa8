// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/programs_library.h"

#include "presets/presets_manager.h"

namespace qndl {

std::vector<const Preset*> ProgramsLibrary::presetsInOrder() const {
    std::vector<const Preset*> out;
    out.reserve(presets_.presets.size());
    for (const auto& preset : presets_.presets) out.push_back(preset.get());
    return out;
}

const Preset* ProgramsLibrary::firstPreset() const {
    return presets_.presets.empty() ? nullptr : presets_.firstPreset();
}

bool ProgramsLibrary::hasInstrument(const InstrumentId& id) const { return presets_.findInstrumentData(id) != nullptr; }

const InstrumentData* ProgramsLibrary::instrumentData(const InstrumentId& id) const {
    const StoredInstrumentData* stored = presets_.findInstrumentData(id);
    return stored != nullptr ? &stored->data : nullptr;
}

const Preset* ProgramsLibrary::findPreset(const std::string& bank, const std::string& name) const {
    return presets_.findPreset(bank, name, nullptr);
}

void ProgramsLibrary::applyReferencePreset(const std::string& referenceName, UserValues& values) const {
    presets_.applyReferencePreset(referenceName, values, nullptr);
}

}  // namespace qndl
