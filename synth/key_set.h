// SPDX-License-Identifier: GPL-3.0-or-later
// A set of key indices (`KeySet`), one bit a key, walked in rising order:
// the block's passes over the keys visit only the keys that may have work
// (delays still giving out, a share of the resonance bank's answer) in the
// order a walk over every key would take them.
//
// Threads: message (resize, allocates); audio (the rest: no lock, no
// allocation).
//
//   KeySet live; live.resize(88);
//   live.insert(40);
//   live.forEach([&](size_t k) { if (done(k)) live.erase(k); });
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qndl {

class KeySet {
public:
    // Room for keys 0 .. count - 1, all out of the set.
    void resize(size_t count) { words_.assign((count + 63) / 64, 0); }
    void insert(size_t k) noexcept { words_[k / 64] |= std::uint64_t{1} << (k % 64); }
    void erase(size_t k) noexcept { words_[k / 64] &= ~(std::uint64_t{1} << (k % 64)); }
    bool contains(size_t k) const noexcept { return (words_[k / 64] >> (k % 64) & 1u) != 0; }
    void clear() noexcept {
        for (std::uint64_t& w : words_) w = 0;
    }
    // f(k) for every key in the set, lowest first; f may erase k.
    template <typename F>
    void forEach(F&& f) {
        for (size_t w = 0; w < words_.size(); ++w) {
            std::uint64_t bits = words_[w];
            while (bits != 0) {
                const auto bit = static_cast<size_t>(__builtin_ctzll(bits));
                bits &= bits - 1;
                f(w * 64 + bit);
            }
        }
    }

private:
    std::vector<std::uint64_t> words_;
};

}  // namespace qndl
