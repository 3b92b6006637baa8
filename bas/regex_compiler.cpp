// SPDX-License-Identifier: GPL-3.0-or-later
// Parser and code generator of the program's regular expressions.
#include "bas/regex_program.h"

#include "bas/ascii.h"

#include <memory>

namespace qndl {

namespace {

// Translates a pattern into instructions in two passes that share one RegexProgram. A
// recursive-descent parser reads the text into a tree of nodes, storing character sets and
// counting capture groups in the program on the way. The generator then walks that tree, appends
// instructions and hands out loop registers. The case flag has to be set before parsing, because
// literals and sets are folded as they are read. A syntax error yields a null tree, and no code is
// generated.
constexpr int kMaxNesting = 200;

// One tree node; its kind decides which fields count. A group or repeat has exactly one child,
// while a concatenation may have none and then stands for the empty text.
struct Node {
    enum Kind { kChar, kAny, kSet, kGroup, kConcat, kAlternation, kRepeat, kLineStart, kLineEnd };
    Kind kind;
    char c = 0;
    // Index into the program's sets, used by kSet nodes.
    int set = -1;
    int group = -1;  // capture index, -1 for (?: )
    // Both flags false means "*"; "+" sets this one and "?" the next.
    bool atLeastOnce = false;
    bool atMostOnce = false;
    bool lazy = false;
    std::vector<std::unique_ptr<Node>> children;
    explicit Node(Kind k) : kind(k) {}
};
using NodePtr = std::unique_ptr<Node>;

// Each parsing method consumes text from pos_ onwards. An error clears ok_ for good, which stops
// the enclosing loops while the null result travels up.
class Parser {
public:
    Parser(const std::string& pattern, RegexProgram& program) : p_(pattern), prog_(program) {}

    NodePtr parse() {
        NodePtr node = alternation(0);
        // Parsing also stops at a ")" that no group opened: "a)b" ends at position 1 of 3 and is
        // rejected here.
        if (!ok_ || pos_ != p_.size()) return nullptr;
        return node;
    }

private:
    bool atEnd() const { return pos_ >= p_.size(); }
    char peek() const { return p_[pos_]; }
    NodePtr fail() {
        ok_ = false;
        return nullptr;
    }

    NodePtr alternation(int depth) {
        // The top level is depth 0, so 200 nested groups pass and the 201st fails. The limit
        // bounds the recursion here and, through the tree's depth, in the generator.
        if (depth > kMaxNesting) return fail();
        auto alt = std::make_unique<Node>(Node::kAlternation);
        // May push a null child after an error; the ok_ test below discards the tree before anyone
        // follows it.
        alt->children.push_back(concatenation(depth));
        while (ok_ && !atEnd() && peek() == '|') {
            ++pos_;
            alt->children.push_back(concatenation(depth));
        }
        if (!ok_) return nullptr;
        if (alt->children.size() == 1) return std::move(alt->children[0]);
        return alt;
    }

    NodePtr concatenation(int depth) {
        auto seq = std::make_unique<Node>(Node::kConcat);
        // "|" and ")" are left for the callers to consume. Meeting one at once gives an empty
        // sequence, which is how "a|" and "()" are accepted.
        while (ok_ && !atEnd() && peek() != '|' && peek() != ')') {
            NodePtr item = repetition(depth);
            if (!item) return fail();
            seq->children.push_back(std::move(item));
        }
        return seq;
    }

    static bool isQuantifier(char c) { return c == '*' || c == '+' || c == '?'; }

    NodePtr repetition(int depth) {
        NodePtr node = atom(depth);
        if (!node || atEnd() || !isQuantifier(peek())) return node;
        char q = p_[pos_++];
        auto rep = std::make_unique<Node>(Node::kRepeat);
        rep->atLeastOnce = q == '+';
        rep->atMostOnce = q == '?';
        if (!atEnd() && peek() == '?') {
            rep->lazy = true;
            ++pos_;
        }
        if (!atEnd() && isQuantifier(peek())) return fail();
        rep->children.push_back(std::move(node));
        return rep;
    }

    NodePtr atom(int depth) {
        char c = p_[pos_++];
        switch (c) {
            case '(': {
                int group = -1;
                // At the end of the pattern pos_ equals the size, which compare allows; it then
                // finds no match.
                if (p_.compare(pos_, 2, "?:") == 0) {
                    pos_ += 2;
                } else if (!atEnd() && peek() == '?') {
                    return fail();
                } else {
                    // Numbered before the inside is parsed, so in "(a(b))" the outer group gets
                    // the lower number.
                    group = prog_.groups++;
                }
                NodePtr inner = alternation(depth + 1);
                if (!inner || atEnd() || peek() != ')') return fail();
                ++pos_;
                auto node = std::make_unique<Node>(Node::kGroup);
                node->group = group;
                node->children.push_back(std::move(inner));
                return node;
            }
            case '[': return set();
            case '.': return std::make_unique<Node>(Node::kAny);
            case '^': return std::make_unique<Node>(Node::kLineStart);
            case '$': return std::make_unique<Node>(Node::kLineEnd);
            // A quantifier after an atom is consumed by repetition, so one arriving here has
            // nothing to repeat, as in "*a" or "(+b)".
            case '*': case '+': case '?': case ')': return fail();
            case '\\': {
                if (atEnd()) return fail();
                std::bitset<256> bits;
                char e = p_[pos_++];
                if (classEscape(e, bits)) return setNode(bits, false);
                char literal;
                if (!literalEscape(e, literal)) return fail();
                return charNode(literal);
            }
            default: return charNode(c);
        }
    }

