// SPDX-License-Identifier: GPL-3.0-or-later
// The UI manager (`SonavireUIManager`): the editor side of one plug-in
// instance, alive whether or not a window is open. It owns the editor-side
// copy of the user parameters (the Aup), the parameter hub, the undo ring,
// the command table, the freeze filter, the A/B compare slot, the change
// tracker, the CPU-load history and the latest MIDI events, and it follows
// the instrument with the layout's theme. It has no timer of its own: the
// processor's 10 ms timer feeds it.
//
// Threads: message. The processor feeds it on the message thread only,
// offline too: what its audio-thread work saw waits for the next
// message-thread tick (broadcastParamChanges, addLatestMidiEvents,
// collectCpuLoad, isMidiLearnActive, timerTick), so the editor's views take
// no lock of their own.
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
#include "editor/latest_midi_events.h"
#include "editor/param_hub.h"
#include "editor/ui_link.h"
#include "editor/window_messages.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/guard_word.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace qndl {

class DetachableWindowManager;
class EditorKeys;
class FreezeFilter;
class JuceNotificationBackend;
class NotificationBackend;
class Preferences;
class PresetABCompare;
class PresetChangeTracker;
class PresetFilter;
class SonavireJuceGUI;
class UIHostAutomation;
class UIMappingSelection;
class UIProcessor;
class UndoManager;
class XUIDescription;

class SonavireUIManager : public UILink, public juce::ApplicationCommandTarget, public sigslot::HasSlots {
public:
    using Guard = GuardWord<0x98237de8u, 0x67237de8u>;
    // The first stage of the set-up: the hub, the Aup with its defaults and
    // the undo ring; the manager is the hub's first listener.
    explicit SonavireUIManager(UIProcessor& processor);
    ~SonavireUIManager() override;
    SonavireUIManager(const SonavireUIManager&) = delete;
    SonavireUIManager& operator=(const SonavireUIManager&) = delete;

    // The second stage, once, after the processor filled aup(): the shared
    // toolkit objects, commands, notifications, layout, preset and freeze
    // objects, preferences and the default MIDI mappings, in that order.
    void initialise();

    // ----- the editor -----
    // Builds the editor the host opens: its panels, the announcement of
    // every group (107), the notification panel inside it (hidden until a
    // notice comes), the A/B compare's opening time; the window messages
    // go to it from then on. The host owns the result. A second editor
    // while one is open is refused: null, with one warning.
    SonavireJuceGUI* createEditor();
    // Whether createEditor can build the editor: initialised, with a layout.
    bool canOpenEditor() const { return initialised_ && layout_ != nullptr; }
    // The open editor's destructor (through UILink::releaseEditor): the
    // messages are dropped again and the notification panel is laid out
    // for life without the editor.
    void releaseEditor();
    SonavireJuceGUI* editor() const { return editor_; }
    // The key listener of the editor and its detached windows.
    EditorKeys* editorKeys() const { return editorKeys_.get(); }

    // ----- the processor's timer -----
    // The groups the last parameter sync changed: every listener hears
    // them, the manager first.
    void broadcastParamChanges(const ParamGroupMask& groups);
    // The MIDI events collected since the previous tick (ticks without
    // events do not call it): kept and told to every other listener.
    void addLatestMidiEvents(const std::vector<TimedMidiMsg>& events);
    // Folds the engine status's load figures into the CPU-load history.
    void collectCpuLoad();
    // Every tick: runs the undo ring's delays by the clock time passed since
    // the previous tick (the notifications keep their own 200 ms timer).
    void timerTick();
    // The queued mapped MIDI actions run only while this is false.
    bool isMidiLearnActive() const { return midiLearnActive_; }
    void setMidiLearnActive(bool active) { midiLearnActive_ = active; }

