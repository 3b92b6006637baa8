// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/sync/param_group.h"
#include "tests/params/params_test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace qndl;
using test::leavesOf;

namespace {

// Checks how ParamGroupMask turns group codes into its 86 leaves, numbered 0 to 85. Codes 87 to
// 107 are composites that set, clear, toggle or test several leaves at once; 86 fails an
// assertion, while negative codes and those from 108 up have no effect. The expected leaves are
// built as plain integer sets with the helpers and compared with what leavesOf reads from a mask,
// so the expectation does not depend on the mask's own expansion.
std::set<int> range(int a, int b) {
    std::set<int> s;
    for (int g = a; g <= b; ++g) s.insert(g);
    return s;
}

// Parts may overlap; the set keeps a shared leaf once.
std::set<int> join(std::initializer_list<std::set<int>> parts) {
    std::set<int> s;
    for (const auto& p : parts) s.insert(p.begin(), p.end());
    return s;
}

// Starts from the full 0..85 and works on integers, not on a mask.
std::set<int> allBut(std::initializer_list<int> out) {
    std::set<int> s = range(0, 85);
    for (int g : out) s.erase(g);
    return s;
}

}  // namespace

TEST(ParamGroupMask, CompositeCodesExpandToExactlyTheirLeaves) {
    // These four ranges and the action set are reused below because composites nest: 99 is the
    // union of all five, and 104 takes in the four ranges but just some action leaves.
    const std::set<int> reverb = range(32, 35), tremolo = range(51, 55), wah = range(56, 61),
                        limiter = range(62, 65);
    const std::set<int> action = join({{27}, range(41, 50)});
    const std::vector<std::pair<int, std::set<int>>> cases = {
        {87, {46, 47}},
        {88, {23, 24, 25}},
        {89, range(1, 8)},
        {90, range(13, 25)},
        {91, {9, 10, 11, 12, 28, 31, 38}},
        {92, {39, 66, 67, 68}},
        {93, {26, 29, 30, 37, 40, 69}},
        {94, reverb},
        {95, tremolo},
        {96, wah},
        {97, limiter},
        {98, action},
        {99, join({reverb, tremolo, wah, limiter, action})},
        {100, range(0, 70)},
        {101, range(71, 78)},
        {102, range(0, 78)},
        {103, {23, 46, 58, 79}},
        {104, join({{0, 1, 16, 26, 29, 30, 40, 42, 43, 46, 48, 49, 66, 70, 85}, reverb, tremolo,
                    wah, limiter})},
        {105, allBut({83})},
        {106, allBut({79, 83})},
        {107, range(0, 85)},
    };
    for (const auto& [code, expected] : cases) {
        ParamGroupMask m;
        m.setGroup(code, true);
        EXPECT_EQ(leavesOf(m), expected) << "code " << code;
        // Clearing the code from a full mask clears exactly the same leaves.
        ParamGroupMask full;
        // Setting and clearing are checked separately, so a leaf that one direction reaches and
        // the other misses is caught.
        full.setGroup(group::kAll, true);
        full.setGroup(code, false);
        std::set<int> rest = range(0, 85);
        for (int g : expected) rest.erase(g);
        EXPECT_EQ(leavesOf(full), rest) << "code " << code;
    }
}

TEST(ParamGroupMask, LeafTestToggleAndUnusedCodes) {
    ParamGroupMask m;
    EXPECT_TRUE(m.isEmpty());
    m.setGroup(46, true);
    EXPECT_TRUE(m.testGroup(46));
    EXPECT_TRUE(m.testGroup(87));   // any leaf of the composite
    EXPECT_TRUE(m.testGroup(103));
    EXPECT_FALSE(m.testGroup(47));
    EXPECT_FALSE(m.testGroup(92));

    // Each leaf flips by itself. The composite tested true with 46 alone, yet toggling it does not
    // switch the whole pair off.
    m.toggleGroup(87);  // 46 off, 47 on
    EXPECT_EQ(leavesOf(m), std::set<int>({47}));

    // Codes from 108 up do nothing and test false; so do negative codes.
    for (int code : {108, 200, 65535, -1}) {
        // The mask still holds 47 at this point, so a stray clear would show as well as a stray
        // set.
        ParamGroupMask before = m;
        m.setGroup(code, true);
        m.toggleGroup(code);
        EXPECT_TRUE(m.equals(before)) << code;
        EXPECT_FALSE(m.testGroup(code)) << code;
    }
}

TEST(ParamGroupMask, UniteIntersectEquals) {
    ParamGroupMask a, b;
    a.setGroup(94, true);   // 32..35
    b.setGroup(33, true);
    b.setGroup(80, true);
    // Uniting and intersecting change the mask they are called on, so both work on copies and
    // leave a intact for the equality checks.
    ParamGroupMask u = a;
    u.uniteWith(b);
    EXPECT_EQ(leavesOf(u), join({range(32, 35), {80}}));
    ParamGroupMask i = a;
    i.intersectWith(b);
    EXPECT_EQ(leavesOf(i), std::set<int>({33}));
    EXPECT_FALSE(a.equals(b));
    ParamGroupMask c;
    // Equality looks at leaves, not at how they were set: four single codes match composite 94.
    c.setGroup(32, true);
    c.setGroup(33, true);
    c.setGroup(34, true);
    c.setGroup(35, true);
    EXPECT_TRUE(a.equals(c));
    a.clear();
    EXPECT_TRUE(a.isEmpty());
}

TEST(ParamGroupMask, PresetLoadMaskSelectsEverythingButFrozen) {
    // Clear, freeze reverb, invert all: everything but the reverb groups.
    ParamGroupMask m;
    m.setGroup(94, true);
    m.toggleGroup(group::kAll);
    EXPECT_FALSE(m.testGroup(94));
    EXPECT_TRUE(m.testGroup(95));
    // Toggling all 86 leaves turns the four frozen ones off and the other 82 on. Freezing after
    // the toggle would leave nothing deselected.
    EXPECT_EQ(leavesOf(m).size(), 86u - 4u);
}

using ParamGroupMaskDeathTest = ::testing::Test;

TEST(ParamGroupMaskDeathTest, Code86IsFatal) {
    ParamGroupMask m;
    // Code 86 lies between the last leaf and the first composite. Both setting and testing it must
    // stop, unlike the codes beyond the range, which are ignored.
    EXPECT_DEATH(m.setGroup(86, true), "param_group:180: failed assertion");
    EXPECT_DEATH(m.testGroup(86), "param_group:180: failed assertion");
}
