// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/note_edit_pairs.h"

namespace qndl {

namespace {

constexpr unsigned kKeyNameLength = 255;
constexpr std::uint16_t kSpectrumProfilesId = 24;

const ParamRef& namedKey(const NoteEditParam& pair) { return pair.mainRef.isEmpty() ? pair.curveRef : pair.mainRef; }

}  // namespace

std::string NoteEditParam::getKeyName(const NoteEditParam& pair) { return namedKey(pair).getPathName(kKeyNameLength); }

std::string NoteEditParam::getDisplayName(const NoteEditParam& pair, std::string_view theme) {
    if (pair.curveRef == ParamRef(kSpectrumProfilesId)) return "Spectrum Profile";
    return namedKey(pair).getFamilyDisplayName(theme);
}

}  // namespace qndl
