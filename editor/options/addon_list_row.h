// SPDX-License-Identifier: GPL-3.0-or-later
// One row of the add-on list (SnvListBox::RowComponent), from the layout
// template "row0": the file line, the status line and the description
// with the instruments, each a small HTML view that lets clicks through to
// the row, which selects itself; a grey line under it.
// Threads: message
#pragma once

#include "editor/options/addon_list.h"
#include "gui/pico_html_component.h"

#include <memory>

namespace qndl {

class SnvListBox::RowComponent : public XUISection {
public:
    RowComponent(SnvListBox& owner, const XUIElement& rowElement);
    ~RowComponent() override;

    void setEntry(int row, const AddonFileEntry& entry);
    void mouseDown(const juce::MouseEvent& event) override;
    void paint(juce::Graphics& g) override;

    PicoHtmlComponent& fileNameView() { return *fileNameView_; }
    PicoHtmlComponent& statusView() { return *statusView_; }
    PicoHtmlComponent& descriptionView() { return *descriptionView_; }

private:
    std::unique_ptr<PicoHtmlComponent> fileNameView_;
    std::unique_ptr<PicoHtmlComponent> statusView_;
    std::unique_ptr<PicoHtmlComponent> descriptionView_;
    int rowIndex_ = -1;
    SnvListBox& owner_;
};

}  // namespace qndl
