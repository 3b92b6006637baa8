// SPDX-License-Identifier: GPL-3.0-or-later
// What the bank and instrument lists of the preset manager's filter share
// (FilterToggleList): one toggle per key, stacked from a button template,
// ticked while the filter's part is on and holds the key. A click while
// that part is off starts a new choice with the key alone; a click on the
// only chosen key switches the part off (the key stays stored); other
// clicks add or remove the key. Every click emits the filter's changed
// signal. The lists follow the library and the filter by themselves.
//
// Threads: message
//
//     class BankListContent : public FilterToggleList { ... rebuild() fills it with addToggle ... };
#pragma once

#include "bas/signals.h"
#include "gui/xui_button.h"
#include "gui/xui_element.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace qndl {

class PresetFilter;
class PresetsManager;
class UILink;

class FilterToggleList : public juce::Component, public juce::Button::Listener, public sigslot::HasSlots {
public:
    // The most keys a list shows.
    static constexpr size_t kMaxToggles = 100;

    ~FilterToggleList() override;

    // Recreates the toggles from the library's lists.
    virtual void rebuild() = 0;
    // Ticks the toggles from the filter.
    void updateFromFilter();
    void buttonClicked(juce::Button* button) override;

    size_t toggleCount() const { return toggles_.size(); }
    XUIButton& toggle(size_t index) const { return *toggles_[index].button; }
    const juce::String& keyOf(size_t index) const { return toggles_[index].key; }

protected:
    // The list at its element's bounds, from the template named `templateName`.
    FilterToggleList(UILink& link, const XUIElement& element, const char* templateName);

    PresetsManager& library() const { return library_; }
    void clearToggles();
    // Appends a toggle with that key, text and tooltip below the others.
    void addToggle(const juce::String& key, const juce::String& text, const juce::String& tooltip);
    // Sizes the list to its toggles and ticks them.
    void finishRebuild();
    // Connects the library and the filter; the derived constructor calls it
    // once it can rebuild.
    void follow();

    // The filter's part this list edits.
    virtual bool& partEnabled(PresetFilter& filter) const = 0;
    virtual juce::StringArray& partKeys(PresetFilter& filter) const = 0;
    // Whether a key can be chosen at all.
    virtual bool acceptsKey(const juce::String&) const { return true; }

private:
    struct Toggle {
        juce::String key;
        std::unique_ptr<XUIButton> button;
    };
    PresetsManager& library_;
    PresetFilter& filter_;
    XUIElement template_;
    std::vector<Toggle> toggles_;
    int nextY_ = 0;
};

}  // namespace qndl
