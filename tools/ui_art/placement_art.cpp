// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui_art/placement_art.h"

#include "params/records/instrument_data.h"
#include "tools/instrument_builder/instrument_recipes.h"

#include <algorithm>
#include <cmath>

namespace qndl::art {
namespace {

constexpr float kPxPerMetre = 50.0f;
constexpr float kRim = 0.03f;       // the case around the board
constexpr float kKeysDepth = 0.45f; // keys in front of y = 0

// The board of a built-in instrument as the engine reads it.
PlacementFamily fromBoard(const char* key, const InstrumentSubModel& board, bool cutCorner, bool lid) {
    PlacementFamily f;
    f.key = key;
    f.length = board.scalar2;
    f.width = board.scalar1;
    f.boardHeight = board.scalar3;
    f.keyLineY = board.scalar4;
    f.vertical = board.integer1 == 1;
    f.cutCorner = cutCorner;
    f.lid = lid;
    return f;
}

PlacementFamily typical(const char* key, float length, float width, float height, bool vertical, bool keyboard,
                        float caseTop) {
    PlacementFamily f;
    f.key = key;
    f.length = length;
    f.width = width;
    f.boardHeight = height;
    f.vertical = vertical;
    f.keyboard = keyboard;
    f.caseTop = caseTop;
    return f;
}

// World extents of a family's pictures (metres).
struct Extent {
    float x0, x1, w0, w1;
};

// A vertical case from above: from its back (the board or y = 0, whichever
// lies behind) to the front of the action, 0.15 m before the board; the
// keys in front of it.
float verticalBack(const PlacementFamily& f) { return std::max(0.0f, -f.boardHeight) + kRim; }
float verticalFront(const PlacementFamily& f) { return -f.boardHeight - 0.15f; }
float keysBack(const PlacementFamily& f) { return f.vertical ? verticalFront(f) : 0.0f; }

Extent topExtent(const PlacementFamily& f) {
    const float front = (f.keyboard ? keysBack(f) - kKeysDepth : (f.vertical ? verticalFront(f) : 0.0f)) - kRim;
    const float back = f.vertical ? verticalBack(f) : f.width + kRim;
    return {-kRim, f.length + kRim, std::min(front, -kRim), back};
}

float caseTopOf(const PlacementFamily& f) {
    if (f.caseTop > 0.0f) return f.caseTop;
    return f.vertical ? f.width + 0.1f : f.boardHeight + 0.05f;
}

Extent frontExtent(const PlacementFamily& f) { return {-kRim, f.length + kRim, 0.0f, caseTopOf(f) + kRim}; }

// An odd canvas centred on the world origin that holds the extent.
juce::Point<int> centredSize(const Extent& e) {
    const int hx = static_cast<int>(std::ceil(std::max(std::fabs(e.x0), std::fabs(e.x1)) * kPxPerMetre)) + 2;
    const int hy = static_cast<int>(std::ceil(std::max(std::fabs(e.w0), std::fabs(e.w1)) * kPxPerMetre)) + 2;
    return {2 * hx + 1, 2 * hy + 1};
}

// World to the picture, at pixel centres: the origin one pixel above the
// middle one (the views draw the family pictures one pixel lower).
struct Mapping {
    float cx, cy;
    juce::Point<float> operator()(float x, float w) const { return {cx + kPxPerMetre * x, cy - kPxPerMetre * w}; }
};
Mapping familyMapping(float w, float h) { return {std::floor(w / 2.0f) + 0.5f, std::floor(h / 2.0f) - 0.5f}; }

juce::Path polygon(const Mapping& m, const std::vector<juce::Point<float>>& points) {
    juce::Path path;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const juce::Point<float> p = m(points[i].x, points[i].y);
        if (i == 0)
            path.startNewSubPath(p);
        else
            path.lineTo(p);
    }
    path.closeSubPath();
    return path;
}

std::vector<juce::Point<float>> boardOutline(const PlacementFamily& f, float grow) {
    const float l = f.length, w = f.width;
    if (!f.cutCorner) return {{-grow, -grow}, {l + grow, -grow}, {l + grow, w + grow}, {-grow, w + grow}};
    return {{-grow, -grow}, {l + grow, -grow}, {l + grow, w / 3.0f + grow}, {l / 2.0f + grow, w + grow}, {-grow, w + grow}};
}

// A 1-px line through the pixels of the board's edge, where the views
// outline it.
void boardEdge(juce::Graphics& g, const Mapping& m, float x0, float w0, float x1, float w1, juce::Colour c) {
    const juce::Point<float> a = m(x0, w0), b = m(x1, w1);
    const float left = std::round(std::min(a.x, b.x) - 0.5f), right = std::round(std::max(a.x, b.x) - 0.5f);
    const float top = std::round(std::min(a.y, b.y) - 0.5f), bottom = std::round(std::max(a.y, b.y) - 0.5f);
    g.setColour(c);
    g.drawRect(juce::Rectangle<float>(left, top, right - left + 1.0f, bottom - top + 1.0f), 1.0f);
}

void keys(ArtPainter& p, const Mapping& m, float x0, float x1, float front, float back) {
    juce::Graphics& g = p.graphics();
    const juce::Point<float> a = m(x0, back), b = m(x1, front);
    const juce::Rectangle<float> r(a, b);
    g.setColour(p.colour("art_cap").brighter(0.6f));
    g.fillRect(r);
    g.setColour(p.colour("art_cheek"));
    for (float x = r.getX() + 2.0f; x < r.getRight() - 1.0f; x += 2.5f)
        g.fillRect(x, r.getY(), 1.0f, r.getHeight() * 0.55f);
}

// The vibraphone from above: its bars in two rows (the naturals towards
// the player, the accidentals behind) over the gold tops of their
// resonator tubes, the felt damper bar between the rows, all on the frame's
// two rails. The bars keep their proportions (36 cm at F3 to 15 cm at F6)
// fitted into the frame's depth.
void vibraphoneTop(ArtPainter& p, const Mapping& m, const PlacementFamily& f) {
    juce::Graphics& g = p.graphics();
    constexpr int kLowest = 53, kHighest = 89;  // F3 .. F6
    constexpr float kRail = 0.04f, kDamperGap = 0.03f;
    const float l = f.length, w = f.width;
    const juce::Colour frame = p.colour("art_cheek");
    g.setColour(frame.darker(0.5f));
    g.fillRect(juce::Rectangle<float>(m(0.0f, w), m(l, 0.0f)));
    g.setColour(frame.brighter(0.25f));
    for (float y : {0.0f, w - kRail}) g.fillRect(juce::Rectangle<float>(m(0.0f, y + kRail), m(l, y)));
    const float rowDepth = (w - 2.0f * kRail - kDamperGap) / 2.0f;
    const float rowLine[2] = {kRail + rowDepth / 2.0f, w - kRail - rowDepth / 2.0f};
    const auto isAccidental = [](int note) { return ((0x54A >> (note % 12)) & 1) != 0; };
    int naturals = 0;
    for (int note = kLowest; note <= kHighest; ++note) naturals += isAccidental(note) ? 0 : 1;
    const float pitch = (l - 0.04f) / static_cast<float>(naturals);
    struct Bar {
        float x, y, length;
    };
    std::vector<Bar> bars;
    int natural = 0;
    for (int note = kLowest; note <= kHighest; ++note) {
        const bool accidental = isAccidental(note);
        const float t = static_cast<float>(note - kLowest) / static_cast<float>(kHighest - kLowest);
        const float length = rowDepth * (1.0f - t * (1.0f - 0.15f / 0.36f));
        // An accidental lies between the natural below it and the next one.
        const float x = 0.02f + pitch * (static_cast<float>(natural) + (accidental ? 0.0f : 0.5f));
        bars.push_back({x, rowLine[accidental ? 1 : 0], length});
        if (!accidental) ++natural;
    }
    const float tube = pitch * 1.1f, bar = pitch * 0.72f;
    g.setColour(p.colour("art_pedal"));
    for (const Bar& b : bars)
        g.fillEllipse(juce::Rectangle<float>(m(b.x - tube / 2.0f, b.y + tube / 2.0f), m(b.x + tube / 2.0f, b.y - tube / 2.0f)));
    g.setColour(p.colour("art_felt"));
    const float damper = w / 2.0f;
    g.fillRect(juce::Rectangle<float>(m(0.02f, damper + kDamperGap / 4.0f), m(l - 0.02f, damper - kDamperGap / 4.0f)));
    // Each bar on whole pixels, its lit edge towards the bass, so that
    // neighbours stay apart where the gap between them rounds away.
    const juce::Colour metal = p.colour("art_knob");
    for (const Bar& b : bars) {
        const juce::Rectangle<float> r =
            juce::Rectangle<float>(m(b.x - bar / 2.0f, b.y + b.length / 2.0f), m(b.x + bar / 2.0f, b.y - b.length / 2.0f))
                .withLeft(std::round(m(b.x, 0.0f).x - bar * kPxPerMetre / 2.0f))
                .withWidth(std::max(2.0f, std::round(bar * kPxPerMetre)));
        const juce::Rectangle<float> snapped(r.getX(), std::round(r.getY()), r.getWidth(), std::round(r.getHeight()));
        g.setColour(metal.darker(0.2f));
        g.fillRect(snapped);
        g.setColour(metal.brighter(0.5f));
        g.fillRect(snapped.withWidth(1.0f));
    }
    // The cords through the bars' nodes.
    g.setColour(frame.darker(0.2f));
    for (const float row : rowLine)
        for (const float node : {-0.28f, 0.28f}) {
            const float y = row + node * rowDepth;
            g.drawLine({m(0.0f, y), m(l, y)}, 0.5f);
        }
}

// The first board of a built-in instrument's record.
InstrumentSubModel builtInBoard(const char* recipe) {
    const instruments::InstrumentRecipe* r = instruments::findInstrumentRecipe(recipe);
    InstrumentSubModel board;
    board.setDefaults();
    if (r == nullptr) return board;
    const InstrumentData data = r->make();
    return data.subModels.empty() ? board : data.subModels.front();
}

}  // namespace

