// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/zeroed_pages.h"

#include "dsp/page_pool.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace qndl {

// Brings pages into memory ahead of use and owns anonymous mappings. Populating asks the system
// first and falls back to touching pages if the mode allows. The owner keeps the requested size
// apart from the rounded mapping size, and it is the rounded one that unmapping needs.
void populatePages(const void* data, std::size_t bytes, PopulateMode mode) noexcept {
    if (data == nullptr || bytes == 0) return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = begin / page * page, end = begin + bytes;
#ifdef MADV_POPULATE_WRITE
    // With 4096-byte pages, 4000 bytes from address 5000 become the range 4096 to 12288, two whole
    // pages.
    const std::uintptr_t last = (end + page - 1) / page * page;
    if (madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE) == 0) return;
#endif
    if (mode == PopulateMode::kSystemOnly) return;
    // Older systems: one write per page, of the value already there, inside
    // the range only.
    for (std::uintptr_t at = begin; at < end; at = (at / page + 1) * page) {
        // Volatile stops the compiler from dropping a write that changes nothing.
        auto* byte = reinterpret_cast<volatile unsigned char*>(at);
        *byte = *byte;
    }
}

ZeroedPages::ZeroedPages(std::size_t bytes) : bytes_(bytes) {
    if (bytes == 0) return;
    const std::size_t page = page_pool::pageBytes();
    mapped_ = (bytes + page - 1) / page * page;
    // Whole pages of the pool's anonymous mappings: zero until written.
    data_ = page_pool::take(mapped_);
}

ZeroedPages::~ZeroedPages() { release(); }

// The source is left empty, so its destructor unmaps nothing.
ZeroedPages::ZeroedPages(ZeroedPages&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), bytes_(std::exchange(other.bytes_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

ZeroedPages& ZeroedPages::operator=(ZeroedPages&& other) noexcept {
    if (this != &other) {
        // The old mapping goes first, or its address would be lost.
        release();
        data_ = std::exchange(other.data_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

void ZeroedPages::release() noexcept {
    if (data_ != nullptr) page_pool::give(data_, mapped_);
    data_ = nullptr;
    bytes_ = mapped_ = 0;
}

}  // namespace qndl
