// SPDX-License-Identifier: GPL-3.0-or-later
// Dense matrices of the model builder (GMM++ dense matrices of double,
// stored column by column) and their guards: entries that are not finite
// or lie beyond +-400000 become 0, and the first such entry of the process
// is reported once as a warning.
//
// Threads: model-update
#pragma once

#include <gmm/gmm.h>

#include <complex>
#include <vector>

namespace qndl {

using ModelMatrix = gmm::dense_matrix<double>;

// Largest magnitude a matrix entry of the model builder may have.
inline constexpr double kMaxMatrixEntry = 400000.0;

// Replaces every entry that is not finite or lies outside the range by 0;
// false when there was one.
bool checkMatrixFinite(ModelMatrix& m, const char* name);

// out = transpose(m) x m, with bad entries stored as 0. out must be K x K
// for a matrix m of K columns.
void gramMatrix(const ModelMatrix& m, ModelMatrix& out);

// The complex roots of the polynomial with coefficients from the highest
// power down (leading and trailing zero coefficients are dropped first, so
// roots at 0 are not returned). At least one coefficient must be non-zero.
std::vector<std::complex<double>> polynomialRoots(std::vector<std::complex<double>> coefficients);

// polynomialRoots without stopping the process: false, with no roots, when
// every coefficient is 0, a coefficient is not finite or the QR iteration
// does not converge (the modal computation then drops the note).
[[nodiscard]] bool tryPolynomialRoots(const std::vector<std::complex<double>>& coefficients,
                                      std::vector<std::complex<double>>& roots);

// Runs a GMM++ computation; a library error is fatal with its text.
template <typename F>
void runMatrixAlgebra(F&& f);

// Forgets that a bad entry was reported (tests only).
void resetMatrixWarningForTests();

}  // namespace qndl

#include "model/model_matrix_inl.h"
