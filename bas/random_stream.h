// SPDX-License-Identifier: GPL-3.0-or-later
// A small pseudo-random stream (PCG32: a 64-bit linear congruential state,
// a permuted 32-bit output) for one owner: no lock, no allocation, the same
// numbers for the same seed on every thread and platform. Each consumer of
// randomness keeps its own, seeded from what it builds, so no draw depends
// on what another part of the process drew before.
//
// Threads: any; one stream belongs to one thread at a time. The seed set
// is set by a test before it builds an engine, read by any thread.
//
//   RandomStream random(RandomStream::seedFor(RandomStream::inSeedSet(kSeed), key));
//   float u = random.unit();  // [0, 1)
#pragma once

#include <atomic>
#include <cstdint>

namespace qndl {

class RandomStream {
public:
    explicit RandomStream(std::uint64_t seed = 0) noexcept { reseed(seed); }

    // Back to the start of the stream of `seed`.
    void reseed(std::uint64_t seed) noexcept {
        state_ = 0;
        (void)next();
        state_ += mix(seed);
        (void)next();
    }

    std::uint32_t next() noexcept {
        const std::uint64_t old = state_;
        state_ = old * 6364136223846793005ull + kIncrement;
        const auto shifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto turn = static_cast<std::uint32_t>(old >> 59u);
        return (shifted >> turn) | (shifted << ((32u - turn) & 31u));
    }

    // A uniform value in [0, 1): the top 24 bits of a draw.
    float unit() noexcept { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

    // A seed of its own for each index (a key, a note) under one base seed.
    static constexpr std::uint64_t seedFor(std::uint64_t base, std::uint64_t index) noexcept {
        return mix(base ^ (index * 0x9E3779B97F4A7C15ull));
    }

    // A consumer's base seed in the process's seed set. Set 0, the
    // product's, leaves every base as it is; a test measuring how a sound
    // depends on the draws picks other sets (before it builds an engine)
    // and hears the same music with other, equally likely draws.
    static std::uint64_t inSeedSet(std::uint64_t base) noexcept {
        return base ^ (seedSet_.load(std::memory_order_relaxed) * 0xD1B54A32D192ED03ull);
    }
    static void setSeedSet(std::uint64_t set) noexcept { seedSet_.store(set, std::memory_order_relaxed); }
    static std::uint64_t seedSet() noexcept { return seedSet_.load(std::memory_order_relaxed); }

private:
    static constexpr std::uint64_t kIncrement = 1442695040888963407ull;

    // SplitMix64's finaliser: nearby seeds give unrelated states.
    static constexpr std::uint64_t mix(std::uint64_t z) noexcept {
        z += 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30u)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27u)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31u);
    }

    std::uint64_t state_ = 0;
    static inline std::atomic<std::uint64_t> seedSet_{0};
};

}  // namespace qndl
