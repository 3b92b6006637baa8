// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's picture button (XUIButton): size, position, name, tooltip
// and pictures from one button element of the layout. Each state of the
// element is an option (standard, highlight, select, disabled and overlay
// pictures); a two-option button is an on/off button whose option is its
// toggle state. The highlight may fade over ten ticks of the shared
// animation timer; missing pictures are stood in for by a tinted standard
// picture; an optional text and a small arrow are drawn over the picture.
// Opacities 0..1; pixels.
// Threads: message
// Failure: an element of another kind, a button without options or an
// option above 1 on a two-option button ends the process.
//     XUIButton ok(panel.findButton("ok", false));
//     ok.textFont = juce::Font(14.0f);
//     ok.onClick = [&] { if (ok.lastClickModifiers.isPopupMenu()) ...; };
#pragma once

#include "bas/signals.h"
#include "gui/animation_timer_signal.h"
#include "gui/theme_listener.h"
#include "gui/xui_element.h"
#include "gui/xui_image_ref.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace qndl {

class XUIButton : public juce::Button, public ThemeListener, public sigslot::HasSlots {
public:
    enum Layer { kStandard = 0, kHighlight = 1, kSelect = 2, kDisabled = 3, kOverlay = 4 };
    struct Option {
        std::array<XUIImageRef, 5> layers;
        juce::String stateName;
    };

    explicit XUIButton(const XUIElement& element);
    ~XUIButton() override;

    void setOption(int index);
    int getOption() const;
    int getOptionCount() const { return static_cast<int>(options_.size()); }
    const Option& getOptionRecord(int index) const { return options_[static_cast<size_t>(index)]; }

    void clicked(const juce::ModifierKeys& modifiers) override;
    void paintButton(juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;
    void themeChanged() override;
    virtual void drawLayer(juce::Graphics& g, int layer, float opacity);
    void drawButtonText(juce::Graphics& g);
    void repaintSlot() { repaint(); }

    float getHighlightLevel() const { return highlightLevel_; }
    bool isFading() const { return animation_.isAnimating(); }
    const XUIElement& getXUIElement() const { return element_; }

    juce::String textColourName;
    juce::Colour textColour{0xff000000u};
    juce::Justification textJustification{juce::Justification::centred};
    juce::Rectangle<int> textArea;
    juce::Font textFont{16.0f, juce::Font::plain};
    // 0 none, 1 pointing left, 2 pointing right, anything else pointing down.
    int arrowDirection = 0;
    juce::ModifierKeys lastClickModifiers;

private:
    struct PaintedState {
        bool over = false, down = false, enabled = false;
        int option = 777;  // no option has this number: the first paint counts as a change
    };

    int currentOption_ = 0;
    std::vector<Option> options_;
    XUIDescription* description_;
    XUIElement element_;
    bool smoothHighlight_ = false;
    float highlightLevel_ = 0.0f;
    float highlightTarget_ = 0.0f;
    PaintedState lastPaint_;
    AnimationTimerSignal animation_;
};

}  // namespace qndl
