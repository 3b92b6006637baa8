// SPDX-License-Identifier: GPL-3.0-or-later
// Arithmetic of SimdVector, four floats at a time over whole groups.
#include "dsp/simd_vector.h"

#include "bas/notices.h"
#include "dsp/vector_ops.h"

namespace qndl {
namespace {

constexpr const char* kAssertSource = "dsp/simd_vector";

}  // namespace

void SimdVector::clear() noexcept { vops::clear(data_, static_cast<size_t>(groups_) * 4u); }

void SimdVector::scale(float f) noexcept { vops::scale(data_, f, static_cast<size_t>(groups_) * 4u); }

void SimdVector::add(const SimdVector& other) noexcept {
    QNDL_SPEC_ASSERT(kAssertSource, 155, other.size_ == size_);
    vops::add(data_, other.data_, static_cast<size_t>(groups_) * 4u);
}

double SimdVector::sumOfSquares() const noexcept { return vops::sumOfSquares(data_, size_); }

float SimdVector::maxAbs() const noexcept { return size_ ? vops::maxAbs(data_, size_) : 0.0f; }

}  // namespace qndl
