// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrogram of a sound as a picture: short-time spectra (Hann
// window, hop of a quarter window) of the first seconds, on a logarithmic
// frequency axis from 20 Hz to 20 kHz, level in dB against full scale
// mapped to a colour ramp over a fixed range, so that takes of different
// velocities compare by colour. Several panels stack in one picture, each
// with its title, a time axis and frequency marks.
//
// Units: seconds, Hz, dBFS; samples as floats of full scale 1.
// Threads: message (JUCE's graphics on the calling thread).
// Failure: none here; an empty sound gives an empty (dark) panel.
//
//   SpectrogramPanel p{"C4, velocity 32", mono, 44100.0};
//   juce::Image picture = drawSpectrograms({p}, 1.0);
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

namespace qndl {

struct SpectrogramPanel {
    std::string title;
    std::vector<float> samples;  // mono
    double rate = 44100.0;
};

inline constexpr double kSpectrogramTopDb = -20.0;
inline constexpr double kSpectrogramRangeDb = 90.0;

// The level (dBFS of a sine's amplitude) of the short-time spectrum at
// frame `frame` (hop `hop`) and frequency `hz`, window `window` samples.
double spectrogramLevelDb(const std::vector<float>& x, size_t frame, size_t hop, size_t window, double rate,
                          double hz);

juce::Image drawSpectrograms(const std::vector<SpectrogramPanel>& panels, double seconds);

}  // namespace qndl
