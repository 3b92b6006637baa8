// SPDX-License-Identifier: GPL-3.0-or-later
// What a MIDI mapping does: the action's name and the fields it uses.
#pragma once

#include "params/table/param_ref.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace qndl {

// The longest action text the parser reads.
inline constexpr size_t kMaxActionTextLength = 2048;

struct MidiMappingActionData {
    // Which fields an action uses.
    enum Flags : int32_t {
        kUsesParam = 1 << 0,
        kUsesRange = 1 << 1,
        kUsesString1 = 1 << 2,
        kUsesString2 = 1 << 3,
    };

    // The rank of an action name not in the list of known actions.
    static constexpr int kUnknownRank = 100;

    std::string name;
    int32_t flags = 0;
    ParamRef param;
    float min = 0.0f;
    float max = 0.0f;
    std::string s1;  // "LoadPreset": the bank name
    std::string s2;  // "LoadPreset": the preset name

    // The cleared action: no name, no flags, everything zero or empty.
    void clear();
    bool isCleared() const { return name.empty(); }

    static MidiMappingActionData makeSetParameter(const ParamRef& ref, float min, float max);
    static MidiMappingActionData makeLoadPreset(const std::string& bank, const std::string& preset);
    // A command action: the name and flags 0.
    static MidiMappingActionData makeNamed(const char* name);

    // The action order: by rank, then name, then the used fields; the range
    // only when withRange is set (a NaN on either side orders first).
    // Two actions of the same name with different flags are a broken
    // invariant: nothing made by the program has them, and the file reader
    // drops such mappings.
    static int compare(const MidiMappingActionData& a, const MidiMappingActionData& b,
                       bool withRange);

    // The position of a name in the list of known actions, kUnknownRank
    // when it is not one of them.
    static int rankOf(const std::string& name);
    // The fixed flags of a known action, -1 for any other name.
    static int fixedFlagsOf(const std::string& name);
    // The number of known actions and the name of rank r.
    static int knownActionCount();
    static const char* knownActionName(int rank);

    // The text form "{Name|flags|param|min:max|s1|s2}" with only the used
    // fields, and its parser (the cleared action when the text is not one,
    // or when it is longer than kMaxActionTextLength, which no action the
    // program writes reaches: the two strings name a bank and a preset).
    std::string toString() const;
    static MidiMappingActionData fromString(const std::string& text);
};

// Field escaping of the action text: "%" as "%%", "|" as "%:".
std::string escapeActionField(const std::string& text);

// Moves the text up to the next "|" (or the end) from rest into field,
// unescaped, and drops it and the "|" from rest. Always true.
bool readActionField(std::string& rest, std::string& field);

}  // namespace qndl
