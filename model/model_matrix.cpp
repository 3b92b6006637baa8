// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/model_matrix.h"

#include "bas/notices.h"
#include "bas/product.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <vector>

namespace qndl {

namespace {

// Zeroes matrix entries that are not finite or too large, and finds polynomial roots as the
// eigenvalues of a companion matrix. The two matrix functions share one process-wide flag, so
// whichever meets a bad entry first gives the warning, while the zeroing goes on silently
// afterwards. The two root finders trim the coefficients and run the same QR iteration. They part
// on failure: polynomialRoots ends in a fatal error, tryPolynomialRoots returns false and leaves
// its result empty.
inline constexpr const char* kAssertSource = "frrbmp";

std::atomic<bool> gBadEntryReported{false};

// isfinite is needed beside the range test because NaN compares false with both bounds. A value of
// exactly 400000 of either sign still passes.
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
            // The exchange tests and sets the flag in one step, so two threads that meet bad
            // entries at once still give one warning.
            if (!gBadEntryReported.exchange(true)) {
                warningNotice(
                    "You just ran into the incredible x64 bug ! -- %s TM %d %d %d %d %g -- please let us "
                    "know about it (%s)",
                    name, static_cast<int>(r), static_cast<int>(c), static_cast<int>(rows), static_cast<int>(cols), v,
                    product::kSupportEmail);
            }
            m(r, c) = 0.0;
            // The scan goes on after a bad entry, so the matrix holds no bad entry on return even
            // when the result is false.
            good = false;
        }
    }
    return good;
}

namespace {

// The rows [first, last) outside which column c holds only zeros.
struct RowSpan {
    size_t first = 0, last = 0;
};

RowSpan nonZeroRows(const ModelMatrix& m, size_t c) {
    const size_t rows = gmm::mat_nrows(m);
    RowSpan span{0, rows};
    while (span.first < rows && m(span.first, c) == 0.0) ++span.first;
    while (span.last > span.first && m(span.last - 1, c) == 0.0) --span.last;
    return span;
}

bool allFinite(const ModelMatrix& m) {
    const size_t rows = gmm::mat_nrows(m), cols = gmm::mat_ncols(m);
    for (size_t c = 0; c < cols; ++c)
        for (size_t r = 0; r < rows; ++r)
            if (!std::isfinite(m(r, c))) return false;
    return true;
}

}  // namespace

void gramMatrix(const ModelMatrix& m, ModelMatrix& out) {
    const size_t rows = gmm::mat_nrows(m), cols = gmm::mat_ncols(m);
    QNDL_SPEC_ASSERT(kAssertSource, 105, gmm::mat_nrows(out) == cols);
    QNDL_SPEC_ASSERT(kAssertSource, 106, gmm::mat_ncols(out) == cols);
    // With finite entries a product with a zero is a zero, and adding a zero
    // to the running sum (which starts at +0) leaves it as it is: each entry
    // sums only the rows where both columns can be non-zero, in the same
    // order, and gets the same bits as the sum over every row. The product
    // commutes, so (j, i) is (i, j).
    const bool finite = allFinite(m);
    std::vector<RowSpan> spans(cols, RowSpan{0, rows});
    if (finite)
        for (size_t c = 0; c < cols; ++c) spans[c] = nonZeroRows(m, c);
    for (size_t i = 0; i < cols; ++i) {
        for (size_t j = finite ? i : 0; j < cols; ++j) {
            const size_t first = std::max(spans[i].first, spans[j].first);
            const size_t last = std::min(spans[i].last, spans[j].last);
            double sum = 0.0;
            for (size_t r = first; r < last; ++r) {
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
            if (finite) out(j, i) = sum;
        }
    }
}

namespace {

// The coefficients without leading and trailing zeros.
std::vector<std::complex<double>> trimmedCoefficients(std::vector<std::complex<double>> a) {
    // std::norm is the squared magnitude, so a coefficient such as 1e-170 underflows to 0 and is
    // dropped as well. A NaN does not equal 0 and stays.
    while (!a.empty() && std::norm(a.front()) == 0.0) {
        a.erase(a.begin());
    }
    while (!a.empty() && std::norm(a.back()) == 0.0) {
        a.pop_back();
    }
    return a;
}

// The companion matrix of trimmed coefficients a (degree n = size - 1 > 0):
// row 0 holds -a[i + 1] / a[0], the subdiagonal 1.
gmm::dense_matrix<std::complex<double>> companionMatrix(const std::vector<std::complex<double>>& a) {
    const size_t n = a.size() - 1;
    gmm::dense_matrix<std::complex<double>> companion(n, n);
    for (size_t i = 0; i < n; ++i) {
        // For y^2 - 3y + 2 the coefficients 1, -3, 2 give row 0 as 3, -2 and a single 1 below it;
        // the eigenvalues are the roots 2 and 1. Trimming guarantees that a[0] is not 0.
        companion(0, i) = -a[i + 1] / a[0];
        if (i + 1 < n) {
            companion(i + 1, i) = 1.0;
        }
    }
    return companion;
}

constexpr double kRootTolerance = 3.0 * DBL_EPSILON;

}  // namespace

std::vector<std::complex<double>> polynomialRoots(std::vector<std::complex<double>> a) {
    a = trimmedCoefficients(std::move(a));
    QNDL_ASSERT(!a.empty());
    const size_t n = a.size() - 1;
    std::vector<std::complex<double>> roots(n);
    // A single coefficient left after trimming, as from 5, 0, 0, has no roots to return and would
    // give a 0 x 0 matrix.
    if (n == 0) {
        return roots;
    }
    gmm::dense_matrix<std::complex<double>> companion = companionMatrix(a);
    runMatrixAlgebra([&] { gmm::implicit_qr_algorithm(companion, roots, kRootTolerance); });
    return roots;
}

bool tryPolynomialRoots(const std::vector<std::complex<double>>& coefficients,
                        std::vector<std::complex<double>>& roots) {
    roots.clear();
    const std::vector<std::complex<double>> a = trimmedCoefficients(coefficients);
    if (a.empty()) {
        return false;
    }
    for (const std::complex<double>& c : a) {
        if (!std::isfinite(c.real()) || !std::isfinite(c.imag())) {
            return false;
        }
    }
    const size_t n = a.size() - 1;
    if (n == 0) {
        return true;
    }
    std::vector<std::complex<double>> found(n);
    try {
        gmm::implicit_qr_algorithm(companionMatrix(a), found, kRootTolerance);
    } catch (const gmm::gmm_error&) {
        return false;
    }
    // Finite coefficients do not ensure finite roots: the division by a very small a[0] can
    // overflow in the companion matrix.
    for (const std::complex<double>& r : found) {
        if (!std::isfinite(r.real()) || !std::isfinite(r.imag())) {
            return false;
        }
    }
    roots = std::move(found);
    return true;
}

}  // namespace qndl
