// SPDX-License-Identifier: GPL-3.0-or-later
// The placement pictures of the sound recording window (PlacementFamily,
// placementFamilies, drawFamilyTop, drawFamilyFront, drawFamilyLid and
// the microphones, head and frame): each instrument family drawn from its
// geometry at 50 px per metre in the engine's frame (x along the keys from
// A0, y from the key line to the tail, z up from the floor). Every picture
// is centred on its anchor: a canvas of odd size whose middle pixel is the
// world origin (the capsule, the head's centre, the lid's hinge), the
// views drawing the family pictures one pixel lower than the anchor (so
// world (0, 0) lies on the pixel above the middle one).
// A family with a built-in instrument takes that instrument's board
// (`fromBoard`); the others are drawn at typical sizes until they have one.
// Units: metres in, pixels out.
//     for (const PlacementFamily& f : placementFamilies()) ... drawFamilyTop(p, f);
#pragma once

#include "tools/ui_art/art_painter.h"

#include <string>
#include <vector>

namespace qndl::art {

struct PlacementFamily {
    std::string key;          // the picture family: "<key>_top.png", "<key>_front.png"
    float length = 1.5f;      // board along x
    float width = 1.4f;       // board along y (a vertical board: along z)
    float boardHeight = 0.7f; // a vertical board: its distance in front of y = 0
    float keyLineY = 0.0f;
    bool vertical = false;
    bool cutCorner = false;   // the grand's bent side: 0.8 x / L + 0.6 y / W <= 1
    bool keyboard = true;     // keys in front of the key line
    bool lid = false;         // "<key>_lid.png"
    float caseTop = 0.0f;     // height of the case's top (front view); 0: the board's height + 0.05
};

// Every family the views know, in their look-up order.
const std::vector<PlacementFamily>& placementFamilies();

// The pixel size of each picture (odd, centred on the anchor).
juce::Point<int> familyTopSize(const PlacementFamily& f);
juce::Point<int> familyFrontSize(const PlacementFamily& f);
juce::Point<int> familyLidSize(const PlacementFamily& f);

void drawFamilyTop(ArtPainter& p, const PlacementFamily& f, float w, float h);
void drawFamilyFront(ArtPainter& p, const PlacementFamily& f, float w, float h);
void drawFamilyLid(ArtPainter& p, const PlacementFamily& f, float w, float h);
void drawPlacementMic(ArtPainter& p, int number, float w, float h);
void drawHeadTop(ArtPainter& p, float w, float h);
void drawHeadFront(ArtPainter& p, float w, float h);
// The frame over both large views (the placement panel's "foreground").
void drawPlacementFrame(ArtPainter& p, float w, float h);

}  // namespace qndl::art
