// SPDX-License-Identifier: GPL-3.0-or-later
// A reader of the small HTML subset (PicoParser): it reports opening tags
// with their attributes, closing tags and the text runs between them, and
// keeps the first error: "unclosed tag", "unexpected attributes", "tag
// mismatch", "malformed tag" or "unclosed tags". Reading stops at the first
// error; what was reported so far stands. "<name/>" opens and closes at
// once; closing names must match their opening ones exactly (case counts);
// attribute names are case-insensitive; quotes do not protect a ">".
// Threads: message
// Failure: errors go to getError() and, once each, to standard error.
//     struct Printer : PicoParser { ... openTag / closeTag / text ... };
//     Printer printer; printer.parse("<b>bold</b> plain");
//     if (printer.getError().isNotEmpty()) ...;
#pragma once

#include <juce_core/juce_core.h>

namespace qndl {

class PicoParser {
public:
    virtual void openTag(const juce::String& name, const juce::StringPairArray& attributes) = 0;
    virtual void closeTag(const juce::String& name) = 0;
    virtual void text(const juce::String& run) = 0;
    virtual ~PicoParser() = default;

    void parse(const juce::String& markup);
    const juce::String& getError() const { return error_; }

protected:
    // Keeps the first error only.
    void setError(const juce::String& message);

private:
    void readTag(const juce::String& tagText, juce::StringArray& openNames);

    juce::String error_;
};

}  // namespace qndl
