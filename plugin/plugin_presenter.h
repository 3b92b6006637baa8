// SPDX-License-Identifier: GPL-3.0-or-later
// The message presenter of the plug-in's process (`PluginPresenter`, one
// for every instance). While an editor of any instance is open, boxes and
// questions open as JUCE's asynchronous windows centred over the editor
// opened last (tests put their own presenter in their place); with none
// open, a box becomes a warning on standard error and a question, text
// question, menu or file chooser is answered at once as dismissed. An
// answer that arrives after the editor it was shown over has gone is
// dropped: the caller's callback never runs, so nothing of a closed editor
// is touched.
//
// Threads: message
//
//     setMessagePresenter(&PluginPresenter::instance());
//     PluginPresenter::instance().editorOpened(*editor);
#pragma once

#include "gui/message_presenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace qndl {

class PluginPresenter : public MessagePresenter {
public:
    static PluginPresenter& instance();

    // An editor the host opened; it counts until it is deleted.
    void editorOpened(juce::Component& editor);
    // The editor opened last that is still open, or null.
    juce::Component* openEditor();
    // Where boxes go while an editor is open; null: JUCE's windows.
    void setWindowSide(MessagePresenter* side) { windowSide_ = side; }

    void showMessage(MessageIcon icon, const juce::String& title, const juce::String& text) override;
    void showMenu(const juce::PopupMenu& menu, juce::Component* target, std::function<void(int)> callback) override;
    void askText(const juce::String& title, const juce::String& message, const juce::String& fieldName,
                 const juce::String& initial, std::function<void(bool ok, const juce::String& text)> callback) override;
    void askQuestion(const juce::String& title, const juce::String& text, const juce::StringArray& buttons,
                     std::function<void(int)> callback) override;
    void chooseFileToOpen(const juce::String& title, const juce::File& start, const juce::String& patterns,
                          std::function<void(const juce::File&)> callback) override;
    void chooseFolder(const juce::String& title, const juce::File& start,
                      std::function<void(const juce::File&)> callback) override;

private:
    std::vector<juce::Component::SafePointer<juce::Component>> editors_;
    MessagePresenter* windowSide_ = nullptr;
};

}  // namespace qndl
