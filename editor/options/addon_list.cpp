// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/addon_list.h"

#include "editor/options/addon_list_row.h"
#include "editor/ui_manager.h"
#include "editor/ui_processor.h"
#include "gui/drawing.h"
#include "presets/presets_manager.h"

namespace qndl {

// Keeps the add-on list in step with the preset library. refresh() rebuilds entries_ from the
// library's instruments and data files and then tells the JUCE list box, which calls back for the
// row count and the row components. The constructor makes the list box before the first refresh(),
// which uses it, and connects listsChanged so that later changes take the same path.
SnvListBox::SnvListBox(UILink* parent, const XUIElement& element)
    : XUISection(element), UILink(parent), rowElement_(element.findSection("row0", false, false)) {
    listBox_ = std::make_unique<juce::ListBox>(juce::String(), this);
    listBox_->setBounds(2, 2, getWidth() - 4, getHeight() - 4);
    listBox_->setRowHeight(rowElement_.getHeight());
    addAndMakeVisible(*listBox_);
    if (manager() != nullptr) manager()->processor().getPresetsManager().listsChanged.connect(this, &SnvListBox::onPresetListsChanged);
    refresh();
}

SnvListBox::~SnvListBox() {
    // The rows go before the model they show.
    listBox_.reset();
}

void SnvListBox::refresh() {
    entries_.clear();
    if (manager() != nullptr) {
        const PresetsManager& library = manager()->processor().getPresetsManager();
        entries_ = buildAddonEntries(library.instruments, library.dataFiles);
    }
    // updateContent() calls back into this model, so entries_ must be complete by now; without a
    // manager it is empty.
    listBox_->updateContent();
    listBox_->repaint();
}

// An empty list still reports one row, so that paintListBoxItem() gets a row 0 to write the empty
// text in.
int SnvListBox::getNumRows() { return std::max(1, static_cast<int>(entries_.size())); }

void SnvListBox::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) {
    g.setFont(font_);
    if (row >= 0 && row < static_cast<int>(entries_.size())) {
        if (selected) drawListRowSelection(g, *listBox_, 1, listBox_->getRowHeight() - 3);
        return;
    }
    g.setColour(juce::Colours::black.withAlpha(0.4f));
    g.drawText(kEmptyText, 5, 0, width - 10, height, juce::Justification::centred, true);
}

// The existing component belongs to this call: it is either returned for reuse or deleted, and the
// row of the empty text gets none.
juce::Component* SnvListBox::refreshComponentForRow(int row, bool, juce::Component* existing) {
    if (row < 0 || row >= static_cast<int>(entries_.size())) {
        delete existing;
        return nullptr;
    }
    auto* component = dynamic_cast<RowComponent*>(existing);
    if (component == nullptr) {
        delete existing;
        component = new RowComponent(*this, rowElement_);
    }
    component->setEntry(row, entries_[static_cast<size_t>(row)]);
    return component;
}

}  // namespace qndl
