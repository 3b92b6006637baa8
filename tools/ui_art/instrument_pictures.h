// SPDX-License-Identifier: GPL-3.0-or-later
// The 76 x 76 picture of each built-in instrument (the preset information's
// instrument picture), drawn in code from the instrument's outline, the
// same on every theme (a transparent ground) and the same bytes on every
// run. The data files carry them as the blobs "instr_pic/<name>.png" that
// the instruments' records name.
//
// Threads: the drawing thread (the tool's main thread, a test's).
//
// Failure: an unknown name gives a null image; a file that cannot be
// written gives false with the reason.
//     juce::Image grand = drawInstrumentPicture("grand");
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

namespace qndl::art {

inline constexpr int kInstrumentPictureSize = 76;

// The recipe names that have a picture.
std::vector<std::string> instrumentPictureNames();

juce::Image drawInstrumentPicture(const std::string& name);

// Writes <outDir>/<name>.png for every name.
[[nodiscard]] bool drawInstrumentPictures(const std::string& outDir, std::string& error);

}  // namespace qndl::art
