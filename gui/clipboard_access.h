// SPDX-License-Identifier: GPL-3.0-or-later
// The system clipboard behind a small interface (ClipboardAccess), so
// that windows copy and paste text through one place and tests hold the
// clipboard in memory. The default reaches JUCE's system clipboard.
// Threads: message
//     MemoryClipboard memory;                        // installed for its lifetime
//     clipboard().setText("Detune = [0, 1]");
//     juce::String text = clipboard().getText();
#pragma once

#include <juce_core/juce_core.h>

namespace qndl {

class ClipboardAccess {
public:
    virtual ~ClipboardAccess() = default;
    virtual juce::String getText() = 0;
    virtual void setText(const juce::String& text) = 0;
};

// Installs a clipboard (nullptr: the system one); returns the previous.
ClipboardAccess* setClipboard(ClipboardAccess* clipboard);
// The installed clipboard.
ClipboardAccess& clipboard();

// A clipboard in memory, installed while it lives.
class MemoryClipboard : public ClipboardAccess {
public:
    MemoryClipboard() : previous_(setClipboard(this)) {}
    ~MemoryClipboard() override { setClipboard(previous_); }
    MemoryClipboard(const MemoryClipboard&) = delete;
    MemoryClipboard& operator=(const MemoryClipboard&) = delete;

    juce::String getText() override { return text; }
    void setText(const juce::String& newText) override { text = newText; }

    juce::String text;

private:
    ClipboardAccess* previous_;
};

}  // namespace qndl
