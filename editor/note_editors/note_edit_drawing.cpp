// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/note_editors/note_edit_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace qndl {

// Fills the rectangle, then lays a lighter, half-transparent patch one pixel in from the top left
// corner. Bars under 4 pixels in either direction stay flat: at 4 by 4 the patch is a single
// pixel, and a narrower width would round w / 3 to 0 once the inset is taken.
void drawBevelledBar(juce::Graphics& g, juce::Colour colour, int x, int y, int w, int h) {
    g.setColour(colour);
    g.fillRect(x, y, w, h);
    if (w >= 4 && h >= 4) {
        g.setColour(colour.brighter(0.4f).withMultipliedAlpha(0.5f));
        g.fillRect(x + 1, y + 1, w / 3, (h + 1) / 3);
    }
}

// The sign of h gives the direction from y: positive grows down starting at row y, negative grows
// up ending at row y - 1, so the two never share a row. The part of a pixel left over becomes one
// more row at the far end, with the fraction as its opacity. For h = -2.25, rows y - 2 and y - 1
// are solid and row y - 3 is drawn at a quarter.
void drawFractionalBar(juce::Graphics& g, juce::Colour colour, int x, int y, int w, float h) {
    const float size = std::fabs(h);
    const int whole = static_cast<int>(size);
    const float fraction = size - static_cast<float>(whole);
    g.setColour(colour);
    if (h >= 0.0f) {
        g.fillRect(x, y, w, whole);
        if (fraction > 0.0f) {
            g.setColour(colour.withMultipliedAlpha(fraction));
            g.fillRect(x, y + whole, w, 1);
        }
    } else {
        g.fillRect(x, y - whole, w, whole);
        if (fraction > 0.0f) {
            g.setColour(colour.withMultipliedAlpha(fraction));
            g.fillRect(x, y - whole - 1, w, 1);
        }
    }
}

void drawValueTag(juce::Graphics& g, int x, int y, bool below, const juce::String& text) {
    const juce::Font font(10.0f, juce::Font::plain);
    const float ascent = font.getAscent(), descent = font.getDescent();
    // Places the plate's top at y + 2 when below, or its bottom at y - 1 when above, as the plate
    // spans ascent plus descent around the baseline.
    const float baseline = below ? static_cast<float>(y) + ascent + 2.0f : static_cast<float>(y) - 1.0f - descent;
    const float width = static_cast<float>(font.getStringWidth(text));
    g.setColour(juce::Colours::black.withAlpha(0.4f));
    g.fillRoundedRectangle(static_cast<float>(x) - 2.0f, baseline - ascent, width + 4.0f, font.getHeight(), 3.0f);
    g.setColour(juce::Colours::white);
    g.setFont(font);
    g.drawSingleLineText(text, x, static_cast<int>(std::lround(baseline)));
}

void drawTextTag(juce::Graphics& g, const juce::Font& font, juce::Colour colour, const juce::String& text, int x,
                 int y, int w, int h, juce::Justification justification) {
    juce::GlyphArrangement glyphs;
    // The layout applies the justification only horizontally, within w; lines start at the top of
    // the box and are moved vertically once their real height is known.
    glyphs.addJustifiedText(font, text, static_cast<float>(x), static_cast<float>(y) + font.getAscent(),
                            static_cast<float>(w), justification);
    juce::Rectangle<float> bounds = glyphs.getBoundingBox(0, -1, true);
    // Bottom and centred text is shifted by the measured bounds; other flags leave it at the top.
    const float shift = justification.testFlags(juce::Justification::bottom)
                            ? static_cast<float>(y + h) - bounds.getBottom()
                            : (justification.testFlags(juce::Justification::verticallyCentred)
                                   ? static_cast<float>(y) + (static_cast<float>(h) - bounds.getHeight()) / 2 - bounds.getY()
                                   : 0.0f);
    glyphs.moveRangeOfGlyphs(0, -1, 0.0f, shift);
    bounds = bounds.translated(0.0f, shift);
    g.setColour(juce::Colours::black.withAlpha(0.3f));
    g.fillRoundedRectangle(bounds.expanded(2.0f, 0.0f), 3.0f);
    g.setColour(colour);
    glyphs.draw(g);
}

juce::Image stretchBackground(const juce::Image& picture, int width, int height) {
    if (!picture.isValid() || width <= 0 || height <= 0) return {};
    const int w = picture.getWidth(), h = picture.getHeight();
    // Columns 80 pixels from either side and the middle row are the ones repeated, so corners keep
    // their size. The clamps keep the indices valid for pictures narrower than that.
    const int left = std::clamp(80, 0, w - 1), right = std::clamp(w - 80, 0, w - 1), middle = h / 2;
    std::vector<int> columns;
    columns.reserve(static_cast<size_t>(width));
    // A 200 pixel picture drawn 301 wide has 101 extra: column 80 gets 50 more copies and column
    // 120 gets 51, the odd one going right. A smaller target gets no copies and is cropped at the
    // right.
    const int extra = std::max(0, width - w);
    for (int c = 0; c < w && static_cast<int>(columns.size()) < width; ++c) {
        columns.push_back(c);
        const int repeats = c == left ? extra / 2 : 0;
        for (int k = 0; k < repeats; ++k) columns.push_back(c);
        if (c == right) {
            for (int k = 0; k < (extra + 1) / 2; ++k) columns.push_back(c);
        }
    }
    columns.resize(static_cast<size_t>(std::min<int>(width, static_cast<int>(columns.size()))));
    std::vector<int> rows;
    rows.reserve(static_cast<size_t>(height));
    for (int r = 0; r < h; ++r) {
        rows.push_back(r);
        if (r == middle)
            for (int k = 0; k < height - h; ++k) rows.push_back(r);
    }
    // Cuts the surplus rows at the bottom when the target is lower than the picture.
    rows.resize(static_cast<size_t>(std::min<int>(height, static_cast<int>(rows.size()))));
    // The pixel casts below need ARGB data, whatever format the picture came in.
    const juce::Image source = picture.convertedToFormat(juce::Image::ARGB);
    juce::Image out(juce::Image::ARGB, width, height, true);
    const juce::Image::BitmapData src(source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst(out, juce::Image::BitmapData::writeOnly);
    const size_t rowBytes = columns.size() * sizeof(juce::PixelARGB);
    for (size_t y = 0; y < rows.size(); ++y) {
        auto* to = reinterpret_cast<juce::PixelARGB*>(dst.getLinePointer(static_cast<int>(y)));
        // Copies of the middle row are adjacent, so the finished row above can be reused whole.
        if (y > 0 && rows[y] == rows[y - 1]) {
            std::memcpy(to, dst.getLinePointer(static_cast<int>(y) - 1), rowBytes);
            continue;
        }
        const auto* from = reinterpret_cast<const juce::PixelARGB*>(src.getLinePointer(rows[y]));
        for (size_t x = 0; x < columns.size(); ++x) to[x] = from[columns[x]];
    }
    return out;
}

// Rounds to the nearest key and counts octaves so that 60 is C3; 61.4 becomes 61, C#3.
std::string noteName(float note) {
    static const char* const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    const int n = static_cast<int>(std::lround(note));
    // The second modulo keeps the table index in 0..11 for negative keys, as -1 % 12 is -1 in C++.
    const int pitchClass = ((n % 12) + 12) % 12;
    return std::string(kNames[pitchClass]) + std::to_string(n / 12 - 2);
}

}  // namespace qndl
