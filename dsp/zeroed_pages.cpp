// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/zeroed_pages.h"

#include "bas/notices.h"

#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace qndl {

ZeroedPages::ZeroedPages(std::size_t bytes) : bytes_(bytes) {
    if (bytes == 0) return;
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    mapped_ = (bytes + page - 1) / page * page;
    // Anonymous private pages read as zero until written.
    void* p = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) fatalError("bad_alloc");
    data_ = p;
}

ZeroedPages::~ZeroedPages() { release(); }

ZeroedPages::ZeroedPages(ZeroedPages&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), bytes_(std::exchange(other.bytes_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

ZeroedPages& ZeroedPages::operator=(ZeroedPages&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

void ZeroedPages::populate() noexcept {
    if (data_ == nullptr) return;
#ifdef MADV_POPULATE_WRITE
    if (madvise(data_, mapped_, MADV_POPULATE_WRITE) == 0) return;
#endif
    // Older systems: one write per page, of the value already there.
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    auto* bytes = static_cast<volatile unsigned char*>(data_);
    for (std::size_t at = 0; at < mapped_; at += page) bytes[at] = bytes[at];
}

void ZeroedPages::release() noexcept {
    if (data_ != nullptr) munmap(data_, mapped_);
    data_ = nullptr;
    bytes_ = mapped_ = 0;
}

}  // namespace qndl
