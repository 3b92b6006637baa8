// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing routines shared by the hand-drawn panels: the selection of a list
// row, a rectangle with four separately rounded corners, and a polygon
// moved inwards (or outwards) by a distance. Pixels.
// Threads: message
// Failure: createOffsetPath of a path with curves ends the process.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

// Grey veil over the row at y; a rowHeight of 0 takes the list's own.
void drawListRowSelection(juce::Graphics& g, juce::ListBox& list, int y, int rowHeight);

// One closed, clockwise sub-path; a radius of 0 makes a sharp corner.
void addRoundedRectangle(juce::Path& path, float x, float y, float w, float h, float topLeft, float topRight,
                         float bottomLeft, float bottomRight);

// One closed, clockwise rounded box with an arrow on one edge (side 0 top,
// 1 left, 2 bottom, 3 right): the arrow's base of arrowWidth is centred at
// arrowPosition (0..1) along that edge, its point at tip.
void addBubbleOutline(juce::Path& path, juce::Rectangle<float> body, float cornerSize, juce::Point<float> tip,
                      int side, float arrowPosition, float arrowWidth);

// Every closed sub-path of straight lines with each edge moved to its right
// (on screen) by distance: a clockwise outline shrinks for a positive one.
// Sub-paths that are never closed give nothing.
juce::Path createOffsetPath(const juce::Path& path, float distance);

}  // namespace qndl
