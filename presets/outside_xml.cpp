// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/outside_xml.h"

#include "presets/outside_text.h"

namespace qndl {

namespace {

// Parses XML only after checkXmlDocument has accepted the bytes under the given limits. The entry
// points for a juce::String and for a property value reduce their input to bytes and end in
// parseOutsideXml, so the same checks cover them.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::unique_ptr<juce::XmlElement> parseOutsideXml(std::string_view bytes, const XmlLimits& limits,
                                                  std::string* reason) {
    if (!checkXmlDocument(bytes, limits, reason)) return nullptr;
    // The mark is cut off after the check, which sees the document as it came, and before the text
    // is made, so the parser does not meet it.
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
    juce::String text;
    if (!textFromOutside(bytes, limits.maxBytes, text, reason)) return nullptr;
    juce::XmlDocument parser(text);
    std::unique_ptr<juce::XmlElement> root = parser.getDocumentElement();
    if (root == nullptr && reason != nullptr) *reason = parser.getLastParseError().toStdString();
    return root;
}

std::unique_ptr<juce::XmlElement> parseOutsideXmlText(const juce::String& text, const XmlLimits& limits,
                                                      std::string* reason) {
    // The pointer belongs to text, which outlives the call that reads it.
    const char* utf8 = text.toRawUTF8();
    return parseOutsideXml(std::string_view(utf8, text.getNumBytesAsUTF8()), limits, reason);
}

std::unique_ptr<juce::XmlElement> outsideXmlValue(const juce::PropertySet& set, const juce::String& key,
                                                  const XmlLimits& limits) {
    // Separates a missing key from a stored value before anything is parsed.
    if (!set.containsKey(key)) return nullptr;
    return parseOutsideXmlText(set.getValue(key), limits);
}

}  // namespace qndl
