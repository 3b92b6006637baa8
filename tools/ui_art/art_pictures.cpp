// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui_art/art_pictures.h"

#include "gui/colour_parse.h"
#include "tools/ui_art/art_painter.h"
#include "tools/ui_art/placement_art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

namespace qndl::art {
namespace {

using Colours = std::map<juce::String, juce::Colour>;
using Draw = std::function<void(ArtPainter&, float w, float h)>;

// Draws the editor's pictures in the colours of six themes and writes them as PNG files.
// drawUiFolder copies the source folder, resolves a theme's colours through its fallback chain,
// and renders the entries of allPictures whose names pictureNames lists for that theme. An entry
// pairs a file name and pixel size with a draw function, which gets a painter bound to the
// palette, so one function serves every theme. Names tie the parts together: a name listed for a
// theme but absent from allPictures produces no file and no error.
struct Picture {
    // File name with its extension, compared literally with the names from pictureNames.
    std::string name;
    // Size in pixels. writePicture makes the image this large and passes the same numbers to draw,
    // yet many draw functions also hold fixed coordinates, so a new size usually means checking
    // those too.
    int width;
    int height;
    // Called once per theme that wants the picture, long after the table was built, so it must own
    // whatever it captures.
    Draw draw;
};

// Every theme folder's own pictures beyond "default"; the rest comes
// through the fallbacks.
const std::map<std::string, std::vector<std::string>>& themeOwnPictures() {
    // "default" has no entry here, since pictureNames answers for it before looking. Placement
    // pictures are not listed either; they are added to every theme there.
    static const std::map<std::string, std::vector<std::string>> own = {
        {"electric", {"main_bg.png", "toolbar_bg.png", "logo.png"}},
        {"celesta", {"main_bg.png", "toolbar_bg.png", "logo.png"}},
        {"vibra", {"main_bg.png", "logo.png"}},
        {"pianoforte", {"main_bg.png", "toolbar_bg.png", "logo.png"}},
        {"clavinet", {"main_bg.png", "logo.png"}},
    };
    return own;
}

// Which theme each theme takes its missing colours from (as its layout
// fallback does).
const std::map<std::string, std::string> kColourFallback = {
    {"electric", "default"}, {"celesta", "default"}, {"vibra", "celesta"},
    {"pianoforte", "default"}, {"clavinet", "electric"},
};

// The whole picture as a rectangle, for shapes that fill it.
juce::Rectangle<float> box(float w, float h) { return {0.0f, 0.0f, w, h}; }

// Main window geometry, shared by its background and the layout: captions
// and plates sit where the layout places the controls.
void drawMain(ArtPainter& p, float w, float h) {
    // Radius 0, because this panel fills the picture to its edges and rounded corners would leave
    // clear pixels.
    p.panel(box(w, h), p.colour("art_panel"), 0.0f);
    // Group wells.
    p.recess({8.0f, 50.0f, 216.0f, 96.0f}, p.colour("art_panel"), 5.0f);
    p.recess({8.0f, 150.0f, 216.0f, 104.0f}, p.colour("art_panel"), 5.0f);
    p.recess({230.0f, 50.0f, 192.0f, 130.0f}, p.colour("art_panel"), 5.0f);
    const juce::Colour caption = p.colour("art_caption");
    p.engravedText("Volume", {24.0f, 54.0f, 120.0f, 14.0f}, 10.5f, juce::Justification::centredLeft, caption);
    p.engravedText("Dynamics", {24.0f, 98.0f, 120.0f, 14.0f}, 10.5f, juce::Justification::centredLeft, caption);
    p.engravedText("Output level", {244.0f, 52.0f, 160.0f, 12.0f}, 9.5f, juce::Justification::centredLeft, caption);
    // Caption boxes are 56 wide at a pitch of 52, so neighbours overlap by 4 pixels. The last one
    // ends at 10 + 156 + 56 = 222, inside the well that ends at 224.
    const char* pedals[] = {"Soft", "Harmonic", "Sostenuto", "Sustain"};
    for (int i = 0; i < 4; ++i)
        p.engravedText(pedals[i], {10.0f + 52.0f * static_cast<float>(i), 238.0f, 56.0f, 12.0f}, 8.5f,
                       juce::Justification::centred, caption);
    // The effects page's place.
    p.recess({230.0f, 184.0f, 192.0f, 70.0f}, p.colour("art_panel"), 5.0f);
}

void drawToolbar(ArtPainter& p, float w, float h) {
    p.panel(box(w, h), p.colour("art_toolbar"), 0.0f);
    // The groove covers x 4 to 548 of the 640 pixels; the rest of the strip stays plain panel.
    p.recess({4.0f, 5.0f, 544.0f, 34.0f}, p.colour("art_toolbar"), 6.0f);
}

void drawLogo(ArtPainter& p, float w, float h) {
    // The first 22 pixels stay free for the mark drawn below, whose line reaches x = 19.
    p.engravedText("LUMO", box(w, h).withTrimmedLeft(22.0f), 17.0f, juce::Justification::centredLeft,
                   p.colour("art_plate_text"), true);
    // A small lit hammer-on-string mark.
    juce::Path mark;
    mark.addEllipse(3.0f, 7.0f, 14.0f, 14.0f);
    p.glyph(mark, p.colour("art_accent"));
    juce::Path string;
    // Runs through the middle of the disc, which is centred at (10, 14), and sticks out 2 pixels
    // on either side. It is drawn after the disc so that it crosses in front.
    string.startNewSubPath(1.0f, 14.0f);
    string.lineTo(19.0f, 14.0f);
    p.strokedGlyph(string, p.colour("art_panel").darker(0.5f), 1.5f);
}

// Toolbar glyphs, drawn on a 28 x 28 cap.
juce::Path toolGlyph(const std::string& tool) {
    // Glyphs sit around (13.5, 13), about the middle of the cap face that drawTool leaves. A name
    // without a branch returns an empty path, which draws as a bare cap.
    juce::Path path;
    if (tool == "back") {
        path.addTriangle(9.0f, 13.0f, 17.0f, 7.5f, 17.0f, 18.5f);
    } else if (tool == "forward") {
        path.addTriangle(18.0f, 13.0f, 10.0f, 7.5f, 10.0f, 18.5f);
    } else if (tool == "save") {
        path.addRoundedRectangle(8.0f, 7.0f, 11.0f, 12.0f, 1.0f);
        // Even-odd filling makes the two rectangles inside the body into holes through which the
        // cap shows. With the default winding they could vanish into the solid shape.
        path.setUsingNonZeroWinding(false);
        path.addRectangle(10.5f, 8.0f, 6.0f, 3.5f);
        path.addRectangle(10.0f, 14.0f, 7.0f, 4.0f);
    } else if (tool == "edit") {
        for (int i = 0; i < 3; ++i) path.addRoundedRectangle(8.0f, 8.0f + 4.0f * static_cast<float>(i), 11.0f, 2.0f, 1.0f);
    } else if (tool == "options") {
        for (int i = 0; i < 8; ++i) {
            // One tooth above the centre, repeated eight times at steps of 0.785398 radians (45
            // degrees) around (13.5, 13), the centre of the disc below.
            juce::Path tooth;
            tooth.addRectangle(12.5f, 5.5f, 2.0f, 3.0f);
            path.addPath(tooth, juce::AffineTransform::rotation(static_cast<float>(i) * 0.785398f, 13.5f, 13.0f));
        }
        path.addEllipse(8.0f, 7.5f, 11.0f, 11.0f);
        // Lets the 4-pixel circle in the middle stay open as the hub; it shares its centre with
        // the disc.
        path.setUsingNonZeroWinding(false);
        path.addEllipse(11.5f, 11.0f, 4.0f, 4.0f);
    }
    return path;
}

void drawTool(ArtPainter& p, float w, float h, const std::string& tool, bool lit) {
    p.raisedCap(box(w, h).reduced(1.0f), p.colour("art_cap"), 4.0f, lit);
    const juce::Colour ink = lit ? p.colour("art_cap_text_lit") : p.colour("art_cap_text");
    // Matches the face that raisedCap leaves. A 28 x 28 picture reduced by 1 spans 1 to 27, and
    // losing 1 at the right and 1.5 at the bottom leaves 25 x 24.5, so text centred in it looks
    // centred on the cap.
    const juce::Rectangle<float> face(1.0f, 1.0f, w - 3.0f, h - 3.5f);
    if (tool == "help") {
        p.text("?", face, 15.0f, juce::Justification::centred, ink, true);
    } else if (tool == "abcopy") {
        p.text("A>B", face, 8.5f, juce::Justification::centred, ink, true);
    } else if (tool == "abswitch") {
        // The letter itself carries the state: A when off, B when on.
        p.text(lit ? "B" : "A", face, 13.0f, juce::Justification::centred, ink, true);
    } else if (tool == "freeze") {
        juce::Path flake;
        // Three full-length lines turned by 1.0472 radians (60 degrees) each give six points,
        // because every line passes through the centre.
        for (int i = 0; i < 3; ++i) {
            juce::Path arm;
            arm.startNewSubPath(13.5f, 6.5f);
            arm.lineTo(13.5f, 19.5f);
            flake.addPath(arm, juce::AffineTransform::rotation(static_cast<float>(i) * 1.0472f, 13.5f, 13.0f));
        }
        p.strokedGlyph(flake, ink, 1.6f);
    } else if (tool == "undo" || tool == "redo") {
        juce::Path arc;
        // Angles count clockwise from the top, so -1.9 to 1.9 radians is an arc of about 218
        // degrees over the top, open below. The arrow head covers its left end.
        arc.addCentredArc(13.5f, 14.0f, 5.5f, 5.0f, 0.0f, -1.9f, 1.9f, true);
        juce::Path head;
        head.addTriangle(5.0f, 11.5f, 11.0f, 9.5f, 8.5f, 15.0f);
        if (tool == "redo") {
            // Mirrors around x = 13.5, turning x into 27 - x: the head's tip moves from 5 to 22.
            // Arc and head must be flipped alike to stay joined.
            arc.applyTransform(juce::AffineTransform::scale(-1.0f, 1.0f, 13.5f, 0.0f));
            head.applyTransform(juce::AffineTransform::scale(-1.0f, 1.0f, 13.5f, 0.0f));
        }
        p.strokedGlyph(arc, ink, 2.0f);
        p.glyph(head, ink);
    } else {
        // Tools with plain filled glyphs end up here, and so does an unknown name, which gets the
        // cap alone.
        p.glyph(toolGlyph(tool), ink);
    }
}

void drawPresetButton(ArtPainter& p, float w, float h) {
    p.recess(box(w, h), p.colour("art_field"), 4.0f);
    juce::Path arrow;
    // Horizontal positions count from the right edge, so the arrow keeps its margin if the width
    // changes; the rows are fixed for a height of 28.
    arrow.addTriangle(w - 14.0f, 12.0f, w - 6.0f, 12.0f, w - 10.0f, 17.0f);
    p.glyph(arrow, p.colour("art_caption"));
}

void drawHourglass(ArtPainter& p, float w, float h) {
    juce::Path glass;
    // The outline runs across the top, down the right side through the neck, across the bottom and
    // back up the left. The neck is 2 pixels wide: x 7 and x 5 at y = 8 in the 12 x 16 picture.
    glass.startNewSubPath(1.0f, 1.0f);
    glass.lineTo(w - 1.0f, 1.0f);
    glass.lineTo(w / 2.0f + 1.0f, h / 2.0f);
    glass.lineTo(w - 1.0f, h - 1.0f);
    glass.lineTo(1.0f, h - 1.0f);
    glass.lineTo(w / 2.0f - 1.0f, h / 2.0f);
    glass.closeSubPath();
    p.glyph(glass, p.colour("art_accent"));
}

void drawForbidden(ArtPainter& p, float w, float h) {
    juce::Path sign;
    sign.addEllipse(1.0f, 1.0f, w - 2.0f, h - 2.0f);
    // A fixed red with a white bar, so the sign looks the same in every theme.
    p.glyph(sign, juce::Colour(0xffc83c32u));
    juce::Path bar;
    bar.addRectangle(3.5f, h / 2.0f - 1.5f, w - 7.0f, 3.0f);
    p.glyph(bar, juce::Colours::white);
}

// A pedal seen from the player, pressed down step of 3 (0 at rest): the
// foot plate sinks, its lit top face shortens as it tilts away, its front
// grows and its shadow on the floor shrinks.
void drawPedal(ArtPainter& p, float w, float h, int step) {
    juce::Graphics& g = p.graphics();
    const float s = static_cast<float>(step);
    p.recess({w / 2.0f - 9.0f, 0.0f, 18.0f, 12.0f}, p.colour("art_panel"), 3.0f);
    // The three measures change by +4, -6 and +2 per step, which cancel: step 0 gives 12 + 40 + 9
    // - 3 = 58 and step 3 gives 24 + 22 + 15 - 3 = 58. The lower edge of the pedal therefore stays
    // put while its top sinks. Changing one slope alone would make the pedal slide between
    // pictures.
    const float plateTop = 12.0f + 4.0f * s;
    const float topFace = 40.0f - 6.0f * s;
    const float frontHeight = 9.0f + 2.0f * s;
    const float bottom = plateTop + topFace + frontHeight - 3.0f;
    // The shading terms assume steps 0 to 3. They fall with the step and are still above zero at
    // 3, as here 0.42 - 0.24 = 0.18.
    g.setColour(juce::Colours::black.withAlpha(0.42f - 0.08f * s));
    // The height goes from 12 at rest to 4.5 at step 3. The other limit, which is 28 for an
    // 84-pixel picture, comes into play only in a much lower one.
    g.fillEllipse(3.0f, bottom - 4.0f, w - 5.0f, juce::jmin(h - bottom + 2.0f, 12.0f - 2.5f * s));
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff101012u), 0.0f, 4.0f, juce::Colour(0xff3a3a3eu), 0.0f,
                                           plateTop + 4.0f, false));
    // The rod runs from y = 4 to 4 pixels below the plate's top edge. The plate is painted later
    // and hides that end.
    g.fillRect(w / 2.0f - 4.0f, 4.0f, 8.0f, plateTop);
    const juce::Colour brass = p.colour("art_pedal");
    // Starts 3 pixels above the end of the top face, which is painted over it afterwards, so that
    // no gap opens between the two rounded shapes.
    const juce::Rectangle<float> front(4.0f, plateTop + topFace - 3.0f, w - 9.0f, frontHeight);
    g.setGradientFill(juce::ColourGradient(brass.darker(0.3f + 0.1f * s), front.getX(), front.getY(),
                                           brass.darker(0.8f), front.getX(), front.getBottom(), false));
    g.fillRoundedRectangle(front, 4.0f);
    const juce::Rectangle<float> top(4.0f, plateTop, w - 9.0f, topFace);
    g.setGradientFill(juce::ColourGradient(brass.brighter(0.5f - 0.15f * s), top.getX(), top.getY(),
                                           brass.darker(0.05f + 0.1f * s), top.getX(), top.getBottom(), false));
    g.fillRoundedRectangle(top, 6.0f);
    // Grooves across the plate, lit on their lower lip.
    for (int i = 1; i <= 4; ++i) {
        // The four grooves sit at fifths of the current top face, so they crowd together as it
        // shortens.
        const float y = top.getY() + top.getHeight() * static_cast<float>(i) / 5.0f;
        g.setColour(juce::Colours::black.withAlpha(0.22f));
        g.fillRect(top.getX() + 5.0f, y, top.getWidth() - 10.0f, 1.0f);
        g.setColour(juce::Colours::white.withAlpha(0.18f - 0.04f * s));
        g.fillRect(top.getX() + 5.0f, y + 1.0f, top.getWidth() - 10.0f, 1.0f);
    }
    g.setColour(juce::Colours::white.withAlpha(0.5f - 0.12f * s));
    g.drawLine(top.getX() + 6.0f, top.getY() + 0.8f, top.getRight() - 6.0f, top.getY() + 0.8f, 1.0f);
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    // One outline around both faces together, which makes them read as a single solid part.
    g.drawRoundedRectangle(top.getUnion(front).reduced(0.5f), 5.0f, 1.0f);
}

