// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/pico_parser.h"

#include <cstdio>
#include <cwctype>

namespace qndl {
namespace {

// Reads markup in one pass and reports it through the virtual callbacks. parse() cuts the markup
// at "<" and ">", passes the runs between to text() and each tag's inside to readTag(), which
// walks it with a TagReader. The names of open tags live in a list local to parse(), while error_
// ends the loop and is not reset, so a parser that has failed reads nothing more.
bool isSpace(juce::juce_wchar c) { return c < 0x80 && std::iswspace(static_cast<wint_t>(c)) != 0; }

// A cursor over one tag's text.
struct TagReader {
    // Keeps a reference, so the string must outlive the reader.
    explicit TagReader(const juce::String& text) : s(text), n(text.length()) {}
    juce::juce_wchar at() const { return i < n ? s[i] : 0; }
    bool atEnd() const { return i >= n; }
    void skipSpace() {
        while (!atEnd() && isSpace(at())) ++i;
    }
    // Leaves the cursor on the stopping character; the caller has to step over it.
    template <typename Stop>
    juce::String readUntil(Stop stop) {
        const int start = i;
        while (!atEnd() && !stop(at())) ++i;
        return s.substring(start, i);
    }

    const juce::String& s;
    const int n;
    int i = 0;
};

}  // namespace

void PicoParser::setError(const juce::String& message) {
    if (error_.isNotEmpty()) return;
    error_ = message;
    std::fprintf(stderr, " *** setError: %s\n", message.toRawUTF8());
}

void PicoParser::parse(const juce::String& markup) {
    juce::StringArray openNames;
    const int n = markup.length();
    int i = 0;
    while (i < n && error_.isEmpty()) {
        int lt = markup.indexOfChar(i, '<');
        // Treating the end as a tag start lets the last run take the same path.
        if (lt < 0) lt = n;
        if (lt > i) text(markup.substring(i, lt));
        i = lt;
        if (i >= n) break;
        const int gt = markup.indexOfChar(i + 1, '>');
        if (gt < 0) {
            setError("unclosed tag");
            break;
        }
        readTag(markup.substring(i + 1, gt), openNames);
        i = gt + 1;
    }
    // An earlier error wins: "<b>x</i>" leaves "b" open but still reports "tag mismatch".
    if (!openNames.isEmpty()) setError("unclosed tags");
}

void PicoParser::readTag(const juce::String& tagText, juce::StringArray& openNames) {
    TagReader r(tagText);
    r.skipSpace();
    const bool closing = r.at() == '/';
    if (closing) ++r.i;
    const juce::String name = r.readUntil([](juce::juce_wchar c) { return isSpace(c) || c == '/'; });
    juce::StringPairArray attributes(true);  // names ignore case
    while (!r.atEnd() && r.at() != '/') {
        r.skipSpace();
        if (r.at() == '/') break;  // "<br />" closes itself like "<br/>"
        const juce::String key = r.readUntil([](juce::juce_wchar c) { return isSpace(c) || c == '='; });
        while (!r.atEnd() && (isSpace(r.at()) || r.at() == '=')) ++r.i;
        if (!r.atEnd()) {
            juce::String value;
            const juce::juce_wchar quote = r.at();
            if (quote == '\'' || quote == '"') {
                ++r.i;
                value = r.readUntil([quote](juce::juce_wchar c) { return c == quote; });
                if (!r.atEnd()) ++r.i;
            } else {
                value = r.readUntil([](juce::juce_wchar c) { return isSpace(c) || c == '/'; });
            }
            attributes.set(key, value);
        }
        r.skipSpace();
    }
    // A tag without a name, such as "<>", is passed over without a report.
    if (name.isNotEmpty() && error_.isEmpty()) {
        if (closing) {
            if (attributes.size() > 0) setError("unexpected attributes");
            if (!openNames.isEmpty() && openNames[openNames.size() - 1] == name) {
                openNames.remove(openNames.size() - 1);
                closeTag(name);
            } else {
                setError("tag mismatch");
            }
        } else {
            openTag(name, attributes);
            // A self-closed tag is never put on the list, so no closing tag may follow it.
            if (r.at() == '/') {
                closeTag(name);
                ++r.i;
            } else {
                openNames.add(name);
            }
        }
    }
    r.skipSpace();
    if (!r.atEnd()) setError("malformed tag");
}

}  // namespace qndl
