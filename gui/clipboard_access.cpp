// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/clipboard_access.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {
namespace {

// Forwards to the system clipboard and serves as the fallback whenever no other clipboard is
// installed.
class SystemClipboardAccess : public ClipboardAccess {
public:
    juce::String getText() override { return juce::SystemClipboard::getTextFromClipboard(); }
    void setText(const juce::String& text) override { juce::SystemClipboard::copyTextToClipboard(text); }
};

ClipboardAccess*& installed() {
    static ClipboardAccess* current = nullptr;
    return current;
}

}  // namespace

ClipboardAccess* setClipboard(ClipboardAccess* clipboard) {
    // The caller keeps the previous pointer to put it back, so nested replacements must be undone
    // in reverse order.
    ClipboardAccess* previous = installed();
    installed() = clipboard;
    return previous;
}

ClipboardAccess& clipboard() {
    static SystemClipboardAccess system;
    // Chosen anew on each call, so a reference kept across setClipboard may be outdated.
    return installed() != nullptr ? *installed() : system;
}

}  // namespace qndl
