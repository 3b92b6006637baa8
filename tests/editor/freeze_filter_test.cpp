// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/freeze_filter.h"

#include "bas/notices.h"
#include "presets/preferences.h"
#include "tests/support/manual_clock.h"
#include "tests/support/test_support.h"

#include "tests/support/group_leaves.h"

#include <gtest/gtest.h>

#include <set>

#include <string>
#include <vector>

namespace qndl::test {
namespace {

// Ticks nodes of a freeze filter and checks what follows from them, either as the set of parameter
// groups the filter puts into a mask or as the whole tree flattened to id and flag. Selections
// travel between filters through the preference text, which is held in a string except in the last
// test, where the real preferences are used in a scratch directory. A load replaces the old
// selection and does not add to it, which is why several tests tick a node beforehand.
class MemoryPreference : public FreezePreferenceStore {
public:
    juce::String loadFreezeText() const override { return text; }
    void storeFreezeText(const juce::String& t) override { text = t; }
    juce::String text;
};

// Selects the node at a path of ids such as {"MISC", "DIAP"} ({} is the root).
FreezeFilterNode& nodeAt(FreezeFilterNode& root, const std::vector<const char*>& path) {
    // Goes down one level per id and returns a reference, so that the caller can set the flag;
    // nothing is ticked here.
    FreezeFilterNode* node = &root;
    for (const char* id : path) {
        node = node->findChild(id);
        EXPECT_NE(node, nullptr) << id;
    }
    return *node;
}

// "id:selected" of every node, a node before its children.
void flatten(const FreezeFilterNode& node, std::vector<std::string>& out) {
    // Two flattened trees are equal only if their ids, their order and their flags all agree.
    out.push_back(node.id.toStdString() + (node.selected ? ":1" : ":0"));
    for (const FreezeFilterNode& child : node.children) flatten(child, out);
}

// Both ends are included: range(1, 70, {23, 24, 25, 44}) holds 66 numbers.
std::set<int> range(int from, int to, std::set<int> without = {}) {
    std::set<int> set;
    for (int g = from; g <= to; ++g)
        if (without.count(g) == 0) set.insert(g);
    return set;
}

// Each entry of ticked is one path. An empty list ticks nothing, while a list with one empty path
// ticks the root.
struct FrozenCase {
    const char* name;
    std::vector<std::vector<const char*>> ticked;
    std::set<int> frozen;
};

class FrozenMaskTest : public ::testing::TestWithParam<FrozenCase> {};

TEST_P(FrozenMaskTest, TickedNodesGiveTheFrozenGroups) {
    FreezeFilter filter;
    for (const auto& path : GetParam().ticked) nodeAt(filter.root(), path).selected = true;
    ParamGroupMask mask;
    filter.applyToMask(mask);
    EXPECT_EQ(leavesOf(mask), GetParam().frozen);

    // A disabled filter neither adds its ticked groups nor clears what the mask already holds, so
    // group 3 stays alone.
    filter.setEnabled(false);
    ParamGroupMask untouched;
    untouched.setGroup(3);
    filter.applyToMask(untouched);
    EXPECT_EQ(leavesOf(untouched), std::set<int>{3});
}

// A ticked node freezes all that lies below it, and several ticks add up. A leaf can stand for
// more than one group: the two in the leaves case give four.
INSTANTIATE_TEST_SUITE_P(Selections, FrozenMaskTest,
                         ::testing::Values(FrozenCase{"nothing", {}, {}},
                                           FrozenCase{"root", {{}}, range(1, 70, {23, 24, 25, 44})},
                                           FrozenCase{"voicing", {{"VOIC"}}, range(13, 22)},
                                           FrozenCase{"action", {{"ACTION"}}, {27, 41, 42, 43, 45, 46, 47, 48, 49, 50}},
                                           FrozenCase{"leaves", {{"TUN", "UNIS"}, {"MISC", "DYN"}}, {6, 7, 26, 27}},
                                           FrozenCase{"second diapason", {{"MISC", "DIAP"}}, {1}}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "second diapason" becomes "second_diapason".
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

TEST(FreezeFilter, TheSelectionRoundTripsThroughThePreference) {
    FreezeFilter saved;
    nodeAt(saved.root(), {"MISC", "DIAP"}).selected = true;
    nodeAt(saved.root(), {"REVERB"}).selected = true;
    nodeAt(saved.root(), {"WAH", "WAHLFO"}).selected = true;
    MemoryPreference preference;
    saved.saveSelection(preference);
    EXPECT_TRUE(preference.text.startsWith("<?xml"));
    EXPECT_FALSE(preference.text.containsChar('\n'));
    // Unticked nodes are written too, nested as in the tree, so the two DIAP elements are told
    // apart by their parents.
    EXPECT_TRUE(preference.text.contains("<ROOT sel=\"0\"><TUN sel=\"0\"><DIAP sel=\"0\"/>"));

    FreezeFilter loaded;
    nodeAt(loaded.root(), {"TUN"}).selected = true;  // cleared by the load: the text says 0
    loaded.loadSelection(preference);
    std::vector<std::string> expected, actual;
    flatten(saved.root(), expected);
    flatten(loaded.root(), actual);
    EXPECT_EQ(actual, expected);
}

TEST(FreezeFilter, ASelectionOfTheFullTreeLoadsIntoTheReducedOne) {
    FreezeFilterNode full;
    // With false, buildTree gives the full tree, which has two nodes more than the one a filter
    // builds for itself.
    FreezeFilter::buildTree(full, false);
    FreezeFilter filter;
    std::vector<std::string> fullNodes, reducedNodes;
    flatten(full, fullNodes);
    flatten(filter.root(), reducedNodes);
    EXPECT_EQ(fullNodes.size(), reducedNodes.size() + 2);
    EXPECT_NE(nodeAt(full, {"VOIC"}).findChild("PFV"), nullptr);
    EXPECT_EQ(nodeAt(filter.root(), {"DESIGN"}).findChild("PSIZE"), nullptr);

    // The warning count keeps running, so only the difference across the load says anything.
    const int warnings = warningCount();
    MemoryPreference preference;
    // Both " yes" with its leading blank and "true" count as ticked. Elements without a node at
    // the same place in the reduced tree are passed over without a warning.
    preference.text =
        "<ROOT sel=\"1\"><VOIC sel=\"0\"><PFV sel=\"1\"/><HHARD sel=\" yes\"/></VOIC>"
        "<DESIGN sel=\"true\"><PSIZE sel=\"1\"/></DESIGN><UNKNOWN sel=\"1\"/><OCT sel=\"1\"/></ROOT>";
    filter.loadSelection(preference);
    EXPECT_EQ(warningCount(), warnings);
    EXPECT_FALSE(filter.root().selected);  // the root element's own flag is not read
    EXPECT_TRUE(nodeAt(filter.root(), {"VOIC", "HHARD"}).selected);
    EXPECT_TRUE(nodeAt(filter.root(), {"DESIGN"}).selected);
    EXPECT_FALSE(nodeAt(filter.root(), {"TUN", "OCT"}).selected);  // OCT is no child of ROOT
}

TEST(FreezeFilter, AMissingOrMalformedPreferenceClearsTheSelection) {
    const struct {
        // An empty text means that nothing was stored and gives no warning; text that does not
        // parse gives one. The unclosed TUN element must not tick its node, although its flag can
        // be read.
        const char* text;
        int warnings;
    } cases[] = {{"", 0}, {"<ROOT><TUN sel=\"1\">", 1}, {"not xml at all", 1}};
    for (const auto& c : cases) {
        FreezeFilter filter;
        nodeAt(filter.root(), {"TUN"}).selected = true;
        // Parent and child are both ticked, so a load that cleared only the parent would still
        // leave a group in the mask.
        nodeAt(filter.root(), {"TUN", "OCT"}).selected = true;
        MemoryPreference preference;
        preference.text = c.text;
        const int warnings = warningCount();
        filter.loadSelection(preference);
        EXPECT_EQ(warningCount(), warnings + c.warnings) << c.text;
        ParamGroupMask mask;
        filter.applyToMask(mask);
        EXPECT_TRUE(mask.isEmpty()) << c.text;
    }
}

TEST(FreezeFilter, TheSelectionIsKeptInTheUsersPreferences) {
    ScratchDir dir;
    // Set before the preferences are acquired, so that the scratch directory is already in force
    // when they are asked for.
    ScopedEnv config{"LUMO_USER_CONFIG_DIR", dir.path().c_str()};
    ManualClock clock;  // no delayed save while the test runs
    Preferences* preferences = Preferences::acquire();
    FreezeFilter saved;
    nodeAt(saved.root(), {"LIMIT", "LIMGAIN"}).selected = true;
    saved.saveSelection(*preferences);
    EXPECT_TRUE(preferences->getProperties().getValue("freeze").startsWith("<?xml"));

    FreezeFilter loaded;
    loaded.loadSelection(*preferences);
    EXPECT_TRUE(nodeAt(loaded.root(), {"LIMIT", "LIMGAIN"}).selected);
    // A removed value acts like an empty text: the load clears the selection taken over before.
    preferences->getProperties().removeValue("freeze");
    loaded.loadSelection(*preferences);
    EXPECT_FALSE(nodeAt(loaded.root(), {"LIMIT", "LIMGAIN"}).selected);
    // Pairs with the acquire above, while the directory and the variable still exist.
    preferences->release();
}

}  // namespace
}  // namespace qndl::test
