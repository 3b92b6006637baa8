// SPDX-License-Identifier: GPL-3.0-or-later
// The instruments of the preset manager's filter (InstrumentListContent):
// one toggle per run of variants of an instrument among the library's
// first 100 available instruments, named without its variant, its tooltip
// the instrument's description, from the "instr_filter_button" template of
// "instr_list". A toggle without a name does nothing.
//
// Threads: message
//
//     auto instruments = std::make_unique<InstrumentListContent>(windowLink, view.findSection("instr_list", false, false));
#pragma once

#include "editor/preset_manager/filter_toggle_list.h"

namespace qndl {

class InstrumentListContent : public FilterToggleList {
public:
    InstrumentListContent(UILink& link, const XUIElement& element);
    void rebuild() override;

private:
    bool& partEnabled(PresetFilter& filter) const override;
    juce::StringArray& partKeys(PresetFilter& filter) const override;
    bool acceptsKey(const juce::String& key) const override { return key.isNotEmpty(); }
};

}  // namespace qndl