    // \d \w \s and their complements.
    static bool classEscape(char e, std::bitset<256>& bits) {
        char lower = lowerAscii(e);
        if (lower != 'd' && lower != 'w' && lower != 's') return false;
        // Built apart from bits so that the flip for a complement leaves earlier members alone:
        // "[5\D]" keeps the 5 and adds all non-digits.
        std::bitset<256> own;
        for (int ch = 0; ch < 256; ++ch) {
            bool digit = ch >= '0' && ch <= '9';
            bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
            bool space = ch == ' ' || (ch >= '\t' && ch <= '\r');
            bool in = lower == 'd' ? digit : lower == 'w' ? (digit || letter || ch == '_') : space;
            own[ch] = in;
        }
        if (e != lower) own.flip();
        bits |= own;
        return true;
    }

    static bool literalEscape(char e, char& literal) {
        switch (e) {
            case 't': literal = '\t'; return true;
            case 'n': literal = '\n'; return true;
            case 'r': literal = '\r'; return true;
            case 'f': literal = '\f'; return true;
            case 'v': literal = '\v'; return true;
            default: break;
        }
        // Remaining letters and digits are refused, so "\b" and "\1" are syntax errors rather than
        // a plain b or 1.
        bool alnum = (e >= '0' && e <= '9') || (e >= 'a' && e <= 'z') || (e >= 'A' && e <= 'Z');
        if (alnum) return false;
        literal = e;
        return true;
    }

    NodePtr set() {
        std::bitset<256> bits;
        bool negate = false;
        if (!atEnd() && peek() == '^') {
            negate = true;
            ++pos_;
        }
        bool first = true;
        while (true) {
            if (atEnd()) return fail();
            char c = p_[pos_++];
            // A "]" in first place is a member, also after "^": "[]a]" holds "]" and "a".
            if (c == ']' && !first) break;
            first = false;
            if (c == '\\') {
                if (atEnd()) return fail();
                char e = p_[pos_++];
                // A class cannot start a range: in "[\d-z]" the "-" is read next as a literal,
                // giving the digits, "-" and "z".
                if (classEscape(e, bits)) continue;
                if (!literalEscape(e, c)) return fail();
            }
            unsigned char low = static_cast<unsigned char>(c);
            unsigned char high = low;
            // A "-" just before "]" is no range, so "[a-]" holds "a" and "-".
            if (pos_ + 1 < p_.size() && peek() == '-' && p_[pos_ + 1] != ']') {
                pos_++;
                char h = p_[pos_++];
                if (h == '\\') {
                    // The upper end may be an escaped literal but not a class; "[a-\d]" fails.
                    if (atEnd() || !literalEscape(p_[pos_++], h)) return fail();
                }
                high = static_cast<unsigned char>(h);
                if (high < low) return fail();
            }
            // The int counter can pass 255; an unsigned char would wrap to 0 and never end the
            // loop when high is 255.
            for (int ch = low; ch <= high; ++ch) bits[ch] = true;
        }
        return setNode(bits, negate);
    }

    NodePtr charNode(char c) {
        auto node = std::make_unique<Node>(Node::kChar);
        node->c = prog_.ignoreCase ? lowerAscii(c) : c;
        return node;
    }

    NodePtr setNode(std::bitset<256> bits, bool negate) {
        // Folding must come before negation. Ignoring case, "[^a]" grows to a and A, then the flip
        // excludes both; flipped first, the A left in the set would bring a back.
        if (prog_.ignoreCase) {
            for (int ch = 'a'; ch <= 'z'; ++ch) {
                bool either = bits[ch] || bits[ch - 'a' + 'A'];
                bits[ch] = either;
                bits[ch - 'a' + 'A'] = either;
            }
        }
        if (negate) bits.flip();
        auto node = std::make_unique<Node>(Node::kSet);
        node->set = static_cast<int>(prog_.sets.size());
        prog_.sets.push_back(bits);
        return node;
    }

    const std::string& p_;
    RegexProgram& prog_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Branch targets are absolute instruction indexes. Those that lie ahead are filled in once the
// code between has been emitted.
class Generator {
public:
    explicit Generator(RegexProgram& program) : prog_(program) {}

