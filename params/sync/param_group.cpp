// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/sync/param_group.h"

#include "bas/notices.h"

namespace qndl {
namespace {

// Turns group codes into sets of leaf bits and applies them to two-word masks. The composite sets
// are built as flag arrays at compile time and packed into words, so at run time a code costs one
// shift or table read. Setting, testing and toggling go through that lookup, while whole-mask
// operations work on the words directly.
constexpr const char* kAssertSource = "param_group";

using LeafSet = std::array<bool, group::kLeafCount>;

// Both ends are included. The sets are evaluated at compile time, so an index beyond the last leaf
// stops the build.
constexpr void addRange(LeafSet& set, int first, int last) {
    for (int g = first; g <= last; ++g) set[g] = true;
}

constexpr void addAll(LeafSet& set, const LeafSet& other) {
    for (int g = 0; g < group::kLeafCount; ++g) set[g] = set[g] || other[g];
}

template <int N>
constexpr LeafSet leaves(const int (&list)[N]) {
    LeafSet set{};
    for (int g : list) set[g] = true;
    return set;
}

constexpr int kComposites = group::kFirstUnused - group::kFirstComposite;

// The leaves of codes 87 to 107, in code order.
constexpr std::array<LeafSet, kComposites> buildComposites() {
    std::array<LeafSet, kComposites> c{};
    // Code 87 is entry 0 and code 107 entry 20.
    auto at = [&c](int code) -> LeafSet& { return c[code - group::kFirstComposite]; };
    at(87) = leaves({46, 47});
    at(88) = leaves({23, 24, 25});
    addRange(at(89), 1, 8);
    addRange(at(90), 13, 25);
    at(91) = leaves({9, 10, 11, 12, 28, 31, 38});
    at(92) = leaves({39, 66, 67, 68});
    at(93) = leaves({26, 29, 30, 37, 40, 69});
    addRange(at(94), 32, 35);
    addRange(at(95), 51, 55);
    addRange(at(96), 56, 61);
    addRange(at(97), 62, 65);
    at(98) = leaves({27});
    addRange(at(98), 41, 50);
    // Merges sets that must already be filled, so codes 94 to 98 have to be built before 99 and
    // 104.
    for (int code = 94; code <= 98; ++code) addAll(at(99), at(code));
    addRange(at(100), 0, 70);
    addRange(at(101), 71, 78);
    addRange(at(102), 0, 78);
    at(103) = leaves({23, 46, 58, 79});
    at(104) = leaves({0, 1, 16, 26, 29, 30, 40, 42, 43, 46, 48, 49, 66, 70, 85});
    for (int code = 94; code <= 97; ++code) addAll(at(104), at(code));
    addRange(at(105), 0, 85);
    at(105)[83] = false;
    // Copied after leaf 83 was cleared, so 106 lacks both 83 and 79.
    at(106) = at(105);
    at(106)[79] = false;
    addRange(at(107), 0, 85);
    return c;
}

using Words = std::array<std::uint64_t, 2>;

constexpr Words wordsOf(const LeafSet& set) {
    Words w{};
    for (int g = 0; g < group::kLeafCount; ++g)
        if (set[g]) w[static_cast<unsigned>(g) / 64] |= std::uint64_t{1} << (static_cast<unsigned>(g) % 64);
    return w;
}

// The leaves of codes 87 to 107 as mask words, in code order.
constexpr std::array<Words, kComposites> buildCompositeWords() {
    const std::array<LeafSet, kComposites> sets = buildComposites();
    std::array<Words, kComposites> words{};
    for (int i = 0; i < kComposites; ++i) words[i] = wordsOf(sets[i]);
    return words;
}

constexpr std::array<Words, kComposites> kCompositeWords = buildCompositeWords();
constexpr Words kNoLeaves{};

// The leaves of a code as mask words: one bit for a leaf, the composite's
// set, nothing for the unused codes.
Words leavesOfCode(int code) {
    QNDL_SPEC_ASSERT(kAssertSource, 180, code != 86);
    // A negative code becomes a very large unsigned value and so ends up with no leaves.
    const unsigned u = static_cast<unsigned>(code);
    if (u < static_cast<unsigned>(group::kLeafCount)) {
        Words w{};
        w[u / 64] = std::uint64_t{1} << (u % 64);
        return w;
    }
    if (u >= static_cast<unsigned>(group::kFirstUnused)) return kNoLeaves;
    // Only 87 to 107 get here; 86 would wrap below the table's start, hence the assertion above.
    return kCompositeWords[u - group::kFirstComposite];
}

}  // namespace

// The words have no initializer of their own, so they must be cleared here.
ParamGroupMask::ParamGroupMask() { clear(); }

void ParamGroupMask::clear() { words_.fill(0); }

// Composites overlap, so clearing one also takes its leaves from the others: clearing 88 removes
// leaves 23 to 25, which 90 contains too.
void ParamGroupMask::setGroup(int code, bool on) {
    const Words leaves = leavesOfCode(code);
    for (size_t i = 0; i < words_.size(); ++i) words_[i] = on ? (words_[i] | leaves[i]) : (words_[i] & ~leaves[i]);
}

bool ParamGroupMask::testGroup(int code) const {
    const Words leaves = leavesOfCode(code);
    return ((words_[0] & leaves[0]) | (words_[1] & leaves[1])) != 0;
}

// Each leaf flips on its own. With only leaf 23 set, toggling 88 leaves 24 and 25 set.
void ParamGroupMask::toggleGroup(int code) {
    const Words leaves = leavesOfCode(code);
    for (size_t i = 0; i < words_.size(); ++i) words_[i] ^= leaves[i];
}

void ParamGroupMask::uniteWith(const ParamGroupMask& other) {
    for (size_t i = 0; i < words_.size(); ++i) words_[i] |= other.words_[i];
}

void ParamGroupMask::intersectWith(const ParamGroupMask& other) {
    for (size_t i = 0; i < words_.size(); ++i) words_[i] &= other.words_[i];
}

// Plain word comparison is enough because no code sets a bit past leaf 85.
bool ParamGroupMask::equals(const ParamGroupMask& other) const { return words_ == other.words_; }

bool ParamGroupMask::isEmpty() const { return (words_[0] | words_[1]) == 0; }

}  // namespace qndl
