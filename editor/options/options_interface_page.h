// SPDX-License-Identifier: GPL-3.0-or-later
// The "General" page of the options dialog (InterfaceOptionsPanel): the
// "User Interface" block (tooltips, keyboard shortcuts) and the "Folders"
// block (the user root folder), each in a titled frame the page paints
// beneath it.
// Threads: message
//     auto* page = new InterfaceOptionsPanel(&dialogLink);   // the dialog's page factory
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qndl {

class FolderSubPanel;
class GuiSubPanel;
class UILink;

class InterfaceOptionsPanel : public juce::Component {
public:
    explicit InterfaceOptionsPanel(UILink* parent);
    ~InterfaceOptionsPanel() override;

    void paint(juce::Graphics& g) override;

    GuiSubPanel& guiPanel() { return *guiSubPanel_; }
    FolderSubPanel& folderPanel() { return *folderSubPanel_; }

private:
    std::unique_ptr<GuiSubPanel> guiSubPanel_;
    std::unique_ptr<FolderSubPanel> folderSubPanel_;
};

}  // namespace qndl
