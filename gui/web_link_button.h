// SPDX-License-Identifier: GPL-3.0-or-later
// A hyperlink button that opens its address through the desktop's opener
// (WebLinkButton; bas openUrl: one program argument, never a shell).
// JUCE's own hyperlink goes through /bin/sh on Linux.
// Threads: message
//     WebLinkButton link("https://www.quendal.example/", juce::URL("https://www.quendal.example/"));
//     link.setBounds(r); parent.addAndMakeVisible(link);
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

class WebLinkButton : public juce::HyperlinkButton {
public:
    WebLinkButton(const juce::String& text, const juce::URL& url);

protected:
    void clicked() override;
};

}  // namespace qndl