void drawSliderBackground(ArtPainter& p, float w, float /*h*/) {
    // The rail as the layout places it: (10, 26, w - 20, 6).
    p.recess({10.0f, 26.0f, w - 20.0f, 6.0f}, p.colour("art_field"), 3.0f);
    juce::Graphics& g = p.graphics();
    for (int i = 0; i <= 10; ++i) {
        // The marks divide the rail evenly: for a width of 200 they stand at 10, 28, 46 and so on
        // up to 190. Numbers 0, 5 and 10 are longer and stronger.
        const float x = 10.0f + (w - 20.0f) * static_cast<float>(i) / 10.0f;
        g.setColour(p.colour("art_caption").withAlpha(i % 5 == 0 ? 0.8f : 0.45f));
        g.fillRect(x - 0.5f, 35.0f, 1.0f, i % 5 == 0 ? 4.0f : 2.0f);
    }
}

void drawKnob(ArtPainter& p, float w, float h, bool lit) {
    p.raisedCap(box(w, h), p.colour("art_knob"), 3.0f, lit);
    p.graphics().setColour(p.colour("art_accent"));
    // The mark lies slightly left of the picture's middle because the cap face is 1 pixel narrower
    // than the picture.
    p.graphics().fillRect(w / 2.0f - 1.0f, 4.0f, 1.5f, h - 9.0f);
}

