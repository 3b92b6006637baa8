// SPDX-License-Identifier: GPL-3.0-or-later
// The size of a layout element for the panels that stand in for windows
// still to come (layoutSize): the element found from the root along the
// path of names, else the fallback when the link has no layout or the
// layout lacks the element.
// Threads: message
//     setBounds(layoutSize(parent, {"main", "output"}, {0, 0, 624, 206}));
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>

namespace qndl {

class UILink;

juce::Rectangle<int> layoutSize(const UILink* link, std::initializer_list<const char*> path,
                                juce::Rectangle<int> fallback);

}  // namespace qndl
