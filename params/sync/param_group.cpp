// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/sync/param_group.h"

#include "bas/notices.h"

namespace qndl {
namespace {

constexpr const char* kAssertSource = "param_group";

using LeafSet = std::array<bool, group::kLeafCount>;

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
    for (int code = 94; code <= 98; ++code) addAll(at(99), at(code));
    addRange(at(100), 0, 70);
    addRange(at(101), 71, 78);
    addRange(at(102), 0, 78);
    at(103) = leaves({23, 46, 58, 79});
    at(104) = leaves({0, 1, 16, 26, 29, 30, 40, 42, 43, 46, 48, 49, 66, 70, 85});
    for (int code = 94; code <= 97; ++code) addAll(at(104), at(code));
    addRange(at(105), 0, 85);
    at(105)[83] = false;
    at(106) = at(105);
    at(106)[79] = false;
    addRange(at(107), 0, 85);
    return c;
}

constexpr std::array<LeafSet, kComposites> kCompositeLeaves = buildComposites();

// Calls fn(leaf) for every leaf of a code.
template <typename Fn>
void forEachLeaf(int code, Fn&& fn) {
    QNDL_SPEC_ASSERT(kAssertSource, 180, code != 86);
    const unsigned u = static_cast<unsigned>(code);
    if (u < static_cast<unsigned>(group::kLeafCount)) {
        fn(code);
        return;
    }
    if (u >= static_cast<unsigned>(group::kFirstUnused)) return;
    const LeafSet& set = kCompositeLeaves[u - group::kFirstComposite];
    for (int g = 0; g < group::kLeafCount; ++g)
        if (set[g]) fn(g);
}

}  // namespace

ParamGroupMask::ParamGroupMask() { clear(); }

void ParamGroupMask::clear() { flags_.fill(0); }

void ParamGroupMask::setGroup(int code, bool on) {
    forEachLeaf(code, [this, on](int g) { flags_[g] = on ? 1 : 0; });
}

bool ParamGroupMask::testGroup(int code) const {
    bool any = false;
    forEachLeaf(code, [this, &any](int g) { any = any || flags_[g] != 0; });
    return any;
}

void ParamGroupMask::toggleGroup(int code) {
    forEachLeaf(code, [this](int g) { flags_[g] = flags_[g] ? 0 : 1; });
}

void ParamGroupMask::uniteWith(const ParamGroupMask& other) {
    for (int g = 0; g < group::kLeafCount; ++g) flags_[g] = (flags_[g] || other.flags_[g]) ? 1 : 0;
}

void ParamGroupMask::intersectWith(const ParamGroupMask& other) {
    for (int g = 0; g < group::kLeafCount; ++g) flags_[g] = (flags_[g] && other.flags_[g]) ? 1 : 0;
}

bool ParamGroupMask::equals(const ParamGroupMask& other) const {
    for (int g = 0; g < group::kLeafCount; ++g)
        if ((flags_[g] != 0) != (other.flags_[g] != 0)) return false;
    return true;
}

bool ParamGroupMask::isEmpty() const {
    for (auto f : flags_)
        if (f) return false;
    return true;
}

}  // namespace qndl
