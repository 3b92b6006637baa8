// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/look_and_feel.h"

#include "bas/mutex.h"
#include "bas/notices.h"
#include "gui/drawing.h"
#include "gui/guard_word.h"
#include "gui/ui_res.h"
#include "gui/xui_description.h"

#include <algorithm>

namespace qndl {
namespace {

// Draws the program's widgets on top of JUCE's V2 look, through one shared, reference-counted
// object that is also JUCE's default look. retainInstance() must come before getInstance(), and
// each retain is paired with a releaseInstance(). applyTheme() copies the theme's colours into
// JUCE colour ids, and the drawing methods read them back through findColour(), so a component can
// still override them. Buttons, tick boxes and bars derive their shades from createBaseColour(),
// and tooltips share one text layout for measuring and painting.
inline constexpr const char* kAssertSource = "plugin/look_and_feel";
SnvLookAndFeel* sharedInstance = nullptr;

// A component property that reads true on the component itself.
bool ownFlag(const juce::Component& component, const char* name) {
    // A property that was never set reads as a void var, which converts to false.
    return static_cast<bool>(component.getProperties()[name]);
}

// The same, on the component or failing that on any of its parents.
bool inheritedFlag(const juce::Component& component, const char* name) {
    for (const juce::Component* c = &component; c != nullptr; c = c->getParentComponent()) {
        if (ownFlag(*c, name)) return true;
    }
    return false;
}

// Passing true counts focus held by a child too, such as the text field inside a larger widget.
bool focusWithin(const juce::Component& component) { return component.hasKeyboardFocus(true); }

const XUITheme& windowButtonTheme() {
    // This theme is fixed and built on first use, so the window buttons do not follow
    // applyTheme().
    static const XUITheme theme{"default", {}, nullptr};
    return theme;
}

}  // namespace

SnvLookAndFeel::SnvLookAndFeel() {
    UIRes::createInstance();
    UIRes* cache = UIRes::getInstance();
    // The three pictures are fetched once and may be null; the methods that make buttons test for
    // that before use.
    closePicture_ = cache->getImage("bt_close_black.png", windowButtonTheme(), {}, true);
    minimisePicture_ = cache->getImage("bt_minimise_black.png", windowButtonTheme(), {}, true);
    attachPicture_ = cache->getImage("bt_attach_black.png", windowButtonTheme(), {}, true);
}

SnvLookAndFeel::~SnvLookAndFeel() {
    // The word is checked before it is overwritten, so destroying the same object twice is caught
    // here as long as its memory still holds kDead.
    checkGuardWord(kAlive, guard_);
    guard_ = kDead;
}

// The first call builds the object and makes it JUCE's default; later calls just count. The lock
// covers both the test and the count, so two threads cannot each build one.
void SnvLookAndFeel::retainInstance() {
    ScopedLock lock(globalMutex());
    if (sharedInstance == nullptr) {
        sharedInstance = new SnvLookAndFeel();
        juce::LookAndFeel::setDefaultLookAndFeel(sharedInstance);
    }
    ++sharedInstance->references_;
}

void SnvLookAndFeel::releaseInstance() {
    ScopedLock lock(globalMutex());
    QNDL_ASSERT(sharedInstance != nullptr && sharedInstance->references_ > 0);
    if (--sharedInstance->references_ > 0) return;
    // JUCE must forget the object before it is deleted, or components without a look of their own
    // would go on using freed memory.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    delete sharedInstance;
    sharedInstance = nullptr;
}

SnvLookAndFeel* SnvLookAndFeel::getInstance() {
    if (sharedInstance == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 33, 0);
    return sharedInstance;
}

bool SnvLookAndFeel::hasInstance() { return sharedInstance != nullptr; }

void SnvLookAndFeel::applyTheme(XUIDescription* description) {
    // The message thread, or a thread that holds its loop still (a host
    // that makes the editor before its own loop is JUCE's).
    if (!juce::MessageManager::existsAndIsCurrentThread() && !juce::MessageManager::existsAndIsLockedByCurrentThread())
        QNDL_SPEC_ASSERT(kAssertSource, 52, 0);
    const juce::String name = description->getCurrentThemeName();
    // The name alone decides: colours changed under an unchanged theme name are not picked up.
    // This keeps repeated calls cheap.
    if (name == themeName_) return;
    themeName_ = name;
    menuFont_ = juce::Font(14.0f, juce::Font::plain);

    const juce::Colour menuBackground = description->findColour("menu_bg");
    const juce::Colour menuText = description->findColour("menu_fg");
    const juce::Colour menuHighlightBackground = description->findColour("menu_hl_bg");
    const juce::Colour menuHighlightText = description->findColour("menu_hl_fg");
    // These two are kept as members as well, because the editor and panel backgrounds use the
    // window colour directly and not through a colour id.
    widgetTint_ = description->findColour("basic_widgets_tint");
    clearWindowBackground_ = description->findColour("clear_window_background");

    setColour(juce::PopupMenu::backgroundColourId, menuBackground);
    setColour(juce::PopupMenu::textColourId, menuText);
    setColour(juce::PopupMenu::headerTextColourId, menuText);
    setColour(juce::PopupMenu::highlightedTextColourId, menuHighlightText);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, menuHighlightBackground);
    setColour(juce::ScrollBar::backgroundColourId, juce::Colour(0x00ffffffu));
    setColour(juce::ScrollBar::trackColourId, juce::Colour(0xffffffffu));
    // The plain outline is fully transparent; drawTextEditorOutline() draws the unfocused frame in
    // its own black.
    setColour(juce::TextEditor::outlineColourId, juce::Colour(0x00ffffffu));
    // This id also colours the focus frame of toggle buttons, so changing it affects more than
    // text editors.
    setColour(juce::TextEditor::focusedOutlineColourId, widgetTint_);
    setColour(juce::TextEditor::shadowColourId, juce::Colour(0x00000000u));
    // The tint set here also reaches tick boxes, the focus ring of combo boxes and the file
    // browser's go-up button.
    setColour(juce::TextButton::buttonColourId, widgetTint_);
    setColour(juce::Slider::thumbColourId, widgetTint_);
    setColour(juce::ComboBox::buttonColourId, widgetTint_);
    setColour(juce::AlertWindow::backgroundColourId, clearWindowBackground_);
    setColour(juce::AlertWindow::textColourId, juce::Colour(0xff000000u));
}

