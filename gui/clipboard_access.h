// SPDX-License-Identifier: GPL-3.0-or-later
// The one road to the clipboard (ClipboardAccess): copy and paste of text
// go through the installed access, the system clipboard by default; tests
// install a MemoryClipboard, so they never touch the desktop's clipboard.
// Threads: message
//     MemoryClipboard memory;
//     ClipboardAccess* previous = setClipboardAccess(&memory);
//     copyTextToClipboard("Velocity = [0, 127; 0, 127]");   // memory.text holds it
//     setClipboardAccess(previous);
#pragma once

#include <juce_core/juce_core.h>

namespace qndl {

class ClipboardAccess {
public:
    virtual ~ClipboardAccess() = default;
    virtual void copyText(const juce::String& text) = 0;
    virtual juce::String getText() = 0;
};

// A clipboard of one string in memory.
class MemoryClipboard : public ClipboardAccess {
public:
    void copyText(const juce::String& t) override { text = t; }
    juce::String getText() override { return text; }
    juce::String text;
};

// Installs an access (nullptr: the system clipboard); returns the previous.
ClipboardAccess* setClipboardAccess(ClipboardAccess* access);

void copyTextToClipboard(const juce::String& text);
juce::String getTextFromClipboard();

}  // namespace qndl
