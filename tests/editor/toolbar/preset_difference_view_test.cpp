// SPDX-License-Identifier: GPL-3.0-or-later
// The A/B difference text and its balloon.
#include "editor/freeze_filter.h"
#include "editor/toolbar/big_toolbar.h"
#include "editor/toolbar/preset_difference_view.h"
#include "gui/component_registry.h"
#include "tests/editor/editor_world.h"

#include <gtest/gtest.h>

#include <vector>

namespace qndl {
namespace {

// Checks how a mask of changed parameter groups becomes the text of the A/B difference balloon,
// how that text is laid out, and how the balloon is shown. The first tests call the text and
// layout functions directly with masks made by hand. The last one opens an editor and goes through
// the toolbar's popup click, finding the balloon by name in the component registry.
const juce::String kHeading = "Differences between current settings, and the auxiliary preset:\n";

// Walks depth first and keeps the order of the children, which is the order the text is expected
// to list. The pointers lead into the tree, so it must outlive them and stay unchanged.
void leavesOf(const FreezeFilterNode& node, std::vector<const FreezeFilterNode*>& out) {
    if (node.children.empty()) out.push_back(&node);
    for (const FreezeFilterNode& child : node.children) leavesOf(child, out);
}

TEST(PresetDifferenceViewTest, TheTextListsChangedLeavesAndTheMetadata) {
    EXPECT_EQ(presetDifferenceText(ParamGroupMask()),
              "No differences between the current preset, and the auxiliary preset!");
    ParamGroupMask info;
    info.setGroup(group::kPresetInfo);
    EXPECT_EQ(presetDifferenceText(info), kHeading + " - Metadata (preset comment etc)");

    // A group two leaves share: both are listed, in tree order.
    FreezeFilterNode root;
    FreezeFilter::buildTree(root, false);
    std::vector<const FreezeFilterNode*> leaves;
    leavesOf(root, leaves);
    // No group is named here: the loop takes the first one that at least two leaves share, checks
    // it and returns. If the tree has none, the test is skipped instead of passing silently.
    for (int g = 0; g < group::kLeafCount; ++g) {
        std::vector<const FreezeFilterNode*> sharing;
        for (const FreezeFilterNode* leaf : leaves)
            if (leaf->groups.leaf(g)) sharing.push_back(leaf);
        if (sharing.size() < 2) continue;
        ParamGroupMask one;
        one.setGroup(g);
        juce::StringArray lines;
        collectChangedLeafLabels(one, root, lines);
        // More than two leaves may share the group, so this is a lower bound; it also guards the
        // two indexed reads below.
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0], " - " + sharing[0]->label);
        EXPECT_EQ(lines[1], " - " + sharing[1]->label);
        return;
    }
    GTEST_SKIP() << "no group shared by two leaves";
}

TEST(PresetDifferenceViewTest, ALongListWrapsAtThreeHundredPixels) {
    ParamGroupMask all;
    all.setGroup(group::kAll);
    // The 80 added words, 400 characters, keep the text long however many leaves the tree has.
    const juce::TextLayout layout = layOutDifferenceText(presetDifferenceText(all) + " " + juce::String::repeatedString("word ", 80));
    EXPECT_LE(layout.getWidth(), 300.0f);
    EXPECT_GT(layout.getNumLines(), 10);
    PresetDiffComponent view(layout);
    EXPECT_LE(view.getWidth(), 300);
    // The cast cuts the fraction off, so a layout 120.7 high asks for at least 120.
    EXPECT_GE(view.getHeight(), static_cast<int>(layout.getHeight()));
}

TEST(PresetDifferenceViewTest, ThePopupClickShowsTheBalloonAndASecondReplacesIt) {
    test::EditorWorld env;
    env.openEditor();
    BigToolbar* toolbar = env.main().toolbar();
    ASSERT_NE(toolbar, nullptr);
    const juce::ModifierKeys popup(juce::ModifierKeys::rightButtonModifier);
    toolbar->handleClick(toolbar->button("btn_ab_switch"), popup, 0);
    juce::Component* first = env.manager->getComponentRegistry().findComponent("changes_list");
    ASSERT_NE(first, nullptr);
    // A SafePointer turns null when its component is deleted. Comparing raw addresses would not
    // do, since a new balloon could get the old one's address.
    const juce::Component::SafePointer<juce::Component> watch(first);
    toolbar->handleClick(toolbar->button("btn_ab_switch"), popup, 0);
    test::runPendingMessages();
    EXPECT_EQ(watch.getComponent(), nullptr);
    EXPECT_NE(env.manager->getComponentRegistry().findComponent("changes_list"), nullptr);
}

}  // namespace
}  // namespace qndl