// Focus is shown by saturation and the mouse by contrast. A saturation of 0.5 becomes 0.65 with
// focus and 0.45 without, capped at 1. A pressed button takes precedence over a hovered one, and
// contrasting() blends towards black for a bright colour and white for a dark one.
juce::Colour SnvLookAndFeel::createBaseColour(juce::Colour colour, bool hasFocus, bool isMouseOver, bool isButtonDown) {
    juce::Colour base = colour.withMultipliedSaturation(hasFocus ? 1.3f : 0.9f);
    if (isButtonDown) return base.contrasting(0.2f);
    if (isMouseOver) return base.contrasting(0.1f);
    return base;
}

void SnvLookAndFeel::drawButtonShape(juce::Graphics& g, float x, float y, float w, float h, juce::Colour colour,
                                     bool isMouseOver, bool isButtonDown, bool isEnabled, bool hasFocus,
                                     bool connectedLeft, bool connectedRight, bool connectedTop, bool connectedBottom) {
    // Each inset is half its outline width, so the stroke, centred on the path, stays within the
    // given box: 0.42 wide, it reaches 0.21 to either side.
    float outline = 0.42f, inset = 0.21f;
    if (!isEnabled) {
        outline = 0.24f;
        inset = 0.12f;
    } else if (isMouseOver || isButtonDown) {
        outline = 0.72f;
        inset = 0.36f;
    }
    // A connected edge moves out to 0.1, which nearly closes the gap to the neighbouring button
    // whatever the state.
    const float left = connectedLeft ? 0.1f : inset, right = connectedRight ? 0.1f : inset;
    const float top = connectedTop ? 0.1f : inset, bottom = connectedBottom ? 0.1f : inset;
    const juce::Colour base =
        createBaseColour(colour, hasFocus, isMouseOver, isButtonDown).withMultipliedAlpha(isEnabled ? 1.0f : 0.5f);
    // A corner is round only when both edges that meet there are free. With connectedLeft alone
    // the two left corners are sharp and the two right ones have radius 4.
    const auto corner = [](bool a, bool b) { return (!a && !b) ? 4.0f : 0.0f; };
    juce::Path shape;
    addRoundedRectangle(shape, x + left, y + top, w - left - right, h - top - bottom,
                        corner(connectedLeft, connectedTop), corner(connectedRight, connectedTop),
                        corner(connectedLeft, connectedBottom), corner(connectedRight, connectedBottom));
    g.setColour(base.withMultipliedAlpha(0.5f));
    g.fillPath(shape);
    // The alpha is capped at 1. With an opaque colour an enabled button gets a fill of 0.5 and a
    // solid outline; a disabled one, already halved, gets 0.25 and 0.75.
    g.setColour(base.darker(0.4f).withMultipliedAlpha(1.5f));
    g.strokePath(shape, juce::PathStrokeType(outline));
}

