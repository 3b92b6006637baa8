// SPDX-License-Identifier: GPL-3.0-or-later
// The "Folders" block of the "General" page (FolderSubPanel): the user root
// folder under which presets, add-ons and MIDI mappings live. It offers the
// folder chosen last, the root in effect, the default root, "Sonavire" in
// Documents and at most one root of an earlier version; a folder chooser;
// and "Reset" to the default. A choice is written at once to the
// preference "user_root_folder" (saved at once) and applies at the next
// engine start: until then the text says so; otherwise it links to the
// "Presets" and "Addons" folders (created when missing, then opened).
// Opening the page applies its first entry, so an empty preference gets
// the root in effect. A folder chooser's answer after the panel went is
// dropped.
// Threads: message
//     FolderSubPanel block(&dialogLink, pageElement.findSection("folder_sub_panel", false, false));
#pragma once

#include "bas/file_path.h"
#include "editor/ui_link.h"
#include "gui/pico_html_component.h"
#include "gui/xui_button.h"
#include "gui/xui_section.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace qndl {

class FolderSubPanel : public XUISection,
                       public UILink,
                       public juce::Button::Listener,
                       public PicoHtmlComponent::URLHandler,
                       public juce::ComboBox::Listener {
public:
    static constexpr const char* kChooserTitle = "Choose a folder for storing the presets...";

    FolderSubPanel(UILink* parent, const XUIElement& element);
    ~FolderSubPanel() override;

    void paramsChanged(const ParamGroupMask&) override {}
    void comboBoxChanged(juce::ComboBox* combo) override;
    bool handleURL(const juce::URL& url) override;
    void buttonClicked(juce::Button* button) override;

    // Records the folder (empty: the default) as the user's choice.
    void chooseRootFolder(FilePath path);
    void updatePathComment();

    // The candidates in list order, each offered once.
    static std::vector<std::string> candidateFolders(const FilePath& chosen, const FilePath& active);
    // A link to a folder: its title holds the path between the quote the
    // path lacks (none when it holds both).
    static juce::String folderLink(const juce::String& href, const std::string& folder, const juce::String& label);

    juce::ComboBox& folderCombo() { return *folderCombo_; }
    XUIButton& browseButton() { return *browseButton_; }
    XUIButton& resetButton() { return *resetButton_; }
    PicoHtmlComponent& pathComment() { return *pathComment_; }

private:
    std::unique_ptr<juce::Label> folderLabel_;
    std::unique_ptr<juce::ComboBox> folderCombo_;
    std::unique_ptr<XUIButton> browseButton_;
    std::unique_ptr<XUIButton> resetButton_;
    std::unique_ptr<PicoHtmlComponent> pathComment_;
    FilePath chosenRootFolder_;
    FilePath activeRootFolder_;
};

}  // namespace qndl
