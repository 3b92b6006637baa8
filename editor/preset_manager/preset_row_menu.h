// SPDX-License-Identifier: GPL-3.0-or-later
// The row menu of the preset manager's list (showPresetRowMenu): rename,
// move to another bank, delete, load one of the three backup copies (with
// their age), open the preset's folder, assign or unassign the MIDI event
// that loads the preset. Rename, move and delete are for user presets
// only; built-in presets have neither backups nor a folder item.
//
// Threads: message
//
// The menu answers later through the message presenter; the answer does
// nothing when the row went, shows another entry or its preset left the
// library. Deleting asks nothing and loses nothing: the file becomes the
// newest copy in its Backups folder (the older ones shift), where "Load
// backup copy#1" of a preset of that name finds it again. Deleting the
// live preset first loads the one before it in the list. Unassigning
// releases the mapping set's lock before the change is announced.
//
//     showPresetRowMenu(model, row, &row.menuButton());   // at the button
//     showPresetRowMenu(model, row, nullptr);              // at the mouse
#pragma once

#include "editor/preset_manager/preset_list_model.h"

#include <cstdint>
#include <ctime>
#include <string>

namespace qndl {

namespace preset_row_menu {
inline constexpr int kRename = 1;
inline constexpr int kDelete = 2;
inline constexpr int kAssignMidi = 3;
inline constexpr int kUnassignMidi = 4;
inline constexpr int kOpenFolder = 5;
inline constexpr int kFirstBackup = 1000;  // 1000..1002: copies 1..3
inline constexpr int kFirstBank = 2000;    // 2000 + i: move to bank i
}  // namespace preset_row_menu

// The age of a backup modified at `modified`, seen at `now`: "59 seconds
// old", "1 minutes old", "47 hours old", "2 days old"; empty for a time
// in the future (or now) and from 1000 days on.
std::string backupAgeText(std::time_t now, std::time_t modified);

// Builds the row's menu and shows it at the button (null: at the mouse).
void showPresetRowMenu(AvailablePresetsListBoxModel& model, AvailablePresetsListBoxModel::RowComponent& row,
                       juce::Component* button);

// What an answer does for the entry at that row (the answer's own checks
// passed): the effect of the menu item.
void performPresetRowMenuItem(AvailablePresetsListBoxModel& model, AvailablePresetsListBoxModel::RowComponent& row,
                              int id);

}  // namespace qndl
