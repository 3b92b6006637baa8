// SPDX-License-Identifier: GPL-3.0-or-later
// The modes of a struck bar: the partial ratios of a uniform free-free bar
// (the roots of cos x cosh x = 1; 1 : 2.756 : 5.404 : 8.933 ...), those of
// a bar tuned by its undercut arch to chosen ratios, and the length of the
// closed tube that resonates a bar's fundamental.
//
// Threads: build tool and tests (one thread).
//
// Units: ratios to mode 1; Hz, metres.
//
// Failure: none (counts under 1 give empty lists).
#pragma once

#include <vector>

namespace qndl::instruments {

// beta_n L of the first `count` modes of a free-free bar (4.730, 7.853,
// 10.996, 14.137, then (2n + 1) pi / 2 to within 1e-6).
std::vector<double> freeFreeBarRoots(int count);
// Their frequency ratios to mode 1, (beta_n / beta_1)^2.
std::vector<double> freeFreeBarRatios(int count);
// A bar tuned by its arch: modes 1 .. N at the given ratios (the arch
// lowers mode 1 most, the undercut's depth and length place the next
// ones); the modes above keep a uniform bar's spacing from the last tuned
// one (so the list keeps ascending).
std::vector<double> tunedBarRatios(const std::vector<double>& tuned, int count);
// The length of a tube closed at its far end whose first resonance is f0,
// less the open end's correction for a tube of that radius (m).
double closedTubeLength(double f0, double radius);

}  // namespace qndl::instruments
