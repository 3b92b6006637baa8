// SPDX-License-Identifier: GPL-3.0-or-later
// The names the editor shows for the MIDI-mapping actions
// (getMidiActionDisplayName): "SetParameter" reads "Set parameter",
// "Compare" "A/B switch", ...; an unknown id is shown as it is.
// Threads: any (a constant table)
//     button.setButtonText(getMidiActionDisplayName(rule.action.name));
#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace qndl {

juce::String getMidiActionDisplayName(const std::string& actionId);

}  // namespace qndl