void drawMeterWell(ArtPainter& p, float w, float h) {
    // Both wells leave a margin of 2 pixels around what belongs in them: 154 x 12 for the 150 x 8
    // meter bars, and 16 x 14 for the 12 x 10 clip lamp. A new size for those pictures needs a
    // matching change here.
    p.recess({4.0f, 5.0f, 154.0f, 12.0f}, p.colour("art_field"), 3.0f);
    p.recess({160.0f, 4.0f, 16.0f, 14.0f}, p.colour("art_field"), 3.0f);
    (void)w;
    (void)h;
}

void drawMeterBar(ArtPainter& p, float w, float h, int kind) {
    juce::Graphics& g = p.graphics();
    // Kind 0 is the unlit groove, 1 the level bar and anything else the limiter's blue bar. They
    // share the segment loop below, so their gaps line up when one is laid over another.
    if (kind == 0) {
        g.setColour(p.colour("art_field").darker(0.6f));
    } else if (kind == 1) {
        juce::ColourGradient lit(juce::Colour(0xff3cc864u), 0.0f, 0.0f, juce::Colour(0xffe03c28u), w, 0.0f, false);
        // Yellow sits at three quarters of the width, x = 112.5 of 150, between green and red. The
        // colour depends on the position along the bar alone.
        lit.addColour(0.75, juce::Colour(0xffe8d040u));
        g.setGradientFill(lit);
    } else {
        g.setColour(juce::Colour(0xff4078e0u));
    }
    // Segments of 3 pixels with a gap.
    for (float x = 0.0f; x < w; x += 4.0f) g.fillRect(x, 0.0f, 3.0f, h);
}

void drawClip(ArtPainter& p, float w, float h, bool lit) {
    juce::Graphics& g = p.graphics();
    const juce::Colour lamp = lit ? juce::Colour(0xffff4030u) : juce::Colour(0xff4a2020u);
    // A radial gradient whose bright spot lies a third of the way down, which makes the flat lamp
    // look domed.
    g.setGradientFill(
        juce::ColourGradient(lamp.brighter(0.4f), w / 2.0f, h / 3.0f, lamp.darker(0.3f), 0.0f, h, true));
    g.fillRoundedRectangle(box(w, h).reduced(1.0f), 2.0f);
}

void drawSmallButton(ArtPainter& p, float w, float h, bool lit) {
    // Serves several pictures of different sizes (56 x 22, 80 x 24 and 24 x 20), so it must not
    // hold fixed positions.
    p.raisedCap(box(w, h), p.colour("art_cap"), 4.0f, lit);
}

void drawMenuButton(ArtPainter& p, float w, float h) {
    p.recess(box(w, h), p.colour("art_field"), 4.0f);
    juce::Path arrow;
    // Measured from the right edge, because this function draws buttons 64, 66 and 106 pixels
    // wide. The rows are fixed and have to fit heights of both 18 and 22.
    arrow.addTriangle(w - 11.0f, 9.0f, w - 5.0f, 9.0f, w - 8.0f, 13.0f);
    p.glyph(arrow, p.colour("art_caption"));
}

void drawKeyboardSwitch(ArtPainter& p, float w, float h, bool lit) {
    p.raisedCap(box(w, h), p.colour("art_cap"), 4.0f, lit);
    juce::Graphics& g = p.graphics();
    const juce::Colour ink = lit ? p.colour("art_cap_text_lit") : p.colour("art_cap_text");
    // Five keys of 3 pixels at a pitch of 4, which leaves a 1-pixel gap of cap colour between
    // them.
    for (int i = 0; i < 5; ++i) {
        g.setColour(ink);
        g.fillRect(8.0f + 4.0f * static_cast<float>(i), 6.0f, 3.0f, 10.0f);
    }
    // Black keys follow white keys 0, 1 and 3. Leaving out the one after key 2 gives the familiar
    // pattern of two and then a new group.
    for (int i : {0, 1, 3}) {
        g.setColour(juce::Colours::black.withAlpha(0.85f));
        g.fillRect(10.0f + 4.0f * static_cast<float>(i), 6.0f, 2.0f, 6.0f);
    }
}

// The keyboard's 52 white keys (572 pixels) sit in the middle of the
// strip; the cheek blocks fill what is left on either side.
void drawKeyboardBackground(ArtPainter& p, float w, float h) {
    juce::Graphics& g = p.graphics();
    g.fillAll(juce::Colour(0xff141416u));
    // With a width of 640 each block is (640 - 572) / 2 = 34 pixels. The minimum of 10 keeps the
    // blocks visible in a strip too narrow to leave that much.
    const float cheek = std::max(10.0f, (w - 572.0f) / 2.0f);
    p.panel({0.0f, 0.0f, cheek, h}, p.colour("art_cheek"), 2.0f);
    p.panel({w - cheek, 0.0f, cheek, h}, p.colour("art_cheek"), 2.0f);
    g.setColour(p.colour("art_felt"));
    // The felt line spans just the gap between the blocks, where the keys sit.
    g.fillRect(cheek, 0.0f, w - 2.0f * cheek, 3.0f);
}

// The key strip: white keys of 11 x 70 at x 15, 26, 37 (rest, down, down
// beside a lower pressed white key) and black keys of 11 x 45 at x 55, 66,
// 77 (rest, down, at rest beside a pressed white key): an 8-pixel key with
// its shadow to the right.
void drawWhiteKey(juce::Graphics& g, float x, int kind) {
    const bool down = kind > 0;
    const juce::Colour ivory(0xfff2ede0u);
    // The key takes 10 of the 11 columns; the last one is the dark gap drawn below. Cells placed
    // side by side therefore need no extra spacing.
    const juce::Rectangle<float> key(x, 0.0f, 10.0f, 70.0f);
    g.setGradientFill(juce::ColourGradient(down ? ivory.darker(0.18f) : ivory.darker(0.06f), x, 0.0f,
                                           down ? ivory.darker(0.04f) : ivory, x, 60.0f, false));
    g.fillRect(key.withTrimmedBottom(2.0f));
    // The front lip: tall at rest, short when the key is down.
    const float lip = down ? 2.0f : 5.0f;
    g.setColour(ivory.darker(down ? 0.3f : 0.22f));
    // The lip always ends at row 68. At rest it starts at 63 and pressed at 66, so the playing
    // surface grows as the front shortens.
    g.fillRect(x, 68.0f - lip, 10.0f, lip);
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    g.fillRect(x + 10.0f, 0.0f, 1.0f, 70.0f);  // gap to the next key
    // The left edge tells the three kinds apart: a light line at rest, a shadow when the lower
    // neighbour still stands higher, and nothing when that neighbour is down as well.
    if (!down) {
        g.setColour(juce::Colours::white.withAlpha(0.6f));
        g.fillRect(x, 0.0f, 1.0f, 68.0f - lip);
    } else if (kind == 1) {
        g.setColour(juce::Colours::black.withAlpha(0.18f));
        g.fillRect(x, 0.0f, 2.0f, 68.0f);  // the resting neighbour stands above
    }
    if (down) {
        // Darkens the first 8 rows of a pressed key and fades to clear, as if the key had sunk
        // below the edge behind it.
        g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(0.25f), x, 0.0f,
                                               juce::Colours::transparentBlack, x, 8.0f, false));
        g.fillRect(x, 0.0f, 10.0f, 8.0f);
    }
    g.setColour(juce::Colours::black.withAlpha(down ? 0.5f : 0.35f));
    g.fillRect(x, 68.0f, 10.0f, 2.0f);
}

void drawBlackKey(juce::Graphics& g, float x, int kind) {
    const bool down = kind == 1;
    // The shadow is 2 pixels at rest, 1 when pressed and 3 beside a pressed white key, whose
    // surface lies lower. 8 + 3 fills the 11-pixel cell exactly, so a wider shadow would spill
    // into the next one.
    const float shadow = kind == 2 ? 3.0f : (down ? 1.0f : 2.0f);
    g.setColour(juce::Colours::black.withAlpha(0.32f));
    g.fillRect(x + 8.0f, 2.0f, shadow, 41.0f);
    g.fillRect(x + 1.0f, 42.0f, 7.0f + shadow - 1.0f, 3.0f);
    const juce::Colour ebony(0xff1c1b1fu);
    g.setGradientFill(juce::ColourGradient(ebony.brighter(down ? 0.05f : 0.25f), x, 0.0f, ebony, x + 8.0f, 0.0f,
                                           false));
    g.fillRect(x, 0.0f, 8.0f, 43.0f);
    // Top face and front slope: the slope shrinks when the key is down.
    const float slope = down ? 3.0f : 7.0f;
    // The lighter slope covers the last 7 rows above row 43 at rest and the last 3 when pressed.
    // It is painted over the body, so the order of these two fills matters.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff4a4850u), x, 43.0f - slope, ebony, x, 43.0f, false));
    g.fillRect(x + 1.0f, 43.0f - slope, 6.0f, slope - 1.0f);
    g.setColour(juce::Colours::white.withAlpha(down ? 0.08f : 0.22f));
    g.fillRect(x + 1.0f, 1.0f, 1.0f, 40.0f - slope);
}