    // ----- commands (editor/commands.h) -----
    // Performs a command by id, listed or not; false for an unknown id.
    // MIDI-mapping actions call this: JUCE's command manager finds only the
    // listed commands, so it would drop the other five.
    bool invokeCommand(int commandId);
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandId, juce::ApplicationCommandInfo& result) override;
    bool perform(const InvocationInfo& info) override;
    // The key mappings under the preference "rtas-kbmap": restored when an
    // editor builds its panels, stored (differences only) at destruction.
    void loadKeyMappings();
    void saveKeyMappings();

    // ----- preset saving (editor/toolbar/preset_saving.h) -----
    // The save and save-as commands: a live user preset whose file exists
    // is written at once (saveAs false; true when the write succeeded);
    // anything else goes to openSaveAs.
    bool saveLivePreset(bool saveAs);
    // Opens the save-as dialog in the open editor; without one (a save-as
    // by MIDI mapping, say) posts a notification that it needs the editor.
    void openSaveAs();

    // ----- the sound randomiser (editor/sound_randomiser.h) -----
    // Moves the listed sound parameters to random values within a window of
    // width amount (0..1) around their values; frozen groups keep theirs.
    void randomizeSound(float amount);

    // The theme follows the instrument (group 0); the first notification
    // after construction resets the undo history.
    void paramsChanged(const ParamGroupMask& groups) override;
    // Registers the library's embedded instrument pictures not yet known to
    // the picture cache; runs on every change of the library's lists.
    void registerInstrumentPictures();

    UIProcessor& processor() const { return processor_; }
    Aup& aup() { return aup_; }
    UIParamHub& paramHub() { return hub_; }
    UndoManager& undo() { return *undo_; }
    // Null before initialise (and, for the layout, when the store has none).
    UIHostAutomation* hostAutomation() const { return hostAutomation_.get(); }
    UIMappingSelection* mappingSelection() const { return mappingSelection_.get(); }
    juce::ApplicationCommandManager* commandManager() const { return commands_.get(); }
    JuceNotificationBackend* notifications() const { return notifications_.get(); }
    WindowMessagePoster& windowMessages() { return poster_; }
    XUIDescription* layout() const { return layout_.get(); }
    FreezeFilter* freezeFilter() const { return freeze_.get(); }
    PresetABCompare* abCompare() const { return abCompare_.get(); }
    PresetChangeTracker* changeTracker() const { return changeTracker_.get(); }
    PresetFilter* presetFilter() const { return presetFilter_.get(); }
    DetachableWindowManager* windowManager() const { return windowManager_.get(); }
    juce::TooltipWindow* tooltipWindow() const { return tooltips_.get(); }
    // The tooltip switch: -1 only tells whether tooltips are on; 0 or 1
    // writes the preference "Tooltips" and deletes or makes the shared
    // tooltip window (700 ms). The state in force afterwards.
    bool switchTooltips(int state);
    const std::vector<TimedMidiMsg>& latestMidiEvents() const { return latestEvents_.events(); }
    const CpuLoadHistory* cpuLoadHistory() const { return cpuHistory_.get(); }
    // The layout's current theme; empty without a layout.
    juce::String currentThemeName() const;

    // Ends the process with "corrupted %08x:%08x!!\n" when the manager is
    // corrupted.
    void checkGuard() const { guard_.check(); }
    // Tests only: overwrites the guard word.
    void overwriteGuardForTest(uint32_t word) { guard_.overwrite(word); }

private:
    // Gives the picture cache the instance's resource store, unless it
    // already reads one that holds the layout.
    void attachResourceStore();
    bool openLayout();
    void followInstrumentTheme();
    // Loads the neighbour of the live preset in the filtered list: +1 / -1
    // the next or previous preset, +2 / -2 the first of the next or
    // previous instrument. An empty list loads nothing.
    void stepPreset(int step);

    Guard guard_;
    UIProcessor& processor_;
    UILinkServices services_;
    UIParamHub hub_;
    Aup aup_;
    bool historyStarted_ = false;
    std::unique_ptr<UndoManager> undo_;
    std::unique_ptr<UIHostAutomation> hostAutomation_;
    Preferences* preferences_ = nullptr;
    std::unique_ptr<FreezeFilter> freeze_;
    std::unique_ptr<PresetABCompare> abCompare_;
    std::unique_ptr<PresetChangeTracker> changeTracker_;
    std::unique_ptr<PresetFilter> presetFilter_;
    std::unique_ptr<UIMappingSelection> mappingSelection_;
    std::unique_ptr<CpuLoadHistory> cpuHistory_;
    std::unique_ptr<juce::TooltipWindow> tooltips_;
    std::unique_ptr<JuceNotificationBackend> notifications_;
    std::unique_ptr<juce::ApplicationCommandManager> commands_;
    std::unique_ptr<EditorKeys> editorKeys_;
    std::unique_ptr<DetachableWindowManager> windowManager_;
    std::unique_ptr<XUIDescription> layout_;
    WindowMessagePoster poster_;
    SonavireJuceGUI* editor_ = nullptr;  // owned by the host
    LatestMidiEvents latestEvents_;
    bool midiLearnActive_ = false;
    bool initialised_ = false;
    bool sharedToolkitRetained_ = false;
    double lastTickSeconds_ = -1.0;

    // Answers of boxes and menus that come after the manager went hold a
    // juce::WeakReference to it and do nothing; cleared first thing in the
    // destructor.
    JUCE_DECLARE_WEAK_REFERENCEABLE(SonavireUIManager)
};

}  // namespace qndl
