// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/addon_list_row.h"

namespace qndl {

namespace {

// Builds a list row from three HTML views placed by the row template and fills them from an add-on
// entry. The list reuses row components, so setEntry() may run many times on the same object, with
// another row number and entry, and it replaces everything that depends on them. A click reaches
// the row itself, which asks the owner's list box to select the stored row.
std::unique_ptr<PicoHtmlComponent> makeView(juce::Component& row, const XUIElement& rowElement, const char* name) {
    auto view = std::make_unique<PicoHtmlComponent>();
    view->setBounds(rowElement.findSection(name, false, false).getBounds());
    view->setInterceptsMouseClicks(false, false);
    row.addAndMakeVisible(*view);
    return view;
}

// A text that is already shown is not set again, so a list refresh without changes leaves the view
// alone.
void show(PicoHtmlComponent& view, const juce::String& text) {
    if (view.getText() != text) view.setText(text);
}

}  // namespace

SnvListBox::RowComponent::RowComponent(SnvListBox& owner, const XUIElement& rowElement)
    : XUISection(rowElement), owner_(owner) {
    fileNameView_ = makeView(*this, rowElement, "snv_file_name");
    fileNameView_->setFont(juce::Font(13.0f, juce::Font::plain));
    fileNameView_->setJustification(juce::Justification::bottomLeft);
    fileNameView_->setMargins(2, 0, 0, 0);
    statusView_ = makeView(*this, rowElement, "status");
    descriptionView_ = makeView(*this, rowElement, "description");
    descriptionView_->setFont(juce::Font(13.0f, juce::Font::plain));
    descriptionView_->setJustification(juce::Justification::centredLeft);
}

SnvListBox::RowComponent::~RowComponent() = default;

void SnvListBox::RowComponent::setEntry(int row, const AddonFileEntry& entry) {
    rowIndex_ = row;
    show(*fileNameView_, entry.fileText());
    show(*statusView_, entry.statusText());
    show(*descriptionView_, entry.descriptionText());
}

void SnvListBox::RowComponent::mouseDown(const juce::MouseEvent&) {
    // The index is -1 until the first setEntry(). The two flags let the list scroll to the row and
    // drop any other selection.
    if (rowIndex_ >= 0) owner_.listBox().selectRow(rowIndex_, false, true);
}

void SnvListBox::RowComponent::paint(juce::Graphics& g) {
    g.setColour(juce::Colour(0xff808080u));
    g.drawHorizontalLine(getHeight() - 1, 0.0f, static_cast<float>(getWidth()));
}

}  // namespace qndl
