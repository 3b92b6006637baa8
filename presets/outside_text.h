// SPDX-License-Identifier: GPL-3.0-or-later
// The one road from outside bytes (the user's files, the host's state, a
// command line) to JUCE text: the bytes are checked by bas/utf8_text.h
// before a juce::String sees them, since JUCE reads past a UTF-8 sequence
// cut short. Documents use textFromOutside (bad text is a read failure);
// names shown to the user use displayTextFromOutside (a stray byte becomes
// U+FFFD, the file still reads).
//
// Threads: any (no shared state)
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace qndl {

// True with the text when the bytes are outside text within maxBytes;
// otherwise false with a reason ("not valid UTF-8") and the text empty.
[[nodiscard]] bool textFromOutside(std::string_view bytes, size_t maxBytes, juce::String& text,
                                   std::string* reason = nullptr);

// The bytes as text, every stray byte replaced and every NUL dropped.
juce::String displayTextFromOutside(std::string_view bytes);

}  // namespace qndl