void SnvLookAndFeel::drawTickCircle(juce::Graphics& g, float x, float y, float diameter, juce::Colour colour,
                                    float outlineWidth) {
    // A circle no wider than its outline would have no visible inside, so nothing is drawn.
    if (diameter <= outlineWidth) return;
    g.setColour(colour.withMultipliedAlpha(0.5f));
    g.fillEllipse(x, y, diameter, diameter);
    g.setColour(colour);
    g.drawEllipse(x, y, diameter, diameter, outlineWidth);
}

void SnvLookAndFeel::drawBalloonBubble(juce::Graphics& g, juce::LookAndFeel& colours, float tipX, float tipY,
                                       float boxX, float boxY, float boxW, float boxH) {
    // The sides are tested first, so a tip both left of and below the box puts the arrow on the
    // left edge. Side 0, the top, also serves a tip inside the box.
    int side = 0;
    if (tipX < boxX) {
        side = 1;
    } else if (tipX > boxX + boxW) {
        side = 3;
    } else if (tipY > boxY + boxH) {
        side = 2;
    }
    // The arrow's base follows the tip along the chosen edge: with boxY 100, boxH 50 and tipY 110
    // it sits at 0.2. The limit to 0.1..0.9 holds its centre away from the corners.
    const float along = (side == 1 || side == 3) ? (tipY - boxY) / boxH : (tipX - boxX) / boxW;
    const float position = juce::jlimit(0.1f, 0.9f, along);
    // Small boxes get a narrower arrow: 200 by 40 gives the least of 15, 60 and 12, so 12.
    const float arrowWidth = std::min({15.0f, boxW * 0.3f, boxH * 0.3f});
    juce::Path bubble;
    // The body is 2 pixels smaller on each side, which leaves room for the outer half of the 1.33
    // stroke.
    addBubbleOutline(bubble, {boxX + 2.0f, boxY + 2.0f, boxW - 4.0f, boxH - 4.0f}, 5.0f, {tipX, tipY}, side,
                     position, arrowWidth);
    g.setColour(colours.findColour(juce::TooltipWindow::backgroundColourId));
    g.fillPath(bubble);
    g.setColour(colours.findColour(juce::TooltipWindow::textColourId).withAlpha(0.4f));
    g.strokePath(bubble, juce::PathStrokeType(1.33f));
}

