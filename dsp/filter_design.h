// SPDX-License-Identifier: GPL-3.0-or-later
// Filter design: windows, windowed least-squares low passes and shelving
// filters. Frequencies are given as the Parts of the engine use them: FIR
// cut-offs normalised with 1 = Nyquist, shelf corners as a fraction of the
// sample rate.
#pragma once

#include <vector>

namespace qndl {

double besselI0(double x);
// Symmetric windows of n points (n == 1 gives 1).
std::vector<double> hammingWindow(unsigned n);
std::vector<double> kaiserWindow(unsigned n, double beta);

// Low pass of n taps with cut-off h (1 = Nyquist): the least-squares
// design times a Hamming window, normalised to unit gain at DC. h is kept
// within (0, 1]; n == 0 gives no taps.
std::vector<double> designHammingLowpass(unsigned n, double h);

// Low pass for resampling by rateFactor: 2 x lengthFactor x rateFactor + 1
// taps, cut-off 1 / rateFactor, the least-squares design times a Kaiser
// window of the given beta, scaled by rateFactor (so each of the
// rateFactor phases has unit gain at DC).
void designKaiserLowpass(int lengthFactor, int rateFactor, std::vector<double>& taps, double beta);

// First- (order 1) or second-order (order 2) low shelf: gainDb at DC, unity
// at Nyquist and half the gain in dB at the corner frequency (a fraction of
// the sample rate, kept within (0, 0.475]). den = 1, a1 [, a2];
// num = b0, b1 [, b2]. Any other order is a broken invariant.
void designShelvingFilter(double gainDb, double frequency, int order, std::vector<double>& den,
                          std::vector<double>& num);

// The second-order shelf of designShelvingFilter into fixed arrays, without
// allocating (for filters set up on the audio thread at a note start).
void designLowShelf2(double gainDb, double frequency, double den[3], double num[3]);

// A first-order section y = b0 x + b1 x1 - a1 y1.
struct FirstOrderSection {
    double b0 = 1.0;
    double b1 = 0.0;
    double a1 = 0.0;
};
// designShelvingFilter of order 1, checked to give exactly two coefficients
// each with a leading denominator coefficient of 1.
FirstOrderSection designFirstOrderShelf(double gainDb, double frequency);

}  // namespace qndl
