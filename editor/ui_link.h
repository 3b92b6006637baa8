// SPDX-License-Identifier: GPL-3.0-or-later
// `UILink`: a parameter listener that also knows the instance's UI manager
// (`SonavireUIManager`), through which editor objects reach the shared
// editor services. Every link is built from a parent link and shares its
// hub, manager and services; the UI manager is the root: it attaches
// itself to the hub first and is its own manager. A link built without a
// parent has no hub and reaches no manager.
//
// The services (`UILinkServices`, owned by the UI manager) carry the window
// messages to the open editor, the notifications to their backend and the
// preferences the links read. Without them a window message is dropped and
// a notification is printed on the standard error stream.
//
// Threads: message
//
//     class Panel : public UILink { ... };   // paramsChanged(mask) refreshes it
//     Panel panel(&parentLink);              // registered on the parent's hub
//     panel.showKeyboard(window_mode::kToggle);
#pragma once

#include "editor/param_hub.h"

#include <cstdint>
#include <functional>

namespace juce {
class Component;
class Message;
class PropertySet;
class String;
}  // namespace juce

namespace qndl {

class ComponentRegistry;
class NotificationBackend;
class ParamRef;
class SonavireUIManager;
class WindowMessagePoster;
struct EngineEvent;
struct MidiMappingActionData;
struct NoteEditParam;
struct Notification;
struct ParamEditPopupRequest;

struct UILinkServices {
    WindowMessagePoster* windowMessages = nullptr;
    NotificationBackend* notifications = nullptr;
    // The user's preferences ("note_edit").
    juce::PropertySet* preferences = nullptr;
    // The note edit window to reuse when stepping without one: the active
    // top-level window's, or null.
    std::function<juce::Component*()> activeNoteEditWindow;
};

class UILink : public UIParamChangeListener {
public:
    explicit UILink(UILink* parent);
    ~UILink() override = default;

    SonavireUIManager* manager() const { return manager_; }
    // Whether the program is the standalone one with its own device
    // settings: never here (JUCE's standalone keeps its own audio settings).
    bool isStandalone() const { return false; }
    // The tooltip switch of the UI manager: -1 asks whether tooltips are
    // on; 0 or 1 writes the preference "Tooltips" and deletes or makes the
    // tooltip window. The state in force; false without a manager.
    bool setTooltipsEnabled(int state);
    UILinkServices* services() const { return services_; }

    // Window messages to the open editor (mode: window_mode, 0 show, 1 hide,
    // 2 toggle); each posts one message with a copy of its arguments.
    void showOptionsDialog(int32_t mode, const juce::String& page);
    void showSoundRecordingWindow(int32_t mode);
    void showPresetManagerWindow(int32_t mode);
    void showFreezeFilterWindow(int32_t mode);
    void showKeyboard(int32_t mode);
    void showParamEditPopup(const ParamEditPopupRequest& request);
    void postMidiLearnMessage(const MidiMappingActionData& action);
    // Shows, hides, toggles or steps the note edit window: the pair given,
    // else the one the preference "note_edit" names, else the first
    // (Detune); step -1 or +1 moves through the pair list with wrap-around.
    // Stepping without a window reuses the active note edit window. A pair
    // that is not in the list posts nothing; otherwise one message goes.
    void showNoteEditWindow(const NoteEditParam& pair, int32_t mode, juce::Component* window, int32_t step);

    // The on-screen keyboard's note (type 0 note on, 1 note off): the
    // processor posts it to the engine at once, past the MIDI mappings;
    // then every hub listener hears it, this one too. Without a manager
    // nothing happens; a note the engine refused is not announced.
    void playKeyboardMidi(const EngineEvent& event);
    // The host-automation flags of a gesture on a parameter (begin, value
    // changed, end), which the processor's timer sends to the host. A
    // parameter outside the host's list, or a link without a manager or
    // host-automation record, changes nothing.
    void beginParameterChangeGesture(const ParamRef& ref);
    void notifyHostParameterChanged(const ParamRef& ref);
    void endParameterChangeGesture(const ParamRef& ref);
    // The open editor's registry of named pop-ups ("midi_learn",
    // "param_edit_popup"...). Only while an editor is open: asking without
    // one is a broken invariant and ends the process.
    ComponentRegistry& getComponentRegistry() const;
    // Where balloons and pop-ups of the component live: the outermost of
    // itself and its parents whose property "IsBalloonContainer" is true,
    // else (and for a null component) the open editor. Without either the
    // process ends.
    juce::Component* findBalloonContainer(juce::Component* component) const;
    // The open editor's destructor runs it: the manager forgets the editor
    // and lays the notification panel out for life without it.
    void releaseEditor();
    // Gives the shared look and feel the current theme's menu colours;
    // callers run it before they show a pop-up menu.
    void updateLookAndFeelTheme() const;

    // Queues a notification; false when the backend refused it as a repeat.
    bool postNotification(const Notification& notification);
    // Hides the live notifications of that key.
    void hideNotifications(int32_t key);

protected:
    // The root of a link tree (the UI manager): attaches itself to the hub
    // first, so it is always the first listener called. The services, when
    // given, must outlive every link of the tree.
    UILink(UIParamHub& hub, SonavireUIManager* self, UILinkServices* services = nullptr);
    // The same for a root whose hub is its own member, built after this
    // base: the link starts without a parent and becomes the root here,
    // before any child link is built.
    void attachAsRoot(UIParamHub& hub, SonavireUIManager* self, UILinkServices* services);

    // Hands a new message to the services' poster, or deletes it.
    void postWindowMessage(juce::Message* message);

private:
    SonavireUIManager* manager_ = nullptr;
    UILinkServices* services_ = nullptr;
};

}  // namespace qndl