void drawKeys(ArtPainter& p, float, float) {
    // The loop index is both the kind and the cell number, so the order of the kinds is the order
    // of the cells in the strip.
    for (int kind = 0; kind < 3; ++kind) drawWhiteKey(p.graphics(), 15.0f + 11.0f * static_cast<float>(kind), kind);
    for (int kind = 0; kind < 3; ++kind) drawBlackKey(p.graphics(), 55.0f + 11.0f * static_cast<float>(kind), kind);
}

void drawPanel(ArtPainter& p, float w, float h) { p.panel(box(w, h), p.colour("art_panel"), 5.0f); }
void drawWell(ArtPainter& p, float w, float h) { p.recess(box(w, h), p.colour("art_field"), 4.0f); }

// Dialogs: a 50-pixel title band, a line, the body (stretched at row 56).
void drawDialog(ArtPainter& p, float w, float h) {
    p.panel(box(w, h), p.colour("art_panel"), 6.0f);
    p.graphics().setColour(p.colour("art_toolbar"));
    // Inset by 1 pixel with a radius one smaller than the panel's, so that the panel's edge stays
    // visible around the band.
    p.graphics().fillRoundedRectangle(1.0f, 1.0f, w - 2.0f, 48.0f, 5.0f);
    p.graphics().setColour(juce::Colours::black.withAlpha(0.45f));
    // A dark row at 49 and a light one at 50 form a groove. Both lie above row 56 and so keep
    // their thickness when the body is stretched.
    p.graphics().fillRect(1.0f, 49.0f, w - 2.0f, 1.0f);
    p.graphics().setColour(juce::Colours::white.withAlpha(0.12f));
    p.graphics().fillRect(1.0f, 50.0f, w - 2.0f, 1.0f);
}

void drawCheck(ArtPainter& p, float w, float h, bool on) {
    p.recess(box(w, h), p.colour("art_field"), 2.0f);
    if (on) {
        juce::Path tick;
        // The points are fixed for a 14 x 14 box. The tick is drawn after the recess, which would
        // otherwise cover it.
        tick.startNewSubPath(3.0f, 7.5f);
        tick.lineTo(6.0f, 10.5f);
        tick.lineTo(11.0f, 3.5f);
        p.strokedGlyph(tick, p.colour("art_accent"), 2.0f);
    }
}

void drawFilterRow(ArtPainter& p, float w, float h, bool on) {
    if (on) {
        p.graphics().setColour(p.colour("art_accent").withAlpha(0.35f));
        p.graphics().fillRoundedRectangle(box(w, h).reduced(1.0f, 0.5f), 3.0f);
    } else {
        p.graphics().setColour(juce::Colours::white.withAlpha(0.04f));
        // removeFromBottom returns the strip it cuts off, so this fills the last row and not the
        // remainder. An unselected row gets just that faint separator.
        p.graphics().fillRect(box(w, h).removeFromBottom(1.0f));
    }
}

void drawRow(ArtPainter& p, float w, float h) {
    p.graphics().setColour(juce::Colours::white.withAlpha(0.05f));
    p.graphics().fillRect(0.0f, h - 1.0f, w, 1.0f);
}

void drawIconButton(ArtPainter& p, float w, float h, const std::string& icon) {
    p.raisedCap(box(w, h), p.colour("art_cap"), 3.0f);
    const juce::Colour ink = p.colour("art_cap_text");
    juce::Path path;
    // The middle of the cap face rather than of the picture, since raisedCap loses 1 pixel at the
    // right and 1.5 at the bottom. A 16 x 16 icon is centred at (7.5, 7.25).
    const float cx = (w - 1.0f) / 2.0f, cy = (h - 1.5f) / 2.0f;
    if (icon == "browse") {
        for (int i = -1; i <= 1; ++i) path.addEllipse(cx - 1.0f + 4.0f * static_cast<float>(i), cy - 1.0f, 2.0f, 2.0f);
        p.glyph(path, ink);
    } else if (icon == "menu") {
        path.addTriangle(cx - 3.5f, cy - 1.5f, cx + 3.5f, cy - 1.5f, cx, cy + 2.5f);
        p.glyph(path, ink);
    } else if (icon == "close") {
        path.startNewSubPath(cx - 4.5f, cy - 4.5f);
        path.lineTo(cx + 4.5f, cy + 4.5f);
        // A new sub-path lifts the pen; without it the two diagonals would be joined by a third
        // line.
        path.startNewSubPath(cx + 4.5f, cy - 4.5f);
        path.lineTo(cx - 4.5f, cy + 4.5f);
        p.strokedGlyph(path, ink, 2.0f);
    } else if (icon == "edit") {
        path.startNewSubPath(cx - 4.0f, cy + 4.0f);
        path.lineTo(cx + 4.0f, cy - 4.0f);
        p.strokedGlyph(path, ink, 2.5f);
    }
}

// A processor chip centred at (cx, cy): a rounded outline `half` from the
// centre each way, three pins a side and a square core.
void drawChip(ArtPainter& p, float cx, float cy, float half, juce::Colour ink) {
    // The outline is stroked and the rest filled, so they need separate paths and two calls.
    juce::Path chip;
    chip.addRoundedRectangle(cx - half, cy - half, 2.0f * half, 2.0f * half, half / 4.0f);
    p.strokedGlyph(chip, ink, 2.0f);
    juce::Path path;
    // Sizes follow from half: 8 puts the pins at -5, 0 and 5 and makes the core 6 pixels wide.
    // Callers use 8 and 9.
    const float pitch = half * 0.625f, core = half * 0.375f;
    for (int i = -1; i <= 1; ++i) {
        // The 1 taken off centres a pin that is 2 pixels wide.
        const float at = pitch * static_cast<float>(i) - 1.0f;
        // The 2-pixel stroke reaches 1 pixel beyond the outline, and the pins begin exactly there:
        // from half + 1 to half + 5 on every side.
        path.addRectangle(cx + at, cy - half - 5.0f, 2.0f, 4.0f);
        path.addRectangle(cx + at, cy + half + 1.0f, 2.0f, 4.0f);
        path.addRectangle(cx - half - 5.0f, cy + at, 4.0f, 2.0f);
        path.addRectangle(cx + half + 1.0f, cy + at, 4.0f, 2.0f);
    }
    path.addRectangle(cx - core, cy - core, 2.0f * core, 2.0f * core);
    p.glyph(path, ink);
}

// The options dialog's tab pictograms: a raised cap with one mark each.
void drawOptionsTab(ArtPainter& p, float w, float h, const std::string& tab) {
    p.raisedCap(box(w, h).reduced(2.0f), p.colour("art_cap"), 6.0f);
    const juce::Colour ink = p.colour("art_cap_text");
    // The cap is inset by 2 on all sides, which does not move its middle: for 40 x 40 its face
    // runs from 2 to 37 and from 2 to 36.5, centred at (19.5, 19.25).
    const float cx = (w - 1.0f) / 2.0f, cy = (h - 1.5f) / 2.0f;
    juce::Path path;
    if (tab == "midi") {
        juce::Path ring;
        ring.addEllipse(cx - 11.0f, cy - 11.0f, 22.0f, 22.0f);
        p.strokedGlyph(ring, ink, 2.0f);
        for (int i = 0; i < 5; ++i) {
            // Since y grows downwards, the angles 135, 202.5, 270, 337.5 and 405 degrees run from
            // lower left over the top to lower right. The open part at the bottom is where the
            // notch goes.
            const float angle = juce::MathConstants<float>::pi * (0.75f + 0.375f * static_cast<float>(i));
            path.addEllipse(cx + 6.5f * std::cos(angle) - 1.5f, cy + 6.5f * std::sin(angle) - 1.5f, 3.0f, 3.0f);
        }
        path.addRectangle(cx - 2.0f, cy + 8.0f, 4.0f, 3.0f);
        p.glyph(path, ink);
    } else if (tab == "cpu") {
        drawChip(p, cx, cy, 8.0f, ink);
    } else if (tab == "addons") {
        // The two bars overlap in the middle. The path keeps its default non-zero winding, so the
        // crossing stays filled; even-odd would punch a hole there.
        path.addRoundedRectangle(cx - 2.5f, cy - 10.0f, 5.0f, 20.0f, 1.5f);
        path.addRoundedRectangle(cx - 10.0f, cy - 2.5f, 20.0f, 5.0f, 1.5f);
        p.glyph(path, ink);
    } else if (tab == "interface") {
        for (int i = -1; i <= 1; ++i) {
            const float y = cy + 7.0f * static_cast<float>(i);
            path.addRectangle(cx - 11.0f, y - 1.0f, 22.0f, 2.0f);
            // (i + 2) % 3 - 1 gives 0, 1 and -1 for the three rows, so the knobs stand at the
            // middle, 6 pixels right and 6 pixels left.
            path.addEllipse(cx + 6.0f * static_cast<float>((i + 2) % 3 - 1) - 3.0f, y - 3.0f, 6.0f, 6.0f);
        }
        p.glyph(path, ink);
    } else if (tab == "about") {
        // Uses the full reduced box, while the drawn marks are centred on the slightly smaller cap
        // face.
        p.text("i", box(w, h).reduced(2.0f), 24.0f, juce::Justification::centred, ink, true);
    } else if (tab == "devices") {
        juce::Path frame;
        // The frame is stroked on its own and the three dots are filled, hence two paths here as
        // well.
        frame.addRoundedRectangle(cx - 12.0f, cy - 6.0f, 24.0f, 12.0f, 2.0f);
        p.strokedGlyph(frame, ink, 2.0f);
        for (int i = -1; i <= 1; ++i) path.addEllipse(cx + 7.0f * static_cast<float>(i) - 2.0f, cy - 2.0f, 4.0f, 4.0f);
        p.glyph(path, ink);
    }
}

