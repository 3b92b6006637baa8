// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/mapping_selection.h"

#include "bas/notices.h"
#include "midi/mapping_set.h"
#include "midi/mapping_store.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"

namespace qndl {

namespace {

// Same name and digest; a set whose digest is not valid (edited by hand)
// counts as different.
bool sameSet(const IMappingSet* installed, const MidiMappingSet& chosen) {
    // An empty slot or another kind of IMappingSet casts to null and counts as different, so the
    // chosen set gets installed.
    const auto* set = dynamic_cast<const MidiMappingSet*>(installed);
    if (!set || !set->isDigestValid() || !chosen.isDigestValid()) return false;
    return set->equals(chosen);
}

}  // namespace

const MidiMappingSet* MappingStoreSets::findSet(const std::string& name) const { return store_.findSet(name); }

const MidiMappingSet* MappingStoreSets::firstSet() const { return store_.getFirstSet(); }

MidiMappingsSelection::MidiMappingsSelection(UIParamChangeListener* parent, const IMappingSets& sets,
                                             const std::string& defaultName)
    : MidiMappingsSelection(parent, nullptr, &sets, defaultName) {}

MidiMappingsSelection::MidiMappingsSelection(UIParamChangeListener* parent, const MidiMappingsManager& store,
                                             const std::string& defaultName)
    : MidiMappingsSelection(parent, std::make_unique<MappingStoreSets>(store), nullptr, defaultName) {}

// Both public constructors end here, with exactly one of own and sets non-null. ownSets_ is
// declared before sets_ in the class and so is initialised first; in the other order, sets_ would
// be bound through a pointer that is not yet set.
MidiMappingsSelection::MidiMappingsSelection(UIParamChangeListener* parent, std::unique_ptr<MappingStoreSets> own,
                                             const IMappingSets* sets, const std::string& defaultName)
    : UIParamChangeListener(parent),
      ownSets_(std::move(own)),
      sets_(sets != nullptr ? *sets : *ownSets_),
      fallbackName_(defaultName),
      defaultName_(defaultName) {
    QNDL_ASSERT(hub() != nullptr && hub()->aup() != nullptr);
    // Checked here because handleAsyncUpdate would replace a missing default with the store's
    // first set.
    if (!defaultName_.empty() && sets_.findSet(defaultName_)) {
        pendingName_ = defaultName_;
        triggerAsyncUpdate();
        // Runs only an update that is already pending, so the trigger has to come first. The set
        // is then in place when the constructor returns.
        handleUpdateNowIfNeeded();
    }
}

// Drops a queued update, so handleAsyncUpdate cannot run on a destroyed object.
MidiMappingsSelection::~MidiMappingsSelection() { cancelPendingUpdate(); }

void MidiMappingsSelection::paramsChanged(const ParamGroupMask& groups) {
    if (!groups.testGroup(group::kPresetInfo)) return;
    Aup& editor = *hub()->aup();
    bool requested = false;
    {
        AupLock lock(editor, aup_level::kValues);
        const std::string& name = editor.presetInfo().midiMappingName();
        // Only a changed name counts, so other edits to the preset information leave a set picked
        // through selectSetByName in place. presetSetName_ starts empty, so a first preset that
        // names no set requests nothing.
        if (name != presetSetName_) {
            presetSetName_ = name;
            if (!name.empty()) {
                pendingName_ = name;
                requested = true;
            } else if (!fallbackName_.empty()) {
                pendingName_ = fallbackName_;
                requested = true;
            }
        }
    }
    if (requested) triggerAsyncUpdate();
}

void MidiMappingsSelection::selectSetByName(const std::string& name) {
    pendingName_ = name;
    // The picked set also becomes the fallback, used when a later preset stops naming one;
    // defaultName_ stays as it is.
    fallbackName_ = name;
    triggerAsyncUpdate();
}

void MidiMappingsSelection::handleAsyncUpdate() {
    const std::string name = pendingName_.empty() ? fallbackName_ : pendingName_;
    const MidiMappingSet* chosen = sets_.findSet(name);
    if (!chosen) {
        chosen = sets_.firstSet();
        QNDL_ASSERT(chosen != nullptr);
        fallbackName_ = chosen->getName();
    }
    Aup& editor = *hub()->aup();
    bool changed = false;
    {
        AupLock lock(editor, aup_level::kLists);
        MappingSetSlot& slot = editor.mappingSet();
        // Comparing first means that a request for the set already installed sends no change
        // notice.
        if (!sameSet(slot.get(), *chosen)) {
            slot.assign(*chosen);
            changed = true;
        }
    }
    pendingName_.clear();
    // Sent once the kLists lock has ended, since a listener's paramsChanged, like the one above,
    // may take the kValues lock on the same record.
    if (changed) notifyParamGroupChanged(false, group::kAllButStatusFigures);
}

}  // namespace qndl
