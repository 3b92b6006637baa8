// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/small_polynomial_roots.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

namespace qndl {

namespace {

using Complex = std::complex<double>;

constexpr int kMaxDegree = 3;
constexpr int kPolishSteps = 8;
// A root is converged when Newton's step is this many units in the last
// place of the roots' scale, and distinct when it is this far (relative to
// that scale) from every other root.
constexpr double kConvergedUlps = 4.0;
constexpr double kSeparation = 1e-3;

bool finite(const Complex& c) { return std::isfinite(c.real()) && std::isfinite(c.imag()); }

// The root of p nearest to x, by Newton's method; false when it does not
// settle within the step budget.
bool polish(const Complex* p, int degree, double scale, Complex& x) {
    for (int step = 0; step < kPolishSteps; ++step) {
        Complex value = p[0], slope = 0.0;
        for (int k = 1; k <= degree; ++k) {
            slope = slope * x + value;
            value = value * x + p[k];
        }
        if (value == 0.0) return true;
        if (slope == 0.0) return false;
        const Complex dx = value / slope;
        x -= dx;
        if (!finite(x)) return false;
        if (std::abs(dx) <= kConvergedUlps * DBL_EPSILON * scale) return true;
    }
    return false;
}

// a y^2 + b y + c without cancellation: q = -(b + sign sqrt(disc)) / 2 with
// the sign that adds magnitudes, then q / a and c / q.
void quadraticRoots(Complex a, Complex b, Complex c, Complex* roots) {
    const Complex root = std::sqrt(b * b - 4.0 * a * c);
    const Complex q = -0.5 * (std::real(std::conj(b) * root) >= 0.0 ? b + root : b - root);
    roots[0] = q / a;
    roots[1] = q == 0.0 ? -b / (2.0 * a) : c / q;
}

// y^3 + b y^2 + c y + d (Cardano on the depressed cubic).
void cubicRoots(Complex b, Complex c, Complex d, Complex* roots) {
    const Complex shift = -b / 3.0;
    const Complex p = c - b * b / 3.0;
    const Complex q = (2.0 * b * b * b - 9.0 * b * c + 27.0 * d) / 27.0;
    const Complex root = std::sqrt(q * q / 4.0 + p * p * p / 27.0);
    const Complex w = std::abs(-0.5 * q + root) >= std::abs(-0.5 * q - root) ? -0.5 * q + root : -0.5 * q - root;
    const Complex u = w == 0.0 ? Complex(0.0) : std::pow(w, 1.0 / 3.0);
    const Complex omega(-0.5, 0.5 * std::sqrt(3.0));
    Complex uk = u;
    for (int k = 0; k < 3; ++k) {
        const Complex v = uk == 0.0 ? Complex(0.0) : -p / (3.0 * uk);
        roots[k] = uk + v + shift;
        uk *= omega;
    }
}

}  // namespace

bool smallPolynomialRoots(const std::vector<Complex>& coefficients, std::vector<Complex>& roots) {
    const int degree = static_cast<int>(coefficients.size()) - 1;
    if (degree < 2 || degree > kMaxDegree) return false;
    for (const Complex& c : coefficients)
        if (!finite(c)) return false;
    if (coefficients.front() == 0.0 || coefficients.back() == 0.0) return false;
    std::array<Complex, kMaxDegree + 1> monic{};
    for (int k = 0; k <= degree; ++k) monic[k] = coefficients[k] / coefficients[0];
    std::array<Complex, kMaxDegree> found{};
    if (degree == 2)
        quadraticRoots(1.0, monic[1], monic[2], found.data());
    else
        cubicRoots(monic[1], monic[2], monic[3], found.data());
    double scale = 0.0;
    for (int k = 0; k < degree; ++k) {
        if (!finite(found[k])) return false;
        scale = std::max(scale, std::abs(found[k]));
    }
    if (!(scale > 0.0)) return false;
    for (int k = 0; k < degree; ++k)
        if (!polish(monic.data(), degree, scale, found[k])) return false;
    for (int k = 0; k < degree; ++k)
        for (int j = k + 1; j < degree; ++j)
            if (!(std::abs(found[k] - found[j]) > kSeparation * scale)) return false;
    roots.assign(found.begin(), found.begin() + degree);
    return true;
}

}  // namespace qndl
