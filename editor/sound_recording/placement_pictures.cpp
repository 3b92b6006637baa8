// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/sound_recording/placement_pictures.h"

#include "gui/xui_description.h"

namespace qndl {
namespace {

// The families in their look-up order. The grand's lid turns about x = 0
// at the board's height (0.72 m: 36 px up in the front view) and lies over
// the board's middle line (1.1 m: 55 px up from above); it is as long as
// the board (1.45 m).
struct FamilyRow {
    const char* key;
    bool hasLid;
    juce::Point<float> topHinge;
    juce::Point<float> frontHinge;
    float lidLength;
};
constexpr FamilyRow kFamilies[] = {
    {"grand", true, {0.0f, -55.0f}, {0.0f, -36.0f}, 72.5f},
    {"upright", false, {}, {}, 0.0f},
    {"tinebar", false, {}, {}, 0.0f},
    {"vibra", false, {}, {}, 0.0f},
    {"cloches", false, {}, {}, 0.0f},
    {"cimbalom", false, {}, {}, 0.0f},
    {"clav", false, {}, {}, 0.0f},
    {"celesta", false, {}, {}, 0.0f},
    // The harpsichord's lid: its board 0.82 m high (41 px), its middle
    // line 0.875 m from the spine (43.75 px), 0.85 m long.
    {"harpsichord", true, {0.0f, -43.75f}, {0.0f, -41.0f}, 42.5f},
    // The fortepiano's lid: its board 0.78 m high (39 px), its middle line
    // 0.675 m from the spine (33.75 px), 0.95 m long.
    {"fortepiano", true, {0.0f, -33.75f}, {0.0f, -39.0f}, 47.5f},
};

}  // namespace

GraphicalStuff::GraphicalStuff(const XUIElement& section) : ThemeListener(section) {
    for (int n = 1; n <= 5; ++n)
        micPictures[static_cast<std::size_t>(n - 1)] = section.getNamedImage("mic" + juce::String(n) + "_small", true);
    headFront = section.getNamedImage("head_front", true);
    headTop = section.getNamedImage("head_top", true);
    for (const FamilyRow& row : kFamilies) {
        InstrumentPictures family;
        family.familyKey = row.key;
        family.front = section.getNamedImage(juce::String(row.key) + "_front", true);
        family.top = section.getNamedImage(juce::String(row.key) + "_top", true);
        if (row.hasLid) {
            family.lid = section.getNamedImage(juce::String(row.key) + "_lid", true);
            family.topLidHinge = row.topHinge;
            family.frontLidHinge = row.frontHinge;
            family.lidLength = row.lidLength;
        }
        families.push_back(family);
    }
    themeChanged();
}

const InstrumentPictures& GraphicalStuff::findInstrumentPictures(const std::string& familyKey) const {
    for (const InstrumentPictures& family : families)
        if (family.familyKey == familyKey) return family;
    return families.front();  // "grand"
}

void GraphicalStuff::themeChanged() {
    const XUITheme& theme = getThemeDescription()->getCurrentTheme();
    for (XUIImageRef& mic : micPictures) mic.updateForTheme(theme);
    headFront.updateForTheme(theme);
    headTop.updateForTheme(theme);
    for (InstrumentPictures& family : families) {
        family.top.updateForTheme(theme);
        family.front.updateForTheme(theme);
        family.lid.updateForTheme(theme);
    }
    miniviewMicsColour = getThemeDescription()->findColour("miniview_mics");
    miniviewOutlineColour = getThemeDescription()->findColour("miniview_outline");
}

}  // namespace qndl
