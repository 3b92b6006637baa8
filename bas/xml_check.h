// SPDX-License-Identifier: GPL-3.0-or-later
// The check every XML document from outside the program passes before a
// reader that trusts its input (JUCE's XmlDocument and PropertiesFile) sees
// it: the bytes are outside text (bas/utf8_text.h), Expat finds the
// document well-formed, it declares no DOCTYPE (so no entities of its own),
// holds no processing instruction but the XML declaration, and nests its
// elements no deeper than a bound.
//
// Threads: any (no shared state)
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qndl {

struct XmlLimits {
    size_t maxBytes = 16u << 20;
    int maxDepth = 64;
};

// True when the document passes; otherwise false with a reason ("not
// well-formed XML (line 3)").
[[nodiscard]] bool checkXmlDocument(std::string_view bytes, const XmlLimits& limits, std::string* reason = nullptr);

}  // namespace qndl
