// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui_art/art_painter.h"

namespace qndl::art {

// Looks up theme colours by name and paints the surfaces, text and glyphs that pictures are
// composed of. A surface is layered back to front: shadow if it has one, vertical gradient, then
// edge lines half a pixel inside so that they fill whole pixels. Text and glyph relief comes from
// a copy one pixel lower, painted first. The methods share one Graphics and leave its colour,
// gradient or font changed, so a caller sets its own before drawing directly.
juce::Colour ArtPalette::colour(const juce::String& name) const {
    const auto it = colours_.find(name);
    return it == colours_.end() ? juce::Colour(0xffff00ffu) : it->second;
}

juce::Font ArtPainter::font(float size, bool bold) {
    return juce::Font("DejaVu Sans", size, bold ? juce::Font::bold : juce::Font::plain);
}

void ArtPainter::panel(juce::Rectangle<float> r, juce::Colour base, float radius) {
    g_.setGradientFill(juce::ColourGradient(base.brighter(0.18f), r.getX(), r.getY(), base.darker(0.22f), r.getX(),
                                            r.getBottom(), false));
    g_.fillRoundedRectangle(r, radius);
    // Fine horizontal brushing, the same on every run.
    for (float y = r.getY() + 2.0f; y < r.getBottom() - 2.0f; y += 3.0f) {
        // The shade depends on the absolute row, not on chance. For a panel at y = 0 the rows 2, 5
        // and 8 give alphas 0.024, 0.024 and 0.018.
        const int step = static_cast<int>(y) % 7;
        g_.setColour(juce::Colours::white.withAlpha(0.012f + 0.006f * static_cast<float>(step % 3)));
        g_.fillRect(r.getX() + 1.0f, y, r.getWidth() - 2.0f, 1.0f);
    }
    g_.setColour(juce::Colours::white.withAlpha(0.28f));
    // The edge lines stop a radius short of each side, so they don't cross the rounded corners.
    g_.drawLine(r.getX() + radius, r.getY() + 0.5f, r.getRight() - radius, r.getY() + 0.5f, 1.0f);
    g_.setColour(juce::Colours::black.withAlpha(0.45f));
    g_.drawLine(r.getX() + radius, r.getBottom() - 0.5f, r.getRight() - radius, r.getBottom() - 0.5f, 1.0f);
    g_.setColour(juce::Colours::black.withAlpha(0.35f));
    g_.drawRoundedRectangle(r.reduced(0.5f), radius, 1.0f);
}

void ArtPainter::recess(juce::Rectangle<float> r, juce::Colour base, float radius) {
    // Dark above and light below, the reverse of panel, is what makes the area read as sunken.
    g_.setGradientFill(juce::ColourGradient(base.darker(0.35f), r.getX(), r.getY(), base.brighter(0.05f), r.getX(),
                                            r.getBottom(), false));
    g_.fillRoundedRectangle(r, radius);
    g_.setColour(juce::Colours::black.withAlpha(0.5f));
    g_.drawLine(r.getX() + radius, r.getY() + 0.5f, r.getRight() - radius, r.getY() + 0.5f, 1.0f);
    g_.setColour(juce::Colours::white.withAlpha(0.16f));
    g_.drawLine(r.getX() + radius, r.getBottom() - 0.5f, r.getRight() - radius, r.getBottom() - 0.5f, 1.0f);
}

void ArtPainter::raisedCap(juce::Rectangle<float> r, juce::Colour base, float radius, bool lit) {
    g_.setColour(juce::Colours::black.withAlpha(0.35f));
    g_.fillRoundedRectangle(r.translated(1.0f, 1.5f).reduced(0.5f), radius);
    // The cap gives up 1 pixel at the right and 1.5 at the bottom, where the shadow shows. Marks
    // drawn on a cap must be centred on this smaller face: a 28 x 28 box has a face of 27 x 26.5.
    const juce::Rectangle<float> cap = r.withTrimmedRight(1.0f).withTrimmedBottom(1.5f);
    g_.setGradientFill(juce::ColourGradient(base.brighter(0.3f), cap.getX(), cap.getY(), base.darker(0.25f),
                                            cap.getX(), cap.getBottom(), false));
    g_.fillRoundedRectangle(cap, radius);
    if (lit) {
        const juce::Colour glow = colour("art_accent");
        // A radial gradient, strongest in the middle and fully clear at the distance of the
        // corner.
        g_.setGradientFill(juce::ColourGradient(glow.withAlpha(0.55f), cap.getCentreX(), cap.getCentreY(),
                                                glow.withAlpha(0.0f), cap.getX(), cap.getY(), true));
        g_.fillRoundedRectangle(cap.reduced(1.0f), radius);
        g_.setColour(glow.withAlpha(0.8f));
        g_.drawRoundedRectangle(cap.reduced(1.0f), radius, 1.0f);
    }
    g_.setColour(juce::Colours::white.withAlpha(0.35f));
    g_.drawLine(cap.getX() + radius, cap.getY() + 0.5f, cap.getRight() - radius, cap.getY() + 0.5f, 1.0f);
    g_.setColour(juce::Colours::black.withAlpha(0.55f));
    g_.drawRoundedRectangle(cap.reduced(0.5f), radius, 1.0f);
}

void ArtPainter::text(const juce::String& text, juce::Rectangle<float> r, float size,
                      juce::Justification justification, juce::Colour colour, bool bold) {
    g_.setFont(font(size, bold));
    g_.setColour(colour);
    g_.drawText(text, r, justification, false);
}

void ArtPainter::engravedText(const juce::String& text, juce::Rectangle<float> r, float size,
                              juce::Justification justification, juce::Colour colour, bool bold) {
    // The parameter named text hides the method, hence this->. The light copy goes first so that
    // the real line covers it.
    this->text(text, r.translated(0.0f, 1.0f), size, justification, juce::Colours::white.withAlpha(0.14f), bold);
    this->text(text, r, size, justification, colour, bold);
}

void ArtPainter::glyph(const juce::Path& path, juce::Colour colour) {
    g_.setColour(juce::Colours::black.withAlpha(0.45f));
    g_.fillPath(path, juce::AffineTransform::translation(0.0f, 1.0f));
    g_.setColour(colour);
    g_.fillPath(path);
}

void ArtPainter::strokedGlyph(const juce::Path& path, juce::Colour colour, float thickness) {
    juce::Path stroked;
    // Turns the line into a filled outline, so that glyph can give it the same shadow as a solid
    // shape.
    juce::PathStrokeType(thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath(stroked, path);
    glyph(stroked, colour);
}

}  // namespace qndl::art
