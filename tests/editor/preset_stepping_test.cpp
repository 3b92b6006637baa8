// SPDX-License-Identifier: GPL-3.0-or-later
// The filtered preset list over a real library, and stepping through it.
#include "editor/preset_filter.h"
#include "editor/preset_stepping.h"
#include "presets/presets_manager.h"
#include "tests/support/library_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qndl {
namespace {

// A list from "instrument[/variant] name" texts, in the given order.
struct StepList {
    // Splits each text at its first space, and the part before it at a slash: "a/x A1" gives
    // instrument "a", variant "x" and name "A1". Without a slash the whole part is the instrument
    // and the variant is empty.
    explicit StepList(const std::vector<std::string>& items) {
        presets.reserve(items.size());
        for (const std::string& item : items) {
            Preset p;
            const std::string id = item.substr(0, item.find(' '));
            const auto slash = id.find('/');
            p.values.instrument = {id.substr(0, slash), slash == std::string::npos ? "" : id.substr(slash + 1), ""};
            p.info.name = item.substr(item.find(' ') + 1);
            presets.push_back(p);
        }
        // Entries are built in a second pass because they point into the presets vector, which
        // must have stopped growing by then. For the same reason a copied list would still point
        // at the original's presets.
        for (std::size_t i = 0; i < presets.size(); ++i)
            entries.push_back({presets[i].info.name, static_cast<int32_t>(i), &presets[i]});
    }
    std::vector<Preset> presets;
    std::vector<FilteredPresetEntry> entries;
};

// A step of 1 moves to the neighbouring entry, a step of 2 to the first entry of the neighbouring
// instrument, and both wrap. In the list A1, A2, B1, B2, stepping -2 from B2 goes back to group
// "a" and lands on its start, A1.
TEST(PresetSteppingTest, StepsWrapAndJumpBetweenInstruments) {
    struct Case {
        std::vector<std::string> list;
        const char* live;
        int32_t step;
        const char* expected;
    };
    const std::vector<std::string> aab{"a A1", "a A2", "b B1"};
    const std::vector<std::string> aabb{"a A1", "a A2", "b B1", "b B2"};
    const Case cases[] = {
        {aab, "A2", +1, "B1"},
        {aab, "B1", +1, "A1"},  // wraps at the end
        {aab, "A1", -1, "B1"},  // and at the start
        {aab, "A1", +2, "B1"},
        {aab, "A1", -2, "B1"},  // back wraps to B1, whose group starts there
        {aabb, "B2", -2, "A1"},  // the first of the previous instrument, not A2
        {aabb, "A1", +2, "B1"},
        {aabb, "B1", +2, "A1"},
        {aabb, "B2", +2, "A1"},
        {{"a A1", "a A2"}, "A2", +2, "A2"},  // one instrument: the live preset again
        {{"a A1", "a A2"}, "A2", -2, "A2"},
        {{"a A1"}, "A1", +1, "A1"},
        {{"a/x A1", "a/y A2", "b B1"}, "A1", +2, "B1"},  // variants are one instrument
        {{"a/x A1", "a/y A2", "b B1"}, "B1", -2, "A1"},
        {aab, "Elsewhere", -2, "A1"},  // not listed: the first entry, whatever the step
        {aab, "Elsewhere", -1, "A1"},
        {aab, "Elsewhere", +1, "A1"},
    };
    for (const Case& c : cases) {
        const StepList list(c.list);
        const int32_t index = findSteppedEntry(list.entries, c.live, "", c.step);
        // Stops the test before a -1 is cast to an unsigned index below.
        ASSERT_GE(index, 0) << c.live << " " << c.step;
        EXPECT_EQ(list.entries[static_cast<std::size_t>(index)].name, c.expected) << c.live << " " << c.step;
    }
    const StepList list(aab);
    // A2 would step to B1 if the name alone decided. With bank "Jazz" it is not found, so the
    // first entry comes back.
    EXPECT_EQ(list.entries[static_cast<std::size_t>(findSteppedEntry(list.entries, "A2", "Jazz", +1))].name, "A1")
        << "the bank is part of the live preset";
    // An empty list has no first entry to fall back on, so the result is -1.
    EXPECT_EQ(findSteppedEntry({}, "A1", "", +1), -1);
}

// Tests write their extra preset files into the world first and construct the PresetsManager
// afterwards, so that its list includes them.
class FilteredPresetListTest : public ::testing::Test {
protected:
    std::vector<std::string> names(const std::vector<FilteredPresetEntry>& list) {
        std::vector<std::string> result;
        for (const FilteredPresetEntry& e : list) result.push_back(e.name);
        return result;
    }
    test::LibraryWorld world;
};

TEST_F(FilteredPresetListTest, ListsThePassingPresetsInTheFiltersOrderAndCountsTheRest) {
    world.writeFxp("Mine/Ghostly.fxp", "Ghostly", test::libraryInstrument("ghost", "", 0));  // not installed
    world.writeFxp("Mine/Warm.fxp", "Warm", test::libraryInstrument("grand", "a", 0));
    PresetsManager library;
    const auto total = static_cast<int32_t>(library.presets.size());

    PresetFilter filter;
    filter.sortKey = 1;  // by name
    std::vector<FilteredPresetEntry> all;
    // The return value counts presets the filter rejects. Without active filters that is 0, even
    // though one preset with a missing instrument is left out.
    EXPECT_EQ(buildFilteredPresetList(filter, library, all, false), 0);
    EXPECT_EQ(static_cast<int32_t>(all.size()), total - 1);  // the ghost preset is neither listed nor counted
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.name < b.name; }));
    // The index refers to the library, not to the sorted list, and must lead to the same preset
    // object as the pointer.
    for (const FilteredPresetEntry& e : all) EXPECT_EQ(library.getPreset(static_cast<uint32_t>(e.libraryIndex)), e.preset);

    filter.bankFilterEnabled = true;
    filter.banks = {"Mine"};
    std::vector<FilteredPresetEntry> mine;
    // Of the total, Ghostly is not counted and Warm passes, which leaves total - 2 rejected.
    EXPECT_EQ(buildFilteredPresetList(filter, library, mine, false), total - 2);
    EXPECT_EQ(names(mine), std::vector<std::string>{"Warm"});
    std::vector<FilteredPresetEntry> withUnavailable;
    // Asking for unavailable presets adds Ghostly to the list but leaves the rejected count as it
    // was.
    EXPECT_EQ(buildFilteredPresetList(filter, library, withUnavailable, true), total - 2);
    EXPECT_EQ(names(withUnavailable), (std::vector<std::string>{"Ghostly", "Warm"}));

    filter.banks = {"", "Mine"};  // the factory bank and one user bank
    filter.instrumentFilterEnabled = true;
    filter.instruments = {"grand"};  // both variants
    // All three filters must pass together. Warm meets the bank and instrument conditions but
    // drops out here, and the upper-case text still finds "Soft", so case is ignored.
    filter.nameFilter = "SOFT";
    std::vector<FilteredPresetEntry> soft;
    buildFilteredPresetList(filter, library, soft, false);
    EXPECT_EQ(names(soft), (std::vector<std::string>{"Soft Hal", "Soft Hall"}));
}

}  // namespace
}  // namespace qndl
