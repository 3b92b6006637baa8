// SPDX-License-Identifier: GPL-3.0-or-later
// Mapping selection by preset (`MidiMappingsSelection`): makes the active
// MIDI-mapping set of the editor-side record follow the loaded preset. When
// the preset information changes, the set the preset names is installed
// (on the message thread, through JUCE's AsyncUpdater); a preset naming
// none gets the fallback set, at first the user's default set; a named set
// the store lacks is replaced by the store's first set, which then becomes
// the fallback. Parameter sync carries the set to the real-time record and
// the MIDI filter.
//
// Threads: message
// The editor-side record is read under level 0 and written under level 1,
// never both at once.
//
// Failure: a missing set falls back silently (see above); an empty or
// unknown default set leaves the record's set as it is at creation.
//
//     mappingsManager.refresh(true);
//     MidiMappingsSelection selection(&uiManager, mappingsManager, defaultName);
//     ... the hub calls paramsChanged; handleAsyncUpdate installs the set
#pragma once

#include "editor/param_hub.h"
#include "editor/ui_processor.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <string>

namespace qndl {

class MidiMappingSet;
class MidiMappingsManager;

// The mapping sets the selection chooses from.
class IMappingSets {
public:
    // The set of exactly that name (byte-wise), or null.
    virtual const MidiMappingSet* findSet(const std::string& name) const = 0;
    // The store's first set; the store is never empty.
    virtual const MidiMappingSet* firstSet() const = 0;

protected:
    ~IMappingSets() = default;
};

// The instance's mapping store as IMappingSets.
class MappingStoreSets : public IMappingSets {
public:
    explicit MappingStoreSets(const MidiMappingsManager& store) : store_(store) {}
    const MidiMappingSet* findSet(const std::string& name) const override;
    const MidiMappingSet* firstSet() const override;

private:
    const MidiMappingsManager& store_;
};

class MidiMappingsSelection : public UIParamChangeListener, public UIMappingSelection, private juce::AsyncUpdater {
public:
    // Joins the parent's hub and installs the default set at once when the
    // store has it. The hub's editor-side record and the sets must outlive
    // the object.
    MidiMappingsSelection(UIParamChangeListener* parent, const IMappingSets& sets, const std::string& defaultName);
    // The same over the instance's mapping store (which must outlive it).
    MidiMappingsSelection(UIParamChangeListener* parent, const MidiMappingsManager& store,
                          const std::string& defaultName);
    ~MidiMappingsSelection() override;

    void paramsChanged(const ParamGroupMask& groups) override;

    // The user's default set (the options dialog sets it; the UI manager
    // stores it in the preferences).
    std::string defaultSetName() const override { return defaultName_; }
    void setDefaultSetName(const std::string& name) override { defaultName_ = name; }
    void selectSetByName(const std::string& name) override;
    const std::string& fallbackName() const { return fallbackName_; }

    // Runs a requested update now (tests and the creation).
    void installPendingNow() { handleUpdateNowIfNeeded(); }

private:
    MidiMappingsSelection(UIParamChangeListener* parent, std::unique_ptr<MappingStoreSets> own,
                          const IMappingSets* sets, const std::string& defaultName);
    void handleAsyncUpdate() override;

    std::unique_ptr<MappingStoreSets> ownSets_;
    const IMappingSets& sets_;
    std::string pendingName_;
    std::string presetSetName_;
    std::string fallbackName_;
    std::string defaultName_;
};

}  // namespace qndl
