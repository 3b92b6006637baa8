// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/image_effects.h"

#include <cstring>

namespace qndl {
namespace {

// The old index a new index reads from, along one axis: indices up to the
// cut stay, the part from the cut on ends at the new edge, and the gap
// repeats the cut. -1 where the old picture has nothing.
int stretchSource(int index, int cut, int oldSize, int newSize) {
    if (oldSize > cut) {
        const int tailStart = newSize - (oldSize - cut);
        if (index >= tailStart) return index - tailStart + cut;
        if (index > cut) return cut;
    }
    return index < oldSize ? index : -1;
}

}  // namespace

void desaturateImage(juce::Image& picture) { picture.desaturate(); }

void overlayImage(juce::Image& picture, juce::Colour colour) {
    const juce::Image mask = picture.createCopy();
    juce::Graphics g(picture);
    g.setColour(colour);
    g.drawImageAt(mask, 0, 0, true);
}

juce::Image stretchImage(const juce::Image& picture, int x, int y, int width, int height) {
    juce::Image result(picture.getFormat(), juce::jmax(1, width), juce::jmax(1, height), true);
    const int oldWidth = picture.getWidth(), oldHeight = picture.getHeight();
    const juce::Image::BitmapData from(picture, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to(result, juce::Image::BitmapData::writeOnly);
    const auto stride = static_cast<size_t>(from.pixelStride);
    for (int row = 0; row < result.getHeight(); ++row) {
        const int sourceRow = stretchSource(row, y, oldHeight, result.getHeight());
        if (sourceRow < 0) continue;
        for (int column = 0; column < result.getWidth(); ++column) {
            const int sourceColumn = stretchSource(column, x, oldWidth, result.getWidth());
            if (sourceColumn < 0) continue;
            std::memcpy(to.getPixelPointer(column, row), from.getPixelPointer(sourceColumn, sourceRow), stride);
        }
    }
    return result;
}

}  // namespace qndl
