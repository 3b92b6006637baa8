// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/options_addons_page.h"

#include "bas/regular_file.h"
#include "editor/main_window/addon_install.h"
#include "editor/options/addon_list.h"
#include "editor/options/options_page_helpers.h"
#include "editor/ui_manager.h"
#include "gui/look_and_feel.h"
#include "gui/xui_description.h"
#include "presets/presets_manager.h"

namespace qndl {

// Builds the add-on page from its layout section and takes in add-on files by drag and drop. The
// constructor makes the list, the button and the help text, placing each by a named layout
// element, and painting later draws the frame around the list's bounds. During a drag JUCE asks
// isInterestedInFileDrag; a drop runs the same test again and then hands the path to
// installAddonFile.
AddonsPanel::AddonsPanel(UILink* parent) : UILink(parent) {
    const XUIElement element = optionsPageElement(*this, "addons_options_panel");
    setSize(element.getWidth(), element.getHeight());
    addonList_ = std::make_unique<SnvListBox>(this, element.findSection("snv_list", false, false));
    addAndMakeVisible(*addonList_);
    installButton_ = std::make_unique<XUIButton>(element.findButton("snv_install", false));
    installButton_->setButtonText("Install new add-on");
    installButton_->textFont = juce::Font(13.0f, juce::Font::plain);
    installButton_->setTooltip("Copy a snv file into the folder '" +
                               juce::String::fromUTF8(getUserAddonsFolder().toString().c_str()) + "'");
    addAndMakeVisible(*installButton_);
    installButton_->setEnabled(false);
    helpText_ = std::make_unique<PicoHtmlComponent>();
    helpText_->setJustification(juce::Justification::centred);
    helpText_->setBounds(element.findSection("help_text", false, false).getBounds());
    helpText_->setFont(juce::Font(13.0f, juce::Font::plain));
    // Readable on the dialog's ground in every theme.
    if (SnvLookAndFeel::hasInstance())
        helpText_->setTextColour(SnvLookAndFeel::getInstance()->getClearWindowBackground().contrasting(0.8f));
    helpText_->setText(juce::String("<a href='") + kAddonsUrl +
                       "'>Add-on instruments</a> (snv files) can be downloaded from our support page by Sonavire "
                       "customers.");
    // handleURL returns false for every link, so the page itself acts on none.
    helpText_->setURLHandler(this);
    addAndMakeVisible(*helpText_);
}

// Sets the order in which the children go: left to the members, reverse declaration order would
// delete the button first and the list last.
AddonsPanel::~AddonsPanel() {
    addonList_.reset();
    installButton_.reset();
    helpText_.reset();
}

void AddonsPanel::paint(juce::Graphics& g) {
    if (SnvLookAndFeel::hasInstance())
        SnvLookAndFeel::getInstance()->drawTitledFrame(g, addonList_->getBounds(), juce::Font(13.0f, juce::Font::bold),
                                                       "Add-ons found");
}

bool AddonsPanel::isInterestedInFileDrag(const juce::StringArray& files) {
    // Comes first, so files[0] exists below; an empty list is refused too.
    if (files.size() != 1) return false;
    const std::string path = files[0].toStdString();
    return FilePath(path, true).hasExtension("snv") && isRegularFile(path);
}

void AddonsPanel::filesDropped(const juce::StringArray& files, int, int) {
    // Tested again because the file can be gone or replaced between drag and drop.
    if (!isInterestedInFileDrag(files)) return;
    installAddonFile(*this, FilePath(files[0].toStdString(), true));
}

}  // namespace qndl
