// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/preset_filter.h"

#include "bas/notices.h"
#include "presets/outside_text.h"
#include "presets/outside_xml.h"
#include "presets/preferences.h"

#include <memory>

namespace qndl {

namespace {

// Decides whether a preset is listed and carries that choice to and from one XML element in the
// preferences. A preset must pass the instrument, bank and name tests together. Loading replaces
// just the parts whose elements are present, while saving writes them all, so a saved filter comes
// back whole. The Preferences overloads forward to the PropertySet ones, which do the work.
constexpr int32_t kLastSortKey = 2;

juce::String utf8(const std::string& text) { return displayTextFromOutside(text); }

// The "value" attributes of the element's "item" children that have one.
juce::StringArray readItems(const juce::XmlElement& list) {
    juce::StringArray values;
    // An item with an empty value is kept, since the empty name is a valid bank; one without the
    // attribute is skipped.
    for (const juce::XmlElement* item : list.getChildWithTagNameIterator("item"))
        if (item->hasAttribute("value")) values.add(item->getStringAttribute("value"));
    return values;
}

// A present element replaces the whole list, even with an empty one, and counts as enabled unless
// it says otherwise.
void readList(const juce::XmlElement& content, const char* tag, juce::StringArray& values, bool& enabled) {
    const juce::XmlElement* list = content.getChildByName(tag);
    if (list == nullptr) return;
    values = readItems(*list);
    enabled = list->getBoolAttribute("enabled", true);
}

// An empty list still gets its element; otherwise loading would keep the former entries.
void writeList(juce::XmlElement& content, const char* tag, const juce::StringArray& values, bool enabled) {
    juce::XmlElement* list = content.createNewChildElement(tag);
    list->setAttribute("enabled", enabled ? 1 : 0);
    for (const juce::String& value : values) list->createNewChildElement("item")->setAttribute("value", value);
}

}  // namespace

// List entries must match exactly, including case, but the name test ignores case: "warm" finds
// "Warm Grand". A disabled or empty list is passed over.
bool PresetFilter::matches(const Preset& preset) const {
    if (instrumentFilterEnabled && !instruments.isEmpty() && !instruments.contains(utf8(preset.values.instrument.name)))
        return false;
    if (bankFilterEnabled && !banks.isEmpty() && !banks.contains(utf8(preset.info.bank))) return false;
    return nameFilter.isEmpty() || utf8(preset.info.name).containsIgnoreCase(nameFilter);
}

void PresetFilter::loadFromPreferences(juce::PropertySet& preferences) {
    if (!preferences.containsKey(kPresetFilterPreference)) return;
    const std::unique_ptr<juce::XmlElement> content = outsideXmlValue(preferences, kPresetFilterPreference);
    if (content == nullptr) {
        warningNotice("The stored preset filter (\"%s\") could not be read; the filter is left as it was.",
                      kPresetFilterPreference);
        return;
    }
    readList(*content, "instrument", instruments, instrumentFilterEnabled);
    readList(*content, "bank", banks, bankFilterEnabled);
    // An element without the attribute clears the name filter, unlike a missing element.
    if (const juce::XmlElement* name = content->getChildByName("name_filter"))
        nameFilter = name->getStringAttribute("value");
    if (const juce::XmlElement* order = content->getChildByName("sort_order")) {
        const int k = order->getIntAttribute("key", 0);
        // A stored key of 7 becomes 2; a missing attribute gives 0.
        sortKey = k <= kLastSortKey ? k : kLastSortKey;
    }
}

void PresetFilter::saveToPreferences(juce::PropertySet& preferences) const {
    juce::XmlElement content("content");
    writeList(content, "instrument", instruments, instrumentFilterEnabled);
    writeList(content, "bank", banks, bankFilterEnabled);
    content.createNewChildElement("name_filter")->setAttribute("value", nameFilter);
    content.createNewChildElement("sort_order")->setAttribute("key", sortKey);
    // The property set keeps the element as text, so the local element may end with this call.
    preferences.setValue(kPresetFilterPreference, &content);
}

void PresetFilter::loadFromPreferences(Preferences& preferences) { loadFromPreferences(preferences.getProperties()); }

void PresetFilter::saveToPreferences(Preferences& preferences) const { saveToPreferences(preferences.getProperties()); }

}  // namespace qndl
