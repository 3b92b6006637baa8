// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/utf8_text.h"

#include <cstdint>
#include <cstring>

namespace qndl {

namespace {

// Measures one UTF-8 sequence at a time and builds both the check and the repair on that measure.
// A length of 0 means malformed, and a caller has to handle it before advancing, or its loop would
// stand still. The check stops at the first problem, while the repair replaces the byte and goes
// on.
inline constexpr const char* kReplacement = "\xEF\xBF\xBD";

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

size_t utf8SequenceLength(std::string_view bytes) {
    if (bytes.empty()) return 0;
    // Plain char may be signed, which would make bytes from 0x80 negative and break the range
    // tests.
    const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    if (lead < 0x80) return 1;
    size_t length = 0;
    // The allowed range of the second byte narrows overlong forms,
    // surrogates and code points above U+10FFFF away.
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 could begin only overlong forms, so two-byte leads start at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 A0 80 is U+0800, the first code point that needs three bytes; ED A0 80 would be the
        // surrogate U+D800.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (bytes.size() < length) return 0;
    if (at(1) < low || at(1) > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (!continuation(at(i))) return 0;
    return length;
}

TextProblem checkOutsideText(std::string_view bytes, size_t maxBytes) {
    if (bytes.size() > maxBytes) return TextProblem::tooLarge;
    for (size_t i = 0; i < bytes.size();) {
        // Eight plain ASCII bytes at once: none with its top bit set, none 0.
        if (i + 8 <= bytes.size()) {
            uint64_t word;
            std::memcpy(&word, bytes.data() + i, sizeof word);
            constexpr uint64_t kLow = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
            if (((word | ((word - kLow) & ~word)) & kHigh) == 0) {
                i += 8;
                continue;
            }
        }
        if (bytes[i] == '\0') return TextProblem::nul;
        const size_t length = utf8SequenceLength(bytes.substr(i));
        if (length == 0) return TextProblem::invalidUtf8;
        i += length;
    }
    return TextProblem::none;
}

const char* describeTextProblem(TextProblem problem) {
    switch (problem) {
        case TextProblem::none: return "";
        case TextProblem::tooLarge: return "too large";
        case TextProblem::nul: return "holds a NUL character";
        case TextProblem::invalidUtf8: return "not valid UTF-8";
    }
    return "";
}

std::string repairedUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = utf8SequenceLength(bytes.substr(i));
        if (length == 0) {
            text += kReplacement;
            // One byte at a time: E2 82 41 becomes two replacement characters and then "A".
            ++i;
        } else {
            if (bytes[i] != '\0') text.append(bytes.data() + i, length);
            i += length;
        }
    }
    return text;
}

}  // namespace qndl
