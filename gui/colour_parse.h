// SPDX-License-Identifier: GPL-3.0-or-later
// Colour literals of the layout description and the HTML view: parseColour.
//
// "#rgb" (each digit the high half of its byte, opaque), "#rrggbb"
// (opaque) and "#aarrggbb" (alpha first). Characters that are not
// hexadecimal digits count towards the length but add nothing, so "#zzz"
// is opaque black.
// Threads: message
// Failure: false, and the colour is left opaque blue (0xff0000ff).
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qndl {

inline constexpr juce::uint32 kMissingColourArgb = 0xff0000ffu;

[[nodiscard]] bool parseColour(const juce::String& text, juce::Colour& colour);

}  // namespace qndl
