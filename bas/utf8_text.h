// SPDX-License-Identifier: GPL-3.0-or-later
// Checking text that comes from outside the program (the user's files, the
// host) before any text class sees it: well-formed UTF-8 (no overlong
// forms, no surrogates, nothing above U+10FFFF, no sequence cut short), no
// NUL inside, and a size bound. JUCE's text classes take UTF-8 as valid
// without looking, so every byte they are given from outside passes here
// first (presets/outside_text.h is the road to them).
//
// Threads: any (no state)
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qndl {

enum class TextProblem { none, tooLarge, nul, invalidUtf8 };

// The first problem of the bytes as outside text, or none.
TextProblem checkOutsideText(std::string_view bytes, size_t maxBytes);

// A short English reason ("not valid UTF-8"), "" for none.
const char* describeTextProblem(TextProblem problem);

// The length of the well-formed UTF-8 sequence at the start of the bytes
// (1 to 4), or 0 when they do not begin one.
size_t utf8SequenceLength(std::string_view bytes);

// The bytes with every byte that begins no well-formed sequence replaced by
// U+FFFD and every NUL dropped: for names shown to the user, where a stray
// byte of an old file must not lose the file.
std::string repairedUtf8(std::string_view bytes);

}  // namespace qndl
