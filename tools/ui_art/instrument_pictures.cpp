// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui_art/instrument_pictures.h"

#include <algorithm>
#include <functional>
#include <map>

namespace qndl::art {
namespace {

const juce::Colour kCase(0xff1c1a1e);
const juce::Colour kCaseLight(0xff4a4650);
const juce::Colour kKeyWhite(0xfff4f0e6);
const juce::Colour kKeyBlack(0xff101012);
const juce::Colour kStrings(0xffc8a45a);
const juce::Colour kWalnut(0xff5a3a22);
const juce::Colour kWalnutLight(0xff8a6040);
const juce::Colour kEbony(0xff17130f);
const juce::Colour kBone(0xffe8e0cc);
const juce::Colour kAluminium(0xffc9ccd2);
const juce::Colour kAluminiumDark(0xff8a8e96);
const juce::Colour kTubeGold(0xffb89040);
const juce::Colour kOak(0xff9a6a3a);
const juce::Colour kOakLight(0xffc0905a);

// A keyboard strip of `whites` natural keys with the sharps over them, in
// a modern piano's colours unless given others.
void keyboard(juce::Graphics& g, juce::Rectangle<float> r, int whites, juce::Colour naturals = kKeyWhite,
              juce::Colour sharps = kKeyBlack) {
    g.setColour(naturals);
    g.fillRect(r);
    const float w = r.getWidth() / static_cast<float>(whites);
    g.setColour((naturals == kKeyWhite ? kKeyBlack : kKeyWhite).withAlpha(0.55f));
    for (int i = 1; i < whites; ++i) g.drawVerticalLine(static_cast<int>(r.getX() + i * w), r.getY(), r.getBottom());
    g.setColour(sharps);
    // Sharps after naturals 0, 1, 3, 4, 5 of each octave of seven.
    for (int i = 0; i < whites - 1; ++i) {
        const int inOctave = i % 7;
        if (inOctave == 2 || inOctave == 6) continue;
        g.fillRect(r.getX() + (i + 0.68f) * w, r.getY(), w * 0.64f, r.getHeight() * 0.6f);
    }
}

// A winged instrument from above, drawn between `left` and `right`: the
// spine along the bass side, the curved bent side towards the tail, the
// strings in a fan, the keyboard across the front.
struct WingFromAbove {
    float left = 10.0f, right = 66.0f;
    juce::Colour wood = kCase, edge = kCaseLight;
    int strings = 6;
    float stringAlpha = 0.8f, stringWidth = 0.8f;
    int whites = 15;
    float keyHeight = 12.0f;
    juce::Colour naturals = kKeyWhite, sharps = kKeyBlack;
};

void drawWing(juce::Graphics& g, const WingFromAbove& w) {
    const float s = (w.right - w.left) / 56.0f;
    const auto x = [&](float grandX) { return w.left + (grandX - 10.0f) * s; };
    juce::Path body;
    body.startNewSubPath(x(10.0f), 58.0f);
    body.lineTo(x(10.0f), 6.0f);
    body.quadraticTo(x(10.0f), 2.0f, x(16.0f), 2.0f);
    body.lineTo(x(24.0f), 2.0f);
    body.cubicTo(x(30.0f), 2.0f, x(34.0f), 16.0f, x(44.0f), 26.0f);
    body.cubicTo(x(56.0f), 38.0f, x(66.0f), 40.0f, x(66.0f), 50.0f);
    body.lineTo(x(66.0f), 58.0f);
    body.closeSubPath();
    g.setColour(w.wood);
    g.fillPath(body);
    g.setColour(w.edge);
    g.strokePath(body, juce::PathStrokeType(1.2f));
    g.setColour(kStrings.withAlpha(w.stringAlpha));
    const float fan = 6.5f * 5.0f / static_cast<float>(std::max(1, w.strings - 1));
    for (int i = 0; i < w.strings; ++i) {
        const float at = x(15.0f + i * 8.0f / s);
        g.drawLine(at, 55.0f, at - 2.0f + i * 0.4f, 8.0f + i * fan, w.stringWidth);
    }
    keyboard(g, {w.left - 2.0f, 58.0f, w.right - w.left + 4.0f, w.keyHeight}, w.whites, w.naturals, w.sharps);
    g.setColour(w.wood);
    g.fillRect(w.left - 4.0f, 58.0f + w.keyHeight, w.right - w.left + 8.0f, 3.0f);
}

// The grand from above: the curved bent side towards the tail, the open
// lid's strings in gold, the keyboard across the front.
void drawGrand(juce::Graphics& g) { drawWing(g, {}); }

// A case panel of the modern instruments' black, its edge picked out.
void blackCase(juce::Graphics& g, juce::Rectangle<float> r, float corner) {
    g.setColour(kCase);
    g.fillRoundedRectangle(r, corner);
    g.setColour(kCaseLight);
    g.drawRoundedRectangle(r, corner, 1.2f);
}

// The upright from the front: the tall case, the keyboard across its
// middle, the key slip and the legs below.
void drawUpright(juce::Graphics& g) {
    blackCase(g, {10.0f, 6.0f, 56.0f, 40.0f}, 3.0f);
    // The upper panel with its music desk.
    g.setColour(kCaseLight.withAlpha(0.6f));
    g.drawRoundedRectangle(16.0f, 12.0f, 44.0f, 22.0f, 2.0f, 1.0f);
    g.setColour(kStrings.withAlpha(0.7f));
    g.fillRect(22.0f, 38.0f, 32.0f, 2.5f);
    keyboard(g, {8.0f, 46.0f, 60.0f, 10.0f}, 15);
    g.setColour(kCase);
    g.fillRect(8.0f, 56.0f, 60.0f, 10.0f);
    g.fillRect(12.0f, 66.0f, 4.0f, 6.0f);
    g.fillRect(60.0f, 66.0f, 4.0f, 6.0f);
    g.setColour(kStrings);
    g.fillRect(33.0f, 68.0f, 4.0f, 2.0f);
    g.fillRect(39.0f, 68.0f, 4.0f, 2.0f);
}

// The Viennese fortepiano from above: a long, narrow walnut case, its
// brass and iron strings in a thin fan, the keyboard of ebony naturals and
// bone sharps across the front.
void drawFortepiano(juce::Graphics& g) {
    WingFromAbove w;
    w.left = 16.0f;
    w.right = 60.0f;
    w.wood = kWalnut;
    w.edge = kWalnutLight;
    w.strings = 5;
    w.stringAlpha = 0.75f;
    w.stringWidth = 0.6f;
    w.whites = 12;
    w.keyHeight = 11.0f;
    w.naturals = kEbony;
    w.sharps = kBone;
    drawWing(g, w);
}

// The Flemish double harpsichord from above: a long, narrow case painted
// green, the lid open over a pale spruce board with its rose, the long
// strings running straight back along the spine, the short bent side and
// the angled tail, and two manuals of bone naturals and black sharps.
void drawHarpsichord(juce::Graphics& g) {
    const juce::Colour paint(0xff2f4a3c), paintLight(0xff5c7a62), spruce(0xffd8c48e), rose(0xffb08a3a);
    juce::Path body;
    body.startNewSubPath(20.0f, 54.0f);
    body.lineTo(20.0f, 2.0f);
    body.lineTo(27.0f, 2.0f);
    body.lineTo(33.0f, 8.0f);
    body.cubicTo(36.0f, 20.0f, 44.0f, 30.0f, 52.0f, 36.0f);
    body.quadraticTo(56.0f, 40.0f, 56.0f, 46.0f);
    body.lineTo(56.0f, 54.0f);
    body.closeSubPath();
    g.setColour(paint);
    g.fillPath(body);
    g.setColour(paintLight);
    g.strokePath(body, juce::PathStrokeType(1.2f));
    // The board inside the case walls.
    juce::Path board = body;
    board.applyTransform(juce::AffineTransform::scale(0.86f, 0.94f, 38.0f, 30.0f));
    g.setColour(spruce);
    g.fillPath(board);
    g.setColour(rose);
    g.drawEllipse(40.0f, 38.0f, 5.0f, 5.0f, 1.0f);
    // The strings, nearly parallel to the spine.
    g.setColour(kStrings.withAlpha(0.9f));
    for (int i = 0; i < 6; ++i) {
        const float at = 24.0f + i * 5.0f;
        g.drawLine(at, 51.0f, at + 0.3f * i, 6.0f + i * 6.0f, 0.6f);
    }
    // Two manuals, the upper one set back.
    keyboard(g, {18.0f, 54.0f, 40.0f, 7.0f}, 12, kBone, kEbony);
    keyboard(g, {18.0f, 61.0f, 40.0f, 7.0f}, 12, kBone, kEbony);
    g.setColour(paint);
    g.fillRect(16.0f, 68.0f, 44.0f, 3.0f);
    g.fillRect(16.0f, 54.0f, 2.0f, 14.0f);
    g.fillRect(58.0f, 54.0f, 2.0f, 14.0f);
}

// The vibraphone from above: the naturals' bars in front and the
// sharps' behind, both rows shortening towards the treble, the gold tube
// tops under their ends, the frame and the damper bar between the rows.
void drawVibraphone(juce::Graphics& g) {
    g.setColour(kCase);
    g.fillRoundedRectangle(4.0f, 14.0f, 68.0f, 50.0f, 3.0f);
    const int naturals = 11;
    const float pitch = 64.0f / naturals;
    for (int row = 0; row < 2; ++row) {
        const float top = row == 0 ? 40.0f : 17.0f;
        for (int i = 0; i < naturals; ++i) {
            const int inOctave = i % 7;
            if (row == 1 && (inOctave == 2 || inOctave == 6 || i == naturals - 1)) continue;
            const float x = 6.0f + (i + (row == 1 ? 0.5f : 0.0f)) * pitch;
            const float length = 21.0f - 8.0f * static_cast<float>(i) / naturals;
            const float y = top + (row == 0 ? 0.0f : 21.0f - length);
            g.setColour(kTubeGold.withAlpha(0.8f));
            g.fillEllipse(x + 0.6f, y + length * 0.5f - 2.2f, pitch - 2.2f, 4.4f);
            g.setColour(kAluminium);
            g.fillRoundedRectangle(x, y, pitch - 1.0f, length, 1.0f);
            g.setColour(kAluminiumDark);
            g.drawRoundedRectangle(x, y, pitch - 1.0f, length, 1.0f, 0.6f);
        }
    }
    g.setColour(kCaseLight);
    g.fillRect(4.0f, 38.5f, 68.0f, 1.2f);
}

// The celesta from the front: a small light-oak cabinet on its lyre
// legs, the keyboard across its middle, the music desk above.
void drawCelesta(juce::Graphics& g) {
    g.setColour(kOak);
    g.fillRoundedRectangle(12.0f, 10.0f, 52.0f, 34.0f, 3.0f);
    g.setColour(kOakLight);
    g.drawRoundedRectangle(12.0f, 10.0f, 52.0f, 34.0f, 3.0f, 1.2f);
    g.drawRoundedRectangle(18.0f, 15.0f, 40.0f, 18.0f, 2.0f, 1.0f);
    keyboard(g, {10.0f, 44.0f, 56.0f, 9.0f}, 14);
    g.setColour(kOak);
    g.fillRect(10.0f, 53.0f, 56.0f, 5.0f);
    g.fillRect(15.0f, 58.0f, 3.0f, 14.0f);
    g.fillRect(58.0f, 58.0f, 3.0f, 14.0f);
    g.setColour(kOakLight);
    g.drawLine(33.0f, 58.0f, 31.0f, 70.0f, 1.2f);
    g.drawLine(43.0f, 58.0f, 45.0f, 70.0f, 1.2f);
    g.setColour(kStrings);
    g.fillRect(35.0f, 69.0f, 6.0f, 2.0f);
}

const juce::Colour kTolex(0xff222226);
const juce::Colour kTolexLight(0xff55555c);
const juce::Colour kChrome(0xffb8bcc4);
const juce::Colour kReedCase(0xffd8c8a8);
const juce::Colour kReedCaseDark(0xff8a7656);

// The tine piano from above, as a player sees it: the black case with its
// rounded ends, the harp cover over the tines (a chrome name rail along
// it), the 73-key keyboard across the front, and the amplifier's grille
// just showing beyond the case.
void drawTine(juce::Graphics& g) {
    g.setColour(kTolexLight);
    g.fillRoundedRectangle(14.0f, 10.0f, 48.0f, 8.0f, 2.0f);
    g.setColour(kTolex.withAlpha(0.6f));
    for (float x = 17.0f; x < 60.0f; x += 3.0f) g.fillEllipse(x, 12.0f, 1.6f, 1.6f);
    g.setColour(kTolex);
    g.fillRoundedRectangle(4.0f, 18.0f, 68.0f, 40.0f, 6.0f);
    g.setColour(kTolexLight);
    g.drawRoundedRectangle(4.0f, 18.0f, 68.0f, 40.0f, 6.0f, 1.2f);
    g.setColour(kChrome);
    g.fillRect(10.0f, 34.0f, 56.0f, 2.5f);
    keyboard(g, {8.0f, 38.0f, 60.0f, 14.0f}, 16);
}

// The reed piano from above: a smaller, tapered case in cream with a
// darker lid over the reed bar, the 64-key keyboard across the front.
void drawReed(juce::Graphics& g) {
    juce::Path body;
    body.startNewSubPath(8.0f, 58.0f);
    body.lineTo(12.0f, 20.0f);
    body.quadraticTo(13.0f, 16.0f, 18.0f, 16.0f);
    body.lineTo(58.0f, 16.0f);
    body.quadraticTo(63.0f, 16.0f, 64.0f, 20.0f);
    body.lineTo(68.0f, 58.0f);
    body.closeSubPath();
    g.setColour(kReedCase);
    g.fillPath(body);
    g.setColour(kReedCaseDark);
    g.strokePath(body, juce::PathStrokeType(1.2f));
    g.fillRoundedRectangle(16.0f, 20.0f, 44.0f, 14.0f, 2.0f);
    g.setColour(kChrome.withAlpha(0.8f));
    g.fillRect(30.0f, 24.0f, 16.0f, 2.0f);
    keyboard(g, {10.0f, 40.0f, 56.0f, 14.0f}, 14);
}

// The clavinet from above: a flat, black case with its lid off, the
// strings running from the keys to the back, the two pickup bars across
// them at a slant, the row of tone and pickup switches on the left of the
// key slip, the keyboard across the front.
void drawClavinet(juce::Graphics& g) {
    blackCase(g, {5.0f, 10.0f, 66.0f, 52.0f}, 2.5f);
    // The strings' frame and the strings, longer in the bass.
    g.setColour(kCaseLight.withAlpha(0.5f));
    g.fillRect(9.0f, 14.0f, 58.0f, 28.0f);
    g.setColour(kStrings.withAlpha(0.85f));
    for (int i = 0; i < 12; ++i) {
        const float x = 11.0f + i * 4.8f;
        g.drawLine(x, 41.0f, x, 15.5f + i * 0.9f, 0.7f);
    }
    // The two pickups: the warm one further along the strings, the bright
    // one near their end.
    g.setColour(kKeyBlack);
    g.drawLine(10.0f, 22.0f, 66.0f, 30.0f, 3.0f);
    g.drawLine(10.0f, 18.0f, 66.0f, 24.0f, 2.2f);
    // The key slip with its switches.
    g.setColour(kCase);
    g.fillRect(7.0f, 42.0f, 62.0f, 5.0f);
    const juce::Colour switches[] = {juce::Colour(0xffd04030), juce::Colour(0xffe0b030), juce::Colour(0xff40a050),
                                     juce::Colour(0xff3070c0), kKeyWhite, kKeyWhite};
    for (int i = 0; i < 6; ++i) {
        g.setColour(switches[i]);
        g.fillRect(9.0f + i * 3.6f, 43.2f, 2.6f, 2.6f);
    }
    keyboard(g, {7.0f, 47.0f, 62.0f, 13.0f}, 14);
}

const std::map<std::string, std::function<void(juce::Graphics&)>>& drawings() {
    static const std::map<std::string, std::function<void(juce::Graphics&)>> all = {
        {"clavinet", drawClavinet},
        {"fortepiano", drawFortepiano},
        {"grand", drawGrand},
        {"harpsichord", drawHarpsichord},
        {"reed", drawReed},
        {"tine", drawTine},
        {"upright", drawUpright},
        // Chromatic percussion.
        {"celesta", drawCelesta},
        {"vibraphone", drawVibraphone},
    };
    return all;
}

}  // namespace

std::vector<std::string> instrumentPictureNames() {
    std::vector<std::string> names;
    for (const auto& [name, draw] : drawings()) names.push_back(name);
    return names;
}

juce::Image drawInstrumentPicture(const std::string& name) {
    const auto found = drawings().find(name);
    if (found == drawings().end()) return {};
    juce::Image image(juce::Image::ARGB, kInstrumentPictureSize, kInstrumentPictureSize, true,
                      juce::SoftwareImageType());
    juce::Graphics g(image);
    found->second(g);
    return image;
}

bool drawInstrumentPictures(const std::string& outDir, std::string& error) {
    const juce::File out(juce::String::fromUTF8(outDir.c_str()));
    if (!out.createDirectory()) {
        error = "cannot create " + outDir;
        return false;
    }
    for (const std::string& name : instrumentPictureNames()) {
        const juce::File file = out.getChildFile(juce::String(name) + ".png");
        (void)file.deleteFile();
        juce::FileOutputStream stream(file);
        if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream(drawInstrumentPicture(name), stream)) {
            error = "cannot write " + file.getFullPathName().toStdString();
            return false;
        }
    }
    return true;
}

}  // namespace qndl::art
