// SPDX-License-Identifier: GPL-3.0-or-later
// One theme of the layout description (XUITheme): a name that is also the
// folder of its pictures and colour file ("ui/<name>/"), its named colours
// and the earlier theme its missing pictures come from.
// Threads: message
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace qndl {

struct XUITheme {
    juce::String name;
    // Colour names compare exactly.
    std::map<juce::String, juce::Colour> colours;
    // An earlier theme of the same description, or null; used for pictures only.
    const XUITheme* fallback = nullptr;
};

}  // namespace qndl
