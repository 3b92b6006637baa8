// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's parameter hub (`UIParamHub`) and its listeners
// (`UIParamChangeListener`): every window that shows or edits parameters
// hears through one hub per instance which parameter groups changed, which
// MIDI events arrived and which notes the on-screen keyboard played.
// `PParam` is the parameter set the hub hands to editors: the instrument
// data of the current instrument with the editor-side user values and
// engine settings. `TimedMidiMsg` is a MIDI message with its arrival time
// in seconds.
//
// Listeners are called in registration order; a listener is in the list at
// most once; one added during a pass is called later in the same pass, one
// removed during a pass is not called after its removal.
// Removing a listener that is not registered, attaching one twice,
// destroying a hub that still has listeners and reading the parameter set
// without instrument data are broken invariants (fatal assertions).
//
// Threads: message
// The hub takes no lock of its own; refreshParam takes level 0 of the
// editor-side Aup around the identity read.
//
//     UIParamHub hub;                      // a member of the UI manager
//     hub.setup(&aup, &undo, &library, &mappings);
//     widget.notifyParamGroupChanged(true, group::kAllButStatusFigures);
#pragma once

#include "midi/midi_message.h"
#include "params/engine/engine_event.h"
#include "params/engine/param_set.h"
#include "params/records/instrument_id.h"
#include "params/sync/param_group.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace qndl {

class Aup;
class AupLock;
class MidiMappingsManager;
class PresetLibraryView;
class UIParamHub;
class UndoManager;

struct TimedMidiMsg {
    MidiMsg message;
    double time = 0.0;  // arrival, seconds
};

// The parameter set of the editor: borrowed pointers, none owned.
class PParam : public Param {
public:
    PParam() = default;

    const InstrumentData* instrumentData() const override { return instrument_; }
    const UserValues& userValues() const override { return *values_; }
    UserValues& userValues() override { return *values_; }
    const EngineSettings& engineSettings() const override { return *settings_; }
    EngineSettings& engineSettings() override { return *settings_; }

    const InstrumentData* getInstrumentData() const { return instrument_; }
    UserValues* getUserValues() const { return values_; }
    EngineSettings* getEngineSettings() const { return settings_; }

    void setInstrumentData(const InstrumentData* data) { instrument_ = data; }
    void setParts(UserValues* values, EngineSettings* settings) {
        values_ = values;
        settings_ = settings;
    }

private:
    const InstrumentData* instrument_ = nullptr;
    UserValues* values_ = nullptr;
    EngineSettings* settings_ = nullptr;
};

class UIParamChangeListener {
public:
    // Joins the parent's hub when the parent has one.
    explicit UIParamChangeListener(UIParamChangeListener* parent);
    virtual ~UIParamChangeListener();
    UIParamChangeListener(const UIParamChangeListener&) = delete;
    UIParamChangeListener& operator=(const UIParamChangeListener&) = delete;

    virtual void paramsChanged(const ParamGroupMask& groups) = 0;
    virtual void midiEventsReceived(const std::vector<TimedMidiMsg>& events);
    virtual void keyboardMidiSent(const EngineEvent& event);

    // Registers with a hub; only the UI manager attaches itself this way.
    // A listener that already has a hub is a broken invariant.
    void attachToHub(UIParamHub& hub);
    void detachFromHub();
    UIParamHub* hub() const { return hub_; }

    // The parameter notification, sent by this listener: refreshes the
    // instrument, then calls every listener (this one skipped when
    // excludeSender). Without a hub nothing happens.
    void notifyParamsChanged(bool excludeSender, const ParamGroupMask& groups);
    // The same with a mask holding one code (a leaf 0..85 or a composite).
    void notifyParamGroupChanged(bool excludeSender, int code);

private:
    UIParamHub* hub_ = nullptr;
};

class UIParamHub {
public:
    UIParamHub();
    ~UIParamHub();
    UIParamHub(const UIParamHub&) = delete;
    UIParamHub& operator=(const UIParamHub&) = delete;

    // Stores the services and starts a new, empty parameter set.
    void setup(Aup* aup, UndoManager* undo, PresetLibraryView* presets, MidiMappingsManager* midiMappings);

    void addListener(UIParamChangeListener* listener);
    void removeListener(UIParamChangeListener* listener);
    std::size_t listenerCount() const;

    // The parameter set pointed at the editor-side Aup; the caller holds
    // level 0 of it (the lock) for as long as it uses the set.
    PParam& getParam(const AupLock& lock);
    // Loads the instrument data when the instrument (name and variant) of
    // the user values differs from the one last seen.
    void refreshParam();

    void notifyParamsChanged(UIParamChangeListener* sender, bool excludeSender, const ParamGroupMask& groups);
    void notifyMidiEvents(UIParamChangeListener* sender, const std::vector<TimedMidiMsg>& events, bool includeSender);
    void notifyKeyboardMidi(const EngineEvent& event);

    Aup* aup() const { return aup_; }
    UndoManager* undo() const { return undo_; }
    PresetLibraryView* presets() const { return presets_; }
    MidiMappingsManager* midiMappings() const { return midiMappings_; }
    const InstrumentId& cachedInstrument() const { return instrument_; }

private:
    void endPass();

    Aup* aup_ = nullptr;
    UndoManager* undo_ = nullptr;
    PresetLibraryView* presets_ = nullptr;
    MidiMappingsManager* midiMappings_ = nullptr;
    std::unique_ptr<PParam> param_;
    InstrumentId instrument_;
    std::vector<UIParamChangeListener*> listeners_;
    int passes_ = 0;  // notification passes under way
};

}  // namespace qndl
