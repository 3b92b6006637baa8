// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/web_link_button.h"

#include "bas/open_url.h"

namespace qndl {

// Replaces the click action of JUCE's hyperlink button by a call to openUrl; an empty address does
// nothing.
WebLinkButton::WebLinkButton(const juce::String& text, const juce::URL& url) : juce::HyperlinkButton(text, url) {}

void WebLinkButton::clicked() {
    const juce::URL url = getURL();
    if (!url.isEmpty()) openUrl(url.toString(false).toStdString());
}

}  // namespace qndl
