// SPDX-License-Identifier: GPL-3.0-or-later
// The themed panel that windows are made of (XUISection): size, position,
// name and pictures from one section element of the layout; one of several
// states (picture sets) shown, a highlight while hovered, a disabled
// picture, an overlay above the children; pictures and tooltip reloaded
// on theme changes.
// Threads: message
// Failure: an element of another kind or a state index out of range ends
// the process; a missing picture leaves its layer empty.
//     XUISection panel(root.findSection("main", false, false));
//     panel.themeChanged();     // loads the tooltip (and any other theme's pictures)
//     panel.setState(1);
#pragma once

#include "gui/theme_listener.h"
#include "gui/xui_element.h"
#include "gui/xui_image_ref.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace qndl {

class XUISection : public juce::Component, public ThemeListener, public juce::SettableTooltipClient {
public:
    enum Layer { kStandard = 0, kHighlight = 1, kDisabled = 2, kOverlay = 3 };
    struct State {
        std::array<XUIImageRef, 4> layers;
        juce::String name;
    };

    explicit XUISection(const XUIElement& element);
    ~XUISection() override;

    void themeChanged() override;

    void setState(int index);
    int getState() const { return currentState_; }
    int getStateCount() const { return static_cast<int>(states_.size()); }
    const State& getStateRecord(int index) const { return states_[static_cast<size_t>(index)]; }
    const XUIElement& getXUIElement() const { return element_; }
    bool isHovered() const { return hovered_; }

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics&) override;

private:
    const State& validState(int line) const;

    int currentState_ = 0;
    std::vector<State> states_;
    bool hovered_ = false;
    XUIElement element_;
};

}  // namespace qndl
