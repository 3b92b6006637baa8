// SPDX-License-Identifier: GPL-3.0-or-later
// The one place through which the toolkit shows a message box
// (MessagePresenter). Boxes never block: the default presenter opens JUCE's
// asynchronous alert window when a display is there and prints the title
// and text on standard error otherwise. Tests install a presenter that
// records what would have been shown.
// Threads: message
//     RecordingPresenter recorder;               // derived from MessagePresenter
//     MessagePresenter* previous = setMessagePresenter(&recorder);
//     ...; setMessagePresenter(previous);
#pragma once

#include <juce_core/juce_core.h>

namespace qndl {

enum class MessageIcon { kInfo, kWarning };

class MessagePresenter {
public:
    virtual ~MessagePresenter() = default;
    // Shows the box and returns at once; must not throw.
    virtual void showMessage(MessageIcon icon, const juce::String& title, const juce::String& text) = 0;
};

// Installs a presenter (nullptr: the default one); returns the previous.
MessagePresenter* setMessagePresenter(MessagePresenter* presenter);

// Hands the message to the installed presenter.
void presentMessage(MessageIcon icon, const juce::String& title, const juce::String& text);

}  // namespace qndl
