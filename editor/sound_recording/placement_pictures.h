// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures the placement views draw (GraphicalStuff, InstrumentPictures):
// the five microphones ("mic1_small" .. "mic5_small", anchored at the
// capsule), the head from the front and from above, and per instrument
// family its top-down and front pictures and the lid, each anchored on the
// world origin, with the lid's hinge in both views and its length (pixels
// at 50 px/m); and the colours "miniview_mics" and "miniview_outline".
// Every picture is an "image" of the placement section; all follow theme
// changes.
// Threads: message
// Failure: a missing picture ends the process (the layout is linted); a
// family key without a record, an empty one included, gives the "grand"
// record, so no look-up fails on data.
//
//     GraphicalStuff graphics(panelSection);
//     const InstrumentPictures& family = graphics.findInstrumentPictures("grand");
#pragma once

#include "gui/theme_listener.h"
#include "gui/xui_element.h"
#include "gui/xui_image_ref.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <string>
#include <vector>

namespace qndl {

struct InstrumentPictures {
    std::string familyKey;
    XUIImageRef top;
    XUIImageRef front;
    XUIImageRef lid;
    juce::Point<float> topLidHinge;    // from the origin's pixel, top-down view
    juce::Point<float> frontLidHinge;  // the same in the front view
    float lidLength = 0.0f;            // 0: no lid
};

class GraphicalStuff : public ThemeListener {
public:
    explicit GraphicalStuff(const XUIElement& section);

    const InstrumentPictures& findInstrumentPictures(const std::string& familyKey) const;
    void themeChanged() override;

    std::array<XUIImageRef, 5> micPictures;
    XUIImageRef headFront;
    XUIImageRef headTop;
    std::vector<InstrumentPictures> families;
    juce::Colour miniviewMicsColour{0x00000000};
    juce::Colour miniviewOutlineColour{0x00000000};
};

}  // namespace qndl
