// SPDX-License-Identifier: GPL-3.0-or-later
// The A/B difference balloon's content (PresetDiffComponent, which draws
// laid-out text) and the text itself: the labels of the freeze tree's
// leaves (its difference form) whose groups differ between the current
// settings and B, and " - Metadata (preset comment etc)" for the preset
// information; "No differences between the current preset, and the
// auxiliary preset!" when nothing is listed. The text wraps at 300 px.
//
// Threads: message
//
//     const juce::String text = presetDifferenceText(ab.differenceGroups());
//     auto* view = new PresetDiffComponent(layOutDifferenceText(text));
#pragma once

#include "params/sync/param_group.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

struct FreezeFilterNode;

// Depth first in child order: " - " + label of each leaf sharing a group
// with the differences.
void collectChangedLeafLabels(const ParamGroupMask& differences, const FreezeFilterNode& node, juce::StringArray& lines);

juce::String presetDifferenceText(const ParamGroupMask& differences);

// A plain 15-point layout of the text, at most 300 pixels wide.
juce::TextLayout layOutDifferenceText(const juce::String& text);

class PresetDiffComponent : public juce::Component {
public:
    // Sized to the layout.
    explicit PresetDiffComponent(const juce::TextLayout& layout);
    void paint(juce::Graphics& g) override;

private:
    juce::TextLayout layout_;
};

}  // namespace qndl