const std::vector<PlacementFamily>& placementFamilies() {
    static const std::vector<PlacementFamily> families = [] {
        PlacementFamily upright = fromBoard("upright", builtInBoard("upright"), false, false);
        upright.caseTop = upright.width + 0.15f;
        // The electric pianos: the tine piano's board is the front of its
        // amplifier, a vertical baffle standing on the floor.
        PlacementFamily tine = fromBoard("tinebar", builtInBoard("tine"), false, false);
        tine.caseTop = tine.width + 0.1f;
        // The clavinet radiates through its amplifier (its board): the room
        // microphones are placed about the cabinet, which has no keys.
        PlacementFamily clavinet = fromBoard("clav", builtInBoard("clavinet"), false, false);
        clavinet.keyboard = false;
        clavinet.caseTop = clavinet.width + 0.03f;
        // Chromatic percussion: the vibraphone's bars on their frame, no
        // keys; the celesta's vertical front in a cabinet that rises to its
        // music desk.
        PlacementFamily vibra = fromBoard("vibra", builtInBoard("vibraphone"), false, false);
        vibra.keyboard = false;
        PlacementFamily celesta = fromBoard("celesta", builtInBoard("celesta"), false, false);
        celesta.caseTop = 1.05f;
        return std::vector<PlacementFamily>{
            fromBoard("grand", builtInBoard("grand"), true, true),
            upright,
            tine,
            vibra,
            typical("cloches", 1.5f, 0.35f, 1.0f, false, false, 1.9f),
            typical("cimbalom", 1.4f, 0.9f, 0.8f, false, false, 0.88f),
            clavinet,
            celesta,
            // The harpsichord's long, narrow board under its lid.
            fromBoard("harpsichord", builtInBoard("harpsichord"), true, true),
            // The fortepiano: a small wing-shaped case under its lid.
            fromBoard("fortepiano", builtInBoard("fortepiano"), true, true),
        };
    }();
    return families;
}

