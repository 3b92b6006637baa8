// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui_gallery/gallery_previews.h"

#include "gui/xui_description.h"

#include <algorithm>

namespace qndl {

// Draws still pictures of a slider and of a keyboard from the layout's own images. The
// constructors look up the pictures and take their bounds from the layout element, and paint draws
// what was found, passing over a missing picture. On the keyboard, keyRectangle places each key,
// and the pressed state of a neighbouring key helps to choose which column of the strip is copied.
SliderPreview::SliderPreview(const XUIElement& element) : ThemeListener(element), element_(element) {
    background_ = element_.getStateImage("background", "standard", {}, false);
    const XUIElement knob = element_.getChildByType("button");
    if (!knob.isEmpty()) {
        knob_ = knob.getStateImage("option", "standard", {}, false);
        knobAt_ = knob.getBounds().getPosition();
    }
    setBounds(element_.getBounds());
    setName(element_.getId());
}

void SliderPreview::themeChanged() {
    const XUITheme& theme = getThemeDescription()->getCurrentTheme();
    knob_.updateForTheme(theme);
    repaint();
}

void SliderPreview::paint(juce::Graphics& g) {
    if (background_.hasPicture()) g.drawImageAt(*background_.picture, 0, 0);
    if (knob_.hasPicture()) g.drawImageAt(*knob_.picture, knobAt_.x, knobAt_.y);
}

bool KeysPreview::isBlack(int note) {
    const int pitch = note % 12;
    return pitch == 1 || pitch == 3 || pitch == 6 || pitch == 8 || pitch == 10;
}

// Counts the white keys from note 21 up to the note, 11 pixels each, starting at x = 10. Note 60
// has 23 white keys below it and starts at 10 + 23 * 11 = 263. A black key starts 4 pixels left of
// the next white key, so note 61 starts at 274 - 4 = 270.
juce::Rectangle<int> KeysPreview::keyRectangle(int note) {
    int whiteX = 10;
    for (int n = 21; n < note; ++n)
        if (!isBlack(n)) whiteX += 11;
    return isBlack(note) ? juce::Rectangle<int>(whiteX - 4, 0, 8, 50) : juce::Rectangle<int>(whiteX, 0, 11, 70);
}

KeysPreview::KeysPreview(const XUIElement& keyboardSection, std::vector<int> heldNotes)
    : ThemeListener(keyboardSection), held_(std::move(heldNotes)) {
    strip_ = keyboardSection.getNamedImage("keys", false);
    setBounds(keyboardSection.getBounds().withPosition(0, 0));
    setInterceptsMouseClicks(false, false);
}

void KeysPreview::themeChanged() {
    strip_.updateForTheme(getThemeDescription()->getCurrentTheme());
    repaint();
}

void KeysPreview::paint(juce::Graphics& g) {
    if (!strip_.hasPicture()) return;
    const juce::Image& strip = *strip_.picture;
    const auto held = [this](int note) { return std::find(held_.begin(), held_.end(), note) != held_.end(); };
    const auto lowerWhite = [](int note) {
        do --note;
        while (note >= 21 && isBlack(note));
        return note;
    };
    const auto draw = [&](int sourceX, int width, int height, juce::Rectangle<int> key) {
        g.drawImage(strip, key.getX(), key.getY(), width, height, sourceX, 0, width, height);
    };
    for (int note = 21; note <= 108; ++note) {
        if (isBlack(note)) continue;
        // With 60 and 62 held, 60 takes column 26 because 59 is up, and 62 takes column 37 because
        // 60 is down too. For note 21 lowerWhite gives 20, which is below the keyboard.
        const int source = !held(note) ? 15 : (held(lowerWhite(note)) ? 37 : 26);
        draw(source, 11, 70, keyRectangle(note));
    }
    // Black keys need a pass of their own after the white ones, as they overlap them and would be
    // painted over.
    for (int note = 21; note <= 108; ++note) {
        if (!isBlack(note)) continue;
        // The key above a black key is a white one, so note + 1 needs no search. With 62 held, a
        // free 61 takes column 77.
        const int source = held(note) ? 66 : (held(note + 1) ? 77 : 55);
        draw(source, 11, 45, keyRectangle(note));
    }
}

}  // namespace qndl
