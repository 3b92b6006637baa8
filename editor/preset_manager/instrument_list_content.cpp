// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/preset_manager/instrument_list_content.h"

#include "editor/preset_filter.h"
#include "formats/store/data_file_contents.h"
#include "presets/instrument_identity.h"
#include "presets/presets_manager.h"

#include <algorithm>

namespace qndl {

// Turns the library's instruments into filter toggles. The constructor runs rebuild() itself and
// then follow(), so the toggles exist before following starts. The two overrides at the end hand
// the base class the flag and the key list of PresetFilter that belong to instruments.
InstrumentListContent::InstrumentListContent(UILink& link, const XUIElement& element)
    : FilterToggleList(link, element, "instr_filter_button") {
    rebuild();
    follow();
}

void InstrumentListContent::rebuild() {
    clearToggles();
    const std::vector<InstrumentEntry>& instruments = library().instruments;
    std::string last;
    // The cap counts entries read, not toggles made: skipped variants use it up too.
    for (size_t i = 0; i < std::min(instruments.size(), kMaxToggles); ++i) {
        const InstrumentId& id = instruments[i].id;
        // Only neighbours collapse: names A, A, B, A give three toggles. The test on i lets a
        // first entry with an empty name through, since last starts out empty.
        if (i > 0 && id.name == last) continue;  // a variant of the one before
        last = id.name;
        juce::String tooltip;
        if (const StoredInstrumentData* data = library().findInstrumentData(id))
            tooltip = juce::String::fromUTF8(data->data.info.description.c_str());
        addToggle(juce::String::fromUTF8(id.name.c_str()),
                  juce::String::fromUTF8(getDisplayNameWithoutVariant(id).c_str()), tooltip);
    }
    finishRebuild();
}

bool& InstrumentListContent::partEnabled(PresetFilter& filter) const { return filter.instrumentFilterEnabled; }
juce::StringArray& InstrumentListContent::partKeys(PresetFilter& filter) const { return filter.instruments; }

}  // namespace qndl
