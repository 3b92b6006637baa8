// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/instrument_identity.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Checks instrument identities from comparison through display names to the conversion of older
// names. An identity is a name and a variant; the label is carried along for display and takes no
// part in equality or order. Because of that, an expected value built here without a label still
// equals a labelled one, and labels need checks of their own.
InstrumentId id(const std::string& name, const std::string& variant, const std::string& label = "") {
    InstrumentId i;
    i.name = name;
    i.variant = variant;
    i.label = label;
    return i;
}

TEST(InstrumentIdentity, ComparisonIgnoresTheLabel) {
    EXPECT_EQ(id("a", "b", "x"), id("a", "b", "y"));
    // Neither is less than the other, in line with their equality, so an ordered container takes
    // both for one key.
    EXPECT_FALSE(id("a", "b", "x") < id("a", "b", "y"));
    EXPECT_FALSE(id("a", "b", "y") < id("a", "b", "x"));
    EXPECT_NE(id("a", "b"), id("a", "c"));
    // The name decides before the variant: "a" comes before "b" although "z" comes after "a".
    EXPECT_TRUE(id("a", "z") < id("b", "a"));
    EXPECT_TRUE(id("a", "") < id("a", "a"));   // a proper prefix is smaller
    EXPECT_TRUE(id("ab", "") < id("b", ""));

    InstrumentInfo info;
    info.name = "a";
    info.variant = "b";
    EXPECT_TRUE(matches(id("a", "b", "any"), info));
    EXPECT_FALSE(matches(id("a", ""), info));
}

TEST(InstrumentIdentity, DisplayNames) {
    struct Case {
        InstrumentId id;
        std::string display, withoutVariant;
    };
    // A label wins over name and variant for display. The variant is dropped only where it matches
    // what follows a slash at the end: "Grand/Bright" loses "bright" but not "dark", and an empty
    // variant takes just the slash off "x/".
    const Case cases[] = {
        {id("", "x"), "(unnamed instrument)", "(unnamed instrument)"},
        {id("a", "b"), "a/b", "a"},
        {id("a", ""), "a", "a"},
        {id("a", "b", "Label"), "Label", "Label"},
        {id("g", "bright", "Grand/Bright"), "Grand/Bright", "Grand"},  // case-insensitive
        {id("g", "dark", "Grand/Bright"), "Grand/Bright", "Grand/Bright"},
        {id("g", "", "x/y"), "x/y", "x/y"},
        {id("g", "", "x/"), "x/", "x"},
        {id("g", "(", "x/("), "x/(", "x/("},  // a variant that is no pattern
        {id("a/b", "c"), "a/b/c", "a/b"},     // the last "/" before the variant
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getDisplayName(c.id), c.display) << c.id.name << "|" << c.id.variant;
        EXPECT_EQ(getDisplayNameWithoutVariant(c.id), c.withoutVariant) << c.id.name << "|" << c.id.variant;
    }
}

TEST(InstrumentIdentity, LegacyConversionAndRenames) {
    InstrumentId a = id("My Piano/Bright.TXT", "");
    convertLegacyName(a);
    EXPECT_EQ(a.name, "snv2$mypianobright");

    InstrumentId b = id("Grand Piano", "Bright", "Keep");
    // With no ".txt" ending the name gains no "snv2$" prefix; name and variant are only cleaned.
    convertLegacyName(b);
    EXPECT_EQ(b.name, "grandpiano");
    EXPECT_EQ(b.variant, "bright");
    EXPECT_EQ(b.label, "Keep");

    // The 2.x reader converts and then renames.
    InstrumentId c = id("FortePiano1790.txt", "");
    convertLegacyName(c);
    EXPECT_EQ(c, id("snv2$factoryfp", "a"));
    // The rename looks for the converted form, so the order matters: "FortePiano1790.txt" first
    // becomes "snv2$factoryfp" with variant "a", and only then "snv2$fortepiano".
    applyRenameTable(c);
    EXPECT_EQ(c, id("snv2$fortepiano", "a"));
}

TEST(InstrumentIdentity, InfoLabelIdAndNormalize) {
    InstrumentInfo info;
    info.name = "Concert Grand.txt";
    info.variant = "";
    info.displayName = "Concert";
    info.displayVariant = "Bright";
    info.category = 3;
    EXPECT_EQ(getDisplayLabel(info), "Concert/Bright");
    EXPECT_EQ(getId(info), id("Concert Grand.txt", ""));
    // Compared directly, since the equality above would pass with any label.
    EXPECT_EQ(getId(info).label, "Concert/Bright");

    // The picture is still empty, so normalize sets it and replaces category 3 with 0.
    normalize(info);
    EXPECT_EQ(info.name, "snv2$factorygc");
    EXPECT_EQ(info.variant, "concert");
    EXPECT_EQ(info.picture, "instr_pic/concert_grand.png");
    EXPECT_EQ(info.category, 0);

    // A description with a picture keeps it and its class.
    InstrumentInfo own;
    own.name = "snv2$harpsi";
    own.picture = "instr_pic/mine.png";
    own.category = 7;
    normalize(own);
    EXPECT_EQ(own.picture, "instr_pic/mine.png");
    EXPECT_EQ(own.category, 7);

    InstrumentInfo plain;
    plain.name = "Studio";
    plain.displayName = "Studio";
    normalize(plain);
    EXPECT_EQ(plain.name, "studio");
    EXPECT_EQ(plain.picture, "");
}

}  // namespace
}  // namespace qndl
