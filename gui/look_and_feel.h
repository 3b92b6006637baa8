// SPDX-License-Identifier: GPL-3.0-or-later
// The program's look and feel (SnvLookAndFeel): one shared, reference
// counted instance installed as JUCE's default while it lives, drawing the
// standard widgets our way, taking menu and widget colours from the current
// theme, holding the window-button pictures, and offering the shared panel
// drawings (rounded box, panel background, titled frame).
// Sizes in pixels; colours ARGB.
// Threads: message
// Retain and release run under the process-wide mutex.
// Failure: getInstance() without an instance, a theme applied off the
// message thread, or a broken guard word ends the process.
//     SnvLookAndFeel::retainInstance();      // editor start-up
//     SnvLookAndFeel::getInstance()->drawRoundedBox(g, r, fill, outline);
//     SnvLookAndFeel::releaseInstance();     // JUCE's own look and feel again
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace qndl {

class XUIDescription;

class SnvLookAndFeel : public juce::LookAndFeel_V2 {
public:
    static void retainInstance();
    static void releaseInstance();
    static SnvLookAndFeel* getInstance();
    static bool hasInstance();

    // Takes the colours of the description's current theme; the theme
    // applied last is not applied again.
    void applyTheme(XUIDescription* description);
    juce::String getAppliedThemeName() const { return themeName_; }
    juce::Colour getClearWindowBackground() const { return clearWindowBackground_; }
    juce::Colour getWidgetTint() const { return widgetTint_; }

    // An image button of the attach picture, or null when it is missing.
    juce::ImageButton* createAttachButton();

    void drawRoundedBox(juce::Graphics& g, juce::Rectangle<int> r, juce::Colour fill, juce::Colour outline);
    void drawPanelBackground(juce::Graphics& g, juce::Rectangle<int> r);
    void drawTitledFrame(juce::Graphics& g, juce::Rectangle<int> r, const juce::Font& font, const juce::String& title);

    // Shared recipes, public for the toolkit's own drawings.
    static juce::Colour createBaseColour(juce::Colour colour, bool hasFocus, bool isMouseOver, bool isButtonDown);
    static void drawButtonShape(juce::Graphics& g, float x, float y, float w, float h, juce::Colour colour,
                                bool isMouseOver, bool isButtonDown, bool isEnabled, bool hasFocus, bool connectedLeft,
                                bool connectedRight, bool connectedTop, bool connectedBottom);
    static void drawTickCircle(juce::Graphics& g, float x, float y, float diameter, juce::Colour colour,
                               float outlineWidth);
    // A balloon's bubble with its arrow at the tip: the side follows from
    // where the tip lies against the box (on a left or right edge counts as
    // above or below). Colours are the look and feel's tooltip colours.
    static void drawBalloonBubble(juce::Graphics& g, juce::LookAndFeel& colours, float tipX, float tipY, float boxX,
                                  float boxY, float boxW, float boxH);
    static juce::TextLayout createTooltipTextLayout(const juce::String& text);
    // Width and height of a tooltip box for the text.
    static juce::Rectangle<int> getTooltipSize(const juce::String& text);
    // A toggle button's tick area (square side) and where its text starts,
    // for a button of the given height.
    struct ToggleLayout {
        int tick;
        int textStart;
    };
    static ToggleLayout toggleLayout(int height);

    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool isMouseOver,
                              bool isButtonDown) override;
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool isMouseOver, bool isButtonDown) override;
    void drawTickBox(juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool isEnabled,
                     bool isMouseOver, bool isButtonDown) override;
    int getDefaultScrollbarWidth() override { return 12; }
    void fillTextEditorBackground(juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline(juce::Graphics&, int width, int height, juce::TextEditor&) override;
    juce::Button* createFileBrowserGoUpButton() override;
    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void drawMenuBarBackground(juce::Graphics&, int width, int height, bool isMouseOverBar,
                               juce::MenuBarComponent&) override;
    juce::Font getMenuBarFont(juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    void drawComboBox(juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                      int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
    void drawLinearSlider(juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                          float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Label* createSliderTextBox(juce::Slider&) override;
    juce::Rectangle<int> getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                          juce::Rectangle<int> parentArea) override;
    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;
    juce::Button* createDocumentWindowButton(int buttonType) override;

private:
    SnvLookAndFeel();
    ~SnvLookAndFeel() override;
    juce::ImageButton* createWindowButton(const juce::Image& picture) const;

    static constexpr uint32_t kAlive = 0x28273327u;
    static constexpr uint32_t kDead = 0xd7273327u;
    int references_ = 0;
    uint32_t guard_ = kAlive;
    juce::Font menuFont_;
    juce::String themeName_;
    juce::Colour clearWindowBackground_{0x00000000u};
    juce::Colour widgetTint_{0x00000000u};
    juce::Image* closePicture_ = nullptr;     // the picture cache's
    juce::Image* minimisePicture_ = nullptr;  // the picture cache's
    juce::Image* attachPicture_ = nullptr;    // the picture cache's
};

}  // namespace qndl
