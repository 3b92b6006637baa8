// SPDX-License-Identifier: GPL-3.0-or-later
// What the note edit windows draw alike: a bevelled box (the control-note
// handles), a bar whose last pixel row is drawn at the opacity of the
// height's fraction, the value tag of the main line, a text tag on a dark
// box, the window's background stretched to any size (extra columns taken
// from columns 80 and w - 80, extra rows from row h / 2), and note names
// ("C3" for note 60). Pixels.
// Threads: message
//     drawFractionalBar(g, gold, bar.x0, lineY, bar.x1 - bar.x0, valueY - lineY);
//     background = stretchBackground(section.standardPicture(), getWidth(), getHeight());
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace qndl {

// Fills the box; when both sides are at least 4 pixels, also a highlight of
// the colour brightened by 0.4 at half opacity over its top-left third.
void drawBevelledBar(juce::Graphics& g, juce::Colour colour, int x, int y, int w, int h);

// A bar of width w from row y, down for a positive height and up for a
// negative one, over the height's whole pixels, then one more row at the
// opacity of its fractional part.
void drawFractionalBar(juce::Graphics& g, juce::Colour colour, int x, int y, int w, float h);

// White 10-point text on a black rounded box at 40 % opacity, its baseline
// below y (below) or above it.
void drawValueTag(juce::Graphics& g, int x, int y, bool below, const juce::String& text);

// The text justified in the box over its own bounds widened by 2 pixels,
// on black at 30 % opacity.
void drawTextTag(juce::Graphics& g, const juce::Font& font, juce::Colour colour, const juce::String& text, int x,
                 int y, int w, int h, juce::Justification justification);

// The picture at width x height: wider repeats column 80 (half the extra
// width) and column w - 80 (the other half, the odd pixel with it); higher
// repeats row h / 2; smaller cuts right and bottom. The repeated column and
// row are clamped into a picture narrower than 161 pixels. An empty picture
// gives an empty one.
juce::Image stretchBackground(const juce::Image& picture, int width, int height);

// "C3" for 60: the pitch class of round(note) and round(note) / 12 - 2.
std::string noteName(float note);

}  // namespace qndl
