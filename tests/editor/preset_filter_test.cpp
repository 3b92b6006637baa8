// SPDX-License-Identifier: GPL-3.0-or-later
// The preset filter: which presets pass, and its stored form.
#include "editor/preset_filter.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace qndl {
namespace {

// Checks which presets a PresetFilter lets through and how its settings travel to a
// juce::PropertySet and back. This helper builds presets with just the instrument, bank and name
// that the table rows need. Each row fills a fresh filter and asks matches() for a verdict. The
// stored form is tested first as a round trip through saveToPreferences and loadFromPreferences,
// then with XML written by hand under kPresetFilterPreference, so that partial, out-of-range and
// malformed content reaches the loader as well.
Preset preset(const std::string& instrument, const std::string& bank, const std::string& name) {
    Preset p;
    p.values.instrument = {instrument, "b", ""};
    p.info.bank = bank;
    p.info.name = name;
    return p;
}

// A preset passes only when the instrument list, the bank list and the name text all let it
// through. An instrument or bank list that is switched off, or switched on but empty, restricts
// nothing.
TEST(PresetFilterTest, MatchesByInstrumentBankAndName) {
    struct Case {
        const char* what;
        bool instrumentOn;
        juce::StringArray instruments;
        bool bankOn;
        juce::StringArray banks;
        const char* nameFilter;
        Preset preset;
        bool passes;
    };
    // Instruments compare exactly, so "Grand" in the list rejects "grand". The name test ignores
    // case but needs adjacent letters: "arm" is found in "WARM HALL", while "wrm" is not found in
    // "Warm". An empty string in the bank list is a real entry, which lets presets with an empty
    // bank pass.
    const Case cases[] = {
        {"defaults", false, {}, false, {}, "", preset("grand", "", "Warm"), true},
        {"enabled, empty list", true, {}, true, {}, "", preset("grand", "Jazz", "Warm"), true},
        {"instrument listed", true, {"upright", "grand"}, false, {}, "", preset("grand", "", "Warm"), true},
        {"instrument not listed", true, {"upright"}, false, {}, "", preset("grand", "", "Warm"), false},
        {"instrument by case", true, {"Grand"}, false, {}, "", preset("grand", "", "Warm"), false},
        {"instrument list off", false, {"upright"}, false, {}, "", preset("grand", "", "Warm"), true},
        {"factory bank chosen", false, {}, true, {"", "Jazz"}, "", preset("grand", "", "Warm"), true},
        {"user bank chosen", false, {}, true, {"", "Jazz"}, "", preset("grand", "Jazz", "Warm"), true},
        {"other bank", false, {}, true, {"", "Jazz"}, "", preset("grand", "Rock", "Warm"), false},
        {"name in capitals", false, {}, false, {}, "arm", preset("grand", "", "WARM HALL"), true},
        {"letters apart", false, {}, false, {}, "wrm", preset("grand", "", "Warm"), false},
        {"non-ASCII name", false, {}, false, {}, "\xc3\x89t\xc3\xa9 CL", preset("grand", "", "\xc3\x89t\xc3\xa9 clair"), true},
    };
    for (const Case& c : cases) {
        PresetFilter filter;
        filter.instrumentFilterEnabled = c.instrumentOn;
        filter.instruments = c.instruments;
        filter.bankFilterEnabled = c.bankOn;
        filter.banks = c.banks;
        // The name filter may hold bytes beyond ASCII, which juce::String must be told to decode
        // as UTF-8. The last row depends on it, since its capital accented letters have to match
        // the lower-case ones.
        filter.nameFilter = juce::String::fromUTF8(c.nameFilter);
        EXPECT_EQ(filter.matches(c.preset), c.passes) << c.what;
    }
}

TEST(PresetFilterTest, SavedAndLoadedGivesTheSameFilter) {
    PresetFilter saved;
    saved.sortKey = 1;
    saved.instrumentFilterEnabled = true;
    saved.instruments = {"grand", "upright"};
    saved.bankFilterEnabled = false;
    // The empty bank and the characters & and < are the awkward cases for an XML form: the first
    // must survive as an item of its own, the others must be escaped and restored.
    saved.banks = {"", "Jazz & Blues"};
    saved.nameFilter = juce::String::fromUTF8("\xc3\xa9t\xc3\xa9 <1>");
    juce::PropertySet preferences;
    saved.saveToPreferences(preferences);

    PresetFilter loaded;
    // Set to the opposite of the saved value, so the check for false below can pass only if
    // loading really wrote the field.
    loaded.bankFilterEnabled = true;
    loaded.loadFromPreferences(preferences);
    EXPECT_EQ(loaded.sortKey, 1);
    EXPECT_TRUE(loaded.instrumentFilterEnabled);
    EXPECT_EQ(loaded.instruments, saved.instruments);
    EXPECT_FALSE(loaded.bankFilterEnabled);  // a written "0" is kept, not the default
    EXPECT_EQ(loaded.banks, saved.banks);
    EXPECT_EQ(loaded.nameFilter, saved.nameFilter);
    EXPECT_TRUE(loaded.guardIntact());
}

TEST(PresetFilterTest, LoadingReplacesOnlyTheStoredParts) {
    // The xml field is the input; the fields after it are the whole filter expected after loading,
    // including the parts the XML does not mention.
    struct Case {
        const char* what;
        const char* xml;
        int sortKey;
        juce::StringArray instruments;
        bool instrumentOn;
        juce::StringArray banks;
        bool bankOn;
        const char* nameFilter;
    };
    // The filter before each load: sort 1, instruments {old} off, banks {old} off, name "old".
    const Case cases[] = {
        {"bank only", "<content><bank enabled='1'><item value='Jazz'/></bank></content>", 1, {"old"}, false, {"Jazz"},
         true, "old"},
        {"items without value skipped, enabled by default",
         "<content><instrument><item/><item value='grand'/><other value='x'/></instrument></content>", 1, {"grand"},
         true, {"old"}, false, "old"},
        {"an empty list still replaces", "<content><instrument enabled='0'/></content>", 1, {}, false, {"old"}, false,
         "old"},
        {"sort key above the range", "<content><sort_order key='7'/></content>", 2, {"old"}, false, {"old"}, false,
         "old"},
        {"sort key missing", "<content><sort_order/><name_filter/></content>", 0, {"old"}, false, {"old"}, false, ""},
    };
    for (const Case& c : cases) {
        PresetFilter filter;
        // The starting key 1 differs from both changed results: a stored 7 is brought down to 2,
        // and a sort_order element without a key gives 0. Rows that expect 1 therefore show that
        // the key was left alone.
        filter.sortKey = 1;
        filter.instruments = {"old"};
        filter.banks = {"old"};
        filter.nameFilter = "old";
        juce::PropertySet preferences;
        preferences.setValue(kPresetFilterPreference, c.xml);
        filter.loadFromPreferences(preferences);
        EXPECT_EQ(filter.sortKey, c.sortKey) << c.what;
        EXPECT_EQ(filter.instruments, c.instruments) << c.what;
        EXPECT_EQ(filter.instrumentFilterEnabled, c.instrumentOn) << c.what;
        EXPECT_EQ(filter.banks, c.banks) << c.what;
        EXPECT_EQ(filter.bankFilterEnabled, c.bankOn) << c.what;
        EXPECT_EQ(filter.nameFilter, juce::String(c.nameFilter)) << c.what;
    }
}

TEST(PresetFilterTest, AMissingOrMalformedPreferenceChangesNothingAndWarnsOnceWhenMalformed) {
    // The cast gives the three list elements one common type, which the braced list needs to be
    // deduced. The null entry stands for a preference that was never stored.
    for (const char* stored : {static_cast<const char*>(nullptr), "<content><bank>", "not xml at all"}) {
        PresetFilter filter;
        filter.banks = {"kept"};
        filter.sortKey = 1;
        juce::PropertySet preferences;
        if (stored != nullptr) preferences.setValue(kPresetFilterPreference, stored);
        test::NoticeCapture notices;
        // Only the difference is compared, so warnings counted earlier in the same process do not
        // matter.
        const int before = warningCount();
        filter.loadFromPreferences(preferences);
        EXPECT_EQ(warningCount() - before, stored == nullptr ? 0 : 1) << (stored ? stored : "missing");
        EXPECT_EQ(filter.banks, juce::StringArray{"kept"});
        EXPECT_EQ(filter.sortKey, 1);
    }
}

}  // namespace
}  // namespace qndl
