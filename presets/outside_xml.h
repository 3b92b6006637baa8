// SPDX-License-Identifier: GPL-3.0-or-later
// The one road from outside XML to JUCE's XML classes: the bytes pass
// bas/xml_check.h (UTF-8, no NUL, well-formed by Expat, no DOCTYPE, a depth
// and size bound) before JUCE's XmlDocument parses them, since JUCE's reader
// trusts its input (it loops forever or reads past the end on some damaged
// documents, and recurses once per nesting level). Text held inside the
// program that came from a file (a preference value holding a document)
// takes the same road.
//
// Threads: any (no shared state)
#pragma once

#include "bas/xml_check.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>
#include <string_view>

namespace qndl {

// The document's root element, or null with a reason.
std::unique_ptr<juce::XmlElement> parseOutsideXml(std::string_view bytes, const XmlLimits& limits = {},
                                                  std::string* reason = nullptr);
// The same for text held in a juce::String (its UTF-8 bytes are checked).
std::unique_ptr<juce::XmlElement> parseOutsideXmlText(const juce::String& text, const XmlLimits& limits = {},
                                                      std::string* reason = nullptr);

// The document a value of the set holds (as PropertySet::getXmlValue), or
// null when the key is missing or the value is no document that passes.
std::unique_ptr<juce::XmlElement> outsideXmlValue(const juce::PropertySet& set, const juce::String& key,
                                                  const XmlLimits& limits = {});

}  // namespace qndl
