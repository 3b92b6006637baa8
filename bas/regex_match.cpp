// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/regex.h"

#include "bas/ascii.h"
#include "bas/regex_program.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace qndl {

namespace {

// Entries of the backtracking stack: a branch to resume, or a capture slot
// or loop register to restore on the way back.
struct Backtrack {
    enum Kind : uint8_t { kBranch, kRestoreSlot, kRestoreRegister };
    Kind kind;
    int index;  // pc for a branch, else slot or register
    int value;  // position for a branch, else the old value
};

// At this many entries push() refuses, and run() treats the refusal like a mismatch on the current
// path, so memory for the stack stays bounded.
constexpr size_t kMaxBacktrack = 1u << 20;

// Runs a compiled program depth first over one text, starting at position 0. run() follows one
// path at a time and leaves on stack_ what it needs to resume elsewhere; capture() is meaningful
// only after run() has returned true. The program and the text are held by reference, so both must
// outlive the matcher.
class Matcher {
public:
    // Each group has a start and an end slot, and pair 0 comes before group 1: two groups give 6
    // slots. The -1 means unset, and since it is no valid position, kLoop cannot mistake an
    // unmarked register for an empty pass.
    Matcher(const RegexProgram& program, const std::string& text)
        : prog_(program), text_(text), slots_(2 * (program.groups + 1), -1), registers_(program.loopRegisters, -1) {}

    bool run() {
        int pc = 0;
        int sp = 0;
        long steps = 0;
        const int n = static_cast<int>(text_.size());
        while (true) {
            // The step budget covers all paths together. Exceeding it ends the whole match as
            // false, which bounds patterns whose backtracking grows exponentially.
            if (++steps > Regex::kMaxSteps) return false;
            const RegexInstruction& in = prog_.code[static_cast<size_t>(pc)];
            bool ok = true;
            switch (in.op) {
                case RegexOp::kChar:
                    // On a mismatch sp and pc still advance, which does no harm because
                    // backtrack() overwrites both or ends the run.
                    ok = sp < n && charAt(sp) == static_cast<char>(in.arg);
                    ++sp;
                    ++pc;
                    break;
                case RegexOp::kAny:
                    ok = sp < n;
                    ++sp;
                    ++pc;
                    break;
                case RegexOp::kSet:
                    // The cast to unsigned char keeps bytes from 128 up at indices 128 to 255; a
                    // signed char would give a negative index.
                    ok = sp < n && prog_.sets[static_cast<size_t>(in.arg)][static_cast<unsigned char>(text_[sp])];
                    ++sp;
                    ++pc;
                    break;
                case RegexOp::kSplit:
                    ok = push(Backtrack::kBranch, in.y, sp);
                    pc = in.x;
                    break;
                case RegexOp::kJump: pc = in.x; break;
                case RegexOp::kSave:
                    // The old value goes on the stack before the slot is overwritten, so that
                    // backing out of this path brings it back.
                    ok = push(Backtrack::kRestoreSlot, in.arg, slots_[in.arg]);
                    slots_[in.arg] = sp;
                    ++pc;
                    break;
                case RegexOp::kMark:
                    ok = push(Backtrack::kRestoreRegister, in.arg, registers_[in.arg]);
                    registers_[in.arg] = sp;
                    ++pc;
                    break;
                case RegexOp::kLoop:
                    // The pass that began at the marked position consumed nothing. Another one
                    // could repeat forever at the same place, so the loop is left through y.
                    if (registers_[in.arg] == sp) {
                        pc = in.y;
                    } else {
                        // The stack gets the choice not taken now: a greedy loop goes to x and
                        // keeps y for later, a lazy one the reverse.
                        ok = push(Backtrack::kBranch, in.lazy ? in.x : in.y, sp);
                        pc = in.lazy ? in.y : in.x;
                    }
                    break;
                case RegexOp::kLineStart:
                    ok = sp == 0;
                    ++pc;
                    break;
                case RegexOp::kLineEnd:
                    ok = sp == n;
                    ++pc;
                    break;
                case RegexOp::kMatch:
                    // Without prefixOnly, arriving here early is just another mismatch: a path
                    // that used 1 byte of a 2-byte text is dropped and the remaining branches are
                    // still tried.
                    if (prog_.prefixOnly || sp == n) return true;
                    ok = false;
                    break;
            }
            if (!ok && !backtrack(pc, sp)) return false;
        }
    }

    std::string capture(int group) const {
        int start = slots_[2 * group];
        int end = slots_[2 * group + 1];
        // A group the match never passed through still has start -1 and reads as empty, just like
        // a group that matched no bytes.
        if (start < 0 || end < start) return std::string();
        return text_.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
    }

private:
    char charAt(int sp) const { return prog_.ignoreCase ? lowerAscii(text_[sp]) : text_[sp]; }

