// SPDX-License-Identifier: GPL-3.0-or-later
// The "Add-ons" page of the options dialog (AddonsPanel): the add-on list
// in an "Add-ons found" frame, the (disabled) install button whose tooltip
// names the add-ons folder, and a help text linking to our add-ons page.
// An add-on is installed by dropping one ".snv" file (any case) on the
// page; several files, another extension, or anything that is no regular
// file (a folder, a FIFO) is refused.
// Threads: message
//     auto* page = new AddonsPanel(&dialogLink);   // the dialog's page factory
#pragma once

#include "editor/ui_link.h"
#include "gui/pico_html_component.h"
#include "gui/xui_button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qndl {

class SnvListBox;

class AddonsPanel : public juce::Component,
                    public juce::FileDragAndDropTarget,
                    public PicoHtmlComponent::URLHandler,
                    public UILink {
public:
    static constexpr const char* kAddonsUrl = "https://www.quendal.example/sonavire/addons/";

    explicit AddonsPanel(UILink* parent);
    ~AddonsPanel() override;

    void paint(juce::Graphics& g) override;
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    bool handleURL(const juce::URL&) override { return false; }
    void paramsChanged(const ParamGroupMask&) override {}

    SnvListBox& addonList() { return *addonList_; }
    XUIButton& installButton() { return *installButton_; }
    PicoHtmlComponent& helpText() { return *helpText_; }

private:
    std::unique_ptr<SnvListBox> addonList_;
    std::unique_ptr<PicoHtmlComponent> helpText_;
    std::unique_ptr<XUIButton> installButton_;
};

}  // namespace qndl