// The performance page's blocks: clear ground (the page paints a white
// frame beneath) and, in the top right corner, a faint mark of the block:
// a chip, a sampled wave, a stack of voices.
void drawPerfPanel(ArtPainter& p, float w, float, const std::string& kind) {
    const juce::Colour ink = p.colour("art_cap").withAlpha(0.55f);
    // Counted from the top right corner, because the blocks differ in height (146, 102 and 78)
    // while the mark keeps its place. At a width of 600 the centre is (574, 22). A kind without a
    // branch leaves the picture fully transparent.
    const float cx = w - 26.0f, cy = 22.0f;
    juce::Path path;
    if (kind == "cpu") {
        drawChip(p, cx, cy, 9.0f, ink);
    } else if (kind == "rate") {
        juce::Path wave;
        // 29 points, 1 pixel apart, trace one full sine period over 28 pixels. The sine is
        // subtracted because y grows downwards, so the wave rises first.
        for (int i = 0; i <= 28; ++i) {
            const float x = cx - 14.0f + static_cast<float>(i);
            const float y = cy - 9.0f * std::sin(static_cast<float>(i) * juce::MathConstants<float>::twoPi / 28.0f);
            if (i == 0) wave.startNewSubPath(x, y);
            else wave.lineTo(x, y);
            // Every fourth point gets a dot, eight in all. They go into the filled path, since the
            // curve itself is only stroked.
            if (i % 4 == 0) path.addEllipse(x - 1.5f, y - 1.5f, 3.0f, 3.0f);
        }
        p.strokedGlyph(wave, ink, 1.5f);
        p.glyph(path, ink);
    } else if (kind == "voice") {
        for (int i = 0; i < 3; ++i) {
            // Each voice moves 8 pixels to the right and 3 up from the one before. The stem's
            // right edge meets the right edge of the 7-pixel head.
            const float x = cx - 12.0f + 8.0f * static_cast<float>(i);
            path.addEllipse(x, cy + 4.0f - 3.0f * static_cast<float>(i), 7.0f, 5.5f);
            path.addRectangle(x + 5.5f, cy - 12.0f - 3.0f * static_cast<float>(i), 1.5f, 18.0f);
        }
        p.glyph(path, ink);
    }
}

// Window buttons of the look and feel: black marks on transparent ground.
void drawWindowButton(ArtPainter& p, float w, float h, const std::string& kind) {
    juce::Path path;
    if (kind == "close") {
        path.startNewSubPath(2.0f, 2.0f);
        path.lineTo(w - 2.0f, h - 2.0f);
        path.startNewSubPath(w - 2.0f, 2.0f);
        path.lineTo(2.0f, h - 2.0f);
    } else if (kind == "minimise") {
        path.startNewSubPath(2.0f, h - 3.0f);
        path.lineTo(w - 2.0f, h - 3.0f);
    } else {
        // Any other kind draws the third mark: a diagonal to the lower left, then an arrow head
        // whose corner lies on the end of that diagonal.
        path.startNewSubPath(w - 3.0f, 3.0f);
        path.lineTo(3.0f, h - 3.0f);
        path.startNewSubPath(3.0f, h - 8.0f);
        path.lineTo(3.0f, h - 3.0f);
        path.lineTo(8.0f, h - 3.0f);
    }
    juce::Path stroked;
    // Stroked directly and not through strokedGlyph, which would round the ends and add a shadow.
    // Square ends add 1 pixel, so a line from 2 to w - 2 covers 1 to w - 1.
    juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::square)
        .createStrokedPath(stroked, path);
    p.graphics().setColour(juce::Colours::black);
    p.graphics().fillPath(stroked);
}

// The effects page (192 x 70 at 230, 184 of the main window): the list,
// and five panels with a header row (exit, name, switch) and up to two rows
// of three compact sliders, their captions engraved above the rails.
struct EffectCaptions {
    // Engraved in the header row; the map's key, not this text, identifies the panel.
    const char* name;
    std::vector<const char*> sliders;  // nullptr: a slot without a caption
};

const std::map<std::string, EffectCaptions>& effectCaptions() {
    // The order of the captions is the order of the slots, three to a row from the left. A panel
    // has room for six at most, as there are two rows.
    static const std::map<std::string, EffectCaptions> captions = {
        {"tremolo", {"Tremolo", {"Depth", "Rate", nullptr}}},
        {"limiter", {"Limiter", {"Sharpness", "Threshold", "Gain"}}},
        {"reverb", {"Reverb", {"Weight", "Duration", "Room"}}},
        {"action_noises", {"Noises", {"Key release", "Pedal", "Damper", "Mute"}}},
        {"wahwah", {"Wah", {"Pedal", "Threshold", "Mix", "Rate", "Depth"}}},
    };
    return captions;
}

void drawEffectPanel(ArtPainter& p, float w, float h, const std::string& section) {
    // at() throws for a section missing from the captions, so a new effect needs an entry there
    // before it goes into allPictures.
    const EffectCaptions& captions = effectCaptions().at(section);
    const juce::Colour caption = p.colour("art_caption");
    p.graphics().setColour(juce::Colours::black.withAlpha(0.25f));
    p.graphics().fillRect(3.0f, 21.0f, w - 6.0f, 1.0f);
    // The reverb's name box ends at x = 60 instead of 100, which keeps more of its header row
    // free.
    const float nameWidth = section == "reverb" ? 36.0f : 76.0f;
    p.engravedText(captions.name, {24.0f, 2.0f, nameWidth, 18.0f}, 10.5f, juce::Justification::centredLeft, caption,
                   true);
    for (std::size_t i = 0; i < captions.sliders.size(); ++i) {
        // Columns start at 3, 66 and 129, so the last 60-pixel slot ends at 189 of 192. The fourth
        // slider wraps to (3, 46).
        const float x = 3.0f + 63.0f * static_cast<float>(i % 3);
        const float y = i < 3 ? 22.0f : 46.0f;
        // An empty slot gets the word for a switch and no rail. continue skips the slider drawing,
        // which would otherwise use the null caption.
        if (captions.sliders[i] == nullptr) {
            p.engravedText("Mono", {x, y, 40.0f, 24.0f}, 8.5f, juce::Justification::centredRight, caption);
            continue;
        }
        p.engravedText(captions.sliders[i], {x, y, 60.0f, 11.0f}, 8.5f, juce::Justification::centred, caption);
        // The rail lies 15 pixels below the slot's top. In the second row that is y 61 to 65,
        // still within the 70 pixels.
        p.recess({x + 5.0f, y + 15.0f, 50.0f, 4.0f}, p.colour("art_field"), 2.0f);
    }
    (void)h;
}

void drawEffectList(ArtPainter& p, float w, float h) {
    p.graphics().setColour(juce::Colours::black.withAlpha(0.25f));
    // A hairline down the middle splits the list into two columns.
    p.graphics().fillRect(w / 2.0f, 5.0f, 1.0f, h - 10.0f);
}

void drawEffectRow(ArtPainter& p, float w, float h) {
    p.raisedCap(box(w, h), p.colour("art_cap"), 3.0f);
    juce::Path arrow;
    arrow.addTriangle(w - 10.0f, 6.5f, w - 10.0f, 13.5f, w - 5.5f, 10.0f);
    p.glyph(arrow, p.colour("art_cap_text"));
}

void drawEffectSwitch(ArtPainter& p, float w, float h, bool on) {
    // Radius 9 on the 18 x 18 picture makes the recess a full circle, and the 9-pixel dot below
    // sits in its centre.
    p.recess(box(w, h), p.colour("art_field"), 9.0f);
    const juce::Colour lamp = on ? p.colour("art_accent") : p.colour("art_field").darker(0.4f);
    juce::Path dot;
    dot.addEllipse(4.5f, 4.5f, w - 9.0f, h - 9.0f);
    p.glyph(dot, lamp);
}

