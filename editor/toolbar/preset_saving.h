// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the live preset: over its own file (savePreset) or under a new
// name and bank (savePresetAs), and the overwrite question both share with
// renaming (editor/toolbar/preset_moving.h). Built-in presets are never
// written: saving one goes through save-as and gives a user preset (kind 2).
// Every written file is handed to the library, whose forced refresh reads
// it again, and the hub hears group 105.
//
// Threads: message
//
// Nothing here waits: the overwrite question answers later through the
// message presenter, and the real result of a save-as reaches its
// completion callback. The live preset's info and values are copied under
// the level-0 lock when the operation starts; what runs after the answer
// holds no component (an answer after the editor closed writes as
// answered).
//
// Failures: a failed write leaves the former file and its backups and is
// shown ("Error while writing <path>: <reason>" for a plain save, "Could
// not save" for a save-as); the live preset is then unchanged. A save-as
// refuses, with a message, an empty name or bank, a bank that cannot be a
// folder name ("/", NUL, "." or ".."), a folder that cannot be made and a
// name that gives no valid file path.
//
//     savePreset(library, link, false, [&] { openSaveAsDialog(link, nullptr); });
//     savePresetAs(library, link, "Warm (copy)", "My Presets", [](bool written) { ... });
#pragma once

#include "bas/file_path.h"

#include <functional>
#include <string>

namespace qndl {

class PresetsManager;
class UILink;
struct PresetInfo;

// The file name of a user preset of that name: presetNameToFileName, with
// ".fxp" appended unless it already ends in an "fxp" extension.
std::string presetFileNameFor(const std::string& name);

// Asks "Overwrite file ?" naming the file's last path component; the
// answer is true for "Yes", false for "No" or no answer.
void confirmOverwrite(const FilePath& file, std::function<void(bool yes)> answer);

// The save and save-as commands and the toolbar's save button. With saveAs
// false and a live user preset whose file exists, writes it there with a
// backup (no question) and returns whether the write succeeded; otherwise
// runs openSaveAs and returns false.
bool savePreset(PresetsManager& library, UILink& link, bool saveAs, const std::function<void()>& openSaveAs);

// Writes the live preset as a user preset named `name` in `bank` (a bank
// the library knows: its first folder; else a new folder under the user's
// presets folder), asking first when the file exists. `done` hears whether
// a file was written (false for a refusal, a "No" or a failed write).
void savePresetAs(PresetsManager& library, UILink& link, const std::string& name, const std::string& bank,
                  std::function<void(bool written)> done);

namespace preset_saving_detail {
// Hands the written file (none when empty) to the library, refreshes it
// with force and,
// when `liveInfo` is given, makes it the live preset's info; then
// announces group 105.
void finishWrite(PresetsManager& library, UILink& link, const std::string& path, const PresetInfo* liveInfo);
}  // namespace preset_saving_detail

}  // namespace qndl
