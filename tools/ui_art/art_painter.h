// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing kit of the editor's art (ArtPalette, ArtPainter): the colours of
// one theme and the shapes every picture is made of, lit from the top left
// (light edges up and left, shadows down and right). Pixels; alpha 0..1.
// Failure: a colour the theme chain does not define draws opaque magenta,
// so that the pictures show it at a glance.
//     ArtPalette palette = ArtPalette::forTheme(themeColours);
//     ArtPainter paint(g, palette);
//     paint.raisedCap({0.0f, 0.0f, 28.0f, 28.0f}, palette.colour("art_cap"));
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace qndl::art {

class ArtPalette {
public:
    // Colours of one theme, after those of the themes it falls back to.
    explicit ArtPalette(std::map<juce::String, juce::Colour> colours) : colours_(std::move(colours)) {}
    juce::Colour colour(const juce::String& name) const;

private:
    std::map<juce::String, juce::Colour> colours_;
};

class ArtPainter {
public:
    ArtPainter(juce::Graphics& g, const ArtPalette& palette) : g_(g), palette_(palette) {}

    juce::Colour colour(const juce::String& name) const { return palette_.colour(name); }
    juce::Graphics& graphics() { return g_; }

    // A brushed panel with a light top edge and a dark bottom edge.
    void panel(juce::Rectangle<float> r, juce::Colour base, float radius);
    // A recess cut into a panel (grooves, fields, meter wells).
    void recess(juce::Rectangle<float> r, juce::Colour base, float radius);
    // A raised key cap with its drop shadow; lit adds an inner glow.
    void raisedCap(juce::Rectangle<float> r, juce::Colour base, float radius, bool lit = false);
    // An engraved line of text: dark cut, light lower lip.
    void engravedText(const juce::String& text, juce::Rectangle<float> r, float size,
                      juce::Justification justification, juce::Colour colour, bool bold = false);
    void text(const juce::String& text, juce::Rectangle<float> r, float size, juce::Justification justification,
              juce::Colour colour, bool bold = false);
    // A glyph path filled with a light shadow below it.
    void glyph(const juce::Path& path, juce::Colour colour);
    void strokedGlyph(const juce::Path& path, juce::Colour colour, float thickness);

    static juce::Font font(float size, bool bold);

private:
    juce::Graphics& g_;
    const ArtPalette& palette_;
};

}  // namespace qndl::art
