// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter pop-up (ParamEditPopup): the balloon that edits the values
// of one request precisely. One row per entry: an optional label, a value
// field that takes typed numbers (Return) and wheel steps, and the buttons
// the entry asks for: MIDI (assign or unassign a controller, through the
// presenter's menu), Note Edit (opens the note edit window of the pair)
// and Humanize (switches the parameter's randomisation on or off, with
// its density strip under the row while on).
//
// Every edit writes the editor-side record, tells the host of an
// automatable parameter and announces group 105: a typed value without
// the pop-up (it shows what it stored already), wheel steps, Humanize and
// Unassign with it. The pop-up closes by hiding itself (Escape, a release
// on its frame, Note Edit, Assign), which makes its pseudo-modal holder
// delete it. Typed text that is no number changes nothing; values outside
// the parameter's range are clamped and the field then shows what was
// stored. An anchor gone before the pop-up is placed leaves it standing at
// the middle of its container. Pixels of the content component.
// Threads: message
// Failure: a Humanize entry for a parameter without a randomisation range
// is a broken invariant of the sender and ends the process.
//     auto* popup = new ParamEditPopup(&editorLink, request);
//     new FakeModalWindowHolder(container, popup, true, false, true);
#pragma once

#include "editor/ui_link.h"
#include "editor/window_messages.h"
#include "gui/balloon_component.h"
#include "midi/mapping_set.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <list>
#include <memory>

namespace qndl {

class ModalTextEditorWithMouseWheel;
class XUIButton;

class ParamEditPopup : public BalloonComponent,
                       public juce::TextEditor::Listener,
                       public juce::Button::Listener,
                       public UILink {
public:
    struct Row {
        Row();
        ~Row();
        Row(const Row&) = delete;
        Row& operator=(const Row&) = delete;

        ParamRef ref;
        ParamRef noteEditRef;
        std::unique_ptr<juce::Label> label;  // null without label text
        std::unique_ptr<ModalTextEditorWithMouseWheel> valueEditor;
        std::unique_ptr<XUIButton> midiButton;      // null when not offered
        std::unique_ptr<XUIButton> noteEditButton;  // null without a note-edit key
        std::unique_ptr<XUIButton> humanizeButton;  // null when not offered
        std::unique_ptr<juce::Component> densityEditor;  // while the randomisation is on
        MidiMapping assignedMapping;
        double shownValue = 9.9999e199;
    };

    // The menu of the MIDI button.
    static constexpr int kAssignMidi = 1;
    static constexpr int kUnassignMidi = 2;

    ParamEditPopup(UILink* parent, const ParamEditPopupRequest& request);
    ~ParamEditPopup() override;

    const ParamEditPopupRequest& request() const { return request_; }
    juce::Component* content() const { return getContentComponent(); }
    juce::Label* titleLabel() const { return titleLabel_.get(); }
    const std::list<Row>& rows() const { return rows_; }

    void addRow(const juce::String& label, const ParamRef& ref, const ParamRef& noteEditRef, bool allowHumanize,
                bool allowMidiLearn);
    void updateLayout();
    void refreshValues();
    // One wheel step on the row of that field: up when the increment is
    // above 0, down otherwise.
    void stepValueWithWheel(juce::TextEditor* field, float wheelIncrementY);

    void mouseUp(const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;
    void inputAttemptWhenModal() override;
    void paramsChanged(const ParamGroupMask& groups) override;
    void textEditorTextChanged(juce::TextEditor&) override {}
    void textEditorReturnKeyPressed(juce::TextEditor& field) override;
    void textEditorEscapeKeyPressed(juce::TextEditor& field) override;
    void textEditorFocusLost(juce::TextEditor&) override {}
    void buttonClicked(juce::Button* button) override;

private:
    Row* rowOfField(const juce::TextEditor* field);
    // The field's number clamped to the row's range; false when the text
    // is no number or the row's parameter is not in the record.
    bool readField(const Row& row, double step, double* out) const;
    bool store(Row& row, double value);
    void showMidiMenu(Row& row);
    void unassignMidi(Row& row);
    void toggleHumanize(Row& row);
    void pointAtAnchor();

    ParamEditPopupRequest request_;
    std::unique_ptr<juce::Label> titleLabel_;
    std::list<Row> rows_;
};

}  // namespace qndl
