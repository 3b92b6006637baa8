// SPDX-License-Identifier: GPL-3.0-or-later
// The one place through which the toolkit shows a message box or a pop-up
// menu (MessagePresenter). Neither blocks: the default presenter opens
// JUCE's asynchronous alert window when a display is there and prints the
// title and text on standard error otherwise; a menu opens asynchronously
// at its target and answers its callback later with the chosen item's id
// (0 when dismissed, at once without a display). Tests install a presenter
// that records what would have been shown and answers the menus.
// A callback may run after its caller went: callers test what they hold
// (a SafeComponentPtr) before using it.
// Threads: message
//     RecordingPresenter recorder;               // derived from MessagePresenter
//     MessagePresenter* previous = setMessagePresenter(&recorder);
//     ...; setMessagePresenter(previous);
//     showMenu(menu, &button, [safe = SafeComponentPtr(&button)](int id) { if (safe.get()) ...; });
//     askQuestion("Overwrite file ?", text, {"Yes", "No"}, [](int button) { if (button == 0) ...; });
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace juce {
class Component;
class PopupMenu;
}  // namespace juce

namespace qndl {

enum class MessageIcon { kInfo, kWarning };

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    // Shows the box and returns at once; must not throw.
    virtual void showMessage(MessageIcon icon, const juce::String& title, const juce::String& text) = 0;
    // Shows the menu at the target (null: at the mouse) and returns at
    // once; the callback gets the chosen id later, 0 when dismissed. The
    // default opens JUCE's asynchronous menu.
    virtual void showMenu(const juce::PopupMenu& menu, juce::Component* target, std::function<void(int)> callback);
    // Asks for one line of text: a box of that title and message, no icon,
    // one text field of that name holding the initial text, the buttons
    // "ok" (also Return) and "cancel"; returns at once and answers the
    // callback later (ok and the text, or false). The default opens JUCE's
    // asynchronous alert window, or answers false at once without a display.
    virtual void askText(const juce::String& title, const juce::String& message, const juce::String& fieldName,
                         const juce::String& initial, std::function<void(bool ok, const juce::String& text)> callback);
    // Asks a question with the buttons given (the first is the default)
    // and returns at once; the callback gets the chosen button's index
    // later, -1 when the box went without an answer. The default opens
    // JUCE's asynchronous alert window; without a display the answer is
    // -1 at once.
    virtual void askQuestion(const juce::String& title, const juce::String& text,
                             const juce::StringArray& buttons, std::function<void(int)> callback);
    // Lets the user pick an existing file matching the patterns ("*.fxp")
    // and returns at once; the callback gets the file later, a default
    // juce::File when cancelled. The default opens JUCE's asynchronous
    // file chooser; without a display the answer is no file at once.
    virtual void chooseFileToOpen(const juce::String& title, const juce::File& start, const juce::String& patterns,
                                  std::function<void(const juce::File&)> callback);
    // The same for a folder (folders only, no filter).
    virtual void chooseFolder(const juce::String& title, const juce::File& start,
                              std::function<void(const juce::File&)> callback);
};

// The default presenter's windows, centred over a component (a plug-in's
// editor; null: the screen). Without a display as the default does.
void showMessageOver(juce::Component* over, MessageIcon icon, const juce::String& title, const juce::String& text);
void askTextOver(juce::Component* over, const juce::String& title, const juce::String& message,
                 const juce::String& fieldName, const juce::String& initial,
                 std::function<void(bool ok, const juce::String& text)> callback);
void askQuestionOver(juce::Component* over, const juce::String& title, const juce::String& text,
                     const juce::StringArray& buttons, std::function<void(int)> callback);

// Installs a presenter (nullptr: the default one); returns the previous.
MessagePresenter* setMessagePresenter(MessagePresenter* presenter);

// Hands the message to the installed presenter.
void presentMessage(MessageIcon icon, const juce::String& title, const juce::String& text);

// Hands the menu to the installed presenter (or shows it asynchronously).
void showMenu(const juce::PopupMenu& menu, juce::Component* target, std::function<void(int)> callback);

// Hands the text question to the installed presenter (or asks it
// asynchronously).
void askText(const juce::String& title, const juce::String& message, const juce::String& fieldName,
             const juce::String& initial, std::function<void(bool ok, const juce::String& text)> callback);
// Hands the question or the file chooser to the installed presenter.
void askQuestion(const juce::String& title, const juce::String& text, const juce::StringArray& buttons,
                 std::function<void(int)> callback);
void chooseFileToOpen(const juce::String& title, const juce::File& start, const juce::String& patterns,
                      std::function<void(const juce::File&)> callback);
void chooseFolder(const juce::String& title, const juce::File& start, std::function<void(const juce::File&)> callback);

}  // namespace qndl
