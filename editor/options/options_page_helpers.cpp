// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/options_page_helpers.h"

#include "editor/ui_manager.h"
#include "gui/look_and_feel.h"
#include "gui/message_presenter.h"
#include "gui/xui_description.h"

namespace qndl {

namespace {
// Supplies building blocks for the options pages: the channel menu, captions beside controls,
// value labels placed by the layout, and the lookup of a page's layout section. A caption takes
// its place and tooltip from the control as it stands at the call, so callers add the control to
// its parent and set its bounds first. The functions that make labels return them as owning
// pointers, and a label disappears from the page once its pointer is dropped.
constexpr int kAnyChannelId = 17;
}  // namespace

void showMidiChannelMenu(juce::Component& component, std::function<void(int channel)> chosen) {
    juce::PopupMenu menu;
    menu.addItem(kAnyChannelId, "Any channel");
    for (int channel = 1; channel <= 16; ++channel) menu.addItem(channel, "Channel " + juce::String(channel));
    // The callback is moved into the handler because the menu may answer after this function has
    // returned. Channel 1 has id 1 and reaches the callback as 0, channel 16 as 15; an id of 0
    // matches neither branch.
    showMenu(menu, &component, [chosen = std::move(chosen)](int id) {
        if (id == kAnyChannelId)
            chosen(-1);
        else if (id >= 1 && id <= 16)
            chosen(id - 1);
    });
}

std::unique_ptr<juce::Label> addLabelForControl(juce::Component& control, const juce::String& text) {
    juce::Component* parent = control.getParentComponent();
    jassert(parent != nullptr);
    auto label = std::make_unique<juce::Label>(juce::String(), text);
    label->setFont(juce::Font(13.0f, juce::Font::plain));
    const juce::Colour ground = SnvLookAndFeel::hasInstance() ? SnvLookAndFeel::getInstance()->getClearWindowBackground()
                                                               : juce::Colours::lightgrey;
    label->setColour(juce::Label::textColourId, ground.darker(1.2f));
    label->setJustificationType(juce::Justification::centredRight);
    // A control at x 120 gets a caption 110 px wide; one at x 6 would give -4, which is raised to
    // 0. The bounds are computed once, so the caption does not follow a control that moves later.
    label->setBounds(0, control.getY(), std::max(0, control.getX() - 10), control.getHeight());
    if (auto* tipped = dynamic_cast<juce::TooltipClient*>(&control)) {
        const juce::String tip = tipped->getTooltip();
        if (tip.isNotEmpty()) label->setTooltip(tip);
    }
    if (parent != nullptr) parent->addAndMakeVisible(label.get());
    return label;
}

std::unique_ptr<juce::Label> attachLabelLeft(const juce::String& text, const juce::Font& font, juce::Component& component) {
    auto label = std::make_unique<juce::Label>(juce::String(), text);
    label->setFont(font);
    label->setJustificationType(juce::Justification::centredRight);
    label->setSize(font.getStringWidth(text) + 10, component.getHeight());
    // Unlike the fixed bounds of addLabelForControl, this attachment makes JUCE move the label
    // along with the component.
    label->attachToComponent(&component, true);
    return label;
}

std::unique_ptr<juce::Label> addValueLabel(juce::Component& parent, const XUIElement& element, const juce::String& text) {
    auto label = std::make_unique<juce::Label>(juce::String(), text);
    label->setBounds(element.getBounds());
    label->setTooltip(element.getTooltip());
    label->setFont(juce::Font(13.0f, juce::Font::plain));
    parent.addAndMakeVisible(*label);
    return label;
}

XUIElement optionsPageElement(const UILink& link, const char* page) {
    // Both pointers are checked before the chain below goes through them, so a link without a
    // manager or layout yields a default element.
    if (link.manager() == nullptr || link.manager()->layout() == nullptr) return {};
    return link.manager()->layout()->getRootElement().findSection("options", false, false).findSection(page, false,
                                                                                                        false);
}

}  // namespace qndl
