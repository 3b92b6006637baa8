// SPDX-License-Identifier: GPL-3.0-or-later
// Roots of quadratics and cubics in closed form, polished by Newton's
// method on the polynomial itself: the unison's coupled modes solve one
// such polynomial per partial, where the companion matrix's QR iteration
// costs about thirty times as much. The answer is given only where it is
// plainly good (every root distinct and its last Newton step below a few
// units in the last place of the roots' scale); otherwise the caller asks
// the QR iteration, which also handles degenerate coefficient lists.
//
// Threads: model-update
#pragma once

#include <complex>
#include <vector>

namespace qndl {

// The roots of the polynomial with coefficients from the highest power
// down, for degree 2 or 3 with finite, non-zero first and last
// coefficients. False, with roots untouched, for anything else or where
// the polished roots are not clearly converged and separate.
[[nodiscard]] bool smallPolynomialRoots(const std::vector<std::complex<double>>& coefficients,
                                        std::vector<std::complex<double>>& roots);

}  // namespace qndl
