// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/xui_button.h"

#include "bas/notices.h"
#include "gui/xui_description.h"

#include <cmath>

namespace qndl {
namespace {

inline constexpr const char* kAssertSource = "plugin/xui";
inline constexpr float kFadeStep = 0.1f;

}  // namespace

XUIButton::XUIButton(const XUIElement& element)
    : juce::Button(juce::String()), ThemeListener(element), description_(element.getDescription()), element_(element) {
    if (element_.getKind() != XUIElement::kButton) QNDL_SPEC_ASSERT(kAssertSource, 888, 0);
    // The state count fixes the number of options. Surplus names are ignored by the loop below,
    // and an option without a name keeps empty layers.
    options_.resize(static_cast<size_t>(element_.getStateCount()));
    juce::StringArray names;
    element_.getStateNames(names);
    for (int i = 0; i < names.size() && i < static_cast<int>(options_.size()); ++i) {
        Option& option = options_[static_cast<size_t>(i)];
        option.stateName = names[i];
        option.layers[kStandard] = element_.getStateImage("option", "standard", names[i], false);
        // Falls back to the state's picture that is given without a layer name.
        if (!option.layers[kStandard].hasPicture()) {
            option.layers[kStandard] = element_.getStateImage("option", {}, names[i], false);
        }
        option.layers[kHighlight] = element_.getStateImage("option", "highlight", names[i], false);
        option.layers[kSelect] = element_.getStateImage("option", "select", names[i], false);
        option.layers[kDisabled] = element_.getStateImage("option", "disabled", names[i], false);
        option.layers[kOverlay] = element_.getStateImage("option", "overlay", names[i], false);
    }
    setBounds(element_.getBounds());
    setName(element_.getId());
    setTooltip(element_.getTooltip());
    // Needs options_ filled. With two options it sets the toggle state to off; otherwise it
    // changes nothing, as currentOption_ is already 0.
    setOption(0);
    // Leaves 4 pixels free on each side: a width of 100 gives a text width of 92. A "button_text"
    // section replaces this area.
    textArea = {4, 0, getWidth() - 8, getHeight()};

    const XUIElement text = element_.findSection("button_text", false, true);
    if (!text.isEmpty()) {
        textArea = text.getBounds();
        const double size = text.getDoubleAttribute("font-size", 0.0);
        textFont.setHeight(size > 0.0 ? static_cast<float>(size) : 16.0f);
        textColourName = text.getStringAttribute("colour");
        if (textColourName.isNotEmpty()) textColour = description_->findColour(textColourName);
    }
    smoothHighlight_ = element_.getIntAttribute("smooth-highlight", 0) != 0;
    animation_.tick.connect(this, &XUIButton::repaintSlot);
}

XUIButton::~XUIButton() {
    // The tick is disconnected before the timer stops, so that no repaintSlot call reaches a
    // button that is being torn down.
    animation_.tick.disconnectAll();
    animation_.stopAnimation();
    disconnectAll();
}

void XUIButton::setOption(int index) {
    if (options_.size() == 2) {
        if (index != 0 && index != 1) QNDL_SPEC_ASSERT(kAssertSource, 1065, 0);
        setToggleState(index != 0, juce::dontSendNotification);
    }
    // An index out of range is ignored here, while the two-option case above has already ended the
    // process for it. That case has also updated the toggle state, so returning early for an
    // unchanged index loses nothing.
    if (index == currentOption_ || index < 0 || index >= getOptionCount()) return;
    currentOption_ = index;
    repaint();
}

// A two-option button reads the toggle state and not currentOption_, because a click may toggle
// the button without passing through setOption.
int XUIButton::getOption() const {
    if (options_.size() == 2) return getToggleState() ? 1 : 0;
    return currentOption_ < getOptionCount() ? currentOption_ : 0;
}

void XUIButton::clicked(const juce::ModifierKeys& modifiers) { lastClickModifiers = modifiers; }

void XUIButton::paintButton(juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) {
    const int option = getOption();
    // Catches a button without options: getOption gives 0, which is not below a count of 0.
    if (option >= getOptionCount()) QNDL_SPEC_ASSERT(kAssertSource, 945, 0);
    highlightTarget_ = isMouseOverButton ? 1.0f : 0.0f;
    const bool enabled = isEnabled();
    // Only a change of hover fades. A change of pressed state, enabled state or option makes the
    // highlight jump to its target.
    const bool sameOtherwise =
        lastPaint_.down == isButtonDown && lastPaint_.enabled == enabled && lastPaint_.option == option;
    if (sameOtherwise && smoothHighlight_) {
        // lastPaint_.over is updated further down, so the timer is started once per crossing of
        // the pointer. That same paint takes the first step, from 0 to 0.1, and the tenth reaches
        // 1.
        if (lastPaint_.over != isMouseOverButton) animation_.startAnimation();
        if (highlightLevel_ < highlightTarget_) {
            highlightLevel_ = std::min(highlightLevel_ + kFadeStep, highlightTarget_);
        } else if (highlightLevel_ > highlightTarget_) {
            highlightLevel_ = std::max(highlightLevel_ - kFadeStep, highlightTarget_);
        }
        // Ten steps of 0.1 land on the target exactly, whatever the rounding.
        if (std::fabs(highlightLevel_ - highlightTarget_) < 1e-3f) highlightLevel_ = highlightTarget_;
    } else {
        highlightLevel_ = highlightTarget_;
    }
    // Must follow the step above, so that the paint that reaches the target also ends the ticks.
    if (highlightLevel_ == highlightTarget_) animation_.stopAnimation();
    lastPaint_ = {isMouseOverButton, isButtonDown, enabled, option};

    if (!enabled) {
        drawLayer(g, kDisabled, 1.0f);
    } else if (isButtonDown) {
        drawLayer(g, kSelect, 1.0f);
    } else {
        // A fading highlight is translucent and needs the standard picture beneath it. Without
        // smoothing, a level of 1 draws the highlight layer alone.
        if (smoothHighlight_ || highlightLevel_ == 0.0f) drawLayer(g, kStandard, 1.0f);
        if (highlightLevel_ > 0.0f) drawLayer(g, kHighlight, highlightLevel_);
    }
}

// A missing layer picture is replaced by the standard one plus a tint; with neither, the
// look-and-feel draws the background. During a fade this runs twice per paint, and the second pass
// puts the text back on top of the highlight picture.
void XUIButton::drawLayer(juce::Graphics& g, int layer, float opacity) {
    const Option& option = options_[static_cast<size_t>(getOption())];
    const juce::Image* standard = option.layers[kStandard].picture;
    const juce::Image* picture = option.layers[static_cast<size_t>(layer)].picture;
    juce::Colour tint = juce::Colours::transparentBlack;
    bool drewStandard = false;
    if (picture != nullptr) {
        g.setOpacity(opacity);
        g.drawImageAt(*picture, 0, 0);
    } else if (standard != nullptr) {
        if (layer == kDisabled) {
            tint = juce::Colours::white.withAlpha(0.5f * opacity);
        } else if (layer == kSelect) {
            tint = juce::Colours::black.withAlpha(0.3f * opacity);
        } else {
            tint = juce::Colours::white.withAlpha(0.15f * opacity);
        }
        g.setOpacity(1.0f);
        g.drawImageAt(*standard, 0, 0);
        drewStandard = true;
    } else {
        getLookAndFeel().drawButtonBackground(g, *this, findColour(juce::TextButton::buttonColourId), isOver(),
                                              isDown());
    }
    drawButtonText(g);
    if (arrowDirection != 0) {
        juce::Path arrow;
        arrow.addTriangle(0.0f, 0.0f, 8.0f, 0.0f, 4.0f, 5.0f);
        // Moves the triangle around the origin so that the quarter turn pivots there. The tip (4,
        // 5) becomes (0, 3.5), turns to (-3.5, 0) for direction 1 and ends at x = 5, half way down
        // the button.
        auto transform = juce::AffineTransform::translation(-4.0f, -1.5f);
        if (arrowDirection == 1) transform = transform.rotated(juce::MathConstants<float>::halfPi);
        if (arrowDirection == 2) transform = transform.rotated(-juce::MathConstants<float>::halfPi);
        transform = transform.translated(8.5f, static_cast<float>(getHeight() / 2));
        g.setColour(textColour.withMultipliedAlpha(0.75f));
        g.fillPath(arrow, transform);
    }
    if (drewStandard && !tint.isTransparent()) {
        g.setColour(tint);
        // The final argument uses the picture's alpha as a mask for the tint, so transparent
        // corners stay clear. Coming after the text and arrow, the tint covers them too.
        g.drawImageAt(*standard, 0, 0, true);
    }
    if (option.layers[kOverlay].hasPicture()) {
        g.setOpacity(1.0f);
        g.drawImageAt(*option.layers[kOverlay].picture, 0, 0);
    }
}

void XUIButton::drawButtonText(juce::Graphics& g) {
    const juce::String text = getButtonText();
    if (text.isEmpty()) return;
    g.setColour(textColour);
    // Must come after setColour, which would replace the opacity set here.
    g.setOpacity(isEnabled() ? 1.0f : 0.7f);
    g.setFont(textFont);
    g.drawFittedText(text, textArea, textJustification, 1, 0.7f);
}

// Bounds, font and text area stay as the constructor read them; a theme changes only what is
// refreshed here.
void XUIButton::themeChanged() {
    const XUITheme& theme = description_->getCurrentTheme();
    for (Option& option : options_) {
        for (XUIImageRef& layer : option.layers) layer.updateForTheme(theme);
    }
    if (textColourName.isNotEmpty()) textColour = description_->findColour(textColourName);
    setTooltip(element_.getTooltip());
    repaint();
}

}  // namespace qndl