juce::Point<int> familyTopSize(const PlacementFamily& f) { return centredSize(topExtent(f)); }
juce::Point<int> familyFrontSize(const PlacementFamily& f) { return centredSize(frontExtent(f)); }
juce::Point<int> familyLidSize(const PlacementFamily& f) {
    // Centred on the hinge (x = 0, the board's middle line).
    return centredSize({0.0f, f.length + kRim, -f.width / 2.0f - kRim, f.width / 2.0f + kRim});
}

void drawFamilyTop(ArtPainter& p, const PlacementFamily& f, float w, float h) {
    juce::Graphics& g = p.graphics();
    const Mapping m = familyMapping(w, h);
    const juce::Colour caseColour = p.colour("art_cheek");
    const juce::Colour board = p.colour("art_board");
    if (f.keyboard) {
        const float back = keysBack(f);
        g.setColour(caseColour);
        g.fillRect(juce::Rectangle<float>(m(-kRim, back), m(f.length + kRim, back - kKeysDepth - kRim)));
        keys(p, m, 0.0f, f.length, back - kKeysDepth, back - 0.03f);
    }
    if (f.vertical) {
        const juce::Rectangle<float> body(m(-kRim, verticalBack(f)), m(f.length + kRim, verticalFront(f)));
        g.setColour(caseColour);
        g.fillRect(body);
        g.setColour(caseColour.brighter(0.3f));
        g.drawRect(body, 1.0f);
        const float at = -f.boardHeight;
        boardEdge(g, m, 0.0f, at, f.length, at, board);
        return;
    }
    g.setColour(caseColour);
    g.fillPath(polygon(m, boardOutline(f, kRim)));
    if (f.key == "vibra") {
        vibraphoneTop(p, m, f);
        boardEdge(g, m, 0.0f, 0.0f, f.length, f.width, board.darker(0.6f));
        return;
    }
    g.setColour(board);
    g.fillPath(polygon(m, boardOutline(f, 0.0f)));
    // The grain of the board, along the keys' direction of the ribs.
    g.setColour(board.darker(0.25f));
    juce::Graphics::ScopedSaveState save(g);
    g.reduceClipRegion(polygon(m, boardOutline(f, 0.0f)));
    for (float y = 0.08f; y < f.width; y += 0.16f) {
        const juce::Point<float> a = m(0.0f, y), b = m(f.length, y + 0.3f);
        g.drawLine({a, b}, 0.6f);
    }
    if (f.key == "cimbalom" || f.key == "cloches") {
        g.setColour(p.colour("art_knob"));
        const int count = f.key == "cloches" ? 12 : 24;
        for (int i = 0; i < count; ++i) {
            const float x = f.length * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
            const float len = f.key == "cimbalom" ? f.width : f.width * (1.0f - 0.4f * static_cast<float>(i) / count);
            g.drawLine({m(x, 0.04f), m(x, len - 0.04f)}, 1.2f);
        }
    }
    boardEdge(g, m, 0.0f, 0.0f, f.length, f.width, board.darker(0.6f));
}

