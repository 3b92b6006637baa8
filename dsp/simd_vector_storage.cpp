// SPDX-License-Identifier: GPL-3.0-or-later
// Storage of SimdVector: allocation, views, growth and exchange.
#include "dsp/simd_vector.h"

#include "bas/notices.h"
#include "dsp/vector_ops.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace qndl {
namespace {

// Manages the memory behind SimdVector: aligned, zeroed groups of four floats for owning vectors,
// and borrowed caller memory for views. The owning_ flag decides whether storage is freed and
// whether it may be replaced. Copies go through assign and resize, which reuse capacity when it
// suffices, while moves and swap only hand over pointers.
constexpr const char* kAssertSource = "dsp/sive";

// Zero groups give a null pointer, which std::free accepts, so empty vectors need no special case.
float* allocateGroups(unsigned groups) {
    if (groups == 0) return nullptr;
    void* p = nullptr;
    if (posix_memalign(&p, 16, static_cast<size_t>(groups) * 4u * sizeof(float)) != 0 || !p)
        fatalError("bad_alloc");
    vops::clear(static_cast<float*>(p), static_cast<size_t>(groups) * 4u);
    return static_cast<float*>(p);
}

}  // namespace

SimdVector::SimdVector(unsigned n) { allocate(n); }

// The caller's memory must span whole groups: n = 6 claims two groups, eight floats, and clear or
// scale touch all eight.
SimdVector::SimdVector(float* data, unsigned n)
    : data_(data), size_(n), groups_(groupsFor(n)), capacityGroups_(groupsFor(n)), owning_(false) {
    QNDL_SPEC_ASSERT(kAssertSource, 72, (reinterpret_cast<uintptr_t>(data) & 15u) == 0);
}

SimdVector::SimdVector(const SimdVector& other) { assign(other); }

SimdVector::SimdVector(SimdVector&& other) noexcept
    : data_(other.data_), size_(other.size_), groups_(other.groups_),
      capacityGroups_(other.capacityGroups_), owning_(other.owning_) {
    // The source becomes an empty owner, so its destructor frees nothing that now belongs here.
    other.data_ = nullptr;
    other.size_ = other.groups_ = other.capacityGroups_ = 0;
    other.owning_ = true;
}

SimdVector& SimdVector::operator=(const SimdVector& other) {
    if (this != &other) assign(other);
    return *this;
}

SimdVector& SimdVector::operator=(SimdVector&& other) noexcept {
    // Without this test a self-move would free the storage it is about to take over.
    if (this != &other) {
        release();
        data_ = other.data_;
        size_ = other.size_;
        groups_ = other.groups_;
        capacityGroups_ = other.capacityGroups_;
        owning_ = other.owning_;
        other.data_ = nullptr;
        other.size_ = other.groups_ = other.capacityGroups_ = 0;
        other.owning_ = true;
    }
    return *this;
}

SimdVector::~SimdVector() { release(); }

void SimdVector::release() {
    if (owning_) std::free(data_);
    data_ = nullptr;
    size_ = groups_ = capacityGroups_ = 0;
    owning_ = true;
}

void SimdVector::allocate(unsigned n) {
    QNDL_ASSERT(owning_);
    // Unlike resize this sets the capacity to exactly what n needs, so it can also shrink. Old and
    // new storage exist together for a moment.
    float* fresh = allocateGroups(groupsFor(n));
    std::free(data_);
    data_ = fresh;
    capacityGroups_ = groupsFor(n);
    size_ = n;
    groups_ = groupsFor(n);
}

void SimdVector::resize(unsigned n) {
    const unsigned needed = groupsFor(n);
    if (needed > capacityGroups_) {
        // A view cannot grow.
        QNDL_ASSERT(owning_);
        float* fresh = allocateGroups(needed);
        vops::copy(fresh, data_, size_);
        std::free(data_);
        data_ = fresh;
        capacityGroups_ = needed;
    } else if (n > size_) {
        // Floats beyond the old size may hold stale values: shrinking from 8 to 3 zeroes only
        // float 3, so growing back to 8 must clear 3-7.
        vops::clear(data_ + size_, n - size_);
    }
    size_ = n;
    groups_ = needed;
    // At most three floats of padding, stored one by one (a loop would be
    // compiled to a clearing call, which costs more than the stores).
    const unsigned end = groups_ * 4u;
    // For n = 5 the groups end at 8 and floats 5, 6 and 7 are zeroed; for n = 8 no store runs.
    if (n < end) data_[n] = 0.0f;
    if (n + 1 < end) data_[n + 1] = 0.0f;
    if (n + 2 < end) data_[n + 2] = 0.0f;
}

void SimdVector::assign(const SimdVector& other) {
    if (this == &other) return;
    resize(other.size_);
    // Whole groups are copied, padding included. A view as the target receives the samples in the
    // caller's memory, provided they fit its capacity.
    vops::copy(data_, other.data_, static_cast<size_t>(groups_) * 4u);
}

void SimdVector::swap(SimdVector& other) noexcept {
    QNDL_SPEC_ASSERT(kAssertSource, 90, owning_);
    QNDL_SPEC_ASSERT(kAssertSource, 91, other.owning_);
    // owning_ stays out of the exchange because both sides must be owners.
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(groups_, other.groups_);
    std::swap(capacityGroups_, other.capacityGroups_);
}

void simdCopy(float* dst, const float* src, unsigned groups) noexcept {
    vops::copy(dst, src, static_cast<size_t>(groups) * 4u);
}

}  // namespace qndl
