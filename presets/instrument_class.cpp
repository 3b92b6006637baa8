// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/instrument_class.h"

#include "bas/notices.h"

#include <algorithm>

namespace qndl {
namespace {

// Looks up the rank and the family of an instrument class in one table indexed by the class
// number, and the family's name in a second table indexed by the family. The menu order is not
// stored by hand: it is sorted from the ranks on first use. Indexes pass a QNDL_SPEC_ASSERT before
// the class table is read.
constexpr const char* kAssertSource = "instrument_class";

struct ClassRow {
    int rank;
    int family;  // -1: none
};

// A row's position is its class number, so rows must not be moved. Ranks need not follow that
// number: class 7 has rank 505 and sorts after class 13 with 504. Class 14 has rank 0 and so heads
// the menu order.
constexpr std::array<ClassRow, kInstrumentClassCount> kClasses = {{
    {100, 0},  {200, 0},  {300, 0},  {400, 1}, {500, 2},
    {600, 3},  {700, 4},  {505, 2},  {401, 1}, {1000, 4},
    {501, 2},  {502, 2},  {503, 2},  {504, 2}, {0, -1},
}};

constexpr std::array<const char*, kInstrumentFamilyCount> kFamilyNames = {
    "Grand Piano", "Electric Piano", "Chromatic Percussion", "Harpsichord", "Historic Piano",
};

// Index of "Chromatic Percussion" in kFamilyNames; it must follow if that table is reordered.
constexpr int kFamilyWithoutPlural = 2;

bool isClass(int instrumentClass) {
    // The cast turns a negative number into a very large one, so one comparison covers both ends
    // of the range.
    return static_cast<unsigned>(instrumentClass) < kInstrumentClassCount;
}

}  // namespace

int instrumentClassRank(int instrumentClass) {
    QNDL_SPEC_ASSERT(kAssertSource, 66, isClass(instrumentClass));
    return kClasses[static_cast<unsigned>(instrumentClass)].rank;
}

bool instrumentClassLess(int a, int b) {
    QNDL_SPEC_ASSERT(kAssertSource, 66, isClass(a) && isClass(b));
    return instrumentClassRank(a) < instrumentClassRank(b);
}

int getInstrumentFamily(int instrumentClass) {
    // The bound is 13 and not isClass, because the row of class 14 holds -1 for its family.
    QNDL_SPEC_ASSERT(kAssertSource, 106, static_cast<unsigned>(instrumentClass) <= 13u);
    return kClasses[static_cast<unsigned>(instrumentClass)].family;
}

std::string getInstrumentFamilyName(int family, bool plural) {
    std::string name;
    if (static_cast<unsigned>(family) < kInstrumentFamilyCount) {
        name = kFamilyNames[static_cast<unsigned>(family)];
    }
    // The name is still empty here only when the family was outside 0..4.
    QNDL_SPEC_ASSERT(kAssertSource, 119, !name.empty());
    if (plural && family != kFamilyWithoutPlural) {
        name += "s";
    }
    return name;
}

const std::array<int, kInstrumentClassCount>& instrumentClassMenuOrder() {
    static const std::array<int, kInstrumentClassCount> order = [] {
        std::array<int, kInstrumentClassCount> classes{};
        for (int c = 0; c < kInstrumentClassCount; ++c) {
            classes[static_cast<unsigned>(c)] = c;
        }
        // Equal ranks would keep the order of their class numbers.
        std::stable_sort(classes.begin(), classes.end(), instrumentClassLess);
        return classes;
    }();
    return order;
}

}  // namespace qndl