void drawFamilyFront(ArtPainter& p, const PlacementFamily& f, float w, float h) {
    juce::Graphics& g = p.graphics();
    const Mapping m = familyMapping(w, h);
    const juce::Colour caseColour = p.colour("art_cheek");
    const float top = caseTopOf(f);
    if (f.vertical) {
        g.setColour(caseColour);
        g.fillRect(juce::Rectangle<float>(m(-kRim, top), m(f.length + kRim, 0.0f)));
        g.setColour(caseColour.brighter(0.3f));
        g.drawRect(juce::Rectangle<float>(m(-kRim, top), m(f.length + kRim, 0.0f)), 1.0f);
        boardEdge(g, m, 0.0f, 0.0f, f.length, f.width, p.colour("art_board"));
        if (f.keyboard) keys(p, m, 0.0f, f.length, 0.66f, 0.72f);
        return;
    }
    const float body = std::max(0.1f, top - f.boardHeight + 0.12f);
    const float bottom = std::max(0.0f, top - body);
    g.setColour(caseColour);
    g.fillRect(juce::Rectangle<float>(m(-kRim, top), m(f.length + kRim, bottom)));
    // Legs (and the pedal lyre of a keyboard instrument).
    for (float x : {0.02f, f.length - 0.1f}) g.fillRect(juce::Rectangle<float>(m(x, bottom), m(x + 0.08f, 0.0f)));
    // The vibraphone's resonator tubes hang below its bars, shorter
    // towards the treble.
    if (f.key == "vibra") {
        constexpr int kTubes = 22;  // the naturals, F3 .. F6
        const float pitch = (f.length - 0.04f) / static_cast<float>(kTubes);
        g.setColour(p.colour("art_pedal").darker(0.15f));
        for (int i = 0; i < kTubes; ++i) {
            const float x = 0.02f + pitch * (static_cast<float>(i) + 0.5f);
            const float length = 0.45f - 0.33f * static_cast<float>(i) / static_cast<float>(kTubes - 1);
            const float left = std::round(m(x, 0.0f).x - 1.0f);
            const juce::Point<float> top_ = m(x, bottom), end = m(x, std::max(0.05f, bottom - length));
            g.fillRect(juce::Rectangle<float>(left, top_.y, 2.0f, std::round(end.y - top_.y)));
        }
    }
    if (f.keyboard) {
        g.fillRect(juce::Rectangle<float>(m(f.length / 2.0f - 0.05f, bottom), m(f.length / 2.0f + 0.05f, 0.05f)));
        keys(p, m, 0.0f, f.length, bottom + 0.02f, bottom + 0.06f);
    }
    g.setColour(caseColour.brighter(0.35f));
    g.drawRect(juce::Rectangle<float>(m(-kRim, top), m(f.length + kRim, bottom)), 1.0f);
    boardEdge(g, m, 0.0f, f.boardHeight, f.length, f.boardHeight, p.colour("art_board"));
}