// getTooltipSize() and drawTooltip() both come here, so the text is painted with the same line
// breaks it was measured with. A font or width changed in just one of them would make the text
// miss its box. Lines are at most 400 wide and are balanced, so the last one is not left very
// short.
juce::TextLayout SnvLookAndFeel::createTooltipTextLayout(const juce::String& text) {
    juce::AttributedString attributed;
    attributed.setJustification(juce::Justification::left);
    attributed.append(text, juce::Font(13.0f, juce::Font::bold));
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths(attributed, 400.0f);
    return layout;
}

juce::Rectangle<int> SnvLookAndFeel::getTooltipSize(const juce::String& text) {
    const juce::TextLayout layout = createTooltipTextLayout(text);
    // The additions leave about 7 pixels at the left and right and 5 above and below. The casts
    // cut off fractions, so a text 100.6 wide gives 114 and margins of 6.7.
    return {0, 0, static_cast<int>(layout.getWidth()) + 14, static_cast<int>(layout.getHeight()) + 10};
}

// Gives the tick box size and the x where the text starts, one pixel past a box drawn at x 4. A
// height of 18 gives a tick of 14 and text at 19; from 24 up they stay at 20 and 25. The 4 in
// drawToggleButton() must change together with these numbers.
SnvLookAndFeel::ToggleLayout SnvLookAndFeel::toggleLayout(int height) {
    const int tick = juce::jmin(20, height - 4);
    return {tick, tick == 20 ? 25 : height + 1};
}

void SnvLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                          bool isMouseOver, bool isButtonDown) {
    checkGuardWord(kAlive, guard_);
    drawButtonShape(g, 0.0f, 0.0f, static_cast<float>(button.getWidth()), static_cast<float>(button.getHeight()),
                    backgroundColour, isMouseOver, isButtonDown, button.isEnabled(), focusWithin(button),
                    button.isConnectedOnLeft(), button.isConnectedOnRight(), button.isConnectedOnTop(),
                    button.isConnectedOnBottom());
}

void SnvLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver,
                                      bool isButtonDown) {
    const int width = button.getWidth(), height = button.getHeight();
    if (focusWithin(button)) {
        g.setColour(button.findColour(juce::TextEditor::focusedOutlineColourId));
        g.drawRect(0, 0, width, height);
    }
    const auto [tick, textStart] = toggleLayout(height);
    // The box is centred vertically: height 24 and tick 20 put it at y 2.
    drawTickBox(g, button, 4.0f, static_cast<float>((height - tick) / 2), static_cast<float>(tick),
                static_cast<float>(tick), button.getToggleState(), button.isEnabled(), isMouseOver, isButtonDown);

    g.setColour(button.findColour(juce::ToggleButton::textColourId));
    // The font grows with the button up to a height of 25, where 0.6 of it reaches the cap of 15.
    const float fontHeight = juce::jmin(static_cast<float>(height) * 0.6f, 15.0f);
    g.setFont(juce::Font(fontHeight, ownFlag(button, "bold_font") ? juce::Font::bold : juce::Font::plain));
    // This must follow setColour(), which would reset the opacity; it fades the text but not the
    // box, which handles its own disabled state.
    if (!button.isEnabled()) g.setOpacity(0.5f);
    // Long text may wrap to 10 lines and be squeezed to 0.7 of its width before it is cut short.
    g.drawFittedText(button.getButtonText(), textStart, 4, width - textStart - 2, height - 8,
                     juce::Justification::centredLeft, 10, 0.7f);
}

void SnvLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                                 bool ticked, bool isEnabled, bool isMouseOver, bool isButtonDown) {
    // For w 20 the circle is 14 across. With "small_tick" it moves right by floor(1.4), so 1, and
    // shrinks to 11.2. The vertical centring below uses the final size, so both kinds sit on the
    // same middle line.
    float size = w * 0.7f;
    if (ownFlag(component, "small_tick")) {
        x += std::floor(size * 0.1f);
        size *= 0.8f;
    }
    float outline = 0.5f;
    if (!isEnabled) {
        outline = 0.3f;
    } else if (isMouseOver || isButtonDown) {
        outline = 1.1f;
    }
    // Focus is passed as true whatever the real state, so the tick stays saturated;
    // drawToggleButton() shows focus with its frame instead.
    const juce::Colour colour = createBaseColour(
        component.findColour(juce::TextButton::buttonColourId).withMultipliedAlpha(isEnabled ? 1.0f : 0.5f), true,
        isMouseOver, isButtonDown);
    drawTickCircle(g, x, y + (h - size) * 0.5f, size, colour, outline);
    if (ticked) {
        juce::Path tickMark;
        tickMark.startNewSubPath(1.5f, 3.0f);
        tickMark.lineTo(3.0f, 6.0f);
        tickMark.lineTo(6.0f, 0.0f);
        g.setColour(isEnabled ? juce::Colour(0xff000000u) : juce::Colour(0xff808080u));
        // The mark is laid out on a 9 by 9 grid and scaled to the full box, not to the circle, so
        // it reaches beyond the circle. At w and h 20 its lowest point (3, 6) lands at about (6.7,
        // 13.3). The transform moves the points but leaves the stroke at 2.5.
        const auto transform = juce::AffineTransform::scale(w / 9.0f, h / 9.0f).translated(x, y);
        g.strokePath(tickMark, juce::PathStrokeType(2.5f), transform);
    }
}

void SnvLookAndFeel::fillTextEditorBackground(juce::Graphics& g, int width, int height, juce::TextEditor& editor) {
    // The flag may sit on a parent, so one property on a panel strips the frame from every editor
    // inside it.
    if (inheritedFlag(editor, "naked")) {
        if (editor.isOpaque()) g.fillAll(juce::Colour(0xffffffffu));
        return;
    }
    // An opaque component must paint all its pixels. The rounded white field leaves its corners
    // bare, so they get the window colour first.
    if (editor.isOpaque()) g.fillAll(clearWindowBackground_);
    g.setColour(juce::Colour(0xffffffffu));
    g.fillRoundedRectangle(0.5f, 0.5f, static_cast<float>(width) - 1.0f, static_cast<float>(height) - 1.0f, 4.0f);
}

void SnvLookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor) {
    // A disabled editor has no outline at all, and a read-only one keeps the black outline even
    // with focus.
    if (inheritedFlag(editor, "naked") || !editor.isEnabled()) return;
    if (focusWithin(editor) && !editor.isReadOnly()) {
        g.setColour(editor.findColour(juce::TextEditor::focusedOutlineColourId));
    } else {
        g.setColour(juce::Colour(0xff000000u).withMultipliedAlpha(0.5f));
    }
    // setOpacity() replaces the alpha of the current colour, so both outlines end up at 0.3.
    g.setOpacity(0.3f);
    // The half-pixel offset centres the one-pixel line on whole pixels, which keeps its straight
    // parts sharp.
    g.drawRoundedRectangle(0.5f, 0.5f, static_cast<float>(width) - 1.0f, static_cast<float>(height) - 1.0f, 4.0f, 1.0f);
}

// Recolours the button that the V2 look makes; the caller owns it. The colour is set on the button
// itself, so a later theme change does not reach one that already exists.
juce::Button* SnvLookAndFeel::createFileBrowserGoUpButton() {
    juce::Button* button = LookAndFeel_V2::createFileBrowserGoUpButton();
    auto* drawable = dynamic_cast<juce::DrawableButton*>(button);
    if (drawable == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 126, 0);
    const juce::Colour colour = findColour(juce::TextButton::buttonColourId);
    drawable->setColour(juce::DrawableButton::backgroundColourId, colour);
    drawable->setColour(juce::DrawableButton::backgroundOnColourId, colour);
    return button;
}

void SnvLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height) {
    const juce::Colour background = findColour(juce::PopupMenu::backgroundColourId);
    g.fillAll(background);
    // darker(2.0f) divides each channel by 3, so a 192 becomes 64: the border follows the theme's
    // background and needs no colour of its own.
    g.setColour(background.darker(2.0f));
    g.drawRect(0, 0, width, height);
}

