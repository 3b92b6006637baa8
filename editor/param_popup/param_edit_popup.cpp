// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/param_popup/param_edit_popup.h"

#include "bas/notices.h"
#include "editor/note_edit_pairs.h"
#include "editor/param_hub.h"
#include "editor/param_popup/param_value_field.h"
#include "editor/param_popup/randomise_density_strip.h"
#include "editor/ui_manager.h"
#include "gui/message_presenter.h"
#include "gui/safe_component_ptr.h"
#include "gui/xui_button.h"
#include "gui/xui_description.h"
#include "params/records/auto_randomize_range.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"
#include "params/table/param_interpolators.h"

#include <algorithm>
#include <cmath>

namespace qndl {
namespace {

// Shows a popup with one row per requested parameter: a text field and, where offered, buttons for
// MIDI assignment, note editing and humanizing. An edit is parsed and clamped by readField(),
// written by store() and then announced to the parameter group, while refreshValues() brings
// stored values and MIDI assignments back into the rows. The rows are created once; updateLayout()
// can run again and rebuilds only what depends on the humanize state. Each row remembers the value
// it last showed, which decides whether its text is rewritten. Closing only hides the popup.
constexpr const char* kSectionName = "param_edit_popup";
constexpr int kMargin = 4;
constexpr int kRowHeight = 17;
constexpr int kFieldWidth = 70;
constexpr int kMinimumWidth = 150;

XUIElement popupSection(const UILink& link) {
    return link.manager()->layout()->getRootElement().findSection(kSectionName, false, false);
}

std::unique_ptr<XUIButton> makeButton(const UILink& link, const char* name, const juce::String& text) {
    auto button = std::make_unique<XUIButton>(popupSection(link).findButton(name, false));
    button->textFont = juce::Font(12.0f);
    button->setButtonText(text);
    return button;
}

int widthOf(const juce::String& text, float size) { return juce::Font(size).getStringWidth(text); }

// Tells a real assignment from the default MidiMapping that refreshValues() stores when it finds
// none; both an event type and an action name are required.
bool hasMapping(const MidiMapping& mapping) { return mapping.event.type != 0 && !mapping.action.name.empty(); }

}  // namespace

// Defined here because destroying the row's unique_ptr members needs their complete types, which
// the includes above supply.
ParamEditPopup::Row::Row() = default;
ParamEditPopup::Row::~Row() = default;

// The content component, the title and the rows must exist before updateLayout(), which measures
// and places them. A title in the request wins; otherwise the first entry's family name is used,
// with its unit in brackets if it has one, so a unit of "dB" adds " (dB)".
ParamEditPopup::ParamEditPopup(UILink* parent, const ParamEditPopupRequest& request)
    : UILink(parent), request_(request) {
    setAlwaysOnTop(true);
    setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
    setContentComponent(new juce::Component, kMargin);

    juce::String title = request.title;
    if (title.isEmpty() && !request.entries.empty()) {
        const ParamRef& first = request.entries.front().key;
        const juce::String theme = manager()->layout()->getCurrentThemeName();
        title = juce::String::fromUTF8(first.getFamilyDisplayName(theme.toStdString()).c_str());
        const std::string unit = paramUnitSuffix(first.getUnit());
        if (!unit.empty()) title << " (" << juce::String::fromUTF8(unit.c_str()) << ")";
    }
    titleLabel_ = std::make_unique<juce::Label>("title", title);
    for (const ParamEditPopupEntry& entry : request.entries)
        addRow(entry.label, entry.key, entry.secondKey, entry.offerRandomise, entry.offerMidiLearn);
    updateLayout();
}

// The widgets go while the base classes and the other members still exist; a juce component takes
// itself out of its parent when destroyed.
ParamEditPopup::~ParamEditPopup() {
    titleLabel_.reset();
    rows_.clear();
}

// Only creates the widgets; updateLayout() gives them bounds, listeners and a parent. The density
// strip is not made here, because it depends on the stored humanize state, which can change while
// the popup is open.
void ParamEditPopup::addRow(const juce::String& label, const ParamRef& ref, const ParamRef& noteEditRef,
                            bool allowHumanize, bool allowMidiLearn) {
    Row& row = rows_.emplace_back();
    row.ref = ref;
    row.noteEditRef = noteEditRef;
    if (label.isNotEmpty()) row.label = std::make_unique<juce::Label>("label", label);
    row.valueEditor = std::make_unique<ModalTextEditorWithMouseWheel>(this);
    if (allowMidiLearn) {
        row.midiButton = makeButton(*this, "btn_midilearn", "MIDI");
        row.midiButton->arrowDirection = 3;
        // Keeps the text 15 px clear of the left edge and 2 px of the right: a button 60 px wide
        // has its text from 15 to 58.
        row.midiButton->textArea = {15, 0, row.midiButton->getWidth() - 17, row.midiButton->getHeight()};
    }
    if (!noteEditRef.isEmpty()) row.noteEditButton = makeButton(*this, "btn_fine_tune", "Note Edit");
    if (allowHumanize) row.humanizeButton = makeButton(*this, "btn_random", "Humanize");
}

// Runs at construction and after each humanize toggle, so every step has to bear repeating. It
// first matches the density strips to the stored ranges, then measures the columns over all rows,
// and only then places anything, since a single wide label or button shifts the buttons of every
// row.
void ParamEditPopup::updateLayout() {
    Aup* aup = hub()->aup();
    for (Row& row : rows_) {
        if (row.humanizeButton == nullptr) continue;
        AutoRandomizeRange range;
        // A Humanize row needs a readable range: the sender offered it.
        const bool readable = ParamRef::getAutoRandomizeRange(row.ref, aup, &range);
        QNDL_ASSERT(readable);
        const bool enabled = range.enabled != 0;
        // An existing strip is kept across layouts, and one whose range was switched off is
        // destroyed, which also removes it from the box.
        if (enabled && row.densityEditor == nullptr) {
            row.densityEditor = std::make_unique<AutoRandomizeParamEditComponent>(this, row.ref);
        } else if (!enabled) {
            row.densityEditor.reset();
        }
    }

    // A column that no row uses stays at 0 and takes no space.
    int labelColumn = 0, midiColumn = 0, noteEditColumn = 0, humanizeColumn = 0;
    for (const Row& row : rows_) {
        if (row.label != nullptr) {
            const int w = widthOf(row.label->getText(), 14.0f);
            labelColumn = std::max(labelColumn, w != 0 ? w + 7 : 0);
        }
        if (row.midiButton != nullptr) midiColumn = std::max(midiColumn, row.midiButton->getWidth() + 5);
        if (row.noteEditButton != nullptr)
            noteEditColumn = std::max(noteEditColumn, row.noteEditButton->getWidth() + 5);
        if (row.humanizeButton != nullptr)
            humanizeColumn = std::max(humanizeColumn, row.humanizeButton->getWidth() + 5);
    }
    // The 85 is 5 px before the label, 5 after it, the 70 px field and 5 more before the buttons.
    // With a label column of 40 the field covers 50..120 and the first button starts at 125. A
    // change to kFieldWidth has to be carried into each 85.
    const int width = std::max({kMinimumWidth, widthOf(titleLabel_->getText(), 16.0f) + 10,
                                labelColumn + midiColumn + noteEditColumn + humanizeColumn + 85});

    juce::Component* box = content();
    titleLabel_->setFont(juce::Font(16.0f));
    titleLabel_->setJustificationType(juce::Justification::centred);
    titleLabel_->setBounds(0, 0, width, 16);
    box->addAndMakeVisible(*titleLabel_);

    int y = titleLabel_->getBottom() + 5;
    for (Row& row : rows_) {
        int fieldX = 5;
        if (row.label != nullptr) {
            row.label->setFont(juce::Font(14.0f));
            row.label->setBorderSize({});
            row.label->setBounds(5, y, labelColumn, kRowHeight);
            box->addAndMakeVisible(*row.label);
            fieldX = row.label->getRight() + 5;
        }
        row.valueEditor->setBounds(fieldX, y, kFieldWidth, kRowHeight);
        // Removing the listener first leaves one registration however often the layout runs.
        row.valueEditor->removeListener(this);
        row.valueEditor->addListener(this);
        // A field that already has a parent or is floating is not taken back into the box by a
        // repeated layout.
        if (row.valueEditor->getParentComponent() == nullptr && !row.valueEditor->isFloating())
            box->addAndMakeVisible(*row.valueEditor);
        const auto place = [&](XUIButton* button, int x) {
            if (button == nullptr) return;
            button->setTopLeftPosition(x, y);
            button->removeListener(this);
            button->addListener(this);
            box->addAndMakeVisible(button);
        };
        place(row.midiButton.get(), labelColumn + 85);
        place(row.noteEditButton.get(), labelColumn + midiColumn + 85);
        place(row.humanizeButton.get(), labelColumn + midiColumn + noteEditColumn + 85);
        if (row.densityEditor != nullptr) {
            // The strip ends 3 px right of the Humanize button, so that button must be placed
            // first. It cannot be null here, because strips are made only for rows that have one.
            row.densityEditor->setBounds(fieldX, y + 20, row.humanizeButton->getRight() - fieldX + 3, 26);
            box->addAndMakeVisible(*row.densityEditor);
            y += 42;
        } else {
            y += kRowHeight;
        }
    }
    // The box gets its height once the rows have been added up, and the popup is pointed at its
    // anchor last, so a popup that grew by a strip is placed anew.
    box->setSize(width, y + 5);
    refreshValues();
    pointAtAnchor();
}

void ParamEditPopup::refreshValues() {
    Aup* aup = hub()->aup();
    for (Row& row : rows_) {
        double value = 0.0;
        // The text is replaced only when the stored value differs from the one last shown;
        // otherwise each notification would wipe out what the user is typing. A value that can't
        // be read leaves the old text.
        if (ParamRef::getValueAsDouble(row.ref, aup, &value) && value != row.shownValue) {
            row.shownValue = value;
            row.valueEditor->setText(juce::String::fromUTF8(row.ref.valueToText(value, false).c_str()), false);
            row.valueEditor->selectAll();
        }
        {
            // The mapping is copied under the lock, so the button text and the menu can use it
            // later without holding the lock.
            const AupLock lock(*aup, aup_level::kLists);
            const auto* set = dynamic_cast<const MidiMappingSet*>(aup->mappingSet().get());
            const MidiMapping* found =
                set != nullptr ? set->findMappingForAction(MidiMappingActionData::makeSetParameter(row.ref, 0, 1))
                               : nullptr;
            row.assignedMapping = found != nullptr ? *found : MidiMapping();
        }
        if (row.midiButton != nullptr) {
            const juce::String text = hasMapping(row.assignedMapping)
                                          ? juce::String::fromUTF8(row.assignedMapping.event.toString().c_str())
                                          : juce::String("MIDI");
            row.midiButton->setButtonText(text);
        }
    }
}

// Also gives null when the row's parameter no longer exists, so an edit in a popup that outlived
// its parameter does nothing.
ParamEditPopup::Row* ParamEditPopup::rowOfField(const juce::TextEditor* field) {
    for (Row& row : rows_)
        if (row.valueEditor.get() == field && ParamRef::existsIn(row.ref, hub()->aup())) return &row;
    return nullptr;
}

// Parses the field's text, adds the step and clamps to the descriptor's range: with 0..1, the text
// 0.95 and a step of 0.1 give 1. On false, out is untouched.
bool ParamEditPopup::readField(const Row& row, double step, double* out) const {
    double value = 0.0;
    if (!row.ref.textToValue(row.valueEditor->getText().toStdString(), &value)) return false;
    const ParamDescriptor* descriptor = row.ref.getDescriptor();
    if (descriptor == nullptr || descriptor->first == nullptr) return false;
    // The limits are rounded to float because store() writes a float.
    const auto lowest = static_cast<float>(descriptor->first->minimum());
    const auto highest = static_cast<float>(descriptor->first->maximum());
    *out = std::clamp(value + step, static_cast<double>(lowest), static_cast<double>(highest));
    return true;
}

// The host is told only after the write succeeded.
bool ParamEditPopup::store(Row& row, double value) {
    if (!ParamRef::setFloat(row.ref, hub()->aup(), static_cast<float>(value))) return false;
    notifyHostParameterChanged(row.ref);
    return true;
}

void ParamEditPopup::textEditorReturnKeyPressed(juce::TextEditor& field) {
    Row* row = rowOfField(&field);
    double value = 0.0;
    if (row == nullptr || !readField(*row, 0.0, &value) || !store(*row, value)) return;
    // The field shows what was stored, clamped or not, not the typed text.
    row->shownValue = 9.9999e199;
    // No float can equal the number just put into shownValue, so this refresh must rewrite the
    // text. Without it, typing 5 into a field that shows 1 with a range of 0..1 would store 1
    // again, find no difference and leave the 5 standing.
    refreshValues();
    notifyParamGroupChanged(true, group::kAllButStatusFigures);
}

// One notch changes the last shown decimal: 2 decimals give 0.01. Only the sign of the wheel
// movement counts, and the step starts from the field's text, not the stored value. Resetting
// shownValue makes the next refreshValues() rewrite the text. The fallback of 2 decimals stores
// nothing, since readField() rejects a parameter without a descriptor.
void ParamEditPopup::stepValueWithWheel(juce::TextEditor* field, float wheelIncrementY) {
    Row* row = rowOfField(field);
    if (row == nullptr) return;
    const ParamDescriptor* descriptor = row->ref.getDescriptor();
    const double step = std::pow(10.0, -(descriptor != nullptr ? descriptor->decimals : 2));
    double value = 0.0;
    if (!readField(*row, wheelIncrementY > 0.0f ? step : -step, &value) || !store(*row, value)) return;
    row->shownValue = 9.9999e199;
    notifyParamGroupChanged(false, group::kAllButStatusFigures);
}

void ParamEditPopup::textEditorEscapeKeyPressed(juce::TextEditor&) { setVisible(false); }

void ParamEditPopup::mouseUp(const juce::MouseEvent&) { setVisible(false); }

// Juce calls this when the popup is modal and the user clicks outside it.
void ParamEditPopup::inputAttemptWhenModal() { setVisible(false); }

// The pointing done in the constructor comes before the popup has a parent, so it is repeated once
// there is one. Juce also calls this on removal, hence the test.
void ParamEditPopup::parentHierarchyChanged() {
    if (getParentComponent() != nullptr) pointAtAnchor();
}

// The anchor can be gone by now. The popup then points at the middle of its parent: an empty
// rectangle at 400, 300 in a parent of 800 x 600.
void ParamEditPopup::pointAtAnchor() {
    if (juce::Component* anchor = request_.anchor.get()) {
        pointAtComponent(anchor);
    } else if (juce::Component* parent = getParentComponent()) {
        pointAtArea(parent->getLocalBounds().withSizeKeepingCentre(0, 0));
    }
}

// The mask is ignored, since refreshValues() compares each value before touching a field.
void ParamEditPopup::paramsChanged(const ParamGroupMask&) { refreshValues(); }

// A button the row lacks is a null pointer and matches no click.
void ParamEditPopup::buttonClicked(juce::Button* button) {
    for (Row& row : rows_) {
        if (button == row.noteEditButton.get()) {
            showNoteEditWindow(findNoteEditParam(row.noteEditRef), window_mode::kShow, nullptr, 0);
            setVisible(false);
            return;
        }
        if (button == row.humanizeButton.get()) {
            toggleHumanize(row);
            return;
        }
        if (button == row.midiButton.get()) {
            showMidiMenu(row);
            return;
        }
    }
}

void ParamEditPopup::toggleHumanize(Row& row) {
    AutoRandomizeRange range;
    if (!ParamRef::getAutoRandomizeRange(row.ref, hub()->aup(), &range)) return;
    // Expects enabled to be 0 or 1. The new range is stored before updateLayout(), which reads it
    // back to add or drop the strip.
    range.enabled = 1 - range.enabled;
    if (!ParamRef::setAutoRandomizeRange(row.ref, hub()->aup(), range)) return;
    updateLayout();
    notifyParamGroupChanged(false, group::kAllButStatusFigures);
}

void ParamEditPopup::showMidiMenu(Row& row) {
    juce::PopupMenu menu;
    menu.addItem(kAssignMidi, "Assign MIDI Control");
    if (hasMapping(row.assignedMapping)) menu.addItem(kUnassignMidi, "Unassign MIDI Control");
    updateLookAndFeelTheme();
    const ParamRef ref = row.ref;
    // The callback may run after the popup is gone, so it holds a guarded pointer and a copy of
    // the reference instead of the Row, and finds the row again by that reference. An id that is
    // neither item changes nothing.
    showMenu(menu, row.midiButton.get(), [self = SafeComponentPtr(this), ref](int id) {
        auto* popup = dynamic_cast<ParamEditPopup*>(self.get());
        if (popup == nullptr) return;
        for (Row& r : popup->rows_) {
            if (!(r.ref == ref)) continue;
            if (id == kAssignMidi) {
                popup->postMidiLearnMessage(MidiMappingActionData::makeSetParameter(ref, 0, 1));
                popup->setVisible(false);
            } else if (id == kUnassignMidi) {
                popup->unassignMidi(r);
            }
            return;
        }
    });
}

// Removes what matches the copy taken at the last refreshValues(). The removal and the sorting
// with its digest update stay between beginEdit() and endEdit().
void ParamEditPopup::unassignMidi(Row& row) {
    Aup* aup = hub()->aup();
    {
        const AupLock lock(*aup, aup_level::kLists);
        auto* set = dynamic_cast<MidiMappingSet*>(aup->mappingSet().get());
        if (set == nullptr) return;
        set->beginEdit();
        set->removeMatchingMappings(row.assignedMapping);
        set->sortAndUpdateDigest();
        set->endEdit();
    }
    // Sent after the lock is released, because refreshValues() takes the same lock when it reacts
    // to a change.
    notifyParamGroupChanged(false, group::kAllButStatusFigures);
}

}  // namespace qndl
