// SPDX-License-Identifier: GPL-3.0-or-later
// The editor component (`SonavireJuceGUI`): the window the host shows. The
// UI manager creates it when the host opens the editor and builds its
// panels; the host deletes it when it closes the editor. It holds the main
// window and, below it, the optional on-screen keyboard; it is the
// receiver of every window message (a `juce::MessageListener`: the UI
// manager's poster hands the messages to it) and opens, closes or toggles
// the other windows and pop-ups in reaction; and it keeps the registry of
// the named pseudo-modal pop-ups ("midi_learn", "param_edit_popup").
//
// The keyboard starts hidden on a small screen: a main-monitor work area at
// most 600 pixels high with a main window at least 501 pixels high
// (`keyboardFitsScreen`), whatever the preference "vkeyboard" says; the
// editor stores the shown state under "vkeyboard" when it closes.
// Detached windows are hidden with the editor and come back with the next.
// The editor is not resizable: its size is the main window's plus the
// keyboard's, and follows the keyboard toggle. Without a display the work
// area reads as an ordinary screen. It takes the keyboard focus when it
// shows and on a click, and back from the window around it, so the command
// keys work in every host.
//
// Threads: message
//
// Failures: a user presets folder that cannot be made is reported in a
// warning box and the editor opens all the same; a missing add-ons folder
// passes silently. A corrupted guard word ends the process.
//
//     SonavireJuceGUI* editor = manager.createEditor();   // built, announced
//     link.showKeyboard(window_mode::kToggle);           // handled later
#pragma once

#include "editor/ui_link.h"
#include "gui/component_registry.h"
#include "params/sync/guard_word.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace qndl {

class MainWindowComponent;
class PianoKeyboardComponent;

class SonavireJuceGUI : public juce::AudioProcessorEditor, public UILink, public juce::MessageListener {
public:
    using Guard = GuardWord<0xfebacdcau, 0x01bacdcau>;

    // The editor of the processor, a link child of the UI manager; empty
    // until buildPanels.
    SonavireJuceGUI(juce::AudioProcessor& processor, UILink* parent);
    ~SonavireJuceGUI() override;

    // Builds the main window, the keyboard (unless hidden), the user
    // folders and the keyboard shortcuts; once, right after construction.
    void buildPanels();
    // 0 show, 1 hide, 2 toggle; the editor's height follows.
    void showKeyboard(int mode);
    // The sound randomiser's shake of the main window.
    void shakeMainWindow();
    // Makes the user presets folder (warns when it cannot) and the add-ons
    // folder (silently).
    void ensureUserFolders();

    void handleMessage(const juce::Message& message) override;
    void paint(juce::Graphics& g) override;
    // The command keys need the keyboard focus: the editor takes it when it
    // shows and on a click inside that no child took it for itself, and
    // takes it back when the window around it takes it (a host window or
    // the Standalone's, given the focus as it becomes active, would
    // otherwise swallow the next key).
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void focusLost(FocusChangeType cause) override;
    void paramsChanged(const ParamGroupMask&) override {}

    MainWindowComponent* mainWindow() const { return mainWindow_.get(); }
    PianoKeyboardComponent* keyboard() const { return keyboard_.get(); }
    ComponentRegistry& registry() { return registry_; }
    void checkGuard() const { guard_.check(); }

    // Whether the keyboard may start shown: false when the work area is at
    // most 600 pixels high and the main window at least 501.
    static bool keyboardFitsScreen(int workAreaHeight, int mainWindowHeight);
    // The height of the main monitor's work area; tests replace it.
    static std::function<int()>& workAreaHeightSource();

private:
    void takeKeyboardFocus();
    void listenToKeysOfTopLevel();
    void showMidiLearn(const class MidiLearnMessage& message);
    void showNoteEditWindow(const class ShowFineTuneWindowMsg& message);
    void showSlotPanel(int mode, const juce::String& title, const std::function<juce::Component*()>& build,
                       bool attachable);
    void showPresetManager(int mode);
    void showOptions(const class ShowOptionsDialogMsg& message);
    void showParamEditPopup(const class ShowParamEditPopupMsg& message);
    // The live panel of the window manager's entry of that name, or null.
    juce::Component* livePanel(const juce::String& title) const;
    // Deletes the window's panel; the window manager removes its window.
    static void closePanel(juce::Component* panel);

    Guard guard_;
    std::unique_ptr<MainWindowComponent> mainWindow_;
    std::unique_ptr<PianoKeyboardComponent> keyboard_;
    ComponentRegistry registry_;
    bool keysAttached_ = false;
    bool retakingFocus_ = false;                             // also set while the editor goes
    juce::Component::SafePointer<juce::Component> keyHost_;  // hears the keys too
};

// The title of the options window.
juce::String optionsWindowTitle();

}  // namespace qndl