    bool push(Backtrack::Kind kind, int index, int value) {
        if (stack_.size() >= kMaxBacktrack) return false;
        stack_.push_back(Backtrack{kind, index, value});
        return true;
    }

    // Unwinds to the newest branch, undoing newer slot and register writes on the way. If slot 2
    // went from -1 to 4 after a branch was pushed, its restore entry pops first and puts -1 back
    // before the branch resumes. False means that no branch is left.
    bool backtrack(int& pc, int& sp) {
        while (!stack_.empty()) {
            Backtrack b = stack_.back();
            stack_.pop_back();
            switch (b.kind) {
                case Backtrack::kBranch:
                    pc = b.index;
                    sp = b.value;
                    return true;
                case Backtrack::kRestoreSlot: slots_[b.index] = b.value; break;
                case Backtrack::kRestoreRegister: registers_[b.index] = b.value; break;
            }
        }
        return false;
    }

    const RegexProgram& prog_;
    const std::string& text_;
    std::vector<int> slots_;
    std::vector<int> registers_;
    std::vector<Backtrack> stack_;
};

// Created on first use and kept for the life of the process, so that number parsing uses a decimal
// point whatever locale the program has set.
locale_t cLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Accepts leading blanks and one sign, then digits to the very end: " -12" gives -12, while "12 "
// fails. The value is written only on success.
bool parseInt(const std::string& text, int& value) {
    size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Refuses empty text, blanks alone and a sign without digits.
    if (i == text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        // Checking after each digit keeps v far from overflowing. The limit is one above INT_MAX
        // because the sign is applied later: with 32-bit ints 2147483648 must pass here to become
        // INT_MIN, and the range check below refuses it when positive.
        if (v > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) v = -v;
    if (v > INT_MAX || v < INT_MIN) return false;
    value = static_cast<int>(v);
    return true;
}

// A C-locale number that must use the whole text; overflow to infinity
// fails.
template <typename T>
bool parseReal(const std::string& text, T& value, T (*convert)(const char*, char**, locale_t)) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const T v = convert(text.c_str(), &end, cLocale());
    // This also refuses text with an embedded zero byte, where the conversion stops before size().
    if (end != text.c_str() + text.size()) return false;
    // Only overflow is refused: an ERANGE from underflow passes with its tiny or zero result, and
    // a written "inf" passes because it sets no error.
    if (errno == ERANGE && std::isinf(v)) return false;
    value = v;
    return true;
}

}  // namespace

// With store false this is a trial that only reports whether the text converts; match() makes it
// for its arguments before it writes to their targets.
bool RegexArg::convert(const std::string& text, bool store) const {
    switch (kind_) {
        case kNone: return true;
        case kString:
            if (store) *static_cast<std::string*>(target_) = text;
            return true;
        case kInt: {
            int v;
            if (!parseInt(text, v)) return false;
            if (store) *static_cast<int*>(target_) = v;
            return true;
        }
        case kFloat: {
            float v;
            if (!parseReal(text, v, strtof_l)) return false;
            if (store) *static_cast<float*>(target_) = v;
            return true;
        }
        case kDouble: {
            double v;
            if (!parseReal(text, v, strtod_l)) return false;
            if (store) *static_cast<double*>(target_) = v;
            return true;
        }
    }
    return false;
}

Regex::Regex() = default;
Regex::~Regex() = default;

bool Regex::compile(const std::string& pattern, int flags) {
    // The previous program is released even when the new pattern fails to compile, after which
    // match() returns false.
    program_.reset(compileRegex(pattern, (flags & kIgnoreCase) != 0));
    return program_ != nullptr;
}

int Regex::captureCount() const { return program_ ? program_->groups : 0; }

bool Regex::match(const std::string& text, const RegexArg& a1, const RegexArg& a2, const RegexArg& a3,
                  const RegexArg& a4, const RegexArg& a5, const RegexArg& a6) const {
    // Empty text never matches, whatever the pattern. The size limit keeps every position within
    // an int.
    if (!program_ || text.empty() || text.size() > static_cast<size_t>(INT_MAX / 2)) return false;
    Matcher matcher(*program_, text);
    if (!matcher.run()) return false;
    const RegexArg* args[6] = {&a1, &a2, &a3, &a4, &a5, &a6};
    std::string captures[6];
    // The first pass only tests, so a failed conversion leaves all targets untouched. An argument
    // beyond the last group gets empty text: a string accepts it, but an int makes the whole match
    // fail.
    for (int i = 0; i < 6; ++i) {
        if (args[i]->isEmpty()) continue;
        captures[i] = i < program_->groups ? matcher.capture(i + 1) : std::string();
        if (!args[i]->convert(captures[i], false)) return false;
    }
    for (int i = 0; i < 6; ++i) args[i]->convert(captures[i], true);
    return true;
}

}  // namespace qndl
