// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/instrument_class.h"

#include <gtest/gtest.h>

#include <array>

namespace qndl {
namespace {

// Pins how instrument classes are ordered, which family each belongs to and how values out of
// range fail. The lookups take different ranges: 0 to 14 for the order, 0 to 13 for a class's
// family, 0 to 4 for a family's name.
TEST(InstrumentClass, MenuOrderFollowsRanks) {
    const std::array<int, kInstrumentClassCount> expected = {14, 0, 1, 2, 3, 8, 4, 10, 11, 12, 13, 7, 5, 6, 9};
    EXPECT_EQ(instrumentClassMenuOrder(), expected);
    EXPECT_TRUE(instrumentClassLess(14, 0));
    EXPECT_FALSE(instrumentClassLess(0, 14));
    EXPECT_FALSE(instrumentClassLess(3, 3));
    EXPECT_TRUE(instrumentClassLess(3, 8));  // 400 < 401
}

TEST(InstrumentClass, FamiliesAndNames) {
    // Indexed by class. Class 14 has a place in the menu order but no family, so the table stops
    // at 13.
    const int families[14] = {0, 0, 0, 1, 2, 3, 4, 2, 1, 4, 2, 2, 2, 2};
    for (int c = 0; c < 14; ++c) {
        EXPECT_EQ(getInstrumentFamily(c), families[c]) << "class " << c;
    }
    EXPECT_EQ(getInstrumentFamilyName(0, false), "Grand Piano");
    EXPECT_EQ(getInstrumentFamilyName(1, true), "Electric Pianos");
    EXPECT_EQ(getInstrumentFamilyName(2, true), "Chromatic Percussion");
    EXPECT_EQ(getInstrumentFamilyName(3, true), "Harpsichords");
    EXPECT_EQ(getInstrumentFamilyName(4, false), "Historic Piano");
}

TEST(InstrumentClassDeathTest, OutOfRangeValuesAreBrokenInvariants) {
    // The text is matched against the dying process's error output, number included, so a changed
    // number in the message breaks the match.
    EXPECT_DEATH(instrumentClassLess(15, 0), "instrument_class:66: failed assertion");
    EXPECT_DEATH(instrumentClassLess(0, -1), "instrument_class:66: failed assertion");
    EXPECT_DEATH(getInstrumentFamily(14), "instrument_class:106: failed assertion");
    EXPECT_DEATH(getInstrumentFamily(-1), "instrument_class:106: failed assertion");
    EXPECT_DEATH(getInstrumentFamilyName(5, false), "instrument_class:119: failed assertion");
}

}  // namespace
}  // namespace qndl
