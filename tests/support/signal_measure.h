// SPDX-License-Identifier: GPL-3.0-or-later
// Measurements of test signals: the level and residual of a sine fitted at
// a known frequency, the magnitude at one frequency, spectral centroids
// and peak levels.
#pragma once

#include <cstddef>
#include <vector>

namespace qndl::test {

struct SineFit {
    double amplitude = 0.0;
    double residualRms = 0.0;  // what the fitted sine leaves
};

// Least-squares fit of a sin + b cos (+ c) at frequency f (Hz) over x.
SineFit fitSine(const std::vector<float>& x, double f, double rate);
// The magnitude of x at frequency f (a Goertzel sum scaled to the amplitude
// of a sine at that frequency).
double magnitudeAt(const std::vector<float>& x, double f, double rate);
// The energy-weighted mean frequency of x[from, to) over lowHz..highHz,
// measured at every stepHz (magnitudeAt at each).
double energyCentroid(const std::vector<float>& x, std::size_t from, std::size_t to, double rate, double lowHz,
                      double highHz, double stepHz);
// The amplitude-weighted mean frequency of the given partials of a note in
// x[from, to) (the harmonic centroid): each partial's magnitude read at its
// frequency through a Hann window, so that noise and the room between the
// partials do not count.
double harmonicCentroid(const std::vector<float>& x, std::size_t from, std::size_t to, double rate,
                        const std::vector<double>& partialFrequencies);
double peakOf(const std::vector<float>& x, std::size_t from = 0, std::size_t to = ~std::size_t{0});
double rmsOf(const std::vector<float>& x, std::size_t from = 0, std::size_t to = ~std::size_t{0});
double toDb(double linear);

}  // namespace qndl::test
