// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/table/automatable_params.h"
#include "params/table/param_table.h"

#include <gtest/gtest.h>

using namespace qndl;

TEST(AllUserParams, BuildsTheThirtyFiveParametersInAscendingIdOrder) {
    ParamTableHolder table;
    AllUserParams list;
    AllUserParams::build(list);
    ASSERT_EQ(list.size(), 35u);
    EXPECT_EQ(AllUserParams::getNumParams(), 35);

    // The ids have gaps, so an entry's position is not its id: position 5 holds id 6, position 6
    // holds id 8 and position 7 holds id 35. Adding or removing a parameter shifts the index of
    // the entries after it.
    const std::vector<uint16_t> expected = {1,  2,  3,  4,  5,  6,  8,  35, 36, 51, 55, 56,
                                            61, 63, 64, 68, 69, 70, 71, 72, 73, 74, 75, 76,
                                            77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87};
    for (int i = 0; i < 35; ++i) {
        const UserParamEntry& e = AllUserParams::getEntry(list, i);
        EXPECT_EQ(e.index, i);
        EXPECT_EQ(e.ref, ParamRef(expected[i]));
        EXPECT_TRUE(e.ref.isUserParam());
        EXPECT_EQ(e.longName, table->entry(expected[i])->longName);
        EXPECT_FALSE(e.shortName.empty());
        EXPECT_LE(e.shortName.size(), AllUserParams::kMaxShortName) << e.longName;
        // Compares addresses: the lookup returns a pointer into the list itself, which must not be
        // used after the list is rebuilt or destroyed.
        EXPECT_EQ(AllUserParams::findByRef(list, e.ref), &e);
    }
    EXPECT_EQ(AllUserParams::getEntry(list, 0).longName, "Sustain Pedal");
    EXPECT_EQ(AllUserParams::getEntry(list, 0).shortName, "Sustain Pedal");  // fits as it is
    EXPECT_EQ(AllUserParams::getEntry(list, 34).longName, "Output Mode");
    // A name longer than the host allows falls back on the short path name.
    EXPECT_EQ(AllUserParams::findByRef(list, ParamRef(55))->shortName,
              table->entry(55)->shortName);

    // Building again gives the same list.
    AllUserParams again;
    AllUserParams::build(again);
    // The second build on the same list must replace the first. If it appended, the list would
    // hold 70 entries and differ from the one above.
    AllUserParams::build(again);
    EXPECT_TRUE(again == list);
}

TEST(AllUserParams, FindByRefMissesEverythingElse) {
    ParamTableHolder table;
    AllUserParams list;
    AllUserParams::build(list);
    // Ids 7, 27 and 88 are not in the list, and neither is the empty reference. The path {1, 4096}
    // starts with id 1, which is listed, so the match must cover the whole path and not just its
    // first part.
    for (const ParamRef& ref : {ParamRef(7), ParamRef(27), ParamRef(88), ParamRef(),
                                ParamRef({1, 4096}), ParamRef({100, 4097, 92})}) {
        EXPECT_EQ(AllUserParams::findByRef(list, ref), nullptr);
    }
    EXPECT_EQ(AllUserParams::findByRef(AllUserParams(), ParamRef(1)), nullptr);
}

TEST(AllUserParamsDeathTest, EntryPastTheEndIsFatal) {
    ParamTableHolder table;
    AllUserParams list;
    AllUserParams::build(list);
    // 34 is the last valid index. A negative index becomes a huge number in the cast to size_t, so
    // the one comparison in the assertion catches both ends.
    EXPECT_DEATH(AllUserParams::getEntry(list, 35), "params/table/automatable_params\\.cpp:[0-9]+: failed assertion `static_cast<size_t>\\(index\\) < list\\.entries_\\.size\\(\\)'");
    EXPECT_DEATH(AllUserParams::getEntry(list, -1), "params/table/automatable_params\\.cpp:[0-9]+: failed assertion `static_cast<size_t>\\(index\\) < list\\.entries_\\.size\\(\\)'");
}
