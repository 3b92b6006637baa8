// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrogram tool's levels and picture: a sine reads at its level in
// dBFS at its frequency, silence far under the colour range, and the
// picture has one panel per sound.
#include "tools/spectrogram/spectrogram_image.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>

namespace qndl {
namespace {

TEST(SpectrogramImage, ASineReadsAtItsLevelAndThePictureStacksThePanels) {
    // JUCE's font caches, made by the titles, go with its shutdown.
    const juce::ScopedJuceInitialiser_GUI juce;
    const double rate = 44100.0;
    const double hz = 46.0 * rate / 2048.0;  // on a bin of the 2048-sample frame (about 990 Hz)
    std::vector<float> sine(44100);
    for (size_t i = 0; i < sine.size(); ++i) sine[i] = 0.1f * static_cast<float>(std::sin(2.0 * M_PI * hz * i / rate));
    EXPECT_NEAR(spectrogramLevelDb(sine, 4, 2048, 2048, rate, hz), -20.0, 0.2);
    EXPECT_LT(spectrogramLevelDb(sine, 4, 2048, 2048, rate, 8000.0), kSpectrogramTopDb - kSpectrogramRangeDb);
    const juce::Image one = drawSpectrograms({{"a", sine, rate}}, 1.0);
    const juce::Image two = drawSpectrograms({{"a", sine, rate}, {"b", std::vector<float>(100), rate}}, 1.0);
    EXPECT_EQ(two.getWidth(), one.getWidth());
    EXPECT_EQ(two.getHeight(), 2 * one.getHeight());
}

}  // namespace
}  // namespace qndl
