// SPDX-License-Identifier: GPL-3.0-or-later
// Tag and attribute look-ups of the layout description that ignore the
// case of the names (juce::XmlElement's own compare exactly).
// Threads: message
#pragma once

#include <juce_core/juce_core.h>

namespace qndl::xml {

bool tagIs(const juce::XmlElement& element, juce::StringRef tag);
// The index of the attribute, or -1.
int findAttribute(const juce::XmlElement& element, juce::StringRef name);
bool hasAttribute(const juce::XmlElement& element, juce::StringRef name);
// The value, or the empty text / the default when there is none.
juce::String attribute(const juce::XmlElement& element, juce::StringRef name);
int intAttribute(const juce::XmlElement& element, juce::StringRef name, int defaultValue);
double doubleAttribute(const juce::XmlElement& element, juce::StringRef name, double defaultValue);
// The first child with the tag, or null.
const juce::XmlElement* childWithTag(const juce::XmlElement& element, juce::StringRef tag);

}  // namespace qndl::xml
