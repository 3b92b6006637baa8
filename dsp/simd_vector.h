// SPDX-License-Identifier: GPL-3.0-or-later
// 16-byte-aligned float vector stored in whole groups of four floats, the
// unit of every audio buffer.
//
// An owning vector allocates its storage and may grow; a view works on
// caller memory (which must be 16-byte aligned) and never grows beyond the
// groups it was given. Storage beyond the element count, up to the end of
// the last group of four, is kept zero so that four-at-a-time loops can run
// over whole groups.
#pragma once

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
    void swap(SimdVector& other);

    void clear();                          // zeroes all groups in use
    void scale(float f);                   // every element times f
    void add(const SimdVector& other);     // element by element; sizes must match
    double sumOfSquares() const;
    float maxAbs() const;                  // 0 when empty

    float* data() { return data_; }
    const float* data() const { return data_; }
    unsigned size() const { return size_; }
    bool empty() const { return size_ == 0; }
    unsigned groups() const { return groups_; }
    unsigned capacityGroups() const { return capacityGroups_; }
    bool isOwning() const { return owning_; }
    float& operator[](unsigned i) { return data_[i]; }
    const float& operator[](unsigned i) const { return data_[i]; }

private:
    void release();

    float* data_ = nullptr;
    unsigned size_ = 0;
    unsigned groups_ = 0;
    unsigned capacityGroups_ = 0;
    bool owning_ = true;
};

// Copies whole groups of four floats.
void simdCopy(float* dst, const float* src, unsigned groups);

// Groups of four needed for n floats.
inline unsigned groupsFor(unsigned n) {
    return static_cast<unsigned>((static_cast<size_t>(n) + 3u) / 4u);
}

}  // namespace qndl
