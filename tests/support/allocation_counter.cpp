// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
// Plain thread-local words: no constructor runs when a thread first
// touches them, so operator new may read them at any time.
thread_local int countingDepth = 0;
thread_local long threadAllocations = 0;
thread_local long threadFrees = 0;

void* allocate(std::size_t n) {
    if (countingDepth > 0) ++threadAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t n, std::align_val_t alignment) {
    if (countingDepth > 0) ++threadAllocations;
    const std::size_t a = static_cast<std::size_t>(alignment);
    const std::size_t rounded = ((n ? n : 1) + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded)) return p;
    throw std::bad_alloc();
}

void release(void* p) noexcept {
    if (p == nullptr) return;
    if (countingDepth > 0) ++threadFrees;
    std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, std::align_val_t a) { return allocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocateAligned(n, a); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }

namespace qndl::test {

AllocationCounter::AllocationCounter() : allocationsAtStart_(threadAllocations), freesAtStart_(threadFrees) {
    ++countingDepth;
}

AllocationCounter::~AllocationCounter() { --countingDepth; }

long AllocationCounter::allocations() const { return threadAllocations - allocationsAtStart_; }
long AllocationCounter::frees() const { return threadFrees - freesAtStart_; }

}  // namespace qndl::test
