// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/effects/freeze_panel.h"

#include "bas/notices.h"
#include "editor/freeze_filter.h"
#include "editor/ui_manager.h"
#include "editor/window_messages.h"

namespace qndl {
namespace {

// Shows the UI manager's freeze tree as tick boxes and edits it in place. The constructor makes
// one row for the root, then for each entry of the place table a row for the group and one for
// each direct child. A click flips the flag of the row's node, or runs one of the three bottom
// buttons on the tree. Either way refreshRows then copies ticks and greying from the tree back to
// the rows, so the tree alone holds the selection.
constexpr int kRowStep = 16;

// The id must match a child of the tree's root. The position is that of the group's own row; its
// children follow below it in steps of kRowStep.
struct GroupPlace {
    const char* id;
    int x, y;
};

constexpr GroupPlace kGroups[] = {
    {"MISC", 10, 70},    {"TREMO", 10, 170},  {"OUTPUT", 181, 60}, {"WAH", 181, 100},
    {"ACTION", 181, 220}, {"REVERB", 347, 80}, {"LIMIT", 347, 170},
};

// The preference "freeze" in a property set.
class PropertySetFreezeStore : public FreezePreferenceStore {
public:
    explicit PropertySetFreezeStore(juce::PropertySet& set) : set_(set) {}
    juce::String loadFreezeText() const override { return set_.getValue("freeze"); }
    void storeFreezeText(const juce::String& text) override { set_.setValue("freeze", text); }

private:
    // Held by reference, so the property set has to outlive this store.
    juce::PropertySet& set_;
};

// The constructor already comes through here, so the manager and its freeze filter must exist
// before the panel is built.
FreezeFilter& filterOf(const UILink& link) {
    QNDL_ASSERT(link.manager() != nullptr && link.manager()->freezeFilter() != nullptr);
    return *link.manager()->freezeFilter();
}

}  // namespace

FreezeFilterComponent::FreezeFilterComponent(UILink* parent, const XUIElement& section, FreezePreferenceStore* store)
    : XUISection(section), UILink(parent), store_(store) {
    const int w = getWidth(), h = getHeight();
    introLabel = std::make_unique<juce::Label>("intro", kIntroText);
    introLabel->setJustificationType(juce::Justification::centred);
    introLabel->setBounds(10, 3, w - 20, 44);
    addAndMakeVisible(*introLabel);

    FreezeFilterNode& root = filterOf(*this).root();
    // The root's row only borrows this slot: it is drawn at y = 43 (45 - 2), and every group then
    // starts from its own place in the table.
    juce::Point<int> slot(10, 45);
    addRow(root, slot);
    for (const GroupPlace& place : kGroups) {
        FreezeFilterNode* group = root.findChild(place.id);
        QNDL_ASSERT(group != nullptr);
        slot = {place.x, place.y};
        addRow(*group, slot);
        // Goes one level deep only. Nodes further down have no row, though a tick on an ancestor
        // or "Clear all" still concerns them.
        for (FreezeFilterNode& child : group->children) addRow(child, slot);
    }

    const auto makeButton = [this](const char* text, juce::Rectangle<int> bounds) {
        auto button = std::make_unique<juce::TextButton>(text);
        button->setBounds(bounds);
        button->addListener(this);
        addAndMakeVisible(*button);
        return button;
    };
    clearAllButton = makeButton("Clear all", {10, h - 30, 130, 20});
    setAsDefaultButton = makeButton("Set as default", {w - 280, h - 30, 130, 20});
    resetToDefaultButton = makeButton("Reset to default", {w - 140, h - 30, 130, 20});
    // Without keyboard focus keyPressed would not see Escape.
    setWantsKeyboardFocus(true);
    refreshRows();
}

FreezeFilterComponent::~FreezeFilterComponent() {
    rows.clear();
    clearAllButton.reset();
    setAsDefaultButton.reset();
    resetToDefaultButton.reset();
    introLabel.reset();
}

void FreezeFilterComponent::addRow(FreezeFilterNode& node, juce::Point<int>& slot) {
    FreezeRow row;
    row.node = &node;
    row.button = std::make_unique<juce::ToggleButton>(node.label);
    row.button->getProperties().set(node.children.empty() ? "small_tick" : "bold_font", true);
    row.button->addListener(this);
    row.button->setBounds(slot.x, slot.y - 2, 150, 20);
    addAndMakeVisible(*row.button);
    // Moving the row moves only the owning pointer. The button stays at its address, so the parent
    // component and the listener link remain valid.
    rows.push_back(std::move(row));
    slot.y += kRowStep;
}

// Compares node addresses, not ids, and gives null for a node that has no row; setRowEnabled
// relies on that null to skip such nodes.
juce::ToggleButton* FreezeFilterComponent::rowOf(const FreezeFilterNode* node) const {
    for (const FreezeRow& row : rows)
        if (row.node == node) return row.button.get();
    return nullptr;
}

void FreezeFilterComponent::setRowEnabled(const FreezeFilterNode& node, bool enabled) {
    if (juce::ToggleButton* button = rowOf(&node)) button->setEnabled(enabled);
}

void FreezeFilterComponent::refreshRows() {
    // The silent update keeps listeners from being called back for a change that came from the
    // tree itself.
    for (FreezeRow& row : rows) row.button->setToggleState(row.node->selected, juce::dontSendNotification);
    const FreezeFilterNode& root = filterOf(*this).root();
    setRowEnabled(root, true);
    // Groups depend on the root alone. Everything below them is left to updateEnablement, which
    // also takes the group's own tick into account.
    for (const FreezeFilterNode& group : root.children) setRowEnabled(group, !root.selected);
    for (const FreezeFilterNode& group : root.children) updateEnablement(group, root.selected);
}

// Below a node: greyed while the node or an ancestor is ticked.
void FreezeFilterComponent::updateEnablement(const FreezeFilterNode& node, bool ancestorSelected) {
    // With the root unticked and "WAH" ticked, the call for "WAH" gives greyed = true: its
    // children are disabled while its own row stays usable, so it can be unticked again.
    const bool greyed = ancestorSelected || node.selected;
    for (const FreezeFilterNode& child : node.children) {
        setRowEnabled(child, !greyed);
        updateEnablement(child, greyed);
    }
}

FreezePreferenceStore* FreezeFilterComponent::preferenceStore() {
    if (store_ != nullptr) return store_;
    // Made on first need and tried again at each call while the services or their preferences are
    // still absent.
    if (servicesStore_ == nullptr && services() != nullptr && services()->preferences != nullptr)
        servicesStore_ = std::make_unique<PropertySetFreezeStore>(*services()->preferences);
    return servicesStore_.get();
}

void FreezeFilterComponent::buttonClicked(juce::Button* button) {
    FreezeFilter& filter = filterOf(*this);
    for (FreezeRow& row : rows)
        if (row.button.get() == button) {
            // The node is flipped rather than read from the button; refreshRows then sets the
            // button to match.
            row.node->selected = !row.node->selected;
            break;
        }
    if (button == setAsDefaultButton.get()) {
        if (FreezePreferenceStore* store = preferenceStore()) filter.saveSelection(*store);
    } else if (button == resetToDefaultButton.get()) {
        // The stored selection never holds the root's own tick (a new
        // filter starts without it): the reset gives what a new start gives.
        filter.root().selected = false;
        // Loading needs a store; without one the whole tree is unticked instead.
        if (FreezePreferenceStore* store = preferenceStore())
            filter.loadSelection(*store);
        else
            FreezeFilter::clearSelection(filter.root());
    } else if (button == clearAllButton.get()) {
        FreezeFilter::clearSelection(filter.root());
    }
    refreshRows();
}

bool FreezeFilterComponent::keyPressed(const juce::KeyPress& key) {
    // A held mouse button does not block Escape, but Shift, Ctrl or Alt does. Returning false
    // leaves the key unhandled here.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || key.getModifiers().withoutMouseButtons().getRawFlags() != 0)
        return false;
    showFreezeFilterWindow(window_mode::kHide);
    return true;
}

}  // namespace qndl
