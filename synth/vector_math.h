// SPDX-License-Identifier: GPL-3.0-or-later
// Vector exponential, sine and cosine over float arrays, four values per
// SSE2 vector, for the partial governor's coefficients.
//
// Accuracy (checked against the C library in the tests): exp within 3e-7
// relative for arguments in [-87, 88]; arguments are clamped to
// [-87.3, 88.37], so results stay finite and normal. Sine and cosine within
// 3e-7 absolute for |x| <= 600 (three-part reduction by pi/2); larger
// arguments lose accuracy gradually.
// In and out may be the same array; n may be any count.
//
// Threads: any (atomics only)
// Pure functions: no state, no allocation.
#pragma once

namespace qndl::vmath {

void expf(float* out, const float* in, unsigned n) noexcept;
void sinf(float* out, const float* in, unsigned n) noexcept;
void cosf(float* out, const float* in, unsigned n) noexcept;

}  // namespace qndl::vmath
