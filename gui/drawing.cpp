// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/drawing.h"

#include "bas/notices.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qndl {
namespace {

// Paints list row selections and builds closed outlines for panels, bubbles and offset shapes. The
// two outline builders append one clockwise figure to the caller's path, corner by corner.
// createOffsetPath instead returns a new path: it collects the lines of each closed polygon and
// hands them to emitOffsetPolygon, which shifts them sideways and joins them again.
inline constexpr const char* kAssertSource = "plugin/look_and_feel";

void emitOffsetPolygon(std::vector<juce::Line<float>> segments, float distance, juce::Path& result) {
    // A segment of no length (a line back onto the start before the close)
    // has no direction to move along.
    segments.erase(std::remove_if(segments.begin(), segments.end(),
                                  [](const juce::Line<float>& s) { return s.getLength() <= 0.0f; }),
                   segments.end());
    if (segments.empty()) return;
    // Shifts each line at right angles to its direction. With distance 2, the line from (0, 0) to
    // (10, 0) moves to y = 2. As y grows downward, a positive distance shrinks a clockwise
    // polygon, a 10 x 10 square becoming 6 x 6, and a negative one enlarges it.
    for (auto& s : segments) {
        const float length = s.getLength();
        const float dx = -(s.getEndY() - s.getStartY()) * distance / length;
        const float dy = (s.getEndX() - s.getStartX()) * distance / length;
        s = juce::Line<float>(s.getStartX() + dx, s.getStartY() + dy, s.getEndX() + dx, s.getEndY() + dy);
    }
    const size_t count = segments.size();
    // Joins each line to the next, the modulo joining the last to the first. The result of
    // intersects is ignored because meet is also set where lines cross only beyond their ends, as
    // at the corners of an enlarged polygon.
    for (size_t i = 0; i < count; ++i) {
        juce::Line<float>& a = segments[i];
        juce::Line<float>& b = segments[(i + 1) % count];
        juce::Point<float> meet;
        a.intersects(b, meet);
        a.setEnd(meet);
        b.setStart(meet);
    }
    // Begins at the end of the first line, so the result starts at the polygon's second corner and
    // reaches the first one last.
    result.startNewSubPath(segments[0].getEnd());
    for (size_t i = 1; i < count; ++i) result.lineTo(segments[i].getEnd());
    result.closeSubPath();
}

}  // namespace

void drawListRowSelection(juce::Graphics& g, juce::ListBox& list, int y, int rowHeight) {
    int width = list.getWidth();
    // When rows are narrower than the list, as beside a scroll bar, 2 more pixels stay free: a row
    // width of 182 in a list of 200 gives 180.
    if (list.getVisibleRowWidth() < width) width = list.getVisibleRowWidth() - 2;
    const int height = rowHeight != 0 ? rowHeight : list.getRowHeight();
    const juce::Colour grey(0xff808080u);
    g.setColour(grey.withAlpha(0.3f));
    g.fillRect(0, y, width, height);
    g.setColour(grey.withAlpha(0.45f));
    g.drawRect(0, y, width, height, 1);
}

// A radius of 0 gives a square corner. Radii are not limited here, so two on the same side must
// not add up to more than its length.
void addRoundedRectangle(juce::Path& path, float x, float y, float w, float h, float topLeft, float topRight,
                         float bottomLeft, float bottomRight) {
    constexpr float kPi = juce::MathConstants<float>::pi;
    if (topLeft != 0.0f) {
        path.startNewSubPath(x, y + topLeft);
        // Angles run clockwise from the top, so 1.5 pi to 2 pi leads from the left edge to the top
        // edge.
        path.addArc(x, y, 2 * topLeft, 2 * topLeft, 1.5f * kPi, 2.0f * kPi);
    } else {
        path.startNewSubPath(x, y);
    }
    if (topRight != 0.0f) {
        path.lineTo(x + w - topRight, y);
        // The arc is given by the box of its full circle: with w 100 and radius 4, the line ends
        // at x + 96 and the box starts at x + 92.
        path.addArc(x + w - 2 * topRight, y, 2 * topRight, 2 * topRight, 0.0f, 0.5f * kPi);
    } else {
        path.lineTo(x + w, y);
    }
    if (bottomRight != 0.0f) {
        path.lineTo(x + w, y + h - bottomRight);
        path.addArc(x + w - 2 * bottomRight, y + h - 2 * bottomRight, 2 * bottomRight, 2 * bottomRight, 0.5f * kPi,
                    kPi);
    } else {
        path.lineTo(x + w, y + h);
    }
    if (bottomLeft != 0.0f) {
        path.lineTo(x + bottomLeft, y + h);
        path.addArc(x, y + h - 2 * bottomLeft, 2 * bottomLeft, 2 * bottomLeft, kPi, 1.5f * kPi);
    } else {
        path.lineTo(x, y + h);
    }
    path.closeSubPath();
}

