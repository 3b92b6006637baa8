// SPDX-License-Identifier: GPL-3.0-or-later
// The banks of the preset manager's filter (BankListContent): "Factory"
// (the built-in presets' empty bank) first, then the library's first 100
// banks, from the "bank_filter_button" template of "bank_list".
//
// Threads: message
//
// Failures: a library bank without a name is a broken invariant.
//
//     auto banks = std::make_unique<BankListContent>(windowLink, filterView.findSection("bank_list", false, false));
#pragma once

#include "editor/preset_manager/filter_toggle_list.h"

namespace qndl {

class BankListContent : public FilterToggleList {
public:
    BankListContent(UILink& link, const XUIElement& element);
    void rebuild() override;

private:
    bool& partEnabled(PresetFilter& filter) const override;
    juce::StringArray& partKeys(PresetFilter& filter) const override;
};

}  // namespace qndl