void drawEffectExit(ArtPainter& p, float w, float h) {
    p.raisedCap(box(w, h), p.colour("art_cap"), 3.0f);
    juce::Path arrow;
    // The tip is half a pixel above the picture's middle, level with the centre of the other two
    // corners: for a height of 18 they are at 4.5 and 12.5 and the tip is at 8.5.
    arrow.addTriangle(5.0f, h / 2.0f - 0.5f, 11.0f, 4.5f, 11.0f, h - 5.5f);
    p.glyph(arrow, p.colour("art_cap_text"));
}

void drawEffectKnob(ArtPainter& p, float w, float h, bool lit) {
    p.raisedCap(box(w, h), p.colour("art_knob"), 2.0f, lit);
    p.graphics().setColour(p.colour("art_accent"));
    // 1.5 pixels wide and centred on the picture, unlike the mark of drawKnob.
    p.graphics().fillRect(w / 2.0f - 0.75f, 3.0f, 1.5f, h - 6.0f);
}

// A switch with its caption on the cap and a lamp at its left when lit.
void drawCaptionSwitch(ArtPainter& p, float w, float h, const juce::String& caption, bool lit) {
    p.raisedCap(box(w, h), p.colour("art_cap"), 4.0f, lit);
    const juce::Colour lamp = lit ? p.colour("art_accent") : p.colour("art_cap").darker(0.5f);
    juce::Path dot;
    dot.addEllipse(4.0f, h / 2.0f - 2.5f, 5.0f, 5.0f);
    p.glyph(dot, lamp);
    // The text starts at 11 because the lamp ends at 9. Switches 22 high get size 11 and those 18
    // high get 10; on the narrowest, 26 wide, 13 pixels remain for the caption.
    p.text(caption, box(w, h).withTrimmedLeft(11.0f).withTrimmedRight(2.0f), h > 20.0f ? 11.0f : 10.0f,
           juce::Justification::centred, lit ? p.colour("art_cap_text_lit") : p.colour("art_cap_text"), lit);
}

// The sound recording window's switches: the two modes, the compensations
// and the five microphones.
std::vector<Picture> recordingSwitches() {
    std::vector<Picture> list;
    // File name stem, caption, width and height. Each row yields two pictures, "_off" and "_on",
    // so the nine rows make 18.
    const std::tuple<const char*, const char*, int, int> switches[] = {
        {"sr_mode_mics", "Mics", 64, 22}, {"sr_mode_head", "Binaural", 64, 22},
        {"sr_comp_level", "Level comp.", 72, 18}, {"sr_comp_delay", "Delay comp.", 72, 18},
        {"sr_mic1", "1", 26, 18}, {"sr_mic2", "2", 26, 18}, {"sr_mic3", "3", 26, 18},
        {"sr_mic4", "4", 26, 18}, {"sr_mic5", "5", 26, 18}};
    for (const auto& [name, caption, w, h] : switches)
        for (bool lit : {false, true}) {
            // A string copy for the lambda to own. C++17 does not let a lambda capture a
            // structured binding by its plain name, so this local stands in for caption.
            const juce::String text(caption);
            list.push_back({std::string(name) + (lit ? "_on.png" : "_off.png"), w, h,
                            [text, lit](ArtPainter& p, float pw, float ph) { drawCaptionSwitch(p, pw, ph, text, lit); }});
        }
    return list;
}

// The mixer's cell, meters filling from the bottom, its highlight, and the
// numbered output lamps.
std::vector<Picture> mixerPictures() {
    std::vector<Picture> list;
    list.push_back({"sr_cell.png", 18, 14, [](ArtPainter& p, float w, float h) {
                        p.recess(box(w, h).reduced(0.5f), p.colour("art_field"), 2.0f);
                    }});
    // The two meters differ in name and colour alone. The colour is captured as c = colour because
    // a structured binding cannot be captured by plain name in C++17.
    for (const auto& [name, colour] : {std::pair{"sr_level_meter.png", juce::Colour(0xff58c060u)},
                                       {"sr_delay_meter.png", juce::Colour(0xff58a0e0u)}})
        list.push_back({name, 8, 12, [c = colour](ArtPainter& p, float w, float h) {
                            juce::Graphics& g = p.graphics();
                            g.setGradientFill(juce::ColourGradient(c.brighter(0.5f), 0.0f, 0.0f, c.darker(0.3f), 0.0f, h, false));
                            // Keeps 1 pixel clear at the left and right, but uses the full height.
                            g.fillRect(box(w, h).reduced(1.0f, 0.0f));
                        }});
    list.push_back({"sr_cell_highlight.png", 18, 14, [](ArtPainter& p, float w, float h) {
                        // A translucent fill with a solid outline, so that a cell beneath it stays
                        // visible.
                        p.graphics().setColour(p.colour("art_accent").withAlpha(0.35f));
                        p.graphics().fillRoundedRectangle(box(w, h), 2.0f);
                        p.graphics().setColour(p.colour("art_accent"));
                        p.graphics().drawRoundedRectangle(box(w, h).reduced(0.5f), 2.0f, 1.0f);
                    }});
    // The two slider grooves of the settings, with a tick at their centre (0 for the offsets).
    list.push_back({"sr_settings_bg.png", 148, 38, [](ArtPainter& p, float w, float) {
                        // y is a reference row, not the groove's top: the groove covers y - 1 to y
                        // + 5 and the tick the 3 rows directly above it. For y = 8 that is 7 to 13
                        // and 4 to 7.
                        for (float y : {8.0f, 27.0f}) {
                            p.recess({4.0f, y - 1.0f, w - 8.0f, 6.0f}, p.colour("art_field"), 3.0f);
                            p.graphics().setColour(p.colour("art_caption").withAlpha(0.6f));
                            p.graphics().fillRect(w / 2.0f - 0.5f, y - 4.0f, 1.0f, 3.0f);
                        }
                    }});
    for (int n = 1; n <= 5; ++n)
        for (bool lit : {false, true})
            list.push_back({"sr_out" + std::to_string(n) + (lit ? "_on.png" : "_off.png"), 16, 14,
                            [n, lit](ArtPainter& p, float w, float h) {
                                // The lamp is the recess's base colour, so the number sits on the
                                // lit or dark surface itself. A lit lamp takes the cheek colour
                                // for its number to contrast with the accent.
                                const juce::Colour lamp = lit ? p.colour("art_accent") : p.colour("art_field").darker(0.3f);
                                p.recess(box(w, h).reduced(1.0f), lamp, 3.0f);
                                p.text(juce::String(n), box(w, h), 9.0f, juce::Justification::centred,
                                       lit ? p.colour("art_cheek") : p.colour("art_caption"), true);
                            }});
    return list;
}

// The sound recording window's placement pictures, drawn in every theme.
std::vector<Picture> placementPictures() {
    // Built anew on each call. Both allPictures and pictureNames use this list, so a picture added
    // here reaches every theme without another edit.
    std::vector<Picture> list;
    for (int n = 1; n <= 5; ++n)
        list.push_back({"mic" + std::to_string(n) + "_small.png", 17, 17,
                        [n](ArtPainter& p, float w, float h) { drawPlacementMic(p, n, w, h); }});
    list.push_back({"head_top.png", 21, 21, drawHeadTop});
    list.push_back({"head_front.png", 21, 21, drawHeadFront});
    for (const PlacementFamily& f : placementFamilies()) {
        // The sizes come from the family itself, so the picture grows with its geometry and the
        // draw call gets the matching width and height.
        const juce::Point<int> top = familyTopSize(f), front = familyFrontSize(f);
        list.push_back({f.key + "_top.png", top.x, top.y,
                        [f](ArtPainter& p, float w, float h) { drawFamilyTop(p, f, w, h); }});
        list.push_back({f.key + "_front.png", front.x, front.y,
                        [f](ArtPainter& p, float w, float h) { drawFamilyFront(p, f, w, h); }});
        // Families without a lid get no lid file at all, rather than an empty picture.
        if (f.lid) {
            const juce::Point<int> lid = familyLidSize(f);
            list.push_back({f.key + "_lid.png", lid.x, lid.y,
                            [f](ArtPainter& p, float w, float h) { drawFamilyLid(p, f, w, h); }});
        }
    }
    list.push_back({"sr_frame.png", 456, 190, drawPlacementFrame});
    return list;
}

// The curve views' backgrounds (200 x 170): a dark field under the graph
// area (14, 8, 174, 144) with grid lines where the axis texts below and left
// of it say. Pixel centres: the first column shows the axis minimum, the
// last its maximum; the top row the vertical maximum.
constexpr float kGraphX = 14.0f, kGraphY = 8.0f, kGraphW = 174.0f, kGraphH = 144.0f;