    void emitProgram(const Node& root) {
        // Slots 0 and 1 hold the bounds of the whole match, which is why the groups' slots start
        // at 2.
        emit(RegexOp::kSave).arg = 0;
        generate(root);
        emit(RegexOp::kSave).arg = 1;
        emit(RegexOp::kMatch);
    }

private:
    // The reference points into a vector and may dangle after the next emit, so use it at once;
    // for later patching keep the index and go through at().
    RegexInstruction& emit(RegexOp op) {
        prog_.code.push_back(RegexInstruction{op});
        return prog_.code.back();
    }
    int here() const { return static_cast<int>(prog_.code.size()); }
    RegexInstruction& at(int pc) { return prog_.code[static_cast<size_t>(pc)]; }

    void generate(const Node& node) {
        switch (node.kind) {
            case Node::kChar: emit(RegexOp::kChar).arg = static_cast<unsigned char>(node.c); break;
            case Node::kAny: emit(RegexOp::kAny); break;
            case Node::kSet: emit(RegexOp::kSet).arg = node.set; break;
            case Node::kLineStart: emit(RegexOp::kLineStart); break;
            case Node::kLineEnd: emit(RegexOp::kLineEnd); break;
            case Node::kConcat:
                for (const auto& child : node.children) generate(*child);
                break;
            case Node::kGroup:
                // Group 0 saves into slots 2 and 3, group 1 into 4 and 5; a "(?: )" group saves
                // nothing.
                if (node.group >= 0) emit(RegexOp::kSave).arg = 2 * (node.group + 1);
                generate(*node.children[0]);
                if (node.group >= 0) emit(RegexOp::kSave).arg = 2 * (node.group + 1) + 1;
                break;
            case Node::kAlternation: alternation(node); break;
            case Node::kRepeat: repeat(node); break;
        }
    }

    // split L1, next; L1: a; jump end; next: split L2, ... ; last alternative.
    void alternation(const Node& node) {
        // For "a|b" after the opening save at 0: split at 1 with x = 2 and y = 4, a at 2, jump at
        // 3, b at 4. The jump is patched to 5, past the last alternative.
        std::vector<int> jumps;
        for (size_t i = 0; i < node.children.size(); ++i) {
            bool last = i + 1 == node.children.size();
            int split = -1;
            if (!last) {
                split = here();
                emit(RegexOp::kSplit).x = split + 1;
            }
            generate(*node.children[i]);
            if (!last) {
                jumps.push_back(here());
                emit(RegexOp::kJump);
                at(split).y = here();
            }
        }
        for (int j : jumps) at(j).x = here();
    }

    // x?  : split body, end (reversed when lazy)
    // x+  : L: mark r; body; loop r -> L | end
    // x*  : (x+)?
    void repeat(const Node& node) {
        const Node& body = *node.children[0];
        if (node.atMostOnce) {
            int split = here();
            emit(RegexOp::kSplit);
            generate(body);
            preferred(split, split + 1, here(), node.lazy);
            return;
        }
        int split = -1;
        if (!node.atLeastOnce) {
            split = here();
            emit(RegexOp::kSplit);
        }
        // Taken before the body is generated, so a repeat nested inside gets a different register.
        int reg = prog_.loopRegisters++;
        int top = here();
        emit(RegexOp::kMark).arg = reg;
        generate(body);
        RegexInstruction& loop = emit(RegexOp::kLoop);
        loop.arg = reg;
        loop.lazy = node.lazy;
        // Goes back to the mark, not to the body, so that each pass runs the mark again.
        loop.x = top;
        loop.y = here();
        // "a*" with its split at 1 has the mark at 2, a at 3 and the loop at 4. The split gets x =
        // 2, y = 5, or the reverse when lazy.
        if (split >= 0) preferred(split, top, here(), node.lazy);
    }

    // Writes the preferred branch into x and the other into y; laziness changes only their order.
    void preferred(int split, int enter, int skip, bool lazy) {
        at(split).x = lazy ? skip : enter;
        at(split).y = lazy ? enter : skip;
    }

    RegexProgram& prog_;
};

bool endsWithUnescapedDollar(const std::string& p) {
    if (p.empty() || p.back() != '$') return false;
    size_t backslashes = 0;
    for (size_t i = p.size() - 1; i > 0 && p[i - 1] == '\\'; --i) ++backslashes;
    // An even count means the backslashes escape each other and the "$" is an anchor; after an odd
    // count, as in "a\$", it is a literal.
    return backslashes % 2 == 0;
}

}  // namespace

// Returns null on a syntax error, freeing the partly filled program; otherwise the caller owns the
// result.
RegexProgram* compileRegex(const std::string& pattern, bool ignoreCase) {
    auto program = std::make_unique<RegexProgram>();
    program->ignoreCase = ignoreCase;
    NodePtr root = Parser(pattern, *program).parse();
    if (!root) return nullptr;
    Generator(*program).emitProgram(*root);
    // "^ab" and "^ab\$" set the flag; "^ab$" and "ab" do not.
    program->prefixOnly = !pattern.empty() && pattern[0] == '^' && !endsWithUnescapedDollar(pattern);
    return program.release();
}

}  // namespace qndl
