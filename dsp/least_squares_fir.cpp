// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/least_squares_fir.h"

#include <gmm/gmm.h>

#include <cmath>

namespace qndl {

namespace {

// Fits a symmetric filter by writing its amplitude as a weighted sum of cosines and solving for
// the weights. The bands are checked first, then band integrals give the matrix and the right side
// of the normal equations. Bands that tile the whole range with one weight need just the diagonal;
// others go through LU factorisation. Both paths end by spreading the cosine weights over mirrored
// taps.
struct Basis {
    unsigned count;  // number of cosine terms
    double offset;   // 0 for an odd tap count, 0.5 for an even one
    double u(unsigned k) const { return k + offset; }
};

// Five taps use the cosines 0, 1 and 2; four taps use 0.5 and 1.5, since their centre falls
// between two taps.
Basis basisFor(unsigned n) { return n % 2 ? Basis{(n - 1) / 2 + 1, 0.0} : Basis{n / 2, 0.5}; }

// Needs one desired value per edge and one weight per pair of edges. Edges must not descend, but
// equal ones pass, so a band may have zero width.
bool bandsValid(const LeastSquaresBands& b) {
    const size_t edges = b.edges.size();
    if (edges == 0 || edges % 2 || b.desired.size() != edges || b.weights.size() != edges / 2)
        return false;
    double last = 0.0;
    for (size_t i = 0; i < edges; ++i) {
        const double e = b.edges[i];
        // The negated range test also rejects NaN edges.
        if (!(e >= last && e <= 1.0) || !std::isfinite(b.desired[i])) return false;
        last = e;
    }
    for (double w : b.weights)
        if (!(w > 0.0) || !std::isfinite(w)) return false;
    return true;
}

// Integral of cos(v w) over [w1, w2].
double cosIntegral(double v, double w1, double w2) {
    // At v = 0 the cosine is 1 and the integral is the width, where the general form would divide
    // 0 by 0.
    return v == 0.0 ? w2 - w1 : (std::sin(v * w2) - std::sin(v * w1)) / v;
}

// Integral of D(w) cos(u w) over one band with D linear from d1 to d2.
double desiredIntegral(double u, double w1, double w2, double d1, double d2) {
    // A band without width adds nothing, and the slope below would divide by its width.
    if (w2 <= w1) return 0.0;
    if (u == 0.0) return 0.5 * (d1 + d2) * (w2 - w1);
    const double slope = (d2 - d1) / (w2 - w1);
    // Integration by parts: the first term takes D at the band ends, the second its constant
    // slope.
    return (d2 * std::sin(u * w2) - d1 * std::sin(u * w1)) / u +
           slope * (std::cos(u * w2) - std::cos(u * w1)) / (u * u);
}

double gram(const Basis& basis, const LeastSquaresBands& b, unsigned k, unsigned l) {
    double sum = 0.0;
    for (size_t band = 0; band < b.weights.size(); ++band) {
        const double w1 = M_PI * b.edges[2 * band], w2 = M_PI * b.edges[2 * band + 1];
        // The product of two cosines is half the sum of the cosines of their difference and sum.
        // Over the full range with weight 1 the diagonal is pi / 2, or pi for the constant term.
        sum += b.weights[band] * 0.5 *
               (cosIntegral(basis.u(k) - basis.u(l), w1, w2) + cosIntegral(basis.u(k) + basis.u(l), w1, w2));
    }
    return sum;
}

double rightSide(const Basis& basis, const LeastSquaresBands& b, unsigned k) {
    double sum = 0.0;
    for (size_t band = 0; band < b.weights.size(); ++band)
        sum += b.weights[band] * desiredIntegral(basis.u(k), M_PI * b.edges[2 * band],
                                                 M_PI * b.edges[2 * band + 1], b.desired[2 * band],
                                                 b.desired[2 * band + 1]);
    return sum;
}

// Bands that tile 0 .. 1 with one weight make the basis orthogonal.
bool orthogonalCase(const LeastSquaresBands& b) {
    // The comparisons are exact, so a tiny gap between bands is enough to choose the general path.
    if (b.edges.front() != 0.0 || b.edges.back() != 1.0) return false;
    for (size_t band = 1; band < b.weights.size(); ++band)
        if (b.edges[2 * band] != b.edges[2 * band - 1] || b.weights[band] != b.weights[0])
            return false;
    return true;
}

void tapsFromAmplitude(unsigned n, const Basis& basis, const std::vector<double>& a,
                       std::vector<double>& taps) {
    taps.assign(n, 0.0);
    if (n % 2) {
        const unsigned mid = (n - 1) / 2;
        // The constant term belongs to the centre tap alone. Every other cosine comes from two
        // mirrored taps, each holding half: with five taps, a[1] goes to taps 1 and 3, a[2] to
        // taps 0 and 4.
        taps[mid] = a[0];
        for (unsigned k = 1; k < basis.count; ++k) taps[mid + k] = taps[mid - k] = 0.5 * a[k];
    } else {
        const unsigned half = n / 2;
        // With four taps, a[0] is shared by taps 1 and 2, a[1] by taps 0 and 3.
        for (unsigned k = 0; k < basis.count; ++k) taps[half + k] = taps[half - 1 - k] = 0.5 * a[k];
    }
}

}  // namespace

namespace detail {

bool designLeastSquaresFirDense(unsigned n, const LeastSquaresBands& bands, std::vector<double>& taps) {
    taps.clear();
    if (n < 1 || !bandsValid(bands)) return false;
    const Basis basis = basisFor(n);
    const unsigned m = basis.count;
    gmm::dense_matrix<double> g(m, m);
    std::vector<double> r(m), a(m);
    for (unsigned k = 0; k < m; ++k) {
        r[k] = rightSide(basis, bands, k);
        for (unsigned l = 0; l < m; ++l) g(k, l) = gram(basis, bands, k, l);
    }
    gmm::lapack_ipvt pivots(m);
    // A zero pivot makes the system singular. The last pivot is also tested by size, since the
    // solve divides by it.
    if (gmm::lu_factor(g, pivots) != 0 || std::fabs(g(m - 1, m - 1)) < 1e-300) return false;
    gmm::lu_solve(g, pivots, a, r);
    // Checked before the taps are filled, so a failure leaves them empty.
    for (double v : a)
        if (!std::isfinite(v)) return false;
    tapsFromAmplitude(n, basis, a, taps);
    return true;
}

}  // namespace detail

bool designLeastSquaresFir(unsigned n, const LeastSquaresBands& bands, std::vector<double>& taps) {
    taps.clear();
    // The checks must come first: the test for the orthogonal case reads the first and last edge,
    // which an empty list lacks.
    if (n < 1 || !bandsValid(bands)) return false;
    if (!orthogonalCase(bands)) return detail::designLeastSquaresFirDense(n, bands, taps);
    const Basis basis = basisFor(n);
    std::vector<double> a(basis.count);
    // Each weight is independent here. Three taps with a cut-off of 0.5 give a[0] = 0.5 and a[1] =
    // 2 / pi, so the taps are 0.318, 0.5, 0.318.
    for (unsigned k = 0; k < basis.count; ++k)
        a[k] = rightSide(basis, bands, k) / gram(basis, bands, k, k);
    tapsFromAmplitude(n, basis, a, taps);
    return true;
}

}  // namespace qndl