juce::Font SnvLookAndFeel::getPopupMenuFont() {
    // Catches a menu that still asks a destroyed object for its font.
    checkGuardWord(kAlive, guard_);
    return menuFont_;
}

void SnvLookAndFeel::drawMenuBarBackground(juce::Graphics& g, int, int, bool, juce::MenuBarComponent&) {
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
}

juce::Font SnvLookAndFeel::getMenuBarFont(juce::MenuBarComponent&, int, const juce::String&) { return menuFont_; }

void SnvLookAndFeel::drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                                  int buttonW, int buttonH, juce::ComboBox& box) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    g.setColour(box.findColour(juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, 4.0f);
    // Passing false asks for the focus of the box itself, so the thick ring is absent while a
    // child, such as its text field, has the focus; the button's shade uses focusWithin() and does
    // react then.
    if (box.isEnabled() && box.hasKeyboardFocus(false)) {
        g.setColour(box.findColour(juce::TextButton::buttonColourId));
        g.drawRoundedRectangle(0.5f, 0.5f, w - 1.0f, h - 1.0f, 4.0f, 2.0f);
    } else {
        g.setColour(box.findColour(juce::ComboBox::outlineColourId));
        g.drawRoundedRectangle(0.5f, 0.5f, w - 1.0f, h - 1.0f, 4.0f, 1.0f);
    }
    const float bx = static_cast<float>(buttonX), by = static_cast<float>(buttonY);
    const float bw = static_cast<float>(buttonW), bh = static_cast<float>(buttonH);
    // The button counts as connected on its left, which gives it square corners where it meets the
    // text area and rounded ones on the right. Hovering is passed as false, so only a press
    // changes its look.
    drawButtonShape(g, bx, by, bw, bh, box.findColour(juce::ComboBox::buttonColourId), false, isButtonDown,
                    box.isEnabled(), focusWithin(box), true, false, false, false);
    if (box.isEnabled()) {
        juce::Path arrows;
        // An up arrow above a down arrow, mirrored about the middle: in a button 20 high the tips
        // are at 5 and 15 and the bases at 9 and 11. A disabled box shows no arrows.
        arrows.addTriangle(bx + bw * 0.5f, by + bh * 0.25f, bx + bw * 0.7f, by + bh * 0.45f, bx + bw * 0.3f,
                           by + bh * 0.45f);
        arrows.addTriangle(bx + bw * 0.5f, by + bh * 0.75f, bx + bw * 0.7f, by + bh * 0.55f, bx + bw * 0.3f,
                           by + bh * 0.55f);
        g.setColour(box.findColour(juce::ComboBox::arrowColourId));
        g.fillPath(arrows);
    }
}

juce::Font SnvLookAndFeel::getComboBoxFont(juce::ComboBox& box) {
    // The cap of 14 is reached from a height of 17; a box 16 high gets 13.6.
    return juce::Font(juce::jmin(static_cast<float>(box.getHeight()) * 0.85f, 14.0f), juce::Font::plain);
}

void SnvLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                      float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                      juce::Slider& slider) {
    // Only the horizontal bar is drawn here; other styles, the vertical bar included, keep the V2
    // look.
    if (style != juce::Slider::LinearBar) {
        LookAndFeel_V2::drawLinearSlider(g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
        return;
    }
    const bool over = (slider.isMouseOverOrDragging() && slider.isEnabled());
    const bool down = over || slider.isMouseButtonDown();
    const juce::Colour colour = createBaseColour(
        slider.findColour(juce::Slider::thumbColourId).withMultipliedSaturation(slider.isEnabled() ? 1.0f : 0.5f),
        false, over, down);
    if (sliderPos == 0.0f) return;
    const bool inverted = ownFlag(slider, "inverted_bar");
    const float fx = static_cast<float>(x);
    // With x 0, width 100 and sliderPos 30 the bar covers 0 to 30, or 30 to 100 when inverted.
    const juce::Rectangle<float> bar =
        inverted ? juce::Rectangle<float>(sliderPos, static_cast<float>(y), fx + static_cast<float>(width) - sliderPos,
                                          static_cast<float>(height))
                 : juce::Rectangle<float>(fx, static_cast<float>(y), sliderPos - fx, static_cast<float>(height));
    // The bright line marks the value on the bar's own side of the position: at 30 it is drawn at
    // 29, or at 30 when inverted.
    const float edge = inverted ? std::floor(sliderPos) : std::floor(sliderPos - 1.0f);
    g.setColour(colour.withMultipliedAlpha(0.6f));
    g.fillRect(bar);
    g.setColour(colour.brighter(0.4f).withMultipliedAlpha(0.8f));
    g.drawLine(edge, static_cast<float>(y), edge, static_cast<float>(y + height));
}

juce::Label* SnvLookAndFeel::createSliderTextBox(juce::Slider& slider) {
    juce::Label* label = LookAndFeel_V2::createSliderTextBox(slider);
    label->setFont(juce::Font(12.0f, juce::Font::plain));
    return label;
}

juce::Rectangle<int> SnvLookAndFeel::getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                                      juce::Rectangle<int> parentArea) {
    const juce::Rectangle<int> size = getTooltipSize(tipText);
    const int w = size.getWidth(), h = size.getHeight();
    // The tip opens towards the middle of the area. For an area from 0 to 1000 and a width of 100,
    // a pointer at 800 puts it at 688 and one at 200 puts it at 224. The larger gap on the right
    // clears the mouse pointer, and constrainedWithin() pulls in what would still stick out.
    return juce::Rectangle<int>(screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
        .constrainedWithin(parentArea);
}

void SnvLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height) {
    g.fillAll(findColour(juce::TooltipWindow::backgroundColourId));
    g.setColour(findColour(juce::TooltipWindow::outlineColourId));
    g.drawRect(0, 0, width, height, 1);
    juce::TextLayout layout = createTooltipTextLayout(text);
    const juce::Colour textColour = findColour(juce::TooltipWindow::textColourId);
    for (int i = 0; i < layout.getNumLines(); ++i) {
        // The shared layout carries no colour of its own, so each run is given the theme's text
        // colour before drawing.
        for (auto* run : layout.getLine(i).runs) run->colour = textColour;
    }
    const float lw = layout.getWidth(), lh = layout.getHeight();
    layout.draw(g, juce::Rectangle<float>((static_cast<float>(width) - lw) * 0.5f,
                                          (static_cast<float>(height) - lh) * 0.5f, lw, lh));
}

juce::ImageButton* SnvLookAndFeel::createWindowButton(const juce::Image& picture) const {
    auto* button = new juce::ImageButton(juce::String());
    // The button takes the picture's size at once and does not scale it. The overlays are white at
    // 0, 0.3 and 0.5 for the normal, hovered and pressed states. The final threshold of 0 makes
    // the transparent parts clickable too. The copies give the button its own pixels, separate
    // from the picture passed in.
    button->setImages(true, false, true, picture.createCopy(), 1.0f, juce::Colour(0x00ffffffu), picture.createCopy(),
                      1.0f, juce::Colours::white.withAlpha(0.3f), picture.createCopy(), 1.0f,
                      juce::Colours::white.withAlpha(0.5f), 0.0f);
    return button;
}

// The caller owns the button and must expect null when the picture could not be had.
juce::ImageButton* SnvLookAndFeel::createAttachButton() {
    return attachPicture_ != nullptr ? createWindowButton(*attachPicture_) : nullptr;
}

juce::Button* SnvLookAndFeel::createDocumentWindowButton(int buttonType) {
    if (buttonType == juce::DocumentWindow::closeButton && closePicture_ != nullptr) {
        return createWindowButton(*closePicture_);
    }
    if (buttonType == juce::DocumentWindow::minimiseButton && minimisePicture_ != nullptr) {
        return createWindowButton(*minimisePicture_);
    }
    // Reached for the maximise button, and for the other two when their picture is null, so a
    // window still gets a usable button.
    return LookAndFeel_V2::createDocumentWindowButton(buttonType);
}

