// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/sound_recording/placement_view.h"

#include "editor/sound_recording/handle_arrow.h"

#include "editor/sound_recording/placement_pictures.h"
#include "editor/sound_recording/smooth_scroll_handler.h"
#include "editor/window_messages.h"

#include <algorithm>
#include <cmath>

namespace qndl {
namespace {

// Shows the placement in one projection, x and y for axis 0 or x and z for axis 1, and edits it by
// dragging markers. The views share one SR2DPositions: a drag writes world coordinates there and
// then calls positionsChanged on its clients, where layoutMarkers turns the model back into pixel
// markers. Hit test, hover, press and handle painting all work on that marker list. Changes are
// committed on release, not during the drag. Code that sets the origin or scale from outside has
// to call positionsChanged itself.
constexpr float kPi = 3.14159265358979f;

juce::Point<float> truncated(juce::Point<float> p) { return {std::trunc(p.x), std::trunc(p.y)}; }

}  // namespace

// Registers with the model, so a drag in one view also updates the others.
SR2DView::SR2DView(SR2DPositions* positions, GraphicalStuff* graphics, int axis, bool isMini)
    : isMini(isMini), axis(axis), positions(positions), graphics(graphics) {
    positions->clients.push_back(this);
}

const InstrumentPictures& SR2DView::family() const { return graphics->findInstrumentPictures(positions->familyKey); }

// Pixel y is counted up from the bottom row: with height 201, origin -1.6 and scale 50, world 0
// lies at x 80 and y 120, which is 80 px above row 200.
juce::Point<float> SR2DView::worldToPixel(const std::vector<float>& v) const {
    QNDL_ASSERT(v.size() == 3);
    const float w = v[axis == 0 ? 1u : 2u];
    return {scale * (v[0] - originX), static_cast<float>(getHeight() - 1) + (originY - w) * scale};
}

// Writes just the two coordinates this view shows; the third keeps its value, so a microphone
// dragged from above stays at its height. All three are then clamped to the model's corners, and v
// must hold three entries on entry.
void SR2DView::pixelToWorld(std::vector<float>& v, juce::Point<float> p) const {
    QNDL_ASSERT(v.size() == 3);
    v[0] = p.x / scale + originX;
    v[axis == 0 ? 1u : 2u] = (static_cast<float>(getHeight() - 1) - p.y) / scale + originY;
    for (std::size_t i = 0; i < 3; ++i)
        v[i] = std::min(std::max(v[i], positions->minCorner[i]), positions->maxCorner[i]);
}

// The angle in radians is the lid position times the opening angle. From above the end moves in x
// alone; from the front it also rises. Offsets are cut to whole pixels: a 72.5 px lid at 60
// degrees, hinged at x 0, ends 36 px right of the origin. The lengths are not multiplied by scale,
// so they fit a view at 50 px/m.
juce::Point<float> SR2DView::lidEndPoint(float lidPosition) const {
    const InstrumentPictures& f = family();
    const double a = static_cast<double>(lidPosition) * positions->lidOpeningAngle;
    const juce::Point<float> o = worldToPixel({0.0f, 0.0f, 0.0f});
    const double length = f.lidLength;
    if (axis == 0) {
        return {o.x + static_cast<float>(std::trunc(f.topLidHinge.x + length * std::cos(a))),
                o.y + static_cast<float>(std::trunc(static_cast<double>(f.topLidHinge.y)))};
    }
    return {o.x + static_cast<float>(std::trunc(f.frontLidHinge.x + length * std::cos(a))),
            o.y + static_cast<float>(std::trunc(f.frontLidHinge.y - length * std::sin(a)))};
}

juce::Point<float> SR2DView::frontHinge() const {
    const juce::Point<float> o = worldToPixel({0.0f, 0.0f, 0.0f});
    return o + family().frontLidHinge;
}

// k runs from 0.5 to 1 over the diameter range, and k10 is the same factor for a diameter of 10,
// so k / k10 is 1 there. With a range of 5 to 15, a diameter of 15 gives 1 / 0.75, or 1.33. An
// empty range gives 0.5 for both and avoids the division by zero.
void SR2DView::headFactors(float& k, float& k10) const {
    const float range = positions->headDiameterMax - positions->headDiameterMin;
    const float n = range > 0.0f ? (positions->headDiameter - positions->headDiameterMin) / range : 0.0f;
    const float t = range > 0.0f ? (10.0f - positions->headDiameterMin) / range : 0.0f;
    k = 0.5f + 0.5f * n;
    k10 = 0.5f + 0.5f * t;
}

// The resize may move the microphone markers in memory, leaving old pointers in the marker list,
// so layoutMarkers must follow before the list is used. Markers that stay keep their pressed and
// hovered flags, which lets a drag go on through its own updates.
void SR2DView::positionsChanged() {
    micMarkers.resize(positions->mics.size());
    layoutMarkers();
    repaint();
}

// Pixel y depends on the height, so a new size moves the markers.
void SR2DView::resized() { positionsChanged(); }

void SR2DView::layoutMarkers() {
    markers.clear();
    // A reach of a million pixels lets the background catch a press that hits no other marker.
    backgroundMarker.position = {0.0f, 0.0f};
    backgroundMarker.nearRadius = 0.0f;
    backgroundMarker.hitRadius = 1000000.0f;
    markers.push_back(&backgroundMarker);
    if (positions->outputClass == 1) {
        for (std::size_t i = 0; i < positions->mics.size(); ++i) {
            // Markers and microphones are paired by index, which dragTo relies on; listIndex is
            // the microphone's own number and may differ from it.
            SR2DMarker& m = micMarkers[i];
            m.nearRadius = 0.0f;
            m.hitRadius = 20.0f;
            m.listIndex = positions->mics[i].listIndex;
            m.position = worldToPixel(positions->mics[i].position);
            if (!isMini) markers.push_back(&m);
        }
    }
    if (positions->outputClass == 2) {
        float k = 1.0f, k10 = 1.0f;
        headFactors(k, k10);
        // At diameter 10 this is 26 px: the 16 px radius of the drawn circle plus 10, which puts
        // the handles just outside it.
        const float r = 10.0f + 16.0f * k / k10;
        const float a = positions->headAngle * kPi / 180.0f;
        const juce::Point<float> h = worldToPixel(positions->headPosition);
        headMarker.position = h;
        headMarker.nearRadius = 0.0f;
        headMarker.hitRadius = 20.0f;
        // The two handles sit on opposite sides of the head: at angle 0 the diameter handle is
        // straight above it on screen and the angle handle straight below.
        diameterHandle.position = {h.x - r * std::sin(a), h.y - r * std::cos(a)};
        angleHandle.position = {h.x + r * std::sin(a), h.y + r * std::cos(a)};
        diameterHandle.nearRadius = angleHandle.nearRadius = 10.0f;
        diameterHandle.hitRadius = angleHandle.hitRadius = 20.0f;
        if (!isMini) {
            markers.push_back(&headMarker);
            if (axis == 0) {
                markers.push_back(&diameterHandle);
                markers.push_back(&angleHandle);
            }
        }
    }
    if (!isMini && family().lidLength != 0.0f) {
        lidHandle.position = lidEndPoint(positions->lidPosition);
        lidHandle.nearRadius = 10.0f;
        lidHandle.hitRadius = 20.0f;
        markers.push_back(&lidHandle);
    }
    // The markers may have moved under a resting pointer.
    nearTest();
}

// nearRadius is in world units and hitRadius in pixels: 10 at 50 px/m reaches 500 px. The
// comparison is strict, so a marker with radius 0 is never near and gets no handle. It uses the
// last mouse position, which callers store first.
void SR2DView::nearTest() {
    bool changed = false;
    for (SR2DMarker* m : markers) {
        const float dx = m->position.x - static_cast<float>(lastMouseX);
        const float dy = m->position.y - static_cast<float>(lastMouseY);
        const float reach = scale * m->nearRadius;
        const bool near = dx * dx + dy * dy < reach * reach;
        if (near != m->near) changed = true;
        m->near = near;
    }
    if (changed) repaint();
}

// Among the markers whose own radius covers the point, the nearest wins, and on a tie the earlier
// one in the list. Distances are compared squared. The pointer may lead into micMarkers, so it
// must not be kept across a resize of them.
SR2DMarker* SR2DView::hitMarker(int x, int y) {
    SR2DMarker* best = nullptr;
    double bestDistance = 1e16;
    for (SR2DMarker* m : markers) {
        const double dx = static_cast<double>(m->position.x) - x;
        const double dy = static_cast<double>(m->position.y) - y;
        const double d = dx * dx + dy * dy;
        const double reach = static_cast<double>(m->hitRadius) * m->hitRadius;
        if (d < reach && d < bestDistance) {
            best = m;
            bestDistance = d;
        }
    }
    return best;
}

// At most one marker is hovered afterwards, since the flag is rewritten for the whole list.
void SR2DView::moveTo(int x, int y) {
    SR2DMarker* hit = hitMarker(x, y);
    bool changed = false;
    for (SR2DMarker* m : markers) {
        const bool hovered = m == hit;
        if (hovered != m->hovered) changed = true;
        m->hovered = hovered;
    }
    if (changed) repaint();
    lastMouseX = x;
    lastMouseY = y;
    nearTest();
}

void SR2DView::exitView() {
    bool changed = false;
    for (SR2DMarker* m : markers) {
        if (m->hovered) changed = true;
        m->hovered = false;
    }
    if (changed) repaint();
    // Far enough off that the handles stop being near; hitMarker still finds the background there,
    // so the tooltip becomes empty.
    lastMouseX = lastMouseY = -10000;
    nearTest();
}

// Marks the hit marker as pressed, which dragTo then reads to know what to move.
void SR2DView::pressAt(int x, int y, const juce::ModifierKeys& modifiers) {
    SR2DMarker* hit = hitMarker(x, y);
    bool changed = false;
    for (SR2DMarker* m : markers) {
        const bool pressed = m == hit;
        if (pressed != m->pressed) changed = true;
        m->pressed = pressed;
    }
    if (changed) repaint();
    if (hit != nullptr) {
        // The distance from the marker's centre is kept so that it does not jump to the pointer: a
        // marker at 100.6 pressed at 104 stores 3, and a drag to 110 puts it at 107.
        hit->grabOffsetX = static_cast<int>(static_cast<float>(x) - hit->position.x);
        hit->grabOffsetY = static_cast<int>(static_cast<float>(y) - hit->position.y);
    }
    lastMouseX = x;
    lastMouseY = y;
    if (hit != nullptr && modifiers.isPopupMenu()) postPopup(*hit);
}

// Changes the model for the pressed markers, then tells the clients once. The diameter handle, the
// lid from above and the background work on the step since the last event, so the last mouse
// position may be updated only at the end.
void SR2DView::dragTo(int x, int y, const juce::ModifierKeys& modifiers) {
    if (modifiers.isLeftButtonDown()) {
        bool changed = false;
        for (std::size_t i = 0; i < micMarkers.size() && i < positions->mics.size(); ++i) {
            const SR2DMarker& m = micMarkers[i];
            if (!m.pressed || !hitTest(x, y)) continue;
            pixelToWorld(positions->mics[i].position,
                         {static_cast<float>(x - m.grabOffsetX), static_cast<float>(y - m.grabOffsetY)});
            changed = true;
        }
        if (headMarker.pressed && hitTest(x, y)) {
            pixelToWorld(positions->headPosition, {static_cast<float>(x - headMarker.grabOffsetX),
                                                   static_cast<float>(y - headMarker.grabOffsetY)});
            changed = true;
        }
        const juce::Point<float> h = headMarker.position;
        if (diameterHandle.pressed) {
            const float a = positions->headAngle * kPi / 180.0f;
            const float s = std::sin(a), c = std::cos(a);
            // Projects the pointer's step onto the line through the head and both handles,
            // positive towards the angle handle. Outwards is therefore negative here and the
            // factor -0.1 turns it into growth: at angle 0, moving up by 20 px adds 2.
            const float d = ((static_cast<float>(x) - h.x) * s + (static_cast<float>(y) - h.y) * c) -
                            ((static_cast<float>(lastMouseX) - h.x) * s + (static_cast<float>(lastMouseY) - h.y) * c);
            positions->headDiameter = std::min(std::max(d * -0.1f + positions->headDiameter, positions->headDiameterMin),
                                               positions->headDiameterMax);
            changed = true;
        }
        if (angleHandle.pressed) {
            changed = true;
            const float dx = static_cast<float>(x) - h.x, dy = static_cast<float>(y) - h.y;
            // The swapped arguments put angle 0 straight down, matching where layoutMarkers sets
            // the handle; a pointer directly to the right gives 90. Within 2 px of the centre the
            // direction would jump about, so the old angle stays.
            if (dx * dx + dy * dy > 4.0f) positions->headAngle = std::atan2(dx, dy) * 180.0f / kPi;
        }
        if (lidHandle.pressed) {
            if (axis == 0) {
                // From above, each pixel is a hundredth of the way: 25 px to the left opens the
                // lid by 0.25.
                positions->lidPosition =
                    std::clamp(static_cast<float>(x - lastMouseX) * -0.01f + positions->lidPosition, 0.0f, 1.0f);
            } else if (positions->lidOpeningAngle != 0.0f) {
                // A lid that cannot open has no angle to follow.
                const juce::Point<float> p = frontHinge();
                const float dx = static_cast<float>(x) - p.x, dy = static_cast<float>(y) - p.y;
                // The lid points at the pointer, as a share of the opening angle: 45 degrees with
                // an opening angle of 0.8 rad gives about 0.98. A pointer below the hinge gives a
                // negative angle and closes it. Nearer than 20 px the angle would be too jumpy.
                if (dx * dx + dy * dy > 400.0f)
                    positions->lidPosition =
                        std::clamp(std::atan2(-dy, dx) * (1.0f / positions->lidOpeningAngle), 0.0f, 1.0f);
            }
            changed = true;
        }
        if (changed) {
            // This view is among the clients, so its own markers are laid out again here too.
            for (SR2DPositionsClient* client : positions->clients) client->positionsChanged();
            positions->modified = true;
        }
        if (backgroundMarker.pressed && scrollHandler != nullptr) {
            // The world follows the pointer: 50 px to the right at 50 px/m moves the target by -1
            // m. Pixel y runs against world y, hence the reversed difference for dy. The front
            // view passes 0, since its height is fixed by the mini view.
            const float dx = static_cast<float>(lastMouseX - x) / scale;
            const float dy = axis == 0 ? static_cast<float>(y - lastMouseY) / scale : 0.0f;
            scrollHandler->scrollBy(dx, dy);
        }
    }
    lastMouseX = x;
    lastMouseY = y;
    nearTest();
}

// Ends the gesture and commits the model if a drag changed it, so a whole drag makes one commit.
void SR2DView::releaseAt(int x, int y, const juce::ModifierKeys& modifiers) {
    bool changed = false;
    for (SR2DMarker* m : markers) {
        if (m->pressed) changed = true;
        m->pressed = false;
    }
    // Markers dropped from the hit list by a reload keep no press either.
    for (SR2DMarker* m : {&headMarker, &diameterHandle, &angleHandle, &lidHandle, &backgroundMarker}) m->pressed = false;
    for (SR2DMarker& m : micMarkers) m.pressed = false;
    if (changed) repaint();
    if (!modifiers.isPopupMenu()) {
        // Hover is not updated during a drag, so it is worked out anew where the pointer was let
        // go.
        moveTo(x, y);
        if (positions->modified) positions->commit();
    }
    lastMouseX = x;
    lastMouseY = y;
    nearTest();
}

// Markers are told apart by address, so the argument must be the view's own marker and not a copy.
// What matches none of the named ones is taken as a microphone, and the background opens nothing.
void SR2DView::postPopup(const SR2DMarker& marker) {
    ParamEditPopupRequest request;
    request.anchor = SafeComponentPtr(this);
    auto entry = [](const juce::String& label, const ParamRef& key) {
        ParamEditPopupEntry e;
        e.label = label;
        e.key = key;
        e.offerMidiLearn = true;
        return e;
    };
    const std::uint16_t axes[3] = {92, 93, 94};
    const char* labels[3] = {"X", "Y", "Z"};
    if (&marker == &headMarker) {
        request.title = "Head position";
        for (int i = 0; i < 3; ++i) request.entries.push_back(entry(labels[i], ParamRef(97).withChild(axes[i])));
    } else if (&marker == &diameterHandle) {
        request.entries.push_back(entry({}, ParamRef(98)));
    } else if (&marker == &angleHandle) {
        request.entries.push_back(entry({}, ParamRef(99)));
    } else if (&marker == &lidHandle) {
        request.entries.push_back(entry({}, ParamRef(54)));
    } else if (&marker == &backgroundMarker) {
        return;
    } else {
        // The parameter element counts from 0 and the title from 1: listIndex 0 is shown as Mic#1.
        const unsigned n = static_cast<unsigned>(marker.listIndex);
        request.title = "Mic#" + juce::String(marker.listIndex + 1) + " position";
        for (int i = 0; i < 3; ++i)
            request.entries.push_back(entry(labels[i], ParamRef(88).withElement(n).withChild(axes[i])));
    }
    positions->showParamEditPopup(request);
}

// Compares addresses like postPopup; a new kind of marker needs a branch in both, or it passes for
// a microphone.
juce::String SR2DView::tooltipFor(const SR2DMarker& marker) const {
    if (&marker == &headMarker) return "Listener's head: drag to move it, right click for its position";
    if (&marker == &diameterHandle) return "Head diameter: drag outwards to grow the head, inwards to shrink it";
    if (&marker == &angleHandle) return "Head angle: drag around the head to turn it";
    if (&marker == &lidHandle) return "Lid: drag to open or close it";
    if (&marker == &backgroundMarker) return {};
    return "Mic#" + juce::String(marker.listIndex + 1) + ": drag to move it, right click for its position";
}

// Goes by the last stored mouse position, not by the hovered flags.
juce::String SR2DView::getTooltip() {
    const SR2DMarker* hit = hitMarker(lastMouseX, lastMouseY);
    return hit != nullptr ? tooltipFor(*hit) : juce::String();
}

void SR2DView::mouseMove(const juce::MouseEvent& e) { moveTo(e.x, e.y); }
void SR2DView::mouseExit(const juce::MouseEvent&) { exitView(); }
void SR2DView::mouseDown(const juce::MouseEvent& e) { pressAt(e.x, e.y, e.mods); }
void SR2DView::mouseDrag(const juce::MouseEvent& e) { dragTo(e.x, e.y, e.mods); }
void SR2DView::mouseUp(const juce::MouseEvent& e) { releaseAt(e.x, e.y, e.mods); }

// ----- painting -----

void SR2DView::paint(juce::Graphics& g) {
    if (positions->outputClass == 0) {
        if (isMini) return;
        g.setColour(graphics->miniviewOutlineColour);
        g.setFont(juce::Font(15.0f));
        g.drawFittedText("not applicable for the selected output mode", getLocalBounds(), juce::Justification::centred, 1,
                         0.7f);
        return;
    }
    paintInstrument(g);
    if (!isMini) paintBoardOutline(g);
    if (positions->outputClass == 1) {
        for (const SR2DMicRecord& mic : positions->mics) {
            // The number indexes the five microphone pictures below.
            QNDL_ASSERT(mic.listIndex >= 0 && mic.listIndex <= 4);
            const juce::Point<float> p = worldToPixel(mic.position);
            if (isMini) {
                g.setColour(graphics->miniviewMicsColour);
                g.fillEllipse(p.x - 2.0f, p.y - 2.0f, 4.0f, 4.0f);
                continue;
            }
            const XUIImageRef& picture = graphics->micPictures[static_cast<std::size_t>(mic.listIndex)];
            if (!picture.hasPicture()) continue;
            g.setOpacity(1.0f);
            g.drawImageAt(*picture.picture, static_cast<int>(p.x - static_cast<float>(picture.anchorX)),
                          static_cast<int>(p.y - static_cast<float>(picture.anchorY)));
        }
    }
    if (positions->outputClass == 2) paintHead(g);
    paintHandles(g);
}

// Draws the picture so that its anchor falls on the world origin, and at full scale the lid as
// well.
void SR2DView::paintInstrument(juce::Graphics& g) {
    const InstrumentPictures& f = family();
    const juce::Point<float> o = worldToPixel({0.0f, 0.0f, 0.0f});
    const juce::Point<float> r{std::round(o.x), std::round(o.y)};
    g.setOpacity(1.0f);
    const XUIImageRef& picture = axis == 0 ? f.top : f.front;
    // The pictures are made for 50 px/m; a view at 20 px/m draws them at 0.02 x 20 = 0.4 of their
    // size. This path returns before the lid.
    if (scale != 50.0f) {
        if (picture.hasPicture()) {
            const auto t = juce::AffineTransform::translation(static_cast<float>(-picture.anchorX),
                                                              static_cast<float>(-picture.anchorY))
                               .scaled(0.02f * scale)
                               .translated(r.x, r.y)
                               .translated(-0.5f, -0.5f);
            g.drawImageTransformed(*picture.picture, t);
        }
        return;
    }
    if (picture.hasPicture())
        g.drawImageAt(*picture.picture, static_cast<int>(r.x - static_cast<float>(picture.anchorX)),
                      static_cast<int>(r.y - static_cast<float>(picture.anchorY) + 1.0f));
    if (f.lidLength == 0.0f) return;
    const juce::Point<float> hinge = axis == 0 ? f.topLidHinge : f.frontLidHinge;
    const juce::Point<float> p{std::round(o.x + hinge.x), std::round(o.y + hinge.y)};
    const juce::Point<float> e = lidEndPoint(positions->lidPosition);
    if (axis == 1) {
        g.setColour(graphics->miniviewOutlineColour);
        g.drawLine({p, e}, 1.5f);
        return;
    }
    // The closed lid's end gives the full width for the ratio below, and a zero width is ruled out
    // before dividing.
    const juce::Point<float> e0 = lidEndPoint(0.0f);
    if (e0.x == p.x || !f.lid.hasPicture()) return;
    // Narrows the picture as the lid rises: with an end 72 px from the hinge when closed and 36 px
    // now, the factor is 0.5. Its height stays unchanged.
    const float squeeze = (e.x - p.x) / (e0.x - p.x);
    const auto t = juce::AffineTransform::translation(static_cast<float>(-f.lid.anchorX), static_cast<float>(-f.lid.anchorY))
                       .scaled(squeeze, 1.0f)
                       .translated(p.x, p.y)
                       .translated(-0.5f, -0.5f);
    g.drawImageTransformed(*f.lid.picture, t);
}

void SR2DView::paintBoardOutline(juce::Graphics& g) {
    const RayBoardGeometry& b = positions->board;
    if (b.length <= 0.0f) return;
    g.setColour(graphics->miniviewOutlineColour.withMultipliedAlpha(0.5f));
    // A rectangle through the pixels of its corners, or a line of pixels.
    auto box = [&](float x0, float w0, float x1, float w1) {
        // The second value of each corner is y from above and z from the front; worldToPixel
        // ignores the coordinate left at 0.
        const std::vector<float> a = axis == 0 ? std::vector<float>{x0, w0, 0.0f} : std::vector<float>{x0, 0.0f, w0};
        const std::vector<float> c = axis == 0 ? std::vector<float>{x1, w1, 0.0f} : std::vector<float>{x1, 0.0f, w1};
        const juce::Point<float> pa = worldToPixel(a), pc = worldToPixel(c);
        const int left = juce::roundToInt(std::min(pa.x, pc.x)), right = juce::roundToInt(std::max(pa.x, pc.x));
        const int top = juce::roundToInt(std::min(pa.y, pc.y)), bottom = juce::roundToInt(std::max(pa.y, pc.y));
        // Both corner pixels belong to the box: 10 to 20 is 11 px wide, and equal edges leave a
        // line one pixel thick.
        g.drawRect(juce::Rectangle<int>(left, top, right - left + 1, bottom - top + 1), 1);
    };
    // The board shows its face when it lies flat and is seen from above, or stands and is seen
    // from the front. Otherwise it is seen edge-on and becomes a line at boardHeight, negated for
    // a standing board.
    const bool flat = axis == 0 ? !b.vertical : b.vertical;
    if (flat) {
        box(0.0f, 0.0f, b.length, b.width);
    } else {
        const float at = b.vertical ? -b.boardHeight : b.boardHeight;
        box(0.0f, at, b.length, at);
    }
}

void SR2DView::paintHead(juce::Graphics& g) {
    const juce::Point<float> h = worldToPixel(positions->headPosition);
    if (isMini) {
        g.setColour(graphics->miniviewMicsColour);
        g.fillEllipse(h.x - 2.0f, h.y - 2.0f, 4.0f, 4.0f);
        return;
    }
    if (axis == 1) {
        g.setOpacity(1.0f);
        const XUIImageRef& picture = graphics->headFront;
        if (picture.hasPicture())
            g.drawImageTransformed(*picture.picture,
                                   juce::AffineTransform::translation(static_cast<float>(-picture.anchorX),
                                                                      static_cast<float>(-picture.anchorY))
                                       .translated(h.x, h.y)
                                       .translated(-0.5f, -0.5f));
        return;
    }
    float k = 1.0f, k10 = 1.0f;
    headFactors(k, k10);
    // The circle is 32 px at diameter 10 but at least a twentieth of the view's width: in a view
    // 800 px wide it does not go below 40.
    const float diameter = std::max(32.0f * k / k10, static_cast<float>(getWidth() / 20));
    g.setColour(graphics->miniviewOutlineColour.withMultipliedAlpha(0.7f));
    g.drawEllipse(h.x - diameter / 2.0f, h.y - diameter / 2.0f, diameter, diameter, 1.5f);
    const float a = positions->headAngle * kPi / 180.0f;
    // The point on the circle towards the diameter handle. Two strokes run from it back towards
    // the centre and form an arrow tip that grows with k.
    const juce::Point<float> s{h.x - diameter / 2.0f * std::sin(a), h.y - diameter / 2.0f * std::cos(a)};
    // The lower bound avoids dividing by zero.
    const juce::Point<float> along = (h - s) / std::max(1e-6f, h.getDistanceFrom(s));
    const juce::Point<float> across{-along.y, along.x};
    const juce::Point<float> base = s + along * (10.0f * k);
    g.drawLine({s, base + across * (5.0f * k)}, 1.5f);
    g.drawLine({s, base - across * (5.0f * k)}, 1.5f);
    g.setOpacity(1.0f);
    const XUIImageRef& picture = graphics->headTop;
    // The anchor is moved to zero before the rotation and to the head after it, so the picture
    // turns about its anchor.
    if (picture.hasPicture())
        g.drawImageTransformed(*picture.picture, juce::AffineTransform::translation(static_cast<float>(-picture.anchorX),
                                                                                    static_cast<float>(-picture.anchorY))
                                                     .rotated(-a)
                                                     .translated(h.x, h.y)
                                                     .translated(-0.5f, -0.5f));
}

// Draws the markers that are near, which leaves the two head handles and the lid's, as the others
// have a near radius of 0. Pressed takes precedence over hovered, and an idle handle is an outline
// without fill.
void SR2DView::paintHandles(juce::Graphics& g) {
    const juce::Colour outline = graphics->miniviewOutlineColour;
    for (const SR2DMarker* m : markers) {
        if (!m->near) continue;
        juce::Colour fill = juce::Colours::transparentBlack;
        juce::Colour stroke = outline.withAlpha(0.5f);
        if (m->pressed) {
            fill = juce::Colour(0, 0, 255).withAlpha(0.2f);
            stroke = outline.withAlpha(0.8f);
        } else if (m->hovered) {
            fill = juce::Colours::white.withAlpha(0.5f);
        }
        juce::Path shape;
        if (m == &lidHandle && axis == 1) {
            const juce::Point<float> p = frontHinge();
            const float length = std::max(1e-6f, p.getDistanceFrom(m->position));
            // The arrow sits 5 px beyond the lid's end, on the line from the hinge.
            makeHandleArrow(shape, m->position + (m->position - p) * (5.0f / length), p, true);
        } else if (m == &angleHandle) {
            makeHandleArrow(shape, m->position, headMarker.position, true);
        } else if (m == &diameterHandle) {
            const juce::Point<float> toHead = headMarker.position - m->position;
            const float length = std::max(1e-6f, toHead.getDistanceFromOrigin());
            const juce::Point<float> across{-toHead.y / length, toHead.x / length};
            // The diameter handle moves straight, not around a pivot, so the second point lies
            // 10000 px off to the side, at right angles to the direction of the head.
            makeHandleArrow(shape, m->position, m->position + across * 10000.0f, false);
        } else {
            // The top-down lid handle: a small square on the lid's end.
            shape.addRectangle(m->position.x - 3.0f, m->position.y - 3.0f, 6.0f, 6.0f);
        }
        if (!fill.isTransparent()) {
            g.setColour(fill);
            g.fillPath(shape);
        }
        g.setColour(stroke);
        g.strokePath(shape, juce::PathStrokeType(1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }
}

}  // namespace qndl
