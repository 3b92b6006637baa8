// SPDX-License-Identifier: GPL-3.0-or-later
// The compiled form of a Regex: a small backtracking machine program.
// Internal to mregex.cpp and regex_compiler.cpp.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace qndl {

enum class RegexOp : uint8_t {
    kChar,       // arg: the byte (already lower case when ignoring case)
    kAny,        // any byte
    kSet,        // arg: index into sets
    kSplit,      // try x, on failure y
    kJump,       // continue at x
    kSave,       // arg: capture slot <- position
    kMark,       // arg: loop register <- position
    kLoop,       // arg: loop register; when the last pass moved, try x then y
                 // (y then x when lazy), else y only
    kLineStart,  // position 0
    kLineEnd,    // end of the text
    kMatch,
};

struct RegexInstruction {
    RegexOp op;
    bool lazy = false;
    int arg = 0;
    int x = 0;
    int y = 0;
};

struct RegexProgram {
    std::vector<RegexInstruction> code;
    std::vector<std::bitset<256>> sets;
    int groups = 0;          // capturing groups
    int loopRegisters = 0;
    bool ignoreCase = false;
    bool prefixOnly = false; // "^..." without a final "$"
};

// Parses and compiles; nullptr on a syntax error.
RegexProgram* compileRegex(const std::string& pattern, bool ignoreCase);

}  // namespace qndl
