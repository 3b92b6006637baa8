// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/colour_parse.h"

namespace qndl {

// Turns a colour literal into an opaque or alpha-carrying colour, with the number of characters
// after the '#' choosing the format.
bool parseColour(const juce::String& text, juce::Colour& colour) {
    colour = juce::Colour(kMissingColourArgb);
    if (text.isEmpty() || text[0] != '#') return false;
    const juce::String digits = text.substring(1);
    // Read as JUCE reads hexadecimal text: other characters are skipped.
    const auto value = static_cast<juce::uint32>(digits.getHexValue32());
    juce::uint32 argb = 0;
    switch (digits.length()) {
    case 3: {
        // Each digit lands in the upper four bits of its byte and the lower four stay zero: "#f80"
        // gives 0xfff08000, not 0xffff8800.
        const juce::uint32 r = (value >> 8) & 0xf, g = (value >> 4) & 0xf, b = value & 0xf;
        argb = 0xff000000u + (r << 20) + (g << 12) + (b << 4);
        break;
    }
    case 6:
        argb = 0xff000000u + (value & 0xffffffu);
        break;
    case 8:
        argb = value;
        break;
    default:
        return false;
    }
    colour = juce::Colour(argb);
    return true;
}

}  // namespace qndl
