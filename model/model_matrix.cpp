// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/model_matrix.h"

#include "bas/notices.h"
#include "bas/product.h"

#include <atomic>
#include <cfloat>
#include <cmath>

namespace qndl {

namespace {

inline constexpr const char* kAssertSource = "frrbmp";

std::atomic<bool> gBadEntryReported{false};

bool entryIsBad(double v) { return !std::isfinite(v) || v < -kMaxMatrixEntry || v > kMaxMatrixEntry; }

}  // namespace

void resetMatrixWarningForTests() { gBadEntryReported.store(false); }

bool checkMatrixFinite(ModelMatrix& m, const char* name) {
    bool good = true;
    const size_t rows = gmm::mat_nrows(m), cols = gmm::mat_ncols(m);
    for (size_t c = 0; c < cols; ++c) {
        for (size_t r = 0; r < rows; ++r) {
            const double v = m(r, c);
            if (!entryIsBad(v)) {
                continue;
            }
            if (!gBadEntryReported.exchange(true)) {
                warningNotice(
                    "You just ran into the incredible x64 bug ! -- %s TM %d %d %d %d %g -- please let us "
                    "know about it (%s)",
                    name, static_cast<int>(r), static_cast<int>(c), static_cast<int>(rows), static_cast<int>(cols), v,
                    product::kSupportEmail);
            }
            m(r, c) = 0.0;
            good = false;
        }
    }
    return good;
}

void gramMatrix(const ModelMatrix& m, ModelMatrix& out) {
    const size_t rows = gmm::mat_nrows(m), cols = gmm::mat_ncols(m);
    QNDL_SPEC_ASSERT(kAssertSource, 105, gmm::mat_nrows(out) == cols);
    QNDL_SPEC_ASSERT(kAssertSource, 106, gmm::mat_ncols(out) == cols);
    for (size_t i = 0; i < cols; ++i) {
        for (size_t j = 0; j < cols; ++j) {
            double sum = 0.0;
            for (size_t r = 0; r < rows; ++r) {
                sum += m(r, i) * m(r, j);
            }
            if (entryIsBad(sum)) {
                if (!gBadEntryReported.exchange(true)) {
                    warningNotice(
                        "Not good: you just ran into the infamous x64 bug ! -- TM %d %d %d %d %g -- please "
                        "let us know about it (%s)",
                        static_cast<int>(i), static_cast<int>(j), static_cast<int>(cols), static_cast<int>(rows), sum,
                        product::kSupportEmail);
                }
                sum = 0.0;
            }
            out(i, j) = sum;
        }
    }
}

std::vector<std::complex<double>> polynomialRoots(std::vector<std::complex<double>> a) {
    while (!a.empty() && std::norm(a.front()) == 0.0) {
        a.erase(a.begin());
    }
    while (!a.empty() && std::norm(a.back()) == 0.0) {
        a.pop_back();
    }
    QNDL_ASSERT(!a.empty());
    const size_t n = a.size() - 1;
    std::vector<std::complex<double>> roots(n);
    if (n == 0) {
        return roots;
    }
    gmm::dense_matrix<std::complex<double>> companion(n, n);
    for (size_t i = 0; i < n; ++i) {
        companion(0, i) = -a[i + 1] / a[0];
        if (i + 1 < n) {
            companion(i + 1, i) = 1.0;
        }
    }
    runMatrixAlgebra([&] { gmm::implicit_qr_algorithm(companion, roots, 3.0 * DBL_EPSILON); });
    return roots;
}

}  // namespace qndl
