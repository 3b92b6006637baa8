// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/clipboard_access.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {
namespace {

class SystemClipboardAccess : public ClipboardAccess {
public:
    void copyText(const juce::String& text) override { juce::SystemClipboard::copyTextToClipboard(text); }
    juce::String getText() override { return juce::SystemClipboard::getTextFromClipboard(); }
};

SystemClipboardAccess& systemClipboard() {
    static SystemClipboardAccess access;
    return access;
}

ClipboardAccess*& installed() {
    static ClipboardAccess* access = nullptr;
    return access;
}

ClipboardAccess& current() { return installed() != nullptr ? *installed() : systemClipboard(); }

}  // namespace

ClipboardAccess* setClipboardAccess(ClipboardAccess* access) {
    ClipboardAccess* previous = installed();
    installed() = access;
    return previous;
}

void copyTextToClipboard(const juce::String& text) { current().copyText(text); }

juce::String getTextFromClipboard() { return current().getText(); }

}  // namespace qndl
