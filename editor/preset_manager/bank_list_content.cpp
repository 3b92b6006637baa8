// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/preset_manager/bank_list_content.h"

#include "bas/notices.h"
#include "editor/preset_filter.h"
#include "presets/presets_manager.h"

#include <algorithm>

namespace qndl {

// Fills the shared toggle list with the library's banks and points its click handling at the
// filter's bank fields. The first rebuild comes before follow, so the toggles exist when signals
// start to arrive.
BankListContent::BankListContent(UILink& link, const XUIElement& element)
    : FilterToggleList(link, element, "bank_filter_button") {
    rebuild();
    follow();
}

void BankListContent::rebuild() {
    clearToggles();
    addToggle(juce::String(), "Factory", juce::String());
    const std::vector<BankEntry>& banks = library().banks.banks;
    // The limit leaves "Factory" out: 120 banks give 101 toggles.
    for (size_t i = 0; i < std::min(banks.size(), kMaxToggles); ++i) {
        // An empty name would share its key with "Factory", and both toggles would tick together.
        QNDL_ASSERT(!banks[i].name.empty());
        const juce::String name = juce::String::fromUTF8(banks[i].name.c_str());
        addToggle(name, name, juce::String());
    }
    finishRebuild();
}

bool& BankListContent::partEnabled(PresetFilter& filter) const { return filter.bankFilterEnabled; }
juce::StringArray& BankListContent::partKeys(PresetFilter& filter) const { return filter.banks; }

}  // namespace qndl
