// SPDX-License-Identifier: GPL-3.0-or-later
// `ZeroedPages`: zeroed memory taken from the system in whole pages. A page
// costs nothing (no memory, no time) until it is first written, so this is
// the storage for capacities that are rarely used in full: a voice's rows
// for the largest partial count, of which most notes use a tenth, and most
// of a large pool's voices never sound at all. Plain allocation would zero
// (and so touch) every page up front. The memory is 16-byte aligned (page
// aligned, in fact) and goes back to the system with the object, through
// the process's page pool (dsp/page_pool.h), which holds at most a few MiB
// of returned pages for reuse.
//
// Threads: message or model-update (construction, destruction: these lock
// the pool, so never the audio thread); the memory itself belongs to
// whoever owns the object.
// Failure: memory the system refuses is a fatal "bad_alloc", as for every
// other allocation of the engine.
//
//   ZeroedPages rows(2048 * sizeof(float));
//   SimdVector energy(rows.floats(), 2048);   // a view over the pages
#pragma once

#include <cstddef>

namespace qndl {

// How populatePages may bring pages in where the system lacks the call that
// does it without writing: kMayWrite writes each page once with the value
// already there (nothing else may write the memory meanwhile); kSystemOnly
// then does nothing (safe while other threads write the memory).
enum class PopulateMode { kMayWrite, kSystemOnly };

// Makes every page that [data, data + bytes) touches present and writable
// now, content unchanged: a first touch, or the first write after the
// process forked (which leaves every page shared with the child until the
// parent writes it), would otherwise cost whoever writes it a page fault.
// Any private writable memory (heap, stacks, mappings).
void populatePages(const void* data, std::size_t bytes, PopulateMode mode = PopulateMode::kMayWrite) noexcept;

class ZeroedPages {
public:
    ZeroedPages() = default;
    explicit ZeroedPages(std::size_t bytes);
    ~ZeroedPages();
    ZeroedPages(ZeroedPages&& other) noexcept;
    ZeroedPages& operator=(ZeroedPages&& other) noexcept;
    ZeroedPages(const ZeroedPages&) = delete;
    ZeroedPages& operator=(const ZeroedPages&) = delete;

    float* floats() const noexcept { return static_cast<float*>(data_); }
    // The bytes asked for (the mapping is rounded up to whole pages).
    std::size_t bytes() const noexcept { return bytes_; }
    // Brings every page into memory now, content unchanged: before real-time
    // use, where each first touch would cost the audio thread a page fault.
    // With kMayWrite, call it while nothing else writes the memory.
    void populate(PopulateMode mode = PopulateMode::kMayWrite) noexcept { populatePages(data_, mapped_, mode); }

private:
    void release() noexcept;

    void* data_ = nullptr;
    std::size_t bytes_ = 0;
    std::size_t mapped_ = 0;
};

}  // namespace qndl
