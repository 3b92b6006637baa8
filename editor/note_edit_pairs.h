// SPDX-License-Identifier: GPL-3.0-or-later
// Note-edit pairs (`NoteEditParam`): a parameter for the whole keyboard
// with the per-note curve that adjusts it note by note, their names, and
// the fixed list of the 23 pairs the note edit window edits, in the order
// of its list menu and of stepping (not by id). The main key is empty
// (first component 0) for the three pairs without a whole-keyboard
// parameter; a pair with both keys empty stands for no particular pair.
// Every key of the list is a bare parameter key.
//
// Threads: any (plain values; the names and the list's check read the
// parameter table, which must be held)
//
// Failures: a pair whose kind disagrees with its main parameter's relative
// flag ("plugin/sonavire_ui_manager" line 61) and a lookup of a key that
// belongs to no pair (line 76) are broken invariants.
//
//     ParamTableHolder table;
//     NoteEditParam pair = findNoteEditParam(ParamRef(14));   // Unison Width
//     link.showNoteEditWindow(pair, window_mode::kShow, nullptr, 0);
#pragma once

#include "params/table/param_ref.h"

#include <string>
#include <string_view>
#include <vector>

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

inline constexpr std::size_t kNoteEditPairCount = 23;

// Empties the list and fills it with the 23 pairs in order, then checks
// each pair's kind against its main parameter's descriptor.
void getNoteEditParams(std::vector<NoteEditParam>& out);
// Whether the note edit window offers the pair: it is one of the list.
bool isNoteEditPairOffered(const NoteEditParam& pair);
// The first pair whose key name equals the text exactly; the empty pair
// when none does.
NoteEditParam findNoteEditParamByKeyName(const std::string& keyName);
// The first pair whose main or curve key equals the key; the spectrum
// pair for an element of the "Spectrum Profile" vector (parameter 23,
// elements 4096 to 4103); the empty pair for the empty key. Any other key
// is a broken invariant.
NoteEditParam findNoteEditParam(const ParamRef& key);

}  // namespace qndl
