// SPDX-License-Identifier: GPL-3.0-or-later
// The freeze filter (`FreezeFilter`): a fixed tree of named parameter
// groups (`FreezeFilterNode`) whose ticked nodes give the groups that a
// preset or instrument change, or the randomiser, leaves unchanged. The
// filter uses the reduced tree; the full tree (with "Strike Point" and
// "Piano size") labels the editor's difference list. The default selection
// is kept as XML in the preference "freeze" of the user's preferences
// (presets/preferences.h); `FreezePreferenceStore` is the seam through
// which any other store can hold it.
//
// Group codes are those of ParamGroupMask::setGroup. Composite 88 (Strike
// Point: groups 23, 24, 25) and group 44 (Damper Position) are never
// frozen, whatever is ticked.
//
// Threads: message
//
// Failures: a missing preference clears the selection; a "freeze" text
// that does not parse clears it too, with one warning; unknown elements
// are ignored. A corrupted guard word at destruction is fatal.
//
//     FreezeFilter filter;
//     filter.loadSelection(preferences);
//     ParamGroupMask frozen; filter.applyToMask(frozen);
#pragma once

#include "params/sync/guard_word.h"
#include "params/sync/param_group.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace qndl {

class Preferences;

// Where the selection text lives: the preference "freeze".
class FreezePreferenceStore {
public:
    virtual ~FreezePreferenceStore() = default;
    // The stored text; empty when the preference is missing.
    virtual juce::String loadFreezeText() const = 0;
    virtual void storeFreezeText(const juce::String& text) = 0;
};

struct FreezeFilterNode {
    juce::String id;     // unique among siblings; the element name when saved
    juce::String label;  // shown to the user
    bool selected = false;
    ParamGroupMask groups;
    std::vector<FreezeFilterNode> children;

    // The first child with that id (exact), or null.
    FreezeFilterNode* findChild(const juce::String& childId);
};

class FreezeFilter {
public:
    FreezeFilter();  // reduced tree, nothing selected, enabled
    ~FreezeFilter();
    FreezeFilter(const FreezeFilter&) = delete;
    FreezeFilter& operator=(const FreezeFilter&) = delete;

    // Replaces the node by the whole tree; reduced leaves out the two
    // nodes of the full form only.
    static void buildTree(FreezeFilterNode& root, bool reduced);
    // Unselects the node and all its descendants.
    static void clearSelection(FreezeFilterNode& node);

    // Applies the preference "freeze"; missing or malformed clears the
    // selection.
    void loadSelection(const FreezePreferenceStore& preferences);
    // Stores the whole tree under "freeze".
    void saveSelection(FreezePreferenceStore& preferences) const;
    // The same with the user's preferences.
    void loadSelection(Preferences& preferences);
    void saveSelection(Preferences& preferences) const;
    // The XML forms behind the two: applying returns false (and changes
    // nothing) when the text does not parse.
    bool applySelectionXml(const juce::String& text);
    juce::String selectionXml() const;

    // Adds the frozen groups to the mask; a disabled filter leaves it.
    void applyToMask(ParamGroupMask& mask) const;

    FreezeFilterNode& root() { return root_; }
    const FreezeFilterNode& root() const { return root_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool guardIntact() const { return guard_.intact(); }

private:
    GuardWord<0x12358392u, 0xed358392u> guard_;
    FreezeFilterNode root_;
    bool enabled_ = true;
};

}  // namespace qndl
