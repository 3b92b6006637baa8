// SPDX-License-Identifier: GPL-3.0-or-later
// One picture layer of a themed component (XUIImageRef): the picture name
// and effect list from the layout, the theme it was loaded for, the
// picture (owned by the picture cache) and the layer's anchor point in
// picture pixels.
// Threads: message
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qndl {

struct XUITheme;

struct XUIImageRef {
    juce::String themeName;
    juce::String pictureName;
    juce::String effects;
    juce::Image* picture = nullptr;  // the cache's; null when the layer has none
    int anchorX = 0;
    int anchorY = 0;

    bool hasPicture() const { return picture != nullptr; }
    // Reloads the picture for another theme (reporting a missing one); a
    // layer without a picture name, or one loaded for this theme's name,
    // stays as it is. The anchor is kept.
    void updateForTheme(const XUITheme& theme);
};

}  // namespace qndl
