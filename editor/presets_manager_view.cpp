// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/presets_manager_view.h"

#include "presets/presets_manager.h"

#include <vector>

namespace qndl {

// Forwards the editor's library lookups to the preset manager and reduces each answer to a plain
// pointer, null when nothing was found.
const Preset* PresetsManagerView::findLibraryPreset(const std::string& bank, const std::string& name) const {
    return manager_.findPreset(bank, name, nullptr);
}

const InstrumentData* PresetsManagerView::instrumentData(const InstrumentId& id) const {
    const StoredInstrumentData* stored = nullptr;
    std::vector<SampleReference> references;
    // The call's own result is dropped: `stored` starts as null, so it alone decides the answer.
    static_cast<void>(manager_.getInstrumentData(id, stored, references));
    return stored != nullptr ? &stored->data : nullptr;
}

sigslot::Signal0& PresetsManagerView::listsChanged() { return manager_.listsChanged; }

}  // namespace qndl
