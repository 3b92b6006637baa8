// SPDX-License-Identifier: GPL-3.0-or-later
// The stored version of the edited preset, as the reverts read it: a copy
// of the editor-side record with the library's user values and preset
// information of the preset of the same bank and name laid over it, every
// group but the note editors' control notes (leaf 69). When the library
// holds no such preset, or its user values still wait for the instrument's
// defaults, the copy keeps the edited values: a revert then changes nothing.
//
// Threads: message
//
//     Aup stored;
//     if (readStoredPreset(stored, editorAup, library)) { ... }
//     ParamRef::getFloat(key, &stored, &value);
#pragma once

namespace qndl {

class Aup;
class PresetLibraryView;

// Copies all four levels of `edited` into `stored`, then overlays the
// library's version. True when the library's version was laid over; a null
// library counts as one without the preset.
bool readStoredPreset(Aup& stored, const Aup& edited, const PresetLibraryView* library);

}  // namespace qndl
