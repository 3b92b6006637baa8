// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/programs_library.h"

#include "presets/preset_order.h"
#include "presets/presets_manager.h"

#include <algorithm>

namespace qndl {

// Answers questions about one preset library by forwarding them to its manager, keeping no list or
// cache, so each answer reflects the manager as it is at that call. Preset pointers in the sorted
// and first-preset results refer to objects the manager owns, and are usable only while it keeps
// them.
std::vector<const Preset*> ProgramsLibrary::presetsInOrder() const {
    std::vector<Preset*> all;
    all.reserve(manager_.presets.size());
    for (const auto& p : manager_.presets) all.push_back(p.get());
    std::stable_sort(all.begin(), all.end(), PresetLess(&manager_.instruments, PresetLess::kByInstrument));
    return std::vector<const Preset*>(all.begin(), all.end());
}

const Preset* ProgramsLibrary::firstPreset() const {
    // The front of the manager's own list, which need not be the front of the sorted list.
    return manager_.presets.empty() ? nullptr : manager_.presets.front().get();
}

bool ProgramsLibrary::hasInstrument(const InstrumentId& id) const {
    return findInstrumentEntry(manager_.instruments, id) != nullptr;
}

const InstrumentData* ProgramsLibrary::instrumentData(const InstrumentId& id) const {
    if (manager_.shared == nullptr) return nullptr;
    const StoredInstrumentData* stored = manager_.findInstrumentData(id);
    // Points into the stored entry; nothing is copied.
    return stored ? &stored->data : nullptr;
}

const Preset* ProgramsLibrary::findPreset(const std::string& bank, const std::string& name) const {
    return manager_.findPreset(bank, name, nullptr);
}

void ProgramsLibrary::applyReferencePreset(const std::string& referenceName, UserValues& values) const {
    if (manager_.presets.empty()) return;
    manager_.applyReferencePreset(referenceName, values, nullptr);
}

}  // namespace qndl
