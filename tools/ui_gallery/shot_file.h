// SPDX-License-Identifier: GPL-3.0-or-later
// Writes one gallery shot as a PNG file, replacing what was there.
// Threads: message (the gallery's shots are taken on it).
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace qndl {

// Writes `shot` to `file` as PNG; false with `error` naming the file when
// the shot is empty or the file cannot be written.
bool writeShotFile(const juce::Image& shot, const juce::File& file, std::string& error);

}  // namespace qndl
