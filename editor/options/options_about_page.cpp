// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/options_about_page.h"

#include "bas/product.h"
#include "editor/help_menu.h"
#include "editor/options/options_version_panel.h"
#include "editor/options/options_page_helpers.h"
#include "editor/ui_manager.h"
#include "editor/ui_processor.h"
#include "gui/look_and_feel.h"
#include "gui/web_link_button.h"
#include "gui/xui_description.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace qndl {

namespace {

// The plug-in format the host loaded ("VST3", "LV2", "Standalone"); empty
// when the processor was made outside a plug-in wrapper.
juce::String loadedFormat(const UILink& link) {
    // Without a manager there is no processor to ask, so the format is empty in that case too.
    if (link.manager() == nullptr) return {};
    const juce::AudioProcessor::WrapperType type = link.manager()->processor().audioProcessor().wrapperType;
    if (type == juce::AudioProcessor::wrapperType_Undefined) return {};
    return juce::AudioProcessor::getWrapperTypeDescription(type);
}

}  // namespace

// Takes its size from the layout element, then builds the two children from that element's
// sections. The loaded format, the version text and the link's tint are read here once; paint does
// not read them again.
AboutPanel::AboutPanel(UILink* parent) : UILink(parent) {
    const XUIElement element = optionsPageElement(*this, "about_options_panel");
    setSize(element.getWidth(), element.getHeight());
    versionSubPanel_ =
        std::make_unique<VersionSubPanel>(element.findSection("version_sub_panel", false, false), loadedFormat(*this));
    addAndMakeVisible(*versionSubPanel_);
    // The address serves as both the visible text and the link's target.
    supportLink_ = std::make_unique<WebLinkButton>(kSupportUrl, juce::URL(kSupportUrl));
    supportLink_->setBounds(element.findSection("support", false, false).getBounds());
    supportLink_->setTooltip(element.findSection("support", false, false).getTooltip());
    // The theme's accent reads on the dialog's ground in every theme.
    if (SnvLookAndFeel::hasInstance())
        supportLink_->setColour(juce::HyperlinkButton::textColourId, SnvLookAndFeel::getInstance()->getWidgetTint());
    addAndMakeVisible(*supportLink_);
    versionSubPanel_->versionLabel().setText(juce::String(product::kVersion) + "/" + product::kBuildDate,
                                             juce::dontSendNotification);
}

// Destroys the children while the panel is still complete; each juce::Component takes itself out
// of its parent as it is destroyed.
AboutPanel::~AboutPanel() {
    versionSubPanel_.reset();
    supportLink_.reset();
}

// The panel draws the frame from the sub-panel's current bounds, so a moved sub-panel gets its
// frame in the new place at the next paint. Without a look-and-feel instance neither frame nor
// title is drawn.
void AboutPanel::paint(juce::Graphics& g) {
    if (SnvLookAndFeel::hasInstance())
        SnvLookAndFeel::getInstance()->drawTitledFrame(g, versionSubPanel_->getBounds(),
                                                       juce::Font(13.0f, juce::Font::bold), "Product info");
}

}  // namespace qndl
