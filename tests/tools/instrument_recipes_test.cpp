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

#include <sstream>

namespace qndl {
namespace {

std::vector<std::string> buildList() {
    std::vector<std::string> names;
    std::istringstream in(LUMO_INSTRUMENTS);
    for (std::string name; std::getline(in, name, ',');) names.push_back(name);
    return names;
}

TEST(InstrumentRecipes, TheBuildsListIsTheRecipeList) {
    std::vector<std::string> names;
    for (const instruments::InstrumentRecipe& r : instruments::instrumentRecipes()) names.push_back(r.name);
    EXPECT_EQ(names, buildList());
    EXPECT_EQ(instruments::findInstrumentRecipe("no such instrument"), nullptr);
}

TEST(InstrumentRecipes, EveryRecordWritesAndReadsBackWhole) {
    for (const instruments::InstrumentRecipe& r : instruments::instrumentRecipes()) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.sampleSet, r.name + "-samples");
        const InstrumentData made = r.make();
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