// unit runs from 0 to 1. 0 gives 14.5 and 1 gives 187.5, the centres of the first and last of the
// 174 columns, which is why the width counts less 1.
float graphColumn(float unit) { return kGraphX + 0.5f + unit * (kGraphW - 1.0f); }
// Inverted because y grows downwards: 1 gives 8.5, the top row, and 0 gives 151.5, the bottom row.
float graphRow(float unit) { return kGraphY + 0.5f + (1.0f - unit) * (kGraphH - 1.0f); }

void drawCurveField(ArtPainter& p, float w, float h) {
    // The field must come before the grid and texts, since it covers the whole picture apart from
    // a 2-pixel margin at the sides and bottom.
    p.recess(box(w, h).reduced(2.0f, 0.0f).withTrimmedBottom(2.0f), p.colour("art_field"), 4.0f);
    p.graphics().setColour(juce::Colours::black.withAlpha(0.35f));
    p.graphics().fillRect(kGraphX, kGraphY, kGraphW, kGraphH);
}

void gridLine(ArtPainter& p, bool vertical, float at, bool strong) {
    // at is a pixel centre from graphColumn or graphRow. Taking half a pixel off gives the line's
    // edge, so a centre value fills one whole pixel and others blend over two.
    p.graphics().setColour(p.colour("art_caption").withAlpha(strong ? 0.32f : 0.14f));
    if (vertical)
        p.graphics().fillRect(at - 0.5f, kGraphY, 1.0f, kGraphH);
    else
        p.graphics().fillRect(kGraphX, at - 0.5f, kGraphW, 1.0f);
}

void axisText(ArtPainter& p, const juce::String& text, float x, float y, juce::Justification where) {
    // The box is 40 wide and centred on x, so a centred text stays under its grid line whatever
    // its length.
    p.text(text, {x - 20.0f, y, 40.0f, 9.0f}, 7.0f, where, p.colour("art_caption"));
}

void drawEqualizerBackground(ArtPainter& p, float w, float h) {
    drawCurveField(p, w, h);
    // The axis is logarithmic from 60 Hz to 14 kHz. A curve drawn over this background has to use
    // the same limits or it will not agree with the grid.
    const float lo = std::log(60.0f), hi = std::log(14000.0f);
    const float ticks[] = {100, 200, 500, 1000, 2000, 5000, 10000};
    for (float f : ticks) {
        // For 1000 Hz the share is 2.81 / 5.45 = 0.516, which puts the line at x = 103.8.
        const float x = graphColumn((std::log(f) - lo) / (hi - lo));
        // Powers of ten get the stronger line and a label; the others stay faint and unlabelled,
        // which keeps the texts from running into each other.
        const bool decade = f == 100 || f == 1000 || f == 10000;
        gridLine(p, true, x, decade);
        if (decade)
            axisText(p, f >= 1000 ? juce::String(static_cast<int>(f / 1000)) + "k" : juce::String(static_cast<int>(f)), x,
                     kGraphY + kGraphH + 1.0f, juce::Justification::centredTop);
    }
    for (int db = -20; db <= 20; db += 10) {
        // The vertical axis runs from -25 to 25 dB: -20 gives 0.1, and 0 gives 0.5, which is row
        // 80. The outer lines therefore stay clear of the frame.
        const float y = graphRow((static_cast<float>(db) + 25.0f) / 50.0f);
        gridLine(p, false, y, db == 0);
    }
    p.text("Hz", {kGraphX + kGraphW - 20.0f, kGraphY + kGraphH + 1.0f, 20.0f, 9.0f}, 7.0f,
           juce::Justification::centredRight, p.colour("art_caption"));
    p.text("dB", {kGraphX + 3.0f, kGraphY + 2.0f, 20.0f, 9.0f}, 7.0f, juce::Justification::topLeft,
           p.colour("art_caption"));
}

void drawVelocityBackground(ArtPainter& p, float w, float h, const juce::String& caption) {
    drawCurveField(p, w, h);
    // Gives lines at 32, 64 and 96. The same share of 127 serves both directions, so the grid is
    // read as velocity in against velocity out.
    for (int v = 32; v < 127; v += 32) {
        const float unit = static_cast<float>(v) / 127.0f;
        gridLine(p, true, graphColumn(unit), v == 64);
        gridLine(p, false, graphRow(unit), v == 64);
    }
    p.engravedText(caption, {kGraphX, kGraphY + kGraphH + 1.0f, kGraphW, 10.0f}, 8.0f,
                   juce::Justification::centred, p.colour("art_caption"));
}

const std::vector<Picture>& allPictures() {
    // Built once on first use and kept for the whole run, so the returned reference stays valid.
    // The lambda allows the loops below to fill a list that is constant afterwards.
    static const std::vector<Picture> pictures = [] {
        std::vector<Picture> list = {
            {"main_bg.png", 640, 260, drawMain},
            {"toolbar_bg.png", 640, 44, drawToolbar},
            {"logo.png", 80, 28, drawLogo},
            {"preset_bt.png", 180, 28, drawPresetButton},
            {"hourglass.png", 12, 16, drawHourglass},
            {"forbidden.png", 14, 14, drawForbidden},
            {"slider_bg.png", 200, 40, drawSliderBackground},
            {"knob.png", 12, 20, [](ArtPainter& p, float w, float h) { drawKnob(p, w, h, false); }},
            {"knob_hl.png", 12, 20, [](ArtPainter& p, float w, float h) { drawKnob(p, w, h, true); }},
            {"vumeter_bg.png", 180, 22, drawMeterWell},
            {"vumeter_groove.png", 150, 8, [](ArtPainter& p, float w, float h) { drawMeterBar(p, w, h, 0); }},
            {"vumeter_fg.png", 150, 8, [](ArtPainter& p, float w, float h) { drawMeterBar(p, w, h, 1); }},
            {"vumeter_lim.png", 150, 8, [](ArtPainter& p, float w, float h) { drawMeterBar(p, w, h, 2); }},
            {"clip_off.png", 12, 10, [](ArtPainter& p, float w, float h) { drawClip(p, w, h, false); }},
            {"clip_on.png", 12, 10, [](ArtPainter& p, float w, float h) { drawClip(p, w, h, true); }},
            {"small_bt_off.png", 56, 22, [](ArtPainter& p, float w, float h) { drawSmallButton(p, w, h, false); }},
            {"small_bt_on.png", 56, 22, [](ArtPainter& p, float w, float h) { drawSmallButton(p, w, h, true); }},
            {"dlg_bt.png", 80, 24, [](ArtPainter& p, float w, float h) { drawSmallButton(p, w, h, false); }},
            {"menu_bt.png", 64, 22, drawMenuButton},
            {"kbd_switch_off.png", 36, 22, [](ArtPainter& p, float w, float h) { drawKeyboardSwitch(p, w, h, false); }},
            {"kbd_switch_on.png", 36, 22, [](ArtPainter& p, float w, float h) { drawKeyboardSwitch(p, w, h, true); }},
            {"keyboard_bg.png", 640, 70, drawKeyboardBackground},
            {"keys.png", 88, 70, drawKeys},
            {"panel.png", 24, 24, drawPanel},
            {"well.png", 24, 24, drawWell},
            {"dialog.png", 24, 64, drawDialog},
            {"check_off.png", 14, 14, [](ArtPainter& p, float w, float h) { drawCheck(p, w, h, false); }},
            {"check_on.png", 14, 14, [](ArtPainter& p, float w, float h) { drawCheck(p, w, h, true); }},
            {"filter_row_off.png", 184, 16, [](ArtPainter& p, float w, float h) { drawFilterRow(p, w, h, false); }},
            {"filter_row_on.png", 184, 16, [](ArtPainter& p, float w, float h) { drawFilterRow(p, w, h, true); }},
            {"row_bg.png", 432, 18, drawRow},
            {"header_bt.png", 24, 20, [](ArtPainter& p, float w, float h) { drawSmallButton(p, w, h, false); }},
            {"fx_bg.png", 192, 70, [](ArtPainter&, float, float) {}},
            {"fx_list_bg.png", 192, 70, drawEffectList},
            {"fx_row.png", 74, 20, drawEffectRow},
            {"fx_switch_off.png", 18, 18, [](ArtPainter& p, float w, float h) { drawEffectSwitch(p, w, h, false); }},
            {"fx_switch_on.png", 18, 18, [](ArtPainter& p, float w, float h) { drawEffectSwitch(p, w, h, true); }},
            {"fx_exit.png", 18, 18, drawEffectExit},
            {"fx_knob.png", 8, 12, [](ArtPainter& p, float w, float h) { drawEffectKnob(p, w, h, false); }},
            {"fx_knob_hl.png", 8, 12, [](ArtPainter& p, float w, float h) { drawEffectKnob(p, w, h, true); }},
            {"fx_menu_66.png", 66, 18, drawMenuButton},
            {"fx_menu_106.png", 106, 18, drawMenuButton},
            {"curve_eq_bg.png", 200, 170, drawEqualizerBackground},
            {"curve_vel_on_bg.png", 200, 170,
             [](ArtPainter& p, float w, float h) { drawVelocityBackground(p, w, h, "Note-on velocity"); }},
            {"curve_vel_off_bg.png", 200, 170,
             [](ArtPainter& p, float w, float h) { drawVelocityBackground(p, w, h, "Note-off velocity"); }},
            {"curve_vel_sus_bg.png", 200, 170,
             [](ArtPainter& p, float w, float h) { drawVelocityBackground(p, w, h, "Sustain pedal velocity"); }},
        };
        // These tools have one state and one file. The name is captured by value because the loop
        // variable is gone when the picture is drawn.
        for (const std::string tool : {"back", "forward", "save", "options", "help", "undo", "redo"})
            list.push_back({"tool_" + tool + ".png", 28, 28,
                            [tool](ArtPainter& p, float w, float h) { drawTool(p, w, h, tool, false); }});
        // These have two states, so each gives an "_off" and an "_on" file. Moving a tool between
        // the two loops changes its file names.
        for (const std::string tool : {"edit", "freeze", "abcopy", "abswitch"})
            for (bool lit : {false, true})
                list.push_back({"tool_" + tool + (lit ? "_on.png" : "_off.png"), 28, 28,
                                [tool, lit](ArtPainter& p, float w, float h) { drawTool(p, w, h, tool, lit); }});
        // The four steps become pedal_0 to pedal_3, the range that drawPedal's measures are laid
        // out for.
        for (int step = 0; step < 4; ++step)
            list.push_back({"pedal_" + std::to_string(step) + ".png", 44, 84,
                            [step](ArtPainter& p, float w, float h) { drawPedal(p, w, h, step); }});
        for (const std::string icon : {"browse", "menu", "close", "edit"}) {
            // The close icon is larger; drawIconButton adapts because it places its marks from the
            // centre.
            const int size = icon == "close" ? 24 : 16;
            list.push_back({"icon_" + icon + ".png", size, size,
                            [icon](ArtPainter& p, float w, float h) { drawIconButton(p, w, h, icon); }});
        }
        for (const std::string tab : {"devices", "midi", "cpu", "addons", "interface", "about"})
            list.push_back({"options_tab_" + tab + ".png", 40, 40,
                            [tab](ArtPainter& p, float w, float h) { drawOptionsTab(p, w, h, tab); }});
        const std::pair<std::string, int> perfPanels[] = {{"cpu", 146}, {"rate", 102}, {"voice", 78}};
        // kind = kind makes a named copy, which C++17 needs for a structured binding. Width is the
        // same for the three blocks and the height comes from the pair.
        for (const auto& [kind, height] : perfPanels)
            list.push_back({"perf_" + kind + "_panel.png", 600, height,
                            [kind = kind](ArtPainter& p, float w, float h) { drawPerfPanel(p, w, h, kind); }});
        // "attach" has no branch of its own in drawWindowButton and takes the final else.
        for (const std::string kind : {"close", "minimise", "attach"})
            list.push_back({"bt_" + kind + "_black.png", 12, 12,
                            [kind](ArtPainter& p, float w, float h) { drawWindowButton(p, w, h, kind); }});
        // These names must be keys of effectCaptions, since drawEffectPanel looks them up with
        // at().
        for (const std::string section : {"tremolo", "limiter", "reverb", "action_noises", "wahwah"})
            list.push_back({"fx_" + section + "_bg.png", 192, 70,
                            [section](ArtPainter& p, float w, float h) { drawEffectPanel(p, w, h, section); }});
        // The lists are temporaries, so their entries are copied in. Order does not matter for
        // writing, as entries are chosen by name.
        for (const Picture& picture : placementPictures()) list.push_back(picture);
        for (const Picture& picture : recordingSwitches()) list.push_back(picture);
        for (const Picture& picture : mixerPictures()) list.push_back(picture);
        return list;
    }();
    return pictures;
}

