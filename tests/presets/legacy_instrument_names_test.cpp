// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/legacy_instrument_names.h"

#include <gtest/gtest.h>

#include <string>

namespace qndl {
namespace {

struct Identity {
    std::string name, variant, label;
};

struct ConversionCase {
    Identity in;
    Identity out;
};

TEST(LegacyInstrumentNames, ConvertTable) {
    const ConversionCase cases[] = {
        // Cleaned first, so ".TXT" becomes ".txt" and is cut.
        {{"My Piano/Bright.TXT", "", ""}, {"snv2$mypianobright", "", ""}},
        // A current identity is only cleaned.
        {{"Grand Piano", "Bright", "Lbl"}, {"grandpiano", "bright", "Lbl"}},
        // Bytes from 128 up and control characters disappear.
        {{"Gr\xC3\xA9nd\tX", "v\x01", ""}, {"grndx", "v", ""}},
        // Exactly ".txt" is not cut.
        {{".txt", "", ""}, {".txt", "", ""}},
        // Whole-name rename, then the family prefix takes the rest as variant.
        {{"Concert Grand.txt", "old", ""}, {"snv2$factorygc", "concert", ""}},
        {{"fortepiano1820.txt", "", ""}, {"snv2$factoryfp", "b", ""}},
        // Electric pianos: the special names get a target and the label.
        {{"EP Tine.txt", "", ""}, {"snv2$factoryep", "tine", "Lumo Electric"}},
        {{"epreedwarm.txt", "x", ""}, {"snv2$factoryep", "reed", "Lumo Electric"}},
        // A prefix alone leaves an empty variant.
        {{"factoryup.txt", "keep?", ""}, {"snv2$factoryup", "", ""}},
    };
    for (const ConversionCase& c : cases) {
        Identity id = c.in;
        convertLegacyIdentity(id.name, id.variant, id.label);
        EXPECT_EQ(id.name, c.out.name) << c.in.name;
        EXPECT_EQ(id.variant, c.out.variant) << c.in.name;
        EXPECT_EQ(id.label, c.out.label) << c.in.name;
    }
}

TEST(LegacyInstrumentNames, RenameTable) {
    struct RenameCase {
        Identity in;
        bool applies;
        Identity out;
    };
    const RenameCase cases[] = {
        {{"snv2$factorygc", "bright", ""}, true, {"snv2$concert", "bright", ""}},
        {{"snv2$factoryfp", "ab", ""}, true, {"snv2$fortepiano", "a+b", ""}},
        {{"snv2$factoryfp", "c", ""}, false, {"snv2$factoryfp", "c", ""}},
        {{"snv2$celesta", "", ""}, true, {"snv2$celesta", "", ""}},
        {{"snv2$celesta", "x", ""}, false, {"snv2$celesta", "x", ""}},
        {{"grandpiano", "", ""}, false, {"grandpiano", "", ""}},
    };
    for (const RenameCase& c : cases) {
        Identity id = c.in;
        EXPECT_EQ(applyInstrumentRenameTable(id.name, id.variant, id.label), c.applies) << c.in.name;
        EXPECT_EQ(id.name, c.out.name) << c.in.name;
        EXPECT_EQ(id.variant, c.out.variant) << c.in.name;
    }
}

TEST(LegacyInstrumentNames, TablesHaveTheirSizes) {
    EXPECT_EQ(legacyFixedRenames().size(), 7u);
    EXPECT_EQ(legacyFamilyPrefixes().size(), 6u);
    EXPECT_EQ(instrumentRenameTable().size(), 15u);
    EXPECT_EQ(instrumentPictureTable().size(), 10u);
    for (const InstrumentPictureRow& row : instrumentPictureTable()) {
        const int c = row.instrumentClass;
        EXPECT_TRUE(c == 0 || c == 5 || c == 6) << row.name;
    }
}

}  // namespace
}  // namespace qndl
