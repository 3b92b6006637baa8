// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/page_pool.h"

#include "bas/notices.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace qndl::page_pool {
namespace {

// A free stretch of a chunk. `held` ranges came back from an owner and may
// hold written pages; the others read zero. Only ranges of the same kind
// are merged, so a small returned range never makes a large clean one need
// clearing.
struct Range {
    std::size_t offset, bytes;
    bool held;
};

struct Chunk {
    char* base;
    std::size_t bytes, live;
    std::vector<Range> free;  // by offset
};

// Gives pages back to the system; they read zero afterwards. Where the
// system will not (locked memory), they are cleared by hand.
void clear(char* at, std::size_t bytes) noexcept {
    if (madvise(at, bytes, MADV_DONTNEED) != 0) std::memset(at, 0, bytes);
}

class Pool {
public:
    void* take(std::size_t bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Chunk& chunk : chunks_) {
            for (auto range = chunk.free.begin(); range != chunk.free.end(); ++range) {
                if (range->bytes < bytes) continue;
                char* const at = chunk.base + range->offset;
                if (range->held) {
                    clear(at, bytes);
                    held_ -= bytes;
                }
                range->offset += bytes;
                range->bytes -= bytes;
                if (range->bytes == 0) chunk.free.erase(range);
                chunk.live += bytes;
                return at;
            }
        }
        const std::size_t size = std::max(kChunkBytes, bytes);
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) fatalError("bad_alloc");
#ifdef MADV_NOHUGEPAGE
        // Small pages, so that a write commits one page, also where the
        // system would otherwise back large mappings with huge ones.
        madvise(p, size, MADV_NOHUGEPAGE);
#endif
        Chunk chunk{static_cast<char*>(p), size, bytes, {}};
        if (size > bytes) chunk.free.push_back({bytes, size - bytes, false});
        chunks_.push_back(std::move(chunk));
        return p;
    }

    void give(void* data, std::size_t bytes) noexcept {
        std::lock_guard<std::mutex> lock(mutex_);
        char* const at = static_cast<char*>(data);
        const auto chunk = std::find_if(chunks_.begin(), chunks_.end(), [&](const Chunk& c) {
            return at >= c.base && at < c.base + c.bytes;
        });
        if (chunk == chunks_.end()) fatalError("page pool: a range it never handed out");
        chunk->live -= bytes;
        if (chunk->live == 0) {
            for (const Range& r : chunk->free)
                if (r.held) held_ -= r.bytes;
            munmap(chunk->base, chunk->bytes);
            chunks_.erase(chunk);
            // An empty pool holds no heap memory either: a plug-in module
            // unloaded after its last block came back leaves nothing behind.
            if (chunks_.empty()) std::vector<Chunk>().swap(chunks_);
            return;
        }
        insert(chunk->free, {static_cast<std::size_t>(at - chunk->base), bytes, true});
        held_ += bytes;
        if (held_ > kHeldBytes) releaseHeld();
    }

    Usage usage() noexcept {
        std::lock_guard<std::mutex> lock(mutex_);
        Usage u;
        u.chunks = chunks_.size();
        for (const Chunk& c : chunks_) {
            u.mappedBytes += c.bytes;
            u.liveBytes += c.live;
        }
        u.heldBytes = held_;
        return u;
    }

private:
    // Adds a free range in offset order, merged with neighbours of its kind.
    static void insert(std::vector<Range>& free, Range range) {
        auto next = std::lower_bound(free.begin(), free.end(), range.offset,
                                     [](const Range& r, std::size_t offset) { return r.offset < offset; });
        if (next != free.end() && next->held == range.held && range.offset + range.bytes == next->offset) {
            range.bytes += next->bytes;
            next = free.erase(next);
        }
        if (next != free.begin()) {
            Range& before = *(next - 1);
            if (before.held == range.held && before.offset + before.bytes == range.offset) {
                before.bytes += range.bytes;
                return;
            }
        }
        free.insert(next, range);
    }

    // Every held range goes back to the system; the chunks' free lists are
    // then merged whole.
    void releaseHeld() noexcept {
        for (Chunk& chunk : chunks_) {
            std::size_t kept = 0;
            for (Range r : chunk.free) {
                if (r.held) clear(chunk.base + r.offset, r.bytes);
                r.held = false;
                if (kept > 0 && chunk.free[kept - 1].offset + chunk.free[kept - 1].bytes == r.offset)
                    chunk.free[kept - 1].bytes += r.bytes;
                else
                    chunk.free[kept++] = r;
            }
            chunk.free.resize(kept);
        }
        held_ = 0;
    }

    std::mutex mutex_;
    std::vector<Chunk> chunks_;
    std::size_t held_ = 0;
};

// Never destroyed: blocks owned by static objects may come back after
// every other static has gone. It lives in static storage, not on the
// heap, so that a module unloaded with the pool empty (every block given
// back) leaves nothing behind.
Pool& pool() {
    alignas(Pool) static unsigned char storage[sizeof(Pool)];
    static Pool* const instance = new (storage) Pool;
    return *instance;
}

}  // namespace

std::size_t pageBytes() noexcept {
    static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return page;
}

void* take(std::size_t bytes) { return pool().take(bytes); }
void give(void* data, std::size_t bytes) noexcept { pool().give(data, bytes); }
Usage usage() noexcept { return pool().usage(); }

}  // namespace qndl::page_pool
