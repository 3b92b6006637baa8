// SPDX-License-Identifier: GPL-3.0-or-later
// The process's store of zeroed pages behind `ZeroedPages`: a few large
// anonymous mappings ("chunks", 16 MiB each, or one request's size when
// larger) from which whole-page ranges are handed out and taken back, so
// that an engine's thousands of small blocks cost a handful of system calls
// instead of an mmap and a munmap each.
//
// A range taken reads zero and costs nothing until written, as a fresh
// mapping would. A range given back is "held" (its pages may still be in
// memory) until the held ranges exceed kHeldBytes, when all of them go back
// to the system at once (MADV_DONTNEED: they read zero again); a held range
// taken again is cleared first. A chunk whose ranges have all come back is
// unmapped at once, held ranges and all. So the pool keeps at most 4 MiB of
// freed memory, and no empty chunk.
//
// Threads: any thread but the audio thread (take and give lock the pool).
// Failure: memory the system refuses is a fatal "bad_alloc".
#pragma once

#include <cstddef>

namespace qndl::page_pool {

inline constexpr std::size_t kChunkBytes = std::size_t{16} << 20;
inline constexpr std::size_t kHeldBytes = std::size_t{4} << 20;

// The system's page size.
std::size_t pageBytes() noexcept;

// A page-aligned range of `bytes` (a positive multiple of pageBytes()),
// reading zero.
void* take(std::size_t bytes);
// Returns a range from take(), with the same size.
void give(void* data, std::size_t bytes) noexcept;

struct Usage {
    std::size_t chunks = 0;      // mappings held
    std::size_t mappedBytes = 0; // their total size
    std::size_t liveBytes = 0;   // ranges handed out and not returned
    std::size_t heldBytes = 0;   // returned ranges not yet given to the system
};
Usage usage() noexcept;

}  // namespace qndl::page_pool
