// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/options_interface_page.h"

#include "editor/options/options_folder_panel.h"
#include "editor/options/options_gui_panel.h"
#include "editor/options/options_page_helpers.h"
#include "editor/ui_manager.h"
#include "gui/look_and_feel.h"
#include "gui/xui_description.h"

namespace qndl {

// Stacks the two blocks of the page, each built from its own layout section, and paints a titled
// frame around each block's bounds. The page is no UILink, so the blocks are linked straight to
// the parent passed in, which is dereferenced at once and must not be null. Without a
// look-and-feel instance no frames are drawn, but the blocks still work.
InterfaceOptionsPanel::InterfaceOptionsPanel(UILink* parent) {
    const XUIElement element = optionsPageElement(*parent, "interface_options_panel");
    setSize(element.getWidth(), element.getHeight());
    guiSubPanel_ = std::make_unique<GuiSubPanel>(parent, element.findSection("gui_sub_panel", false, false));
    addAndMakeVisible(*guiSubPanel_);
    folderSubPanel_ = std::make_unique<FolderSubPanel>(parent, element.findSection("folder_sub_panel", false, false));
    addAndMakeVisible(*folderSubPanel_);
}

// The blocks go in the order they were made.
InterfaceOptionsPanel::~InterfaceOptionsPanel() {
    guiSubPanel_.reset();
    folderSubPanel_.reset();
}

void InterfaceOptionsPanel::paint(juce::Graphics& g) {
    if (!SnvLookAndFeel::hasInstance()) return;
    const juce::Font font(13.0f, juce::Font::bold);
    SnvLookAndFeel::getInstance()->drawTitledFrame(g, guiSubPanel_->getBounds(), font, "User Interface");
    SnvLookAndFeel::getInstance()->drawTitledFrame(g, folderSubPanel_->getBounds(), font, "Folders");
}

}  // namespace qndl
