// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/toolbar/big_toolbar.h"

namespace qndl {

BigToolbar::BigToolbar(UILink* parent, const XUIElement& section) : XUISection(section), UILink(parent) {
    for (const juce::XmlElement* child : section.getElement()->getChildIterator()) {
        const juce::String tag = child->getTagName().toLowerCase();
        const juce::String id = child->getStringAttribute("id");
        if (id.isEmpty() || (tag != "button" && tag != "section")) continue;
        std::unique_ptr<juce::Component> part;
        if (tag == "button") {
            auto button = std::make_unique<XUIButton>(section.findButton(id, false));
            if (id.equalsIgnoreCase("btn_edit")) editButton_ = button.get();
            part = std::move(button);
        } else {
            part = std::make_unique<XUISection>(section.findSection(id, false, false));
        }
        addAndMakeVisible(*part);
        parts_.push_back(std::move(part));
    }
}

BigToolbar::~BigToolbar() = default;

void BigToolbar::setPresetManagerButtonState(bool open) {
    if (editButton_ != nullptr) editButton_->setToggleState(open, juce::dontSendNotification);
}

}  // namespace qndl