// side picks the edge with the arrow: 0 top, 1 left, 2 bottom, 3 right; other values give none.
// arrowPosition is a fraction of that edge, and the arrow's base should stay between the corners:
// on an edge of 100 with corners of 10 and an arrow 12 wide, from 0.16 to 0.84.
void addBubbleOutline(juce::Path& path, juce::Rectangle<float> body, float cornerSize, juce::Point<float> tip,
                      int side, float arrowPosition, float arrowWidth) {
    constexpr float kPi = juce::MathConstants<float>::pi;
    const float x = body.getX(), y = body.getY(), w = body.getWidth(), h = body.getHeight();
    // Keeps opposite corners from overlapping: a corner of 20 on a 100 x 30 body becomes 15.
    const float c = std::min({cornerSize, w * 0.5f, h * 0.5f});
    const float half = arrowWidth * 0.5f;
    const float alongX = x + arrowPosition * w;
    const float alongY = y + arrowPosition * h;
    const auto arrow = [&](float x1, float y1, float x2, float y2) {
        path.lineTo(x1, y1);
        path.lineTo(tip);
        path.lineTo(x2, y2);
    };
    path.startNewSubPath(x + c, y);
    if (side == 0) arrow(alongX - half, y, alongX + half, y);
    path.lineTo(x + w - c, y);
    path.addArc(x + w - 2 * c, y, 2 * c, 2 * c, 0.0f, 0.5f * kPi);
    if (side == 3) arrow(x + w, alongY - half, x + w, alongY + half);
    path.lineTo(x + w, y + h - c);
    path.addArc(x + w - 2 * c, y + h - 2 * c, 2 * c, 2 * c, 0.5f * kPi, kPi);
    // The bottom edge is drawn from right to left, so the right foot of the arrow comes first; the
    // left edge likewise starts with the lower foot.
    if (side == 2) arrow(alongX + half, y + h, alongX - half, y + h);
    path.lineTo(x + c, y + h);
    path.addArc(x, y + h - 2 * c, 2 * c, 2 * c, kPi, 1.5f * kPi);
    if (side == 1) arrow(x, alongY + half, x, alongY - half);
    path.lineTo(x, y + c);
    path.addArc(x, y, 2 * c, 2 * c, 1.5f * kPi, 2.0f * kPi);
    path.closeSubPath();
}

// Only closed figures appear in the result. An open one is dropped when the next begins or the
// path ends.
juce::Path createOffsetPath(const juce::Path& path, float distance) {
    juce::Path result;
    std::vector<juce::Line<float>> segments;
    juce::Point<float> current;
    for (juce::Path::Iterator it(path); it.next();) {
        switch (it.elementType) {
        case juce::Path::Iterator::startNewSubPath:
            segments.clear();
            current = {it.x1, it.y1};
            break;
        case juce::Path::Iterator::lineTo:
            segments.emplace_back(current, juce::Point<float>(it.x1, it.y1));
            current = {it.x1, it.y1};
            break;
        case juce::Path::Iterator::closePath:
            if (!segments.empty()) {
                // A close element brings no line of its own, so the edge back to the start is
                // added here.
                segments.emplace_back(segments.back().getEnd(), segments.front().getStart());
                emitOffsetPolygon(segments, distance, result);
                // A second close without new lines then adds nothing.
                segments.clear();
            }
            break;
        case juce::Path::Iterator::quadraticTo:
        case juce::Path::Iterator::cubicTo:
            // Curves are not supported: the path has to consist of straight lines.
            QNDL_SPEC_ASSERT(kAssertSource, 703, 0);
        }
    }
    return result;
}

}  // namespace qndl
