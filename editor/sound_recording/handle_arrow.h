// SPDX-License-Identifier: GPL-3.0-or-later
// The arrow a placement handle shows (makeHandleArrow): a shaft 3 px wide
// with a head 8 px wide, tip 12 px along, optionally headed at both ends.
// From `from` towards `to`: straight when the two lie more than 1000 px
// apart, else bent on the circle around `to` through `from` (the arrow
// then turns about `to`, as the angle handle does about the head).
// Threads: message
//
//     juce::Path arrow;
//     makeHandleArrow(arrow, marker, head, true);
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qndl {

void makeHandleArrow(juce::Path& path, juce::Point<float> from, juce::Point<float> to, bool doubleHeaded);

}  // namespace qndl
