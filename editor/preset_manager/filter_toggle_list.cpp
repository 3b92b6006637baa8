// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/preset_manager/filter_toggle_list.h"

#include "editor/preset_filter.h"
#include "editor/ui_manager.h"
#include "editor/ui_processor.h"
#include "presets/presets_manager.h"

namespace qndl {
namespace {

// Keeps a column of toggles in step with one part of the preset filter. A derived list's rebuild
// clears the toggles, adds new ones and calls finishRebuild, while partEnabled and partKeys say
// which filter fields to edit. A click changes only the filter. The changed signal then brings the
// new state back to the buttons through updateFromFilter.
constexpr float kToggleFontHeight = 11.0f;

}  // namespace

FilterToggleList::FilterToggleList(UILink& link, const XUIElement& element, const char* templateName)
    : library_(link.manager()->processor().getPresetsManager()),
      filter_(*link.manager()->presetFilter()),
      template_(element.findButton(templateName, false)) {
    setBounds(element.getBounds());
}

FilterToggleList::~FilterToggleList() {
    // Signals are cut before the toggles go, so no late one can reach a list that is being taken
    // down.
    disconnectAll();
    clearToggles();
}

void FilterToggleList::follow() {
    filter_.changed.connect(this, &FilterToggleList::updateFromFilter);
    library_.listsChanged.connect(this, &FilterToggleList::rebuild);
}

void FilterToggleList::clearToggles() {
    toggles_.clear();
    nextY_ = 0;
}

void FilterToggleList::addToggle(const juce::String& key, const juce::String& text, const juce::String& tooltip) {
    const juce::Rectangle<int> r = template_.getBounds();
    auto button = std::make_unique<XUIButton>(template_);
    // Stored on the button so that buttonClicked can read the key without searching the toggles.
    button->getProperties().set("key", key);
    button->setTopLeftPosition(r.getX(), nextY_);
    button->setButtonText(text);
    button->textFont = juce::Font(kToggleFontHeight, juce::Font::plain);
    button->textColour = juce::Colours::white;
    if (tooltip.isNotEmpty()) button->setTooltip(tooltip);
    button->addListener(this);
    addAndMakeVisible(*button);
    nextY_ += button->getHeight();
    toggles_.push_back({key, std::move(button)});
}

void FilterToggleList::finishRebuild() {
    const juce::Rectangle<int> r = template_.getBounds();
    // The template's left offset is repeated on the right: x 4 and width 100 give a list 108 wide.
    setSize(r.getWidth() + 2 * r.getX(), nextY_);
    updateFromFilter();
}

void FilterToggleList::updateFromFilter() {
    const bool enabled = partEnabled(filter_);
    const juce::StringArray& keys = partKeys(filter_);
    // While the part is off no toggle is ticked, even though keys may still be stored.
    for (const Toggle& t : toggles_)
        t.button->setToggleState(enabled && keys.contains(t.key), juce::dontSendNotification);
}

void FilterToggleList::buttonClicked(juce::Button* button) {
    const juce::String key = button->getProperties()["key"].toString();
    if (!acceptsKey(key)) return;
    bool& enabled = partEnabled(filter_);
    juce::StringArray& keys = partKeys(filter_);
    // Stored keys from an earlier choice are dropped here, so the clicked key is then added to an
    // empty list.
    if (!enabled) {
        enabled = true;
        keys.clear();
    }
    if (keys.contains(key)) {
        // With "Jazz" and "Pop" chosen, a click on "Jazz" leaves "Pop". A click on "Pop" then
        // switches the part off instead of leaving an empty choice.
        if (keys.size() < 2)
            enabled = false;
        else
            keys.removeString(key, true);
    } else {
        keys.add(key);
    }
    keys.removeDuplicates(true);
    filter_.changed.emit();
}

}  // namespace qndl
