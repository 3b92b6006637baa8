// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/preset_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace qndl {
namespace {

// Pins down how instruments and presets are sorted. The small builders entry and preset fill in
// only the fields the comparisons look at, and the tests then check expected results pair by pair
// or as whole sorted lists. Preset order depends on an instrument list handed to PresetLess by
// pointer, so the list has to outlive the comparison object. The last test checks over random
// presets the rules that std::sort and its relatives demand of a comparison.
InstrumentEntry entry(const std::string& name, const std::string& variant) {
    InstrumentEntry e;
    e.id = {name, variant, ""};
    return e;
}

// The order defaults to 0; the user presets below leave it there, while the built-in and add-on
// ones in the three-key test state it.
Preset preset(const std::string& instrument, const std::string& variant, int32_t kind, const std::string& bank,
              const std::string& name, int32_t order = 0) {
    Preset p;
    p.info.kind = kind;
    p.info.bank = bank;
    p.info.name = name;
    p.info.order = order;
    p.values.instrument = {instrument, variant, ""};
    return p;
}

constexpr int32_t kBuiltIn = PresetInfo::kBuiltInLibrary;
constexpr int32_t kAddOn = PresetInfo::kAddOnLibrary;
constexpr int32_t kUserKind = PresetInfo::kUser;

TEST(CompareInstrumentOrder, ListedFirstThenByIdentity) {
    // The two variants of x stand apart with y between them. The position of the exact variant
    // counts here, so x/1 comes before y and x/2 after it.
    const std::vector<InstrumentEntry> list = {entry("x", "1"), entry("y", ""), entry("x", "2")};
    struct Case {
        InstrumentId a, b;
        int32_t expected;
    };
    const Case cases[] = {
        {{"x", "1", ""}, {"x", "1", "label"}, 0},  // the label is no part of the identity
        {{"q", "", ""}, {"q", "", ""}, 0},          // unlisted, itself
        {{"x", "1", ""}, {"y", "", ""}, -1},
        {{"x", "2", ""}, {"y", "", ""}, 1},
        {{"y", "", ""}, {"a", "", ""}, -1},  // listed before unlisted
        {{"b", "", ""}, {"x", "1", ""}, 1},
        {{"a", "z", ""}, {"b", "", ""}, -1},  // unlisted: by name, then variant
        {{"a", "z", ""}, {"a", "y", ""}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compareInstrumentOrder(list, c.a, c.b), c.expected) << c.a.name << c.a.variant << " " << c.b.name << c.b.variant;
}

TEST(InstrumentEntryLess, ClassRankBuiltInFileAndIndex) {
    // Takes the fields in the order in which they decide. The variant stays empty, so the name
    // alone settles identity.
    const auto make = [](int32_t cls, int32_t rank, bool builtIn, const std::string& path, int32_t index,
                         const std::string& name) {
        InstrumentEntry e = entry(name, "");
        e.instrumentClass = cls;
        e.rank = rank;
        e.builtIn = builtIn;
        e.dataFilePath = FilePath(path, true);
        e.fileIndex = index;
        return e;
    };
    struct Case {
        InstrumentEntry first, second;
    };
    // In every row but the last, the name favours the second entry, so the first can win only
    // through the earlier field. Class 14 goes ahead of class 0, so the class number itself is not
    // the sort order.
    const Case cases[] = {
        {make(14, 5, false, "/z/z.snv", 9, "z"), make(0, 0, true, "/a/a.dat", 0, "a")},  // class rank decides
        {make(0, 0, false, "/z/z.snv", 0, "z"), make(0, 3, false, "/a/a.snv", 0, "a")},  // then the rank
        {make(0, 0, true, "/z/z.dat", 0, "z"), make(0, 0, false, "/a/a.dat", 0, "a")},   // then built in
        {make(0, 0, true, "/z/a.dat", 0, "z"), make(0, 0, true, "/a/b.dat", 0, "a")},    // file name before folder
        {make(0, 0, true, "/a/f.dat", 0, "z"), make(0, 0, true, "/b/f.dat", 0, "a")},    // then the path
        {make(0, 0, true, "/a/f.dat", 0, "z"), make(0, 0, true, "/a/f.dat", 1, "a")},    // then the index
        {make(0, 0, true, "/a/f.dat", 0, "a"), make(0, 0, true, "/a/f.dat", 0, "b")},    // then the identity
    };
    // Each pair is tested both ways round; a comparison that always said true would pass the first
    // check alone.
    for (const Case& c : cases) {
        EXPECT_TRUE(instrumentEntryLess(c.first, c.second)) << c.first.id.name;
        EXPECT_FALSE(instrumentEntryLess(c.second, c.first)) << c.first.id.name;
    }
}

// Sorted orders of a small set of presets, one row per key.
TEST(PresetLess, TheThreeKeys) {
    // Upright stands between the two variants of grand, which tells sorting by name from sorting
    // by exact list position.
    const std::vector<InstrumentEntry> list = {entry("grand", "a"), entry("upright", ""), entry("grand", "b")};
    const std::vector<Preset> all = {
        preset("upright", "", kUserKind, "B", "Alpha"),   // 0
        preset("grand", "b", kBuiltIn, "", "Hall", 1),    // 1
        preset("grand", "a", kBuiltIn, "", "Concert", 0), // 2
        preset("grand", "a", kUserKind, "A", "Alpha"),    // 3
        preset("lost", "", kUserKind, "A", "Zeta"),       // 4: instrument not listed
        preset("upright", "", kAddOn, "", "Wood", 0),     // 5
        preset("grand", "b", kUserKind, "A", "Alpha"),    // 6: equal to 3 but the variant
    };
    struct Case {
        int32_t key;
        std::vector<int> expected;
    };
    // By instrument, both variants of grand (2, 1, 3, 6) come before upright, although grand/b is
    // listed after it, and the unlisted instrument is last. By name, the three Alphas come first,
    // those in bank A ahead of the one in B. By kind, built-in comes before add-on and then user
    // presets, with bank A (3, 6, 4) before B (0).
    const Case cases[] = {
        {PresetLess::kByInstrument, {2, 1, 3, 6, 5, 0, 4}},
        {PresetLess::kByName, {3, 6, 0, 2, 1, 5, 4}},
        {PresetLess::kByKindAndBank, {2, 1, 5, 3, 6, 4, 0}},
    };
    for (const Case& c : cases) {
        std::vector<const Preset*> sorted;
        for (const Preset& p : all) sorted.push_back(&p);
        // A stable sort leaves equal presets in index order, so the expected rows do not depend on
        // the sort algorithm.
        std::stable_sort(sorted.begin(), sorted.end(), PresetLess(&list, c.key));
        std::vector<int> order;
        // The pointers lead into the contiguous storage of all, so subtracting its start gives
        // back the index.
        for (const Preset* p : sorted) order.push_back(static_cast<int>(p - all.data()));
        EXPECT_EQ(order, c.expected) << "key " << c.key;
    }
    // Any other key makes all presets equal.
    EXPECT_FALSE(PresetLess(&list, 3)(&all[0], &all[1]));
    // False in both directions is what equal means to a sort.
    EXPECT_FALSE(PresetLess(&list, 3)(&all[1], &all[0]));
}

// The variants of one name listed apart used to give a cycle: a < c < b < a.
TEST(PresetLess, VariantsListedApartStayTransitive) {
    const std::vector<InstrumentEntry> list = {entry("x", "v1"), entry("y", ""), entry("x", "v2")};
    const Preset a = preset("x", "v1", kUserKind, "Mine", "A");
    const Preset b = preset("x", "v2", kBuiltIn, "", "B");
    const Preset c = preset("y", "", kBuiltIn, "", "C");
    const PresetLess less(&list, PresetLess::kByInstrument);
    EXPECT_TRUE(less(&b, &a));  // one instrument name: the built-in preset first
    EXPECT_TRUE(less(&a, &c));
    // The name x takes its place from its first entry, position 0, so b precedes y although x/v2
    // is listed at 2. With its own position, c would come before b while b comes before a and a
    // before c.
    EXPECT_TRUE(less(&b, &c));
    EXPECT_FALSE(less(&c, &b));
}

// Irreflexivity, asymmetry, transitivity and transitivity of equivalence
// over random presets, for every key.
TEST(PresetLess, IsAStrictWeakOrderingOnRandomPresets) {
    // A fixed seed gives the same presets on each run, so a failure can be repeated.
    std::mt19937 random(20100705);
    const std::vector<InstrumentEntry> list = {entry("x", "v1"), entry("y", ""), entry("x", "v2"), entry("z", "v1")};
    // The name w is not in the list, and some name and variant pairs are not either, so unlisted
    // instruments take part too.
    const char* names[] = {"x", "y", "z", "w"};
    const char* variants[] = {"", "v1", "v2"};
    // So few texts for 60 presets make many ties, without which the later sort fields would rarely
    // decide.
    const char* texts[] = {"", "A", "B", "AB"};
    std::vector<Preset> presets;
    for (int i = 0; i < 60; ++i)
        presets.push_back(preset(names[random() % 4], variants[random() % 3], static_cast<int32_t>(random() % 4),
                                 texts[random() % 4], texts[random() % 4], static_cast<int32_t>(random() % 3)));
    // Keys 0 to 2 are the ones that order anything; key 3 is shown above to treat presets as
    // equal.
    for (int32_t key = 0; key < 3; ++key) {
        const PresetLess less(&list, key);
        // Equivalent means neither comes first. This relation has to be transitive as well, or
        // sorting has no defined result.
        const auto equivalent = [&](const Preset& p, const Preset& q) { return !less(&p, &q) && !less(&q, &p); };
        for (const Preset& p : presets) {
            ASSERT_FALSE(less(&p, &p)) << "key " << key;
            for (const Preset& q : presets) {
                ASSERT_FALSE(less(&p, &q) && less(&q, &p)) << "key " << key;
                // 60 × 60 × 60 gives 216,000 triples for each key. ASSERT ends the test at the
                // first violation instead of reporting thousands.
                for (const Preset& r : presets) {
                    if (less(&p, &q) && less(&q, &r)) ASSERT_TRUE(less(&p, &r)) << "key " << key;
                    if (equivalent(p, q) && equivalent(q, r)) ASSERT_TRUE(equivalent(p, r)) << "key " << key;
                }
            }
        }
    }
}

}  // namespace
}  // namespace qndl