void drawFamilyLid(ArtPainter& p, const PlacementFamily& f, float w, float h) {
    juce::Graphics& g = p.graphics();
    // Centred on the hinge: world offsets from (0, W / 2).
    const Mapping m{std::floor(w / 2.0f) + 0.5f, std::floor(h / 2.0f) + 0.5f};
    std::vector<juce::Point<float>> outline = boardOutline(f, kRim);
    for (juce::Point<float>& q : outline) q.y -= f.width / 2.0f;
    const juce::Path lid = polygon(m, outline);
    const juce::Colour lacquer = p.colour("art_cheek").brighter(0.15f);
    g.setColour(lacquer.withAlpha(0.92f));
    g.fillPath(lid);
    g.setColour(lacquer.brighter(0.6f));
    g.strokePath(lid, juce::PathStrokeType(1.0f));
    // The hinge's line.
    g.setColour(p.colour("art_knob"));
    g.drawLine({m(0.0f, -f.width / 2.0f), m(0.0f, f.width / 2.0f)}, 1.5f);
}

void drawPlacementMic(ArtPainter& p, int number, float w, float h) {
    juce::Graphics& g = p.graphics();
    const float cx = std::floor(w / 2.0f) + 0.5f, cy = std::floor(h / 2.0f) + 0.5f;
    const juce::Rectangle<float> capsule(cx - 6.0f, cy - 6.0f, 12.0f, 12.0f);
    g.setColour(juce::Colours::black.withAlpha(0.45f));
    g.fillEllipse(capsule.translated(0.8f, 1.0f));
    g.setColour(p.colour("art_knob"));
    g.fillEllipse(capsule);
    g.setColour(p.colour("art_accent"));
    g.drawEllipse(capsule.reduced(0.5f), 1.2f);
    g.setColour(p.colour("art_cheek"));
    g.setFont(ArtPainter::font(9.0f, true));
    g.drawText(juce::String(number), capsule.translated(0.0f, 0.5f), juce::Justification::centred, false);
}