void SnvLookAndFeel::drawRoundedBox(juce::Graphics& g, juce::Rectangle<int> r, juce::Colour fill,
                                    juce::Colour outline) {
    // The box is drawn 2.5 pixels outside r: 100 by 20 becomes 105 by 25. The caller must leave
    // that margin unclipped.
    const juce::Rectangle<float> box = r.toFloat().expanded(2.5f);
    g.setColour(fill);
    g.fillRoundedRectangle(box, 6.0f);
    g.setColour(outline);
    g.drawRoundedRectangle(box, 6.0f, 0.4f);
}

void SnvLookAndFeel::drawPanelBackground(juce::Graphics& g, juce::Rectangle<int> r) {
    const juce::Rectangle<float> area = r.toFloat();
    const juce::Colour line = juce::Colour(0xff000000u).withMultipliedAlpha(0.5f);
    const juce::Rectangle<float> outer = area.reduced(0.5f);
    // The outer plate is translucent, so what lies beneath shines through the rim of 5 pixels left
    // around the inner plate.
    g.setColour(juce::Colour(0xffffffffu).withMultipliedAlpha(0.3f));
    g.fillRoundedRectangle(outer, 8.0f);
    g.setColour(line);
    g.drawRoundedRectangle(outer, 8.0f, 0.4f);
    const juce::Rectangle<float> inner = area.reduced(5.5f);
    g.setColour(clearWindowBackground_);
    g.fillRoundedRectangle(inner, 3.0f);
    g.setColour(line);
    g.drawRoundedRectangle(inner, 3.0f, 0.4f);
}

void SnvLookAndFeel::drawTitledFrame(juce::Graphics& g, juce::Rectangle<int> r, const juce::Font& font,
                                     const juce::String& title) {
    // The title's baseline lies on the top edge of r: with r at y 40 and an ascent of 12 the tab
    // starts at y 28. The frame rises 5 pixels above that, to 23, so the caller must keep this
    // space free above r.
    const juce::Rectangle<int> tab(r.getX() + 10, static_cast<int>(static_cast<float>(r.getY()) - font.getAscent()),
                                   font.getStringWidth(title), static_cast<int>(font.getHeight()));
    const auto fx = [](int v) { return static_cast<float>(v); };
    juce::Path outline;
    // The points run clockwise on screen, from the bottom left up around the raised tab, down to
    // the top of r and across. That direction makes the positive offset below shrink the shape;
    // the other way round it would grow.
    outline.startNewSubPath(fx(r.getX()), fx(r.getBottom()));
    outline.lineTo(fx(r.getX()), fx(tab.getY() - 5));
    outline.lineTo(fx(tab.getRight() + 10), fx(tab.getY() - 5));
    outline.lineTo(fx(tab.getRight() + 10), fx(r.getY()));
    outline.lineTo(fx(r.getRight()), fx(r.getY()));
    outline.lineTo(fx(r.getRight()), fx(r.getBottom()));
    // Without this the offset path would be empty, because open sub-paths are dropped.
    outline.closeSubPath();
    // The offset comes before the rounding because createOffsetPath() accepts straight lines only.
    // Moving in by half a pixel keeps the thin stroke inside the outline.
    const juce::Path frame = createOffsetPath(outline, 0.5f).createPathWithRoundedCorners(6.5f);
    g.setColour(juce::Colour(0xffffffffu));
    g.fillPath(frame);
    g.setColour(juce::Colour(0xff000000u).withMultipliedAlpha(0.5f));
    g.strokePath(frame, juce::PathStrokeType(0.4f));
    g.setColour(juce::Colour(0xff404040u));
    g.setFont(font);
    // The title goes last, since the white fill would cover it.
    g.drawText(title, tab, juce::Justification::centred, false);
}

}  // namespace qndl
