// SPDX-License-Identifier: GPL-3.0-or-later
// The picture effects of the layout description, one call each:
// desaturation, a colour laid over the picture through its alpha channel,
// and a nine-patch stretch with a one-pixel centre column and row.
// Sizes and positions in pixels.
// Threads: message
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qndl {

// Each pixel's red, green and blue become their mean.
void desaturateImage(juce::Image& picture);

// Lays the colour over every pixel with the strength of the pixel's alpha
// times the colour's alpha: an opaque colour gives a flat silhouette.
void overlayImage(juce::Image& picture, juce::Colour colour);

// A new picture of width x height (same pixel format, transparent where the
// old one does not reach): the old columns before x and the old rows before
// y stay, the old columns from x on and rows from y on end at the new right
// and bottom edges, and column x and row y fill the gap between.
juce::Image stretchImage(const juce::Image& picture, int x, int y, int width, int height);

}  // namespace qndl
