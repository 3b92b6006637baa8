// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/mapping_set.h"

#include "params/table/param_interpolators.h"
#include "params/table/param_table.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace qndl {
namespace {

// Pins the content of the two built-in MIDI mapping sets and the rules for filling a set. Each
// test builds fresh sets through makeBuiltIn, then reads name, size, order, digest and single
// mappings back from them. Lookups go through a linear search that matches event and action, so
// they do not depend on the order of the set. The fixture keeps a ParamTableHolder for the length
// of each test, so parameter references are used only while it exists.
std::string hex(const std::array<uint8_t, 16>& digest) { return test::hexText(digest); }

MidiMappingSet builtIn(int which) {
    MidiMappingSet set;
    set.makeBuiltIn(which);
    return set;
}

// Actions are compared by their text, so two value ranges count as equal when they print the same.
// Events use their own equality.
bool holds(const MidiMappingSet& set, const MidiMapping& m) {
    return std::any_of(set.mappings().begin(), set.mappings().end(), [&](const MidiMapping& x) {
        return x.event == m.event && x.action.toString() == m.action.toString();
    });
}

class BuiltInSets : public testing::Test {
protected:
    ParamTableHolder table_;
};

struct BuiltInCase {
    int which;
    const char* name;
    unsigned size;
    // The digest of the content: it changes only when the set's content does.
    const char* digest;
};

TEST_F(BuiltInSets, HoldTheirMappingsSortedWithAStableDigest) {
    const BuiltInCase cases[] = {
        {MidiMappingSet::kMinimalisticSet, "Minimalistic", 5, "ed62c97456bbcf231c7003366317e766"},
        {MidiMappingSet::kFullFeaturedSet, "Full-featured", 17, "083437a4dec319d2a2938638c0b72726"},
    };
    for (const BuiltInCase& c : cases) {
        const MidiMappingSet set = builtIn(c.which);
        EXPECT_EQ(set.getName(), c.name);
        EXPECT_EQ(set.size(), c.size) << c.name;
        EXPECT_EQ(set.getChannel(), -1);
        EXPECT_EQ(set.getTranspose(), 0);
        ASSERT_TRUE(set.isDigestValid());
        // Any edit to a built-in set's content makes this fail; the expected size and digest in
        // the table then have to change together.
        EXPECT_EQ(hex(set.getDigest()), c.digest) << c.name;
        // A second, independent build must give the same digest, so nothing from an earlier build
        // may leak into it.
        EXPECT_EQ(set.getDigest(), builtIn(c.which).getDigest());
        EXPECT_TRUE(std::is_sorted(set.mappings().begin(), set.mappings().end())) << c.name;
        for (const MidiMapping& m : set.mappings()) {
            EXPECT_EQ(m.event.channel, MidiMsg::kAnyChannel);
            EXPECT_EQ(m.event.secondByte, MidiMsg::kAnySecondByte);
        }
    }
}

TEST_F(BuiltInSets, FullFeaturedAddsVolumeUserControllersAndTransport) {
    const MidiMappingSet minimal = builtIn(MidiMappingSet::kMinimalisticSet);
    const MidiMappingSet full = builtIn(MidiMappingSet::kFullFeaturedSet);
    // The larger set must contain the smaller one whole: all 5 minimal mappings are among the 17.
    for (const MidiMapping& m : minimal.mappings()) EXPECT_TRUE(holds(full, m)) << m.event.toString();

    // The pitch wheel covers -200..200 cents of the pitch-bend scale.
    const MidiMapping& wheel = *std::find_if(minimal.mappings().begin(), minimal.mappings().end(),
                                             [](const MidiMapping& m) { return m.event.type == MidiMsg::PitchBend; });
    // The expected limits come from the parameter's own interpolator, which turns cents into a
    // 0..1 position, so no position is written here by hand.
    const Param01Interpolator& bend = *ParamRef(5).getDescriptor()->first;
    EXPECT_FLOAT_EQ(wheel.action.min, static_cast<float>(bend.valueToUnitChecked(-200, true)));
    EXPECT_FLOAT_EQ(wheel.action.max, static_cast<float>(bend.valueToUnitChecked(200, true)));
    EXPECT_EQ(wheel.event.bits, 14);
    // 8192 is the middle of the 14-bit range 0..16383, the wheel's rest position.
    EXPECT_EQ(wheel.event.value, 8192);

    // Controller 7 ends at the volume's 0 dB.
    const Param01Interpolator& volume = *ParamRef(6).getDescriptor()->first;
    // 0 dB lies strictly inside the scale, so a mapping that ended at 1 would let controller 7 go
    // past it.
    const float unity = static_cast<float>(volume.valueToUnitChecked(0.0, true));
    EXPECT_GT(unity, 0.0f);
    EXPECT_LT(unity, 1.0f);
    EXPECT_TRUE(holds(full, MidiMapping(MidiMsg(MidiMsg::Controller, 7, 0, 7, 255),
                                        MidiMappingActionData::makeSetParameter(ParamRef(6), 0.0f, unity))));

    struct Row {
        int controller;
        int param;
        bool inSet;
    } rows[] = {{80, 69, true}, {85, 51, true},  {1, 74, true},   {92, 73, true},  {4, 79, true},
                {11, 61, true}, {93, 13, false}, {72, 38, false}, {86, 53, false}, {74, 17, false}};
    // A false row only says that this controller does not drive this parameter over 0..1.
    // Controller 93 with parameter 13 is such a pair, and addControllerMapping ignores it in the
    // last test.
    for (const Row& r : rows) {
        const MidiMapping m(MidiMsg(MidiMsg::Controller, r.controller, 0, 7, 255),
                            MidiMappingActionData::makeSetParameter(ParamRef(static_cast<uint16_t>(r.param)), 0, 1));
        EXPECT_EQ(holds(full, m), r.inSet) << "controller " << r.controller;
    }
    // Each command needs an action with flags 0, that is, one without fields; which action it is
    // stays unchecked.
    for (int command : {0, 1, 4, 5, 8}) {
        EXPECT_TRUE(std::any_of(full.mappings().begin(), full.mappings().end(),
                                [&](const MidiMapping& m) {
                                    return m.event.type == MidiMsg::Mmc && m.event.number == command &&
                                           m.action.flags == 0;
                                }))
            << "MMC " << command;
    }
}

TEST_F(BuiltInSets, OtherNumbersGiveTheEmptySet) {
    for (int which : {-1, 2, 1000}) {
        // Starting from a filled set shows that an unknown number clears the old name and mappings
        // instead of leaving them in place.
        MidiMappingSet set = builtIn(MidiMappingSet::kFullFeaturedSet);
        set.makeBuiltIn(which);
        EXPECT_EQ(set.getName(), "");
        EXPECT_EQ(set.size(), 0u);
        EXPECT_TRUE(set.isDigestValid());
        EXPECT_EQ(set.getDigest(), MidiMappingSet().getDigest());
    }
}

TEST_F(BuiltInSets, ControllerMappingsOnlyForUserParameters) {
    MidiMappingSet set;
    const MidiMappingSet::Digest before = set.getDigest();
    set.addControllerMapping(93, ParamRef(13));        // Unison Width: not a user parameter
    set.addControllerMapping(80, ParamRef{69, 4097});  // not a bare key
    EXPECT_EQ(set.size(), 0u);
    set.addControllerMapping(80, ParamRef(69));
    // Adding the same pair twice leaves two entries, so a caller that wants no duplicates must
    // check for them first.
    set.addControllerMapping(80, ParamRef(69));  // no replacement test
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set.getMapping(0).action.toString(), "{SetParameter|3|" + ParamRef(69).getPathName(0) + "|0:1}");
    // After adding controller mappings the digest is out of step with the content until it is
    // computed again.
    EXPECT_EQ(set.getDigest(), before);  // the digest is not touched
}

}  // namespace
}  // namespace qndl
