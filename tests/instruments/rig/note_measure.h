// SPDX-License-Identifier: GPL-3.0-or-later
// Measurements of rendered piano notes: the inharmonicity fitted from the
// partial peaks, the level's decay time, the spectral centroid, levels and
// the sharpness of an onset.
//
// Units: frames at the given rate (Hz), seconds, Hz, dB; B dimensionless.
//
// Failure: a fit without enough partials gives a result with `partials`
// below 3 (and zeros).
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace qndl::test {

struct InharmonicityFit {
    double b = 0.0;      // B of f_n = n f0 sqrt(1 + B n^2)
    double f0 = 0.0;     // Hz
    int partials = 0;    // peaks used
    double first = 0.0;  // Hz, the peak found for partial 1 (0 when none was)

    // The sounding fundamental: f_1 of the fit, or the peak of partial 1
    // where too few partials were found to fit.
    double fundamental() const { return partials >= 3 ? f0 * std::sqrt(1.0 + b) : first; }
};

// Finds the peaks of partials 1..maxPartial of x[from, to) near
// n f0 sqrt(1 + B n^2), starting from the guesses and following the
// running fit up the series (peaks more than 60 dB below the strongest are
// passed over), and regresses (f_n / n)^2 on n^2: the slope is f0^2 B, the
// intercept f0^2 (Rauhala et al. 2007).
InharmonicityFit fitInharmonicity(const std::vector<float>& x, size_t from, size_t to, double rate, double f0Guess,
                                  double bGuess, int maxPartial);

// The level (RMS in 20 ms frames, dB) regressed on time over
// [fromSeconds, toSeconds): the time to fall 60 dB at that slope, s.
double levelDecayT60(const std::vector<float>& x, double rate, double fromSeconds, double toSeconds);

// Levels (dB) at times (s) regressed on time: the time to fall 60 dB at
// that slope, s (1e9 when the level does not fall; 0 for fewer than 3).
double t60OfLevels(const std::vector<double>& seconds, const std::vector<double>& db);

// The amplitude-weighted spectral centroid of x[from, to) (Hann window)
// over lowHz..highHz (the whole band unless given), Hz.
double spectralCentroid(const std::vector<float>& x, size_t from, size_t to, double rate, double lowHz = 0.0,
                        double highHz = 1e9);

// The level of x[from, to) within lowHz <= f < highHz (Hann window, scaled
// so that the whole band gives the RMS level of the span), dB.
double bandLevelDb(const std::vector<float>& x, size_t from, size_t to, double rate, double lowHz, double highHz);

// The level of x[from, to) at one frequency (Hz), Hann windowed: the
// amplitude of a sinusoid there, in dB.
double partialLevelDb(const std::vector<float>& x, size_t from, size_t to, double rate, double frequency);

// The level of one partial (Hz) in 0.25 s Hann windows every 0.1 s over
// [fromSeconds, toSeconds), regressed on time: the partial's T60, s.
double partialT60(const std::vector<float>& x, double rate, double frequency, double fromSeconds, double toSeconds);

// The frequency (Hz) of the partial near `guess` over x[from, to): the
// span moved down by the guess, smoothed over one period of it (which
// cancels the partials at whole multiples of the guess), and the slope of
// its unwrapped phase. Fine to a fraction of a cent over 50 ms of a
// partial that stands within a few hertz of the guess.
double partialFrequency(const std::vector<float>& x, size_t from, size_t to, double rate, double guess);

// The frequency of the strongest peak of x[from, to) within `span` (a
// fraction) either side of guessHz, to a fraction of the window's bin
// (a fine grid of partialLevelDb, refined by a parabola), Hz.
double partialPeakHz(const std::vector<float>& x, size_t from, size_t to, double rate, double guessHz,
                     double span = 0.03);

// The RMS of `x` over that of `reference` in frames of `frameSeconds`
// (linear): two takes of one note that differ by a gain alone (a tremolo)
// give that gain, frame by frame, whatever the waveform.
std::vector<double> envelopeRatio(const std::vector<float>& x, const std::vector<float>& reference, double rate,
                                  double frameSeconds);

struct EnvelopeModulation {
    double rate = 0.0;      // Hz, upward crossings of the mean over the time they span (0 with fewer than 2)
    double troughDb = 0.0;  // the largest over the smallest value, dB
};

// The modulation of a gain track (frames `frameSeconds` apart) over
// [fromSeconds, toSeconds).
EnvelopeModulation envelopeModulation(const std::vector<double>& track, double frameSeconds, double fromSeconds,
                                      double toSeconds);

// RMS of x[from, to) in dB.
double rmsDb(const std::vector<float>& x, size_t from, size_t to);

// The first frame whose magnitude exceeds 1e-4 of the take's peak (the
// size of x when none does).
size_t firstSoundingFrame(const std::vector<float>& x);

// The largest step |x[n] - x[n - 1]| over [from, to).
double largestStep(const std::vector<float>& x, size_t from, size_t to);

}  // namespace qndl::test
