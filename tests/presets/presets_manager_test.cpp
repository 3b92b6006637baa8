// SPDX-License-Identifier: GPL-3.0-or-later
// The per-instance lookups: the nearest library preset and the completion
// of a preset from its reference.
#include "params/sync/param_group.h"
#include "presets/instrument_identity.h"
#include "presets/presets_manager.h"
#include "tests/presets/library_fixture.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Checks the lookups a single view offers on the fixture's built-in library: the nearest preset
// for a name and instrument, the filling in of values from a reference preset, and access by
// index. Each test builds its own view and compares results with known presets of that library.
// The last test covers calls that break a precondition and are expected to end the process.
class PresetsManagerTest : public ::testing::Test {
protected:
    test::LibraryWorld world;
};

TEST_F(PresetsManagerTest, NearestPresetByInstrumentVariantAndName) {
    PresetsManager m;
    struct Case {
        InstrumentId instrument;
        std::string wanted;
        const char* expected;  // null: none
        bool exact;
    };
    // Names are compared in normalized form. "Concert Grund" becomes twelve characters, one of
    // them wrong, and still finds its preset, though not as exact. "Concert" is five characters
    // short of "concertgrand", so the name is given up and the instrument decides.
    const Case cases[] = {
        {{"grand", "a", ""}, "softhal", "Soft Hal", true},  // an exact form beats the variant
        {{"grand", "a", ""}, "Soft Hall", "Soft Hall", true},
        {{"grand", "b", ""}, "SOFT hall", "Soft Hall", true},
        {{"grand", "a", ""}, "Concert Grund", "Concert Grand", false},  // one edit of twelve
        {{"grand", "a", ""}, "Concert", "Concert Grand", false},        // out of reach: the variant's first
        {{"grand", "b", ""}, "Concert", "Soft Hal", false},
        {{"grand", "c", ""}, "Concert", "Concert Grand", false},        // no such variant: the instrument's first
        {{"grand", "b", ""}, "   ", "Soft Hal", false},                 // an empty form: identity alone
        {{"grand", "a", ""}, "so", "Concert Grand", false},             // two characters never score
        {{"upright", "", ""}, "Upright Two", "Upright Two", true},
        {{"nothing", "", ""}, "Soft Hall", nullptr, false},
    };
    for (const Case& c : cases) {
        // The instrument x only supplies ordinary values; its identity is replaced by the one
        // under test.
        UserValues values = test::valuesOf(test::libraryInstrument("x", "", 0));
        values.instrument = c.instrument;
        // Starts as the opposite of what is expected, so a call that leaves it untouched fails the
        // check.
        bool exact = !c.exact;
        const Preset* p = m.findNearestPreset(c.wanted, values, &exact);
        if (c.expected == nullptr) {
            EXPECT_EQ(p, nullptr) << c.wanted;
            continue;
        }
        ASSERT_NE(p, nullptr) << c.wanted;
        EXPECT_EQ(p->info.name, c.expected) << c.wanted;
        EXPECT_EQ(exact, c.exact) << c.wanted;
    }
    // Letters become lower case, digits stay, and spaces, the tab and the non-ASCII byte are
    // dropped.
    EXPECT_EQ(normalizePresetName("Grand Piano 2\t\x80"), "grandpiano2");
}

TEST_F(PresetsManagerTest, TheReferenceSuppliesEverythingButThePresetsOwnGroups) {
    PresetsManager m;
    const Preset* reference = m.findPreset("", "Soft Hall", nullptr);
    ASSERT_NE(reference, nullptr);
    ParamGroupMask own;
    own.setGroup(group::kPresetOwn);
    ParamGroupMask others = own;
    // Toggling all groups in a copy of own leaves just those own lacks, so the two masks split the
    // values between them.
    others.toggleGroup(group::kAll);
    ParamGroupMask differences;

    UserValues before;  // the record's defaults: unlike the library's values in both parts
    before.instrument = reference->values.instrument;
    before.diapason = reference->values.diapason + 25.0f;  // group 1, one of the own groups
    before.strikePoint = reference->values.strikePoint + 0.05f;
    // The starting values must differ from the reference in both parts; otherwise the checks below
    // could pass without anything having been applied.
    ASSERT_FALSE(own.compareUserValues(before, reference->values, differences));
    ASSERT_FALSE(others.compareUserValues(before, reference->values, differences));

    struct Case {
        InstrumentId instrument;
        std::string referenceName;
        const char* source;
    };
    // For an unknown instrument the nearest-preset search finds nothing, so the first preset steps
    // in even though the name Soft Hall exists.
    const Case cases[] = {
        {reference->values.instrument, "Soft Hall", "Soft Hall"},
        {{"nothing", "", ""}, "Soft Hall", "Concert Grand"},  // unknown instrument: the first preset's
    };
    for (const Case& c : cases) {
        UserValues values = before;
        values.instrument = c.instrument;
        bool exact = false;
        m.applyReferencePreset(c.referenceName, values, &exact);
        const Preset* source = m.findPreset("", c.source, nullptr);
        EXPECT_TRUE(others.compareUserValues(values, source->values, differences)) << c.source;
        UserValues expectedOwn = before;
        EXPECT_TRUE(own.compareUserValues(values, expectedOwn, differences)) << c.source;
        // The instrument's identity comes from the source too, so the unknown one in the second
        // case is replaced.
        EXPECT_TRUE(values.instrument == source->values.instrument) << c.source;
    }
}

TEST_F(PresetsManagerTest, IndexedLookupsAndBrokenInvariants) {
    PresetsManager m;
    EXPECT_EQ(m.getPreset(1)->info.name, "Soft Hall");
    // The size is one past the last valid index. The message is matched as a pattern in the
    // child's error output.
    EXPECT_DEATH(m.getPreset(static_cast<uint32_t>(m.presets.size())), "pmgr:280");
    // A bank entry without folders, for which asking for the first one ends the process.
    const BankEntry empty{"empty", {}};
    EXPECT_DEATH(empty.firstFolder(), "./pmgr:69");
    EXPECT_DEATH(m.banks.bankNameFor(FilePath("relative/x.fxp", true)), "pmgr:122");
}

}  // namespace
}  // namespace qndl