void drawHeadTop(ArtPainter& p, float w, float h) {
    juce::Graphics& g = p.graphics();
    const float cx = std::floor(w / 2.0f) + 0.5f, cy = std::floor(h / 2.0f) + 0.5f;
    const juce::Colour skin = p.colour("art_knob");
    // Ears along x, the nose up (a head at angle 0 faces +y).
    g.setColour(skin.darker(0.3f));
    g.fillEllipse(cx - 7.5f, cy - 2.0f, 3.0f, 4.0f);
    g.fillEllipse(cx + 4.5f, cy - 2.0f, 3.0f, 4.0f);
    juce::Path nose;
    nose.addTriangle(cx - 2.0f, cy - 5.5f, cx + 2.0f, cy - 5.5f, cx, cy - 8.5f);
    g.fillPath(nose);
    g.setColour(skin);
    g.fillEllipse(cx - 5.5f, cy - 6.5f, 11.0f, 13.0f);
    g.setColour(p.colour("art_cheek"));
    g.fillEllipse(cx - 4.5f, cy - 1.5f, 9.0f, 7.5f);  // hair at the back
}

void drawHeadFront(ArtPainter& p, float w, float h) {
    juce::Graphics& g = p.graphics();
    const float cx = std::floor(w / 2.0f) + 0.5f, cy = std::floor(h / 2.0f) + 0.5f;
    const juce::Colour skin = p.colour("art_knob");
    g.setColour(skin.darker(0.3f));
    g.fillEllipse(cx - 7.5f, cy - 2.5f, 3.0f, 5.0f);
    g.fillEllipse(cx + 4.5f, cy - 2.5f, 3.0f, 5.0f);
    g.setColour(skin);
    g.fillEllipse(cx - 5.5f, cy - 7.0f, 11.0f, 14.0f);
    g.setColour(p.colour("art_cheek"));
    g.fillEllipse(cx - 3.0f, cy - 2.0f, 1.6f, 1.6f);
    g.fillEllipse(cx + 1.4f, cy - 2.0f, 1.6f, 1.6f);
    g.fillRect(cx - 1.5f, cy + 3.0f, 3.0f, 0.8f);
    g.fillRect(cx - 5.5f, cy + 7.0f, 11.0f, h - cy - 7.0f);  // shoulders' start
}

void drawPlacementFrame(ArtPainter& p, float w, float h) {
    juce::Graphics& g = p.graphics();
    // The two large views and the mini view of the placement panel (its
    // layout's sections).
    const juce::Rectangle<float> views[] = {{0.0f, 0.0f, 300.0f, h}, {304.0f, 0.0f, w - 304.0f, h}};
    juce::Path frame;
    frame.addRectangle(0.0f, 0.0f, w, h);
    frame.setUsingNonZeroWinding(false);
    for (const juce::Rectangle<float>& v : views) frame.addRoundedRectangle(v.reduced(3.0f), 5.0f);
    g.setColour(p.colour("art_panel"));
    g.fillPath(frame);
    // A backdrop for the mini view in the top-down view's corner (below
    // half opacity, so it takes no click).
    const juce::Rectangle<float> mini(191.0f, 3.0f, 106.0f, 66.0f);
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.fillRoundedRectangle(mini, 3.0f);
    for (const juce::Rectangle<float>& v : views) {
        const juce::Rectangle<float> inner = v.reduced(3.0f);
        g.setColour(juce::Colours::black.withAlpha(0.45f));
        g.drawRoundedRectangle(inner.reduced(0.5f), 5.0f, 1.0f);
        g.setColour(juce::Colours::white.withAlpha(0.12f));
        g.drawRoundedRectangle(inner.expanded(0.5f), 5.5f, 1.0f);
    }
}

}  // namespace qndl::art
