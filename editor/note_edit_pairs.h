// SPDX-License-Identifier: GPL-3.0-or-later
// Note-edit pairs (`NoteEditParam`): a parameter for the whole keyboard
// with the per-note curve that adjusts it note by note, and its names.
// The main key is empty (first component 0) for the pairs without a
// whole-keyboard parameter; a pair with both keys empty stands for no
// particular pair.
//
// Threads: any (plain values; the names read the parameter table, which
// must be held)
#pragma once

#include "params/table/param_ref.h"

#include <string>
#include <string_view>

namespace qndl {

struct NoteEditParam {
    ParamRef mainRef;   // the whole-keyboard parameter, or empty
    ParamRef curveRef;  // the per-note curve
    // True: per-note values multiply the main value (which counts as 1 when
    // there is none); false: they are added to it (0 when there is none).
    bool isFactor = false;

    bool isEmpty() const { return mainRef.isEmpty() && curveRef.isEmpty(); }
    friend bool operator==(const NoteEditParam& a, const NoteEditParam& b) {
        return a.mainRef == b.mainRef && a.curveRef == b.curveRef && a.isFactor == b.isFactor;
    }

    // The path text (at most 255 characters) of the main key, or of the
    // curve key when there is no main key: the "note_edit" preference.
    static std::string getKeyName(const NoteEditParam& pair);
    // "Spectrum Profile" for the spectrum pair (curve key of parameter 24
    // alone); otherwise the display name of the main key (or the curve key)
    // in the theme's wording: the title of the note edit window.
    static std::string getDisplayName(const NoteEditParam& pair, std::string_view theme);
};

}  // namespace qndl
