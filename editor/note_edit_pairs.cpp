// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/note_edit_pairs.h"

#include "bas/notices.h"

#include <algorithm>
#include <array>

namespace qndl {

// Keeps a fixed table of parameter id pairs and answers questions about it with NoteEditParam
// values. Each lookup builds the list anew through getNoteEditParams, which also checks it against
// the parameter table, then scans it in order and returns a copy of the first match.
inline constexpr const char* kAssertSource = "plugin/sonavire_ui_manager";

namespace {

constexpr unsigned kKeyNameLength = 255;
constexpr std::uint16_t kSpectrumProfilesId = 24;
constexpr std::uint16_t kSpectrumProfileId = 23;
constexpr unsigned kSpectrumProfileElements = 8;

struct PairRow {
    std::uint16_t mainId;  // 0: none
    std::uint16_t curveId;
    bool isFactor;
};

// A surplus row does not compile, but a missing one would leave a row of zero ids at the end, so
// the count in the header has to change with the table.
constexpr std::array<PairRow, kNoteEditPairCount> kPairs{{
    {0, 11, false},   // Detune
    {13, 14, true},   // Unison Width
    {15, 16, true},   // Direct Sound Duration
    {17, 18, true},   // Hammer hardness, piano
    {19, 20, true},   // Hammer hardness, mezzo
    {21, 22, true},   // Hammer hardness, forte
    {0, 24, false},   // per-note spectrum profiles
    {25, 26, true},   // Hammer Noise
    {27, 28, true},   // Strike Point
    {31, 32, true},   // Pickup Symmetry
    {33, 34, true},   // Pickup Distance
    {38, 39, true},   // Impedance
    {40, 41, true},   // Cutoff
    {42, 43, true},   // Q Factor
    {44, 45, true},   // String Length
    {0, 47, true},    // Note Resonance
    {49, 50, true},   // Quadratic Effect
    {58, 59, true},   // Damper Position
    {66, 67, true},   // Damping Duration
    {61, 62, false},  // Mute
    {56, 57, false},  // Damper Noise
    {64, 65, false},  // Key Release Noise
    {6, 7, false},    // Volume
}};

// Returns a reference into the pair, which must outlive its use. The row {0, 11} is named by
// parameter 11, the row {13, 14} by 13.
const ParamRef& namedKey(const NoteEditParam& pair) { return pair.mainRef.isEmpty() ? pair.curveRef : pair.mainRef; }

}  // namespace

std::string NoteEditParam::getKeyName(const NoteEditParam& pair) { return namedKey(pair).getPathName(kKeyNameLength); }

std::string NoteEditParam::getDisplayName(const NoteEditParam& pair, std::string_view theme) {
    if (pair.curveRef == ParamRef(kSpectrumProfilesId)) return "Spectrum Profile";
    return namedKey(pair).getFamilyDisplayName(theme);
}

void getNoteEditParams(std::vector<NoteEditParam>& out) {
    out.clear();
    out.reserve(kNoteEditPairCount);
    // Id 0 becomes a default-constructed key, which stands for the missing main parameter.
    for (const PairRow& row : kPairs)
        out.push_back({row.mainId == 0 ? ParamRef() : ParamRef(row.mainId), ParamRef(row.curveId), row.isFactor});
    for (const NoteEditParam& pair : out) {
        // Pairs without a main parameter have no relative flag to compare, so their kind rests on
        // the table alone.
        if (pair.mainRef.isEmpty()) continue;
        const ParamDescriptor* main = pair.mainRef.getDescriptor();
        QNDL_SPEC_ASSERT(kAssertSource, 61, main != nullptr && (main->relative != 0) == pair.isFactor);
    }
}

bool isNoteEditPairOffered(const NoteEditParam& pair) {
    std::vector<NoteEditParam> pairs;
    getNoteEditParams(pairs);
    // The comparison includes isFactor, so the right two keys with the wrong kind are not offered.
    return std::find(pairs.begin(), pairs.end(), pair) != pairs.end();
}

NoteEditParam findNoteEditParamByKeyName(const std::string& keyName) {
    std::vector<NoteEditParam> pairs;
    getNoteEditParams(pairs);
    for (const NoteEditParam& pair : pairs)
        if (NoteEditParam::getKeyName(pair) == keyName) return pair;
    return {};
}

NoteEditParam findNoteEditParam(const ParamRef& key) {
    if (key.isEmpty()) return {};  // not the missing main key of a pair
    std::vector<NoteEditParam> pairs;
    getNoteEditParams(pairs);
    for (const NoteEditParam& pair : pairs)
        if (pair.mainRef == key || pair.curveRef == key) return pair;
    // The depth is tested before component 1 is read. Eight elements are accepted, from
    // kElementBase to kElementBase + 7.
    const bool spectrumElement = key.id() == kSpectrumProfileId && key.depth() == 2 &&
                                 key.component(1) >= ParamRef::kElementBase &&
                                 key.component(1) < ParamRef::kElementBase + kSpectrumProfileElements;
    QNDL_SPEC_ASSERT(kAssertSource, 76, spectrumElement);
    // This goes one level deep: parameter 24 is a curve key in the table, so the second call
    // returns from its loop.
    return findNoteEditParam(ParamRef(kSpectrumProfilesId));
}

}  // namespace qndl
