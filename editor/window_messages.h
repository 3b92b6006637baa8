// SPDX-License-Identifier: GPL-3.0-or-later
// The window messages by which widgets, commands and MIDI-mapping actions
// ask the editor to open, close or toggle a window (`ShowWindowMsg` and its
// kin, `MidiLearnMessage`), the parameter pop-up request they carry
// (`ParamEditPopupRequest`), and the post office that hands them to the
// open editor or drops them (`WindowMessagePoster`).
//
// Every message owns a copy of its payload: changing the caller's request
// or action after posting changes nothing. Component pointers in a payload
// are not owned and read as null once the component is gone. Modes: 0
// show, 1 hide, 2 toggle. The editor handles messages in posting order on
// a later turn of the message loop.
//
// Threads: message
//
// Failures: none; a message posted while no editor is open is deleted at
// once and opens nothing later.
//
//     WindowMessagePoster poster;          // one per UI manager
//     poster.setEditor(&editor);           // while the editor is open
//     poster.post(new ShowKeyboardComponentMsg(window_mode::kToggle));
#pragma once

#include "editor/note_edit_pairs.h"
#include "gui/safe_component_ptr.h"
#include "midi/mapping_action_data.h"
#include "params/table/param_ref.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <vector>

namespace qndl {

namespace window_mode {
inline constexpr int32_t kShow = 0;
inline constexpr int32_t kHide = 1;
inline constexpr int32_t kToggle = 2;
}  // namespace window_mode

// One row of the parameter pop-up.
struct ParamEditPopupEntry {
    juce::String label;
    ParamRef key;
    ParamRef secondKey;           // the note-edit curve key; empty for none
    bool offerRandomise = false;  // "Humanize"
    bool offerMidiLearn = false;
};

// What the parameter pop-up edits, shown next to the anchor (or at the
// editor when the anchor is gone).
struct ParamEditPopupRequest {
    juce::String title;
    std::vector<ParamEditPopupEntry> entries;
    SafeComponentPtr anchor;
};

class ShowWindowMsg : public juce::Message {
public:
    explicit ShowWindowMsg(int32_t mode) : mode(mode) {}
    const int32_t mode;
};

class ShowSoundRecordingWindowMsg : public ShowWindowMsg {
public:
    using ShowWindowMsg::ShowWindowMsg;
};

class ShowPresetsManagerWindowMsg : public ShowWindowMsg {
public:
    using ShowWindowMsg::ShowWindowMsg;
};

class ShowFreezeFilterWindowMsg : public ShowWindowMsg {
public:
    using ShowWindowMsg::ShowWindowMsg;
};

class ShowKeyboardComponentMsg : public ShowWindowMsg {
public:
    using ShowWindowMsg::ShowWindowMsg;
};

class ShowOptionsDialogMsg : public ShowWindowMsg {
public:
    ShowOptionsDialogMsg(int32_t mode, const juce::String& page) : ShowWindowMsg(mode), page(page) {}
    const juce::String page;  // empty keeps the current page
};

class ShowFineTuneWindowMsg : public ShowWindowMsg {
public:
    ShowFineTuneWindowMsg(int32_t mode, const NoteEditParam& pair, juce::Component* window)
        : ShowWindowMsg(mode), pair(pair), window_(window) {}
    const NoteEditParam pair;
    // The note edit window whose content is replaced; null for none, and
    // null once that window is gone.
    juce::Component* window() const { return window_.get(); }

private:
    SafeComponentPtr window_;
};

class ShowParamEditPopupMsg : public ShowWindowMsg {
public:
    explicit ShowParamEditPopupMsg(const ParamEditPopupRequest& request)
        : ShowWindowMsg(window_mode::kShow), request(request) {}
    const ParamEditPopupRequest request;
};

class MidiLearnMessage : public juce::Message {
public:
    explicit MidiLearnMessage(const MidiMappingActionData& action) : action(action) {}
    const MidiMappingActionData action;
};

class WindowMessagePoster {
public:
    // The open editor, or null once it is closed.
    void setEditor(juce::MessageListener* editor) { editor_ = editor; }
    juce::MessageListener* editor() const { return editor_; }

    // Takes the message: hands it to the open editor, or deletes it.
    void post(juce::Message* message);

private:
    juce::MessageListener* editor_ = nullptr;
};

}  // namespace qndl
