// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Every form of operator new is replaced, so that each allocation is counted
// and every delete frees what its own new took (malloc / aligned_alloc).
namespace {

std::atomic<long> gAllocations{0};
// Plain thread-local words: no constructor runs when a thread first
// touches them, so operator new may read them at any time.
thread_local int tCountingDepth = 0;
// Both tallies grow only while a counter lives on this thread, and they are never reset. Each
// AllocationCounter remembers the values it began with and reports the difference, so counters can
// nest.
thread_local long tAllocations = 0;
thread_local long tFrees = 0;

void count() noexcept {
    // Relaxed order is enough, as the total is only a number and publishes no other data. It rises
    // whether or not a counter lives; the thread's own tally does not.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (tCountingDepth > 0) ++tAllocations;
}

void* allocate(size_t n) noexcept {
    count();
    // malloc(0) may return null, which orThrow() would take for a failure, so an empty request
    // asks for one byte.
    return std::malloc(n ? n : 1);
}

void* allocateAligned(size_t n, std::align_val_t alignment) noexcept {
    count();
    const size_t a = static_cast<size_t>(alignment);
    // aligned_alloc wants a size that is a multiple of the alignment, so n is rounded up: 100
    // bytes at 64 give (100 + 63) / 64 * 64 = 128, and 0 bytes give 64.
    const size_t rounded = ((n ? n : 1) + a - 1) / a * a;
    return std::aligned_alloc(a, rounded);
}

void* orThrow(void* p) {
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

void release(void* p) noexcept {
    // Deleting null frees nothing, so it is not counted. A block taken before the counter began
    // still counts when it is freed, so frees can exceed allocations.
    if (p != nullptr && tCountingDepth > 0) ++tFrees;
    std::free(p);
}

}  // namespace

void* operator new(size_t n) { return orThrow(allocate(n)); }
void* operator new[](size_t n) { return orThrow(allocate(n)); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new(size_t n, std::align_val_t a) { return orThrow(allocateAligned(n, a)); }
void* operator new[](size_t n, std::align_val_t a) { return orThrow(allocateAligned(n, a)); }
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned(n, a); }
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned(n, a); }

void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }

namespace qndl::test {

long allocationCount() { return gAllocations.load(std::memory_order_relaxed); }

// The start values are taken before counting is switched on. tCountingDepth is a depth and not a
// flag, so an inner counter that ends leaves an outer one counting.
AllocationCounter::AllocationCounter() : allocationsAtStart_(tAllocations), freesAtStart_(tFrees) {
    ++tCountingDepth;
}

AllocationCounter::~AllocationCounter() { --tCountingDepth; }

// Subtracts from the calling thread's tally, so ask on the thread that made the counter.
long AllocationCounter::allocations() const { return tAllocations - allocationsAtStart_; }
long AllocationCounter::frees() const { return tFrees - freesAtStart_; }

}  // namespace qndl::test
