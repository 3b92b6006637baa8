// SPDX-License-Identifier: GPL-3.0-or-later
// Least-squares linear-phase FIR design.
//
// Finds the symmetric filter of n taps whose amplitude response is closest,
// in the weighted squared sense, to a piecewise-linear desired response over
// a set of bands. Frequencies are normalised with 1 = Nyquist; band k spans
// edges[2k] .. edges[2k+1] with desired values desired[2k] .. desired[2k+1]
// and weight weights[k]. The normal equations are solved by LU
// factorisation; when the bands cover 0 .. 1 without a gap and with one
// weight, the cosine basis is orthogonal and the equations are diagonal,
// which is solved directly (this is the usual case of windowed designs and
// keeps long resampling filters cheap).
#pragma once

#include <vector>

namespace qndl {

struct LeastSquaresBands {
    std::vector<double> edges;
    std::vector<double> desired;
    std::vector<double> weights;
};

// Returns false (and leaves taps empty) for n < 1, malformed bands or a
// singular system.
[[nodiscard]] bool designLeastSquaresFir(unsigned n, const LeastSquaresBands& bands, std::vector<double>& taps);

namespace detail {
// The general path, always through the normal equations (for tests).
[[nodiscard]] bool designLeastSquaresFirDense(unsigned n, const LeastSquaresBands& bands,
                                std::vector<double>& taps);
}  // namespace detail

}  // namespace qndl
