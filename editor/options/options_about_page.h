// SPDX-License-Identifier: GPL-3.0-or-later
// The "About" page of the options dialog (AboutPanel): the product block
// in a "Product info" frame and the link to our support page (opened by
// the desktop's opener). It edits nothing and follows no parameter changes.
// Threads: message
//     auto* page = new AboutPanel(&dialogLink);   // the dialog's page factory
#pragma once

#include "editor/ui_link.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qndl {

class VersionSubPanel;
class WebLinkButton;

class AboutPanel : public juce::Component, public UILink {
public:
    explicit AboutPanel(UILink* parent);
    ~AboutPanel() override;

    void paint(juce::Graphics& g) override;
    void paramsChanged(const ParamGroupMask&) override {}

    VersionSubPanel& versionPanel() { return *versionSubPanel_; }
    WebLinkButton& supportLink() { return *supportLink_; }

private:
    std::unique_ptr<VersionSubPanel> versionSubPanel_;
    std::unique_ptr<WebLinkButton> supportLink_;
};

}  // namespace qndl
