// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/options_folder_panel.h"

#include "bas/known_folders.h"
#include "bas/user_folder_manager.h"
#include "editor/options/options_page_helpers.h"
#include "gui/gui_utils.h"
#include "gui/message_presenter.h"
#include "gui/safe_component_ptr.h"
#include "presets/preferences.h"
#include "presets/presets_manager.h"

#include <algorithm>

namespace qndl {

namespace {

// The earlier versions' roots, beside the default one.
constexpr const char* kVersion35Root = "Sonavire35";
constexpr const char* kVersion30Root = "Sonavire30";

// JUCE's constructor from a plain char pointer expects ASCII, so a path with accented letters has
// to pass through fromUTF8.
juce::String fromUtf8(const std::string& text) { return juce::String::fromUTF8(text.c_str()); }

FilePath folderFromText(const juce::String& text) { return FilePath(text.toStdString(), false); }

// Falls back to the default root while no UserFolderManager exists, so the panel can be built
// without one.
FilePath activeRoot() {
    return UserFolderManager::exists() ? UserFolderManager::instance().getRootFolder(UserFolderManager::kUserRoot)
                                       : UserFolderManager::getDefaultRootFolder(UserFolderManager::kUserRoot);
}

// A root of an earlier version: a sibling of the default root.
FilePath earlierRoot(const char* name) {
    // With a default root of /home/u/Docs/Root, the name "Sonavire35" gives
    // /home/u/Docs/Sonavire35.
    FilePath root = UserFolderManager::getDefaultRootFolder(UserFolderManager::kUserRoot).parent();
    root.appendRelative(name, false);
    return root;
}

// The caller owns the button. The panel is already its listener on return, and buttonClicked tells
// the buttons apart by address.
std::unique_ptr<XUIButton> makeButton(FolderSubPanel& panel, const XUIElement& element, const char* name,
                                      const juce::String& text) {
    auto button = std::make_unique<XUIButton>(element.findButton(name, false));
    button->addListener(&panel);
    button->setButtonText(text);
    button->textFont = juce::Font(13.0f, juce::Font::plain);
    panel.addAndMakeVisible(*button);
    return button;
}

}  // namespace

// The order matters: the constructor numbers the entries from 1 and selects entry 1, so the chosen
// folder has to come first or opening the page would switch to another one. When the chosen,
// active and default folders are the same, the first three offers yield a single entry.
std::vector<std::string> FolderSubPanel::candidateFolders(const FilePath& chosen, const FilePath& active) {
    std::vector<std::string> list;
    const auto offer = [&list](const FilePath& folder) {
        if (folder.isInvalid() || folder.isEmpty()) return;
        const std::string text = folder.toString();
        // Duplicates are found by comparing text, so two spellings of one folder would both be
        // listed.
        if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
    };
    offer(chosen);
    offer(active);
    offer(UserFolderManager::getDefaultRootFolder(UserFolderManager::kUserRoot));
    offer(FilePath(kDocumentsFolder, "Sonavire", false));
    const FilePath version35 = earlierRoot(kVersion35Root), version30 = earlierRoot(kVersion30Root);
    // The second earlier root is looked at only when the first is no directory, which keeps the
    // list to one of them even if both exist.
    if (juce::File(fromUtf8(version35.toString())).isDirectory())
        offer(version35);
    else if (juce::File(fromUtf8(version30.toString())).isDirectory())
        offer(version30);
    return list;
}

// A path such as /home/O'Brien contains a single quote, so its title is put between double quotes;
// otherwise the title would end after the O.
juce::String FolderSubPanel::folderLink(const juce::String& href, const std::string& folder, const juce::String& label) {
    const juce::String path = fromUtf8(folder);
    juce::String title;
    if (!path.containsChar('\'')) title = " title='" + path + "'";
    else if (!path.containsChar('"')) title = " title=\"" + path + "\"";
    return "<a href='" + href + "'" + title + ">" + label + "</a>";
}

FolderSubPanel::FolderSubPanel(UILink* parent, const XUIElement& element) : XUISection(element), UILink(parent) {
    folderCombo_ = std::make_unique<juce::ComboBox>(juce::String());
    folderCombo_->setBounds(element.findSection("preset_folder_combo", false, false).getBounds());
    if (services() != nullptr && services()->preferences != nullptr)
        chosenRootFolder_ = folderFromText(services()->preferences->getValue(kPrefUserRootFolder, {}));
    activeRootFolder_ = activeRoot();
    // With the two roots equal, updatePathComment shows the folder links instead of the restart
    // notice.
    if (chosenRootFolder_.isEmpty() || chosenRootFolder_.isInvalid()) chosenRootFolder_ = activeRootFolder_;
    // Ids start at 1 because a ComboBox uses 0 for no selection.
    int id = 1;
    for (const std::string& folder : candidateFolders(chosenRootFolder_, activeRootFolder_))
        folderCombo_->addItem(fromUtf8(folder), id++);
    // Delivered by the message loop once the panel listens: the first
    // entry is applied like a choice.
    folderCombo_->setSelectedId(1, juce::sendNotification);
    folderCombo_->addListener(this);
    addAndMakeVisible(*folderCombo_);
    browseButton_ = makeButton(*this, element, "preset_folder_browse_bt", "Browse...");
    resetButton_ = makeButton(*this, element, "preset_folder_reset_bt", "Reset");
    pathComment_ = std::make_unique<PicoHtmlComponent>();
    pathComment_->setFont(juce::Font(12.0f, juce::Font::plain));
    pathComment_->setJustification(juce::Justification::centredLeft);
    pathComment_->setBounds(element.findSection("path_comment", false, false).getBounds());
    pathComment_->setURLHandler(this);
    // Needs both roots and the text component, so it runs after they are set up.
    updatePathComment();
    addAndMakeVisible(*pathComment_);
    folderLabel_ = addLabelForControl(*browseButton_, "Top-level folder for presets and add-ons");
}

// The label goes before the browse button it was made for, and the combo box loses its listener
// before it is deleted.
FolderSubPanel::~FolderSubPanel() {
    folderLabel_.reset();
    browseButton_.reset();
    resetButton_.reset();
    folderCombo_->removeListener(this);
    folderCombo_.reset();
    pathComment_.reset();
}

void FolderSubPanel::updatePathComment() {
    juce::String text;
    // Compares the choice with the root in effect, so choosing the active root again brings the
    // links back.
    if (activeRootFolder_ == chosenRootFolder_) {
        text = "The user presets (FXP files) are stored in the " +
               folderLink("folder:fxp", getUserPresetsFolder().toString(), "Presets") +
               " folder, the add-ons (SNV files) are stored in the " +
               folderLink("folder:snv", getUserAddonsFolder().toString(), "Addons") + " folder.";
    } else {
        text = "<b><font size=14>The requested change will be effective on the next startup.</font></b>";
    }
    if (pathComment_->getText() != text) pathComment_->setText(text);
    pathComment_->repaint();
}

// Browse, Reset and the combo box all end here. The path is taken by value because an empty one is
// replaced by the default root; an invalid one changes nothing.
void FolderSubPanel::chooseRootFolder(FilePath path) {
    if (path.isEmpty()) path = UserFolderManager::getDefaultRootFolder(UserFolderManager::kUserRoot);
    if (path.isInvalid()) return;
    chosenRootFolder_ = path;
    const juce::String text = fromUtf8(path.toString());
    if (services() != nullptr && services()->preferences != nullptr) {
        services()->preferences->setValue(kPrefUserRootFolder, text);
        // Without a Preferences instance the value is set but not saved here.
        if (Preferences* preferences = Preferences::instanceIfAny()) (void)preferences->save();
    }
    updatePathComment();
    // This notifies comboBoxChanged, which calls this method again with the same text. The second
    // setText finds the text unchanged and sends nothing, so the round ends there.
    folderCombo_->setText(text, juce::sendNotification);
}

void FolderSubPanel::comboBoxChanged(juce::ComboBox* combo) {
    if (combo != folderCombo_.get()) return;
    // Reads the text and not the selected id: a folder picked with Browse may be missing from the
    // list, and its id is then 0.
    chooseRootFolder(folderFromText(combo->getText()));
}

bool FolderSubPanel::handleURL(const juce::URL& url) {
    // The targets compared below must match the href strings that updatePathComment passes to
    // folderLink.
    const juce::String target = url.toString(false);
    if (target == "folder:fxp") {
        openPathInFileBrowser(getUserPresetsFolder(), true);
        return true;
    }
    if (target == "folder:snv") {
        openPathInFileBrowser(getUserAddonsFolder(), true);
        return true;
    }
    return false;
}

void FolderSubPanel::buttonClicked(juce::Button* button) {
    if (button == browseButton_.get()) {
        const juce::String start = folderCombo_->getText();
        // A juce::File must be made from an absolute path, so any other text starts the chooser
        // with an empty file.
        chooseFolder(kChooserTitle, juce::File::isAbsolutePath(start) ? juce::File(start) : juce::File(),
                     [safe = SafeComponentPtr(this), this](const juce::File& folder) {
                         if (safe.get() == nullptr || folder == juce::File()) return;
                         chooseRootFolder(folderFromText(folder.getFullPathName() + "/"));
                     });
    } else if (button == resetButton_.get()) {
        // An empty path stands for the default root in chooseRootFolder.
        chooseRootFolder({});
    }
}

}  // namespace qndl
