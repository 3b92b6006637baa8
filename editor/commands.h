// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's command table: ids 13107 to 13125 with their names,
// descriptions, categories and default keys, which commands the command
// manager lists, and the key-mapping preference ("rtas-kbmap") that holds
// the user's changes to the default keys. The UI manager is the command
// target that performs them (editor/ui_manager.h).
//
// Keys: "command" is JUCE's command modifier (the control key on Linux),
// "option" the alt key. Unlisted commands (Microphones, the three Note Edit
// commands, Randomize) have no key in the command manager but run when
// invoked by id, as MIDI-mapping actions do.
//
// Threads: message
//
// Failures: a key-mapping preference that is not valid mapping XML leaves
// the default keys in force (one warning).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>

namespace qndl {

enum CommandId : int {
    kCmdNextPreset = 13107,
    kCmdPreviousPreset = 13108,
    kCmdNextInstrument = 13109,
    kCmdPreviousInstrument = 13110,
    kCmdSavePreset = 13111,
    kCmdSavePresetAs = 13112,
    kCmdPresetManager = 13113,
    kCmdMicrophones = 13114,
    kCmdParameterFreeze = 13115,
    kCmdVirtualKeyboard = 13116,
    kCmdNoteEdit = 13117,
    kCmdNoteEditNext = 13118,
    kCmdNoteEditPrevious = 13119,
    kCmdUndo = 13120,
    kCmdRedo = 13121,
    kCmdABSwitch = 13122,
    kCmdABCopy = 13123,
    kCmdRandomize = 13124,
    kCmdAbout = 13125,
};

struct CommandRow {
    int id;
    const char* shortName;
    const char* description;
    const char* category;
    int keyCode;    // a character
    int modifiers;  // juce::ModifierKeys flags
    bool listed;    // by getAllCommands
};

inline constexpr int kFirstCommandId = kCmdNextPreset;
inline constexpr int kLastCommandId = kCmdAbout;
inline constexpr std::size_t kCommandCount = kLastCommandId - kFirstCommandId + 1;

// The row of an id of the table, or null.
const CommandRow* findCommandRow(int id);
// The listed ids in the command manager's order.
const std::array<int, 14>& listedCommandIds();
// Fills the info from the row (flags 0) and adds the default key.
void describeCommand(const CommandRow& row, juce::ApplicationCommandInfo& info);

// The preference key of the key mappings.
inline constexpr const char* kKeyMappingsPreference = "rtas-kbmap";
// Restores the mapping set from the preference when it holds mapping XML;
// false (defaults kept) when it is missing or not valid.
bool loadKeyMappings(juce::KeyPressMappingSet& mappings, const juce::PropertySet& preferences);
// Stores the differences from the default keys under the preference.
void saveKeyMappings(const juce::KeyPressMappingSet& mappings, juce::PropertySet& preferences);

}  // namespace qndl
