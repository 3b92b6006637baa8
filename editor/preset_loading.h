// SPDX-License-Identifier: GPL-3.0-or-later
// Preset loading (`PresetLoader`): every way of making a preset the live
// one from the editor ends here. A load copies the preset, completes it
// from its reference preset and the instrument's defaults, writes it into
// the editor-side Aup under level 0 and announces group 105 on the hub
// (the link itself included); the processor's timer carries it on. With
// the freeze filter, the groups it keeps stay as they were; a preset read
// from an FXP file replaces every group.
//
// The loader holds no preset pointer: the ones it is handed must be good
// for the call only (the manager's lists change at its next refresh).
//
// Threads: message
//
// Failures: a null preset gives false. A preset whose instrument is not
// available changes nothing, posts a notification naming the preset and
// the instrument (shown until dismissed) and gives false. An FXP file that
// cannot be read (missing, no FXP file of this program, damaged, not named
// *.fxp, no regular file: a FIFO is never opened) changes nothing, posts
// "Could not read <file>: <reason>" (shown 10 s) and gives false. A
// library preset that is not there gives false without a word.
//
//     PresetLoader loader(manager, link, &freezeFilter);
//     loader.loadPreset(manager.findPreset("Jazz", "Warm", nullptr), true);
//     loader.loadPresetFile(FilePath("/home/me/Dropped.fxp", true));
#pragma once

#include "bas/file_path.h"

#include <string>

namespace qndl {

class FreezeFilter;
class PresetsManager;
class UILink;
struct Preset;

class PresetLoader {
public:
    // The link must be on the instance's hub (whose Aup is the editor-side
    // copy); the freeze filter may be null (nothing is kept).
    PresetLoader(PresetsManager& library, UILink& link, const FreezeFilter* freezeFilter);

    [[nodiscard]] bool loadPreset(const Preset* preset, bool useFreezeFilter);
    // Reads the FXP file and loads it without the freeze filter; the live
    // preset's name becomes the file's name without its extension.
    [[nodiscard]] bool loadPresetFile(const FilePath& path);
    // The library preset of that bank and name, with the freeze filter.
    [[nodiscard]] bool loadPresetByBankAndName(const std::string& bank, const std::string& name);

    PresetsManager& library() const { return library_; }
    UILink& link() const { return link_; }

private:
    void reportFileError(const FilePath& path, const std::string& error);

    PresetsManager& library_;
    UILink& link_;
    const FreezeFilter* freezeFilter_;
};

// The label of a preset in messages: "name (bank)", the name alone without
// a bank, "(empty)" without both.
std::string presetLabel(const std::string& name, const std::string& bank);

}  // namespace qndl
