// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/midi_mapping_list.h"

#include "editor/options/midi_mapping_row.h"
#include "gui/drawing.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"

namespace qndl {

namespace {

// Keeps a private copy of the mapping set for a list box and carries edits back to the shared
// record. The record is read and written under a lock, while the list itself works from the copy.
// An edit changes and sorts the copy, stores it and then notifies; a kMappingSet notification
// reloads the copy and restores the selection. The selection is remembered as a rule's value and
// not as a row number, because sorting can move the rule. Without a hub or record, loading gives
// an empty set.
MidiMappingSet copyEditorSet(const UILink& link) {
    MidiMappingSet copy;
    if (link.hub() == nullptr || link.hub()->aup() == nullptr) return copy;
    const AupLock lock(*link.hub()->aup(), aup_level::kLists);
    // A record that holds no set, or one of another type, fails the cast and leaves the result
    // empty.
    if (const auto* set = dynamic_cast<const MidiMappingSet*>(link.hub()->aup()->mappingSet().get())) copy = *set;
    return copy;
}

// Whether the rule fits the remembered one, whose wildcards match anything.
bool fitsSelection(const MidiMapping& rule, const MidiMapping& remembered) {
    const MidiMsg& a = rule.event;
    const MidiMsg& b = remembered.event;
    if (a.type != b.type) return false;
    if (b.channel != MidiMsg::kAnyChannel && a.channel != b.channel) return false;
    if (b.secondByte != MidiMsg::kAnySecondByte && a.secondByte != b.secondByte) return false;
    // Only the remembered side's wildcards count: a remembered number of -1 accepts a rule with
    // number 7, but a remembered 7 rejects a rule with -1.
    if (b.number != -1 && a.number != b.number) return false;
    return MidiMappingActionData::compare(rule.action, remembered.action, false) == 0;
}

}  // namespace

// The UILink base must be built before set_, since copyEditorSet reaches the hub through it.
MidiMappingsListBoxModel::MidiMappingsListBoxModel(UILink* parent, const XUIElement& rowTemplate)
    : UILink(parent), set_(copyEditorSet(*this)), selectedMapping_(emptyRule()), rowTemplate_(rowTemplate) {}

MidiMappingsListBoxModel::~MidiMappingsListBoxModel() = default;

MidiMapping MidiMappingsListBoxModel::emptyRule() {
    MidiMapping rule;
    rule.event = MidiMsg(MidiMsg::Invalid, 0, 0, 0, MidiMsg::kAnyChannel);
    rule.event.secondByte = MidiMsg::kAnySecondByte;
    rule.action.clear();
    return rule;
}

int MidiMappingsListBoxModel::getNumRows() { return static_cast<int>(set_.size()); }

void MidiMappingsListBoxModel::paintListBoxItem(int row, juce::Graphics& g, int, int height, bool selected) {
    if (selected && row >= 0 && row < getNumRows() && listBox_ != nullptr) drawListRowSelection(g, *listBox_, 0, height);
}

juce::Component* MidiMappingsListBoxModel::refreshComponentForRow(int row, bool, juce::Component* existing) {
    if (row < 0 || row >= getNumRows()) return existing;
    auto* component = dynamic_cast<RowComponent*>(existing);
    QNDL_ASSERT(existing == nullptr || component != nullptr);
    // The list box owns the returned component and passes it back for reuse, so an existing row is
    // only shown another rule.
    if (component == nullptr) component = new RowComponent(*this);
    component->showRule(static_cast<unsigned>(row));
    return component;
}

void MidiMappingsListBoxModel::selectedRowsChanged(int lastRowSelected) {
    selectedMapping_ = lastRowSelected >= 0 && lastRowSelected < getNumRows()
                           ? set_.getMapping(static_cast<unsigned>(lastRowSelected))
                           : emptyRule();
}

void MidiMappingsListBoxModel::paramsChanged(const ParamGroupMask& groups) {
    if (!groups.testGroup(group::kMappingSet)) return;
    set_ = copyEditorSet(*this);
    reselect();
}

void MidiMappingsListBoxModel::reselect() {
    if (listBox_ == nullptr) return;
    // Copied first because the list box can call selectedRowsChanged while rows are updated,
    // selected or deselected, which overwrites selectedMapping_. It is put back afterwards, so
    // that wildcards or a vanished rule stay remembered.
    const MidiMapping remembered = selectedMapping_;
    listBox_->updateContent();
    for (unsigned i = 0; i < set_.size(); ++i) {
        if (fitsSelection(set_.getMapping(i), remembered)) {
            listBox_->selectRow(static_cast<int>(i));
            selectedMapping_ = remembered;
            return;
        }
    }
    listBox_->deselectAllRows();
    selectedMapping_ = remembered;
}

std::optional<unsigned> MidiMappingsListBoxModel::findRule(const MidiMapping& rule) const {
    for (unsigned i = 0; i < set_.size(); ++i) {
        const MidiMapping& at = set_.getMapping(i);
        if (at.event == rule.event && MidiMappingActionData::compare(at.action, rule.action, true) == 0) return i;
    }
    return std::nullopt;
}

void MidiMappingsListBoxModel::writeEdit(unsigned index, const MidiMapping& edited) {
    if (index >= set_.size()) return;
    set_.beginEdit();
    set_.setMapping(index, edited);
    set_.sortAndUpdateDigest();
    // Remembered before the notification, so that a reload can select the edited rule at its new
    // row.
    selectedMapping_ = edited;
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    {
        const AupLock lock(*hub()->aup(), aup_level::kLists);
        hub()->aup()->mappingSet().assign(set_);
    }
    // Sent after the lock's scope ends, because paramsChanged takes the same lock to copy the set.
    notifyParamGroupChanged(false, group::kAllButStatusFigures);
}

void MidiMappingsListBoxModel::replaceRule(const MidiMapping& shown, const MidiMapping& edited) {
    if (const std::optional<unsigned> index = findRule(shown)) writeEdit(*index, edited);
}

void MidiMappingsListBoxModel::selectRow(int row) {
    if (listBox_ != nullptr) listBox_->selectRow(row);
}

}  // namespace qndl
