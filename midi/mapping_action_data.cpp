// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/mapping_action_data.h"

#include "bas/notices.h"
#include "bas/three_way.h"

namespace qndl {

namespace {

// Defines the known actions and builds, looks up and orders action data by them. A row's index is
// its rank, so moving a row changes the sort order of mappings. The first two rows are also read
// by fixed index in makeSetParameter and makeLoadPreset and must stay in place.
struct KnownAction {
    const char* name;
    int32_t flags;
};

// In rank order: the position orders mappings by action.
constexpr KnownAction kKnownActions[] = {
    {"SetParameter", MidiMappingActionData::kUsesParam | MidiMappingActionData::kUsesRange},
    {"LoadPreset", MidiMappingActionData::kUsesString1 | MidiMappingActionData::kUsesString2},
    {"NextPreset", 0},
    {"PrevPreset", 0},
    {"NextInstrument", 0},
    {"PrevInstrument", 0},
    {"Compare", 0},
    {"ABCopy", 0},
    {"Undo", 0},
    {"Redo", 0},
    {"Randomize", 0},
    {"MidiRewind", 0},
    {"MidiRecord", 0},
    {"MidiStop", 0},
    {"MidiPause", 0},
    {"MidiPlay", 0},
    {"MetronomeToggle", 0},
};

constexpr int kKnownActionCount = sizeof kKnownActions / sizeof kKnownActions[0];

// Byte for byte, common prefix first, then the shorter first.
int compareBytes(const std::string& a, const std::string& b) {
    // The standard promises only the sign of this result, not its size, hence the reduction
    // against 0.
    int c = a.compare(b);
    return threeWay(c, 0);
}

// -1 when not (a >= b), so that a NaN on either side orders first.
int compareRangeEnd(float a, float b) {
    if (!(a >= b)) return -1;
    return a > b ? 1 : 0;
}

}  // namespace

void MidiMappingActionData::clear() { *this = MidiMappingActionData(); }

MidiMappingActionData MidiMappingActionData::makeSetParameter(const ParamRef& ref, float min,
                                                              float max) {
    MidiMappingActionData a;
    a.name = kKnownActions[0].name;
    a.flags = kKnownActions[0].flags;
    a.param = ref;
    a.min = min;
    a.max = max;
    return a;
}

MidiMappingActionData MidiMappingActionData::makeLoadPreset(const std::string& bank,
                                                            const std::string& preset) {
    MidiMappingActionData a;
    a.name = kKnownActions[1].name;
    a.flags = kKnownActions[1].flags;
    a.s1 = bank;
    a.s2 = preset;
    return a;
}

// Flags stay 0, so this suits only actions without fields; toString would leave out a parameter or
// string set afterwards.
MidiMappingActionData MidiMappingActionData::makeNamed(const char* name) {
    MidiMappingActionData a;
    a.name = name;
    return a;
}

// Exact, case-sensitive search from the top: "Undo" gives 8, "undo" gives kUnknownRank.
int MidiMappingActionData::rankOf(const std::string& name) {
    for (int r = 0; r < kKnownActionCount; ++r)
        if (name == kKnownActions[r].name) return r;
    return kUnknownRank;
}

// -1 keeps an unknown name apart from a known action that uses no fields, whose flags are 0.
int MidiMappingActionData::fixedFlagsOf(const std::string& name) {
    int r = rankOf(name);
    return r == kUnknownRank ? -1 : kKnownActions[r].flags;
}

int MidiMappingActionData::knownActionCount() { return kKnownActionCount; }

const char* MidiMappingActionData::knownActionName(int rank) {
    return rank >= 0 && rank < kKnownActionCount ? kKnownActions[rank].name : nullptr;
}

int MidiMappingActionData::compare(const MidiMappingActionData& a, const MidiMappingActionData& b,
                                   bool withRange) {
    if (int c = threeWay(rankOf(a.name), rankOf(b.name))) return c;
    // Decides only between unknown names, which all share rank 100; known actions of equal rank
    // have equal names.
    if (int c = compareBytes(a.name, b.name)) return c;
    // The names are equal here, so the flags of a can stand for both sides in the tests below.
    QNDL_ASSERT(a.flags == b.flags);
    if (a.flags & kUsesParam)
        if (int c = ParamRef::compare(a.param, b.param)) return c;
    if (a.flags & kUsesString1)
        if (int c = compareBytes(a.s1, b.s1)) return c;
    if (a.flags & kUsesString2)
        if (int c = compareBytes(a.s2, b.s2)) return c;
    // Without the range, two actions that set the same parameter over 0..1 and 0..0.5 compare
    // equal. With it, the minimums tie and the maximums give 1, placing the wider one later.
    if (withRange && (a.flags & kUsesRange)) {
        if (int c = compareRangeEnd(a.min, b.min)) return c;
        return compareRangeEnd(a.max, b.max);
    }
    return 0;
}

}  // namespace qndl
