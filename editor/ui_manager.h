// SPDX-License-Identifier: GPL-3.0-or-later
// The UI manager (`SonavireUIManager`): the editor side of one plug-in
// instance, alive whether or not a window is open. It owns the editor-side
// copy of the user parameters (the Aup), the parameter hub, the undo ring,
// the command table, the freeze filter, the A/B compare slot, the change
// tracker, the CPU-load history and the latest MIDI events, and it follows
// the instrument with the layout's theme. It has no timer of its own: the
// processor's 10 ms timer feeds it.
//
// Threads: message
// During an offline render the processor's timer calls broadcastParamChanges,
// addLatestMidiEvents, collectCpuLoad, isMidiLearnActive and timerTick on the
// audio thread while it holds JUCE's message-manager lock.
//
// Failures: a corrupted guard word ends the process with
// "corrupted %08x:%08x!!\n" (expected, found). A resource store without a
// readable layout leaves the manager without one (one notification); the
// commands and the parameter services work all the same.
//
//     SonavireUIManager ui(processor);   // hub, Aup, undo ring
//     /* the processor copies its real-time parameters into ui.aup() */
//     ui.initialise(); ...; ui.timerTick(); ui.invokeCommand(kCmdNextPreset);
#pragma once

#include "bas/signals.h"
#include "editor/param_hub.h"
#include "editor/ui_link.h"
#include "params/sync/all_user_params_record.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace qndl {

class UIProcessor;
class UIHostAutomation;
class UIMappingSelection;
class UndoManager;

class SonavireUIManager : public UILink, public juce::ApplicationCommandTarget, public sigslot::HasSlots {
public:
    static constexpr uint32_t kGuardAlive = 0x98237de8u;
    static constexpr uint32_t kGuardDead = 0x67237de8u;

    // Steps 1 to 5 of the set-up: the hub, the Aup with its defaults and
    // the undo ring; the manager is the hub's first listener.
    explicit SonavireUIManager(UIProcessor& processor);
    ~SonavireUIManager() override;
    SonavireUIManager(const SonavireUIManager&) = delete;
    SonavireUIManager& operator=(const SonavireUIManager&) = delete;

    // The second stage, once, after the processor filled aup().
    void initialise();

    // From the processor's timer: the groups the last parameter sync changed
    // (every listener hears them, the manager first).
    void broadcastParamChanges(const ParamGroupMask& groups);
    // From the processor's timer, every tick (10 ms): runs the undo ring's
    // delays by the time passed since the previous tick.
    void timerTick();
    // Performs a command by id, registered or not; false for an unknown id.
    bool invokeCommand(int commandId);

    bool isMidiLearnActive() const { return midiLearnActive_; }
    void setMidiLearnActive(bool active) { midiLearnActive_ = active; }

    void paramsChanged(const ParamGroupMask& groups) override;

    // juce::ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandId, juce::ApplicationCommandInfo& result) override;
    bool perform(const InvocationInfo& info) override;

    UIProcessor& processor() const { return processor_; }
    Aup& aup() { return aup_; }
    UIParamHub& paramHub() { return hub_; }
    UndoManager& undo() { return *undo_; }
    UIHostAutomation* hostAutomation() const { return hostAutomation_.get(); }
    juce::ApplicationCommandManager* commandManager() const { return commands_.get(); }

    // Ends the process when the manager is corrupted.
    void checkGuard() const;

private:
    uint32_t guard_ = kGuardAlive;
    UIProcessor& processor_;
    UIParamHub hub_;
    Aup aup_;
    std::unique_ptr<UndoManager> undo_;
    std::unique_ptr<UIHostAutomation> hostAutomation_;
    std::unique_ptr<juce::ApplicationCommandManager> commands_;
    bool historyStarted_ = false;
    bool midiLearnActive_ = false;
    double lastTickSeconds_ = -1.0;
};

}  // namespace qndl
