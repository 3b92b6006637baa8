// SPDX-License-Identifier: GPL-3.0-or-later
// 16-byte-aligned float vector stored in whole groups of four floats, the
// unit of every audio buffer.
//
// An owning vector allocates its storage and may grow; a view works on
// caller memory (which must be 16-byte aligned) and never grows beyond the
// groups it was given. Storage beyond the element count, up to the end of
// the last group of four, is kept zero so that four-at-a-time loops can run
// over whole groups.
//
// Threads: message or model-update for the owning constructors, copies,
// allocate, resize and assign (allocate); audio (no lock, no allocation)
// for the rest.
#pragma once

#include "dsp/zeroed_pages.h"

#include <cstddef>

namespace qndl {

class SimdVector {
public:
    SimdVector() = default;
    explicit SimdVector(unsigned n);           // owning, n zeroed floats
    SimdVector(float* data, unsigned n);       // view over caller memory
    SimdVector(const SimdVector& other);       // always an owning copy
    SimdVector(SimdVector&& other) noexcept;
    SimdVector& operator=(const SimdVector& other);
    SimdVector& operator=(SimdVector&& other) noexcept;
    ~SimdVector();

    // Replaces the storage of an owning vector by zeroed groups for n
    // floats (content is lost).
    void allocate(unsigned n);
    // Sets the element count, reallocating only beyond the capacity; the
    // data is kept and everything after it up to the end of the last group
    // of four is zero.
    void resize(unsigned n);
    // Takes the other's size and content.
    void assign(const SimdVector& other);
    // Exchanges the storage of two owning vectors.
    void swap(SimdVector& other) noexcept;

    void clear() noexcept;                          // zeroes all groups in use
    void scale(float f) noexcept;                   // every element times f
    void add(const SimdVector& other) noexcept;     // element by element; sizes must match
    double sumOfSquares() const noexcept;
    float maxAbs() const noexcept;                  // 0 when empty
    // Makes the storage's pages present and writable (see populatePages).
    void populate(PopulateMode mode) const noexcept {
        populatePages(data_, static_cast<std::size_t>(capacityGroups_) * 4u * sizeof(float), mode);
    }

    float* data() noexcept { return data_; }
    const float* data() const noexcept { return data_; }
    unsigned size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    unsigned groups() const noexcept { return groups_; }
    unsigned capacityGroups() const noexcept { return capacityGroups_; }
    bool isOwning() const noexcept { return owning_; }
    float& operator[](unsigned i) noexcept { return data_[i]; }
    const float& operator[](unsigned i) const noexcept { return data_[i]; }

private:
    void release();

    float* data_ = nullptr;
    unsigned size_ = 0;
    unsigned groups_ = 0;
    unsigned capacityGroups_ = 0;
    bool owning_ = true;
};

// Copies whole groups of four floats.
void simdCopy(float* dst, const float* src, unsigned groups) noexcept;

// Groups of four needed for n floats.
inline unsigned groupsFor(unsigned n) noexcept {
    return static_cast<unsigned>((static_cast<size_t>(n) + 3u) / 4u);
}

}  // namespace qndl
