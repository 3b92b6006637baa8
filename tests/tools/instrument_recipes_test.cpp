// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument builder's recipes: the build's list names the same
// instruments in the same order, and every recipe makes a record that
// writes and reads back, sounds only its own keys and names the sample set
// the build packs for it.
#include "bas/archive.h"
#include "bas/mem_ustream.h"
#include "formats/instrument/instrument_data_record.h"
#include "tools/instrument_builder/instrument_recipes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace qndl {
namespace {

std::vector<std::string> listOf(const char* commaSeparated) {
    std::vector<std::string> names;
    std::istringstream in(commaSeparated);
    for (std::string name; std::getline(in, name, ',');) names.push_back(name);
    return names;
}

std::vector<std::string> buildList() { return listOf(LUMO_INSTRUMENTS); }

TEST(InstrumentRecipes, TheBuildsListIsTheRecipeList) {
    std::vector<std::string> names;
    for (const instruments::InstrumentRecipe& r : instruments::instrumentRecipes()) {
        names.push_back(r.name);
        EXPECT_EQ(r.sampleSet, r.name + "-samples");
    }
    EXPECT_EQ(names, buildList());
    EXPECT_EQ(instruments::findInstrumentRecipe("no such instrument"), nullptr);
    // Every record the build writes: the recipes', then their variants'.
    std::vector<std::string> records = buildList();
    for (const std::string& v : listOf(LUMO_INSTRUMENT_VARIANTS)) records.push_back(v);
    std::vector<std::string> made = instruments::instrumentRecordNames();
    std::sort(records.begin(), records.end());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, records);
    EXPECT_EQ(instruments::findInstrumentMaker("no such instrument"), nullptr);
}

// A recipe's variants are the same instrument (name, class, keys, samples)
// with other strings: only the identity's variant tells them apart.
TEST(InstrumentRecipes, VariantsShareTheirInstrumentsIdentity) {
    for (const instruments::InstrumentRecipe& r : instruments::instrumentRecipes()) {
        const InstrumentData base = r.make();
        std::vector<std::string> variants = {base.info.variant};
        for (const instruments::InstrumentVariantRecipe& v : r.variants) {
            SCOPED_TRACE(r.name + "_" + v.name);
            const InstrumentData other = v.make();
            EXPECT_EQ(other.info.name, base.info.name);
            EXPECT_EQ(other.info.category, base.info.category);
            EXPECT_EQ(other.noteRange, base.noteRange);
            EXPECT_EQ(other.attackSampleKeys, base.attackSampleKeys);
            EXPECT_EQ(std::count(variants.begin(), variants.end(), other.info.variant), 0);
            variants.push_back(other.info.variant);
        }
    }
}

TEST(InstrumentRecipes, EveryRecordWritesAndReadsBackWhole) {
    for (const std::string& name : instruments::instrumentRecordNames()) {
        SCOPED_TRACE(name);
        const InstrumentData made = instruments::findInstrumentMaker(name)();
        ASSERT_EQ(made.noteRange.size(), 2u);
        EXPECT_LE(21, made.noteRange[0]);
        EXPECT_LT(made.noteRange[0], made.noteRange[1]);
        EXPECT_LE(made.noteRange[1], 108);
        // Keys outside the range carry no strings.
        for (int key = 0; key < 128; ++key) {
            const bool inside = key >= made.noteRange[0] && key <= made.noteRange[1];
            EXPECT_EQ(made.noteStringCounts.stringCounts[static_cast<size_t>(key)] > 0, inside) << "key " << key;
        }
        DynamicMemUStream stream;
        Archive out(stream, false);
        writeInstrumentData(made, out);
        ASSERT_FALSE(out.hasError()) << out.errorText();
        // Read back as the library reads it (which folds the identity's
        // name to its comparison form): the sound's members whole.
        const std::vector<unsigned char> bytes = stream.bytes();
        InstrumentData read;
        MemUStream in(bytes.data(), bytes.size());
        Archive ar(in, true);
        readInstrumentData(read, ar);
        ASSERT_FALSE(ar.hasError()) << ar.errorText();
        EXPECT_EQ(read.noteRange, made.noteRange);
        EXPECT_EQ(read.noteStringCounts.stringCounts, made.noteStringCounts.stringCounts);
        EXPECT_EQ(read.partialSpectra, made.partialSpectra);
        EXPECT_EQ(read.info.category, made.info.category);
    }
}

}  // namespace
}  // namespace qndl
