// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding PNG and JPEG pictures from bytes with the system's libpng and
// libjpeg, every decoder error caught: broken or hostile picture data gives
// an invalid image, never a crash. (JUCE's own loaders, built against the
// system libraries, return from the libraries' fatal-error hooks, which
// those libraries do not survive.)
// Nothing is shared between calls.
// Failure: an invalid juce::Image.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>

namespace qndl {

enum class PictureKind { kUnknown, kPng, kJpeg };

// By the signature of the bytes.
PictureKind pictureKindOf(const void* data, size_t size);

// ARGB (premultiplied, as JUCE keeps it).
juce::Image decodePng(const void* data, size_t size);
// RGB.
juce::Image decodeJpeg(const void* data, size_t size);

}  // namespace qndl
