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

void ZeroedPages::release() noexcept {
    if (data_ != nullptr) munmap(data_, mapped_);
    data_ = nullptr;
    bytes_ = mapped_ = 0;
}

}  // namespace qndl
