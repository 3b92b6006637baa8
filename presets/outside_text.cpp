// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/outside_text.h"

#include "bas/utf8_text.h"

#include <climits>

namespace qndl {

namespace {

// Turns bytes into JUCE text by two routes: textFromOutside refuses bad input with a reason,
// displayTextFromOutside repairs it. Both end in fromCheckedUtf8, which checks nothing itself and
// so must only get bytes that passed checkOutsideText or came from repairedUtf8.
juce::String fromCheckedUtf8(std::string_view bytes) {
    return juce::String(juce::CharPointer_UTF8(bytes.data()), juce::CharPointer_UTF8(bytes.data() + bytes.size()));
}

}  // namespace

bool textFromOutside(std::string_view bytes, size_t maxBytes, juce::String& text, std::string* reason) {
    text = juce::String();
    // A larger limit is lowered to INT_MAX, the same bound that the display route uses.
    const TextProblem problem = checkOutsideText(bytes, maxBytes < size_t(INT_MAX) ? maxBytes : size_t(INT_MAX));
    if (problem != TextProblem::none) {
        if (reason != nullptr) *reason = describeTextProblem(problem);
        return false;
    }
    text = fromCheckedUtf8(bytes);
    return true;
}

juce::String displayTextFromOutside(std::string_view bytes) {
    if (checkOutsideText(bytes, size_t(INT_MAX)) == TextProblem::none) return fromCheckedUtf8(bytes);
    const std::string repaired = repairedUtf8(bytes);
    return fromCheckedUtf8(repaired);
}

}  // namespace qndl
