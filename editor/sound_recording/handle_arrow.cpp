// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/sound_recording/handle_arrow.h"

#include <cmath>
#include <vector>

namespace qndl {

// Lays the arrow out in a local frame, maps every point through `image` and appends the result to
// the path as one closed outline. The long axis v runs at right angles to the line between the two
// points, and u runs along that line.
void makeHandleArrow(juce::Path& path, juce::Point<float> from, juce::Point<float> to, bool doubleHeaded) {
    // (u across, v along)
    std::vector<juce::Point<float>> outline = {{-1.5f, 0.0f}, {-1.5f, 8.0f}, {-4.0f, 8.0f}, {0.0f, 12.0f},
                                               {4.0f, 8.0f},  {1.5f, 8.0f},  {1.5f, 0.0f}};
    // The second head continues from (1.5, 0), so the outline still runs round in one direction.
    if (doubleHeaded)
        for (auto p : {juce::Point<float>{1.5f, -8.0f}, {4.0f, -8.0f}, {0.0f, -12.0f}, {-4.0f, -8.0f}, {-1.5f, -8.0f}})
            outline.push_back(p);
    const double dx = static_cast<double>(to.x) - from.x;
    const double dy = static_cast<double>(to.y) - from.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Coinciding points give a zero direction, and the whole outline collapses onto `from`.
    const double ux = length > 0.0 ? dx / length : 0.0;
    const double uy = length > 0.0 ? dy / length : 0.0;
    const double nx = -uy, ny = ux;
    const bool bent = length <= 1000.0 && length > 0.0;
    auto image = [&](double u, double v) -> juce::Point<float> {
        if (!bent) return {static_cast<float>(from.x + u * ux + v * nx), static_cast<float>(from.y + u * uy + v * ny)};
        // v is measured along the arc: at length 100, a v of 12 turns by 0.12 radians, and the
        // chord is about 11.99.
        const double theta = v / length;
        const double chord = 2.0 * length * std::sin(theta / 2.0);
        const double s = std::sin(theta / 2.0), c = std::cos(theta / 2.0);
        const double qx = from.x + chord * (s * ux + c * nx);
        const double qy = from.y + chord * (s * uy + c * ny);
        // u changes the distance from `to`: at length 100, a u of 1.5 gives k 1.015. Positive u
        // points outwards here but inwards in the straight case, which does not show because the
        // outline is symmetric in u.
        const double k = (length + u) / length;
        return {static_cast<float>(to.x + k * (qx - to.x)), static_cast<float>(to.y + k * (qy - to.y))};
    };
    path.startNewSubPath(image(outline[0].x, outline[0].y));
    for (std::size_t i = 1; i < outline.size(); ++i) {
        const juce::Point<float> a = outline[i - 1], b = outline[i];
        // Edges that run along v are split in three to follow the arc. Edges of constant v lie on
        // a radius and stay straight.
        const int steps = bent && b.y != a.y ? 3 : 1;
        for (int s = 1; s <= steps; ++s) {
            const double t = static_cast<double>(s) / steps;
            path.lineTo(image(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t));
        }
    }
    path.closeSubPath();
}

}  // namespace qndl
