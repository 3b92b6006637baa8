// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/toolbar/preset_difference_view.h"

#include "editor/freeze_filter.h"

#include <cmath>

namespace qndl {
namespace {

// Turns a difference mask into text and draws it. presetDifferenceText builds a freeze tree,
// gathers the labels of the leaves the mask touches and adds a heading; layOutDifferenceText wraps
// the result, and PresetDiffComponent keeps its own copy of that layout to paint.
constexpr float kMaxWidth = 300.0f;
constexpr float kFontPoints = 15.0f;

}  // namespace

void collectChangedLeafLabels(const ParamGroupMask& differences, const FreezeFilterNode& node, juce::StringArray& lines) {
    // Only leaves give lines; a node with children passes the question on and its own groups are
    // not tested.
    if (!node.children.empty()) {
        for (const FreezeFilterNode& child : node.children) collectChangedLeafLabels(differences, child, lines);
        return;
    }
    // A copy, because intersectWith changes the mask it is called on.
    ParamGroupMask shared = node.groups;
    shared.intersectWith(differences);
    if (shared.testGroup(group::kAll)) lines.add(" - " + node.label);
}

juce::String presetDifferenceText(const ParamGroupMask& differences) {
    FreezeFilterNode root;
    FreezeFilter::buildTree(root, false);
    juce::StringArray lines;
    collectChangedLeafLabels(differences, root, lines);
    // Added before the empty test, so a change of metadata alone is not reported as no difference.
    if (differences.testGroup(group::kPresetInfo)) lines.add(" - Metadata (preset comment etc)");
    if (lines.isEmpty()) return "No differences between the current preset, and the auxiliary preset!";
    return "Differences between current settings, and the auxiliary preset:\n" + lines.joinIntoString("\n");
}

juce::TextLayout layOutDifferenceText(const juce::String& text) {
    juce::AttributedString attributed;
    attributed.append(text, juce::Font(kFontPoints, juce::Font::plain));
    attributed.setJustification(juce::Justification::centredLeft);
    juce::TextLayout layout;
    layout.createLayout(attributed, kMaxWidth);
    return layout;
}

PresetDiffComponent::PresetDiffComponent(const juce::TextLayout& layout) : layout_(layout) {
    // Rounded up so the edge is not cut: 120.3 by 35.5 becomes 121 by 36.
    setSize(static_cast<int>(std::ceil(layout_.getWidth())), static_cast<int>(std::ceil(layout_.getHeight())));
}

void PresetDiffComponent::paint(juce::Graphics& g) {
    layout_.draw(g, juce::Rectangle<float>(0.0f, 0.0f, layout_.getWidth(), layout_.getHeight()));
}

}  // namespace qndl
