// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/options_version_panel.h"

#include "bas/product.h"
#include "editor/options/options_page_helpers.h"
#include "formats/bundle_paths.h"

namespace qndl {

namespace {

// Assembles the product block as value labels from the layout, each except the notice followed by
// a caption on its left. The texts come from the product constants, the host's format name and the
// bundle folder, whose path is trimmed here for display.
juce::String installationPath() {
    // The length test in the loop below keeps a lone "/" intact, while "/opt/x//" becomes
    // "/opt/x".
    juce::String path = juce::String::fromUTF8(getPluginBundleFolder().toString().c_str());
    while (path.length() > 1 && path.endsWithChar('/')) path = path.dropLastCharacters(1);
    return path;
}

}  // namespace

juce::String VersionSubPanel::productLine(const juce::String& format) {
    juce::String line = product::kName;
    if (format.isNotEmpty()) line << ", " << format;
    // The word size is that of this build: 8-byte pointers give 64, 4-byte pointers 32.
    line << ", " << static_cast<int>(sizeof(void*) * 8) << "-bit";
    return line;
}

juce::String VersionSubPanel::notice() {
    return juce::String("Copyright (C) 2010 ") + product::kMaker + ". " + product::kName +
           " is free software under the GNU General Public License, version 3 or later (GPL-3.0-or-later); "
           "it comes with no warranty.\n\n" +
           product::kName + " and Sonavire are trademarks of " + product::kMaker + ".";
}

VersionSubPanel::VersionSubPanel(const XUIElement& element, const juce::String& format) : XUISection(element) {
    productLabel_ = addValueLabel(*this, element.findSection("product", false, false), productLine(format));
    // addValueLabel has already set a plain 13-point font, so the larger one must be set after it.
    productLabel_->setFont(juce::Font(15.0f, juce::Font::bold));
    // The caption copies the value label's bounds and parent, so the value label has to exist
    // first.
    productCaption_ = addLabelForControl(*productLabel_, "Name");
    versionLabel_ = addValueLabel(*this, element.findSection("version", false, false), {});
    versionCaption_ = addLabelForControl(*versionLabel_, "Version");
    pathLabel_ = addValueLabel(*this, element.findSection("path", false, false), installationPath());
    pathCaption_ = addLabelForControl(*pathLabel_, "Installation path");
    noticeLabel_ = addValueLabel(*this, element.findSection("copyright", false, false), notice());
    noticeLabel_->setFont(juce::Font(12.0f, juce::Font::plain));
    noticeLabel_->setJustificationType(juce::Justification::topLeft);
}

VersionSubPanel::~VersionSubPanel() = default;

}  // namespace qndl
