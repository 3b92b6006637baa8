// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/xml_names.h"

namespace qndl::xml {

// Reads tags and attributes without regard to the case of their names. The attribute readers go
// through findAttribute, which walks the attributes in order, so the first match wins if two names
// differ only in case.
bool tagIs(const juce::XmlElement& element, juce::StringRef tag) { return element.getTagName().equalsIgnoreCase(tag); }

int findAttribute(const juce::XmlElement& element, juce::StringRef name) {
    for (int i = 0; i < element.getNumAttributes(); ++i) {
        if (element.getAttributeName(i).equalsIgnoreCase(name)) return i;
    }
    return -1;
}

bool hasAttribute(const juce::XmlElement& element, juce::StringRef name) { return findAttribute(element, name) >= 0; }

juce::String attribute(const juce::XmlElement& element, juce::StringRef name) {
    const int index = findAttribute(element, name);
    return index >= 0 ? element.getAttributeValue(index) : juce::String();
}

// The default stands in for an absent attribute only. One that is present but not a number, such
// as "abc", gives 0, as JUCE's conversion does.
int intAttribute(const juce::XmlElement& element, juce::StringRef name, int defaultValue) {
    const int index = findAttribute(element, name);
    return index >= 0 ? element.getAttributeValue(index).getIntValue() : defaultValue;
}

double doubleAttribute(const juce::XmlElement& element, juce::StringRef name, double defaultValue) {
    const int index = findAttribute(element, name);
    return index >= 0 ? element.getAttributeValue(index).getDoubleValue() : defaultValue;
}

// Looks at direct children only, not at deeper descendants.
const juce::XmlElement* childWithTag(const juce::XmlElement& element, juce::StringRef tag) {
    for (const auto* child : element.getChildIterator()) {
        if (tagIs(*child, tag)) return child;
    }
    return nullptr;
}

}  // namespace qndl::xml