bool readColours(const juce::File& file, Colours& colours, std::string& error) {
    const std::unique_ptr<juce::XmlElement> root = juce::XmlDocument::parse(file);
    // A file that does not exist and one that is not well-formed XML both end here.
    if (root == nullptr) {
        error = "cannot read " + file.getFullPathName().toStdString();
        return false;
    }
    for (const auto* entry : root->getChildWithTagNameIterator("color")) {
        juce::Colour colour;
        // One unreadable colour fails the whole file. Colours read before it stay in the map, so
        // after a failure the map must not be used.
        if (!parseColour(entry->getStringAttribute("rgb"), colour)) {
            error = "bad colour " + entry->getStringAttribute("name").toStdString() + " in " +
                    file.getFullPathName().toStdString();
            return false;
        }
        // Assignment replaces what is there, so a theme's value wins over an inherited one, and
        // the later of two equal names in a file wins.
        colours[entry->getStringAttribute("name")] = colour;
    }
    return true;
}

// The theme's colours over those of its chain, down to "default".
bool themeColours(const juce::File& uiDir, const std::string& theme, Colours& colours, std::string& error) {
    const auto up = kColourFallback.find(theme);
    // The fallback is read first so that the theme's own file can override it: "vibra" reads
    // default, then celesta, then vibra. The recursion ends at a theme without an entry, so the
    // fallback table must not contain a cycle.
    if (up != kColourFallback.end() && !themeColours(uiDir, up->second, colours, error)) return false;
    // Every theme in the chain needs its own colors.xml; a missing one is an error, even if the
    // fallback defines all its colours.
    return readColours(uiDir.getChildFile(theme).getChildFile("colors.xml"), colours, error);
}

bool writePicture(const Picture& picture, const ArtPalette& palette, const juce::File& file, std::string& error) {
    // The image starts fully transparent, so whatever a draw function leaves out stays clear;
    // fx_bg.png paints nothing and relies on it. The software image type keeps the pixels in
    // memory and renders them without the platform's graphics.
    juce::Image image(juce::Image::ARGB, picture.width, picture.height, true, juce::SoftwareImageType());
    {
        // The inner block ends the Graphics before the image is encoded, so that all drawing is
        // complete by then.
        juce::Graphics g(image);
        ArtPainter painter(g, palette);
        picture.draw(painter, static_cast<float>(picture.width), static_cast<float>(picture.height));
    }
    (void)file.deleteFile();
    // FileOutputStream continues at the end of an existing file, so the old picture has to be
    // deleted first; otherwise the new data would follow the old.
    juce::FileOutputStream out(file);
    if (!out.openedOk() || !juce::PNGImageFormat().writeImageToStream(image, out)) {
        error = "cannot write " + file.getFullPathName().toStdString();
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> pictureNames(const std::string& theme) {
    if (theme != "default") {
        const auto it = themeOwnPictures().find(theme);
        // Copied because the placement names are appended, and the static table must stay
        // unchanged. An unknown theme gets the placement names alone.
        std::vector<std::string> names = it == themeOwnPictures().end() ? std::vector<std::string>{} : it->second;
        for (const Picture& picture : placementPictures()) names.push_back(picture.name);
        return names;
    }
    std::vector<std::string> names;
    for (const Picture& picture : allPictures()) names.push_back(picture.name);
    return names;
}

// The output folder is deleted before anything is written, so it must not be the source folder or
// hold files worth keeping. A failure returns false with a reason and can leave the folder partly
// filled.
bool drawUiFolder(const std::string& resourcesDir, const std::string& outUiDir, std::string& error) {
    const juce::File source = juce::File(juce::String::fromUTF8(resourcesDir.c_str())).getChildFile("ui");
    const juce::File out(juce::String::fromUTF8(outUiDir.c_str()));
    // A fresh folder: a picture dropped from the tool leaves no stale file.
    (void)out.deleteRecursively();
    // The copy comes before the drawing, so that a generated picture replaces a copied file of the
    // same name and other files stay as copied.
    if (!out.createDirectory() || !source.copyDirectoryTo(out)) {
        error = "cannot copy " + source.getFullPathName().toStdString() + " to " + outUiDir;
        return false;
    }
    for (const char* theme : {"default", "electric", "celesta", "vibra", "pianoforte", "clavinet"}) {
        // A fresh map for every theme; a shared one would carry colours over from the theme
        // before.
        Colours colours;
        // Read from the source folder, not from the copy.
        if (!themeColours(source, theme, colours, error)) return false;
        const ArtPalette palette(std::move(colours));
        const std::vector<std::string> wanted = pictureNames(theme);
        for (const Picture& picture : allPictures()) {
            // Entries the theme doesn't list are skipped, leaving them to its fallbacks.
            if (std::find(wanted.begin(), wanted.end(), picture.name) == wanted.end()) continue;
            const juce::File file = out.getChildFile(theme).getChildFile(juce::String(picture.name));
            if (!file.getParentDirectory().createDirectory() || !writePicture(picture, palette, file, error))
                return false;
        }
    }
    return true;
}

}  // namespace qndl::art
