// SPDX-License-Identifier: GPL-3.0-or-later
// Comparing rendered pictures with goldens: a pixel differs when one of its
// four channels differs by more than the tolerance; the comparison passes
// while the share of differing pixels stays at or below the limit. On a
// failure the rendered picture and a difference picture (differing pixels
// red, others faded) are written beside the test as <name>.actual.png and
// <name>.diff.png. Goldens live in tests/gui/goldens and are rewritten
// only when LUMO_UPDATE_GOLDENS=1.
//     EXPECT_TRUE(matchesGolden(snapshot, "gallery_day"));
#pragma once

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <string>

namespace qndl::test {

struct ImageTolerance {
    int channel = 2;                // 0..255
    double differingShare = 0.002;  // 0..1
};

// Counts differing pixels (a size mismatch counts every pixel); fills diff
// when given.
int countDifferingPixels(const juce::Image& actual, const juce::Image& expected, int channelTolerance,
                         juce::Image* diff);

testing::AssertionResult imagesMatch(const juce::Image& actual, const juce::Image& expected, const std::string& name,
                                     ImageTolerance tolerance = {});

testing::AssertionResult matchesGolden(const juce::Image& actual, const std::string& name,
                                       ImageTolerance tolerance = {});

std::string goldenPath(const std::string& name);
juce::Image readPng(const std::string& path);
bool writePng(const juce::Image& picture, const std::string& path);

}  // namespace qndl::test
