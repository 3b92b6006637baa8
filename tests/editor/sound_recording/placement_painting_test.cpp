// SPDX-License-Identifier: GPL-3.0-or-later
// What the placement views paint, probed in pictures of them, with the
// pictures they draw from (families, theme changes, the frame's clicks)
// and the handle arrows' outlines.
#include "editor/sound_recording/handle_arrow.h"
#include "editor/sound_recording/placement_pictures.h"
#include "params/records/instrument_data.h"
#include "tests/editor/sound_recording/placement_rig.h"
#include "tools/instrument_builder/grand/grand_instrument.h"
#include "tools/instrument_builder/instrument_recipes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace qndl {
namespace {

// Paints one view into a cleared image, so a pixel with alpha 0 is one the view left alone. paint
// is called directly, which leaves out any child components. The software image type keeps the
// pixels in memory on every platform.
juce::Image shoot(SR2DView& view) {
    juce::Image image(juce::Image::ARGB, view.getWidth(), view.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g(image);
    view.paint(g);
    return image;
}

// The smallest rectangle around all pixels that aren't fully transparent. It stays empty if
// nothing was painted, which the tests use as a result of its own; the first pixel found replaces
// the empty box instead of being joined to it.
juce::Rectangle<int> inkBounds(const juce::Image& image) {
    juce::Rectangle<int> box;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > 0) box = box.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : box.getUnion({x, y, 1, 1});
    return box;
}

class PlacementPaintingTest : public ::testing::Test {
protected:
    SR2DPositions& model() { return rig.model(); }
    SR2DView& top() { return rig.panel->topView(); }
    SR2DView& front() { return rig.panel->frontView(); }
    GraphicalStuff& pictures() { return rig.panel->pictures(); }
    test::PlacementRig rig;
};

TEST_F(PlacementPaintingTest, WithoutPlacementTheLargeViewsShowOnlyTheCentredMessage) {
    rig.setMode(1);
    for (SR2DView* view : {&top(), &front()}) {
        const juce::Rectangle<int> ink = inkBounds(shoot(*view));
        ASSERT_FALSE(ink.isEmpty());
        // The bounds of all the ink are centred and less than 20 px high, so a grid, an instrument
        // or a marker painted besides the text would break one of these checks.
        EXPECT_NEAR(ink.getCentreX(), view->getWidth() / 2, 3);
        EXPECT_NEAR(ink.getCentreY(), view->getHeight() / 2, 3);
        EXPECT_LT(ink.getHeight(), 20);
    }
    EXPECT_TRUE(inkBounds(shoot(static_cast<SR2DView&>(rig.panel->miniView()))).getWidth() <= rig.panel->miniView().getWidth());
    rig.panel->miniView().topView = nullptr;  // its own drawing alone
    EXPECT_TRUE(inkBounds(shoot(rig.panel->miniView())).isEmpty());
}

TEST_F(PlacementPaintingTest, TheMiniViewDrawsMicrophonesAsDots) {
    rig.setMode(3, {1});
    SR2DMiniView& mini = rig.panel->miniView();
    // Only entry 1 of the record is enabled, so it comes first in the model.
    const juce::Point<float> p = mini.worldToPixel(model().mics[0].position);
    const juce::Image image = shoot(mini);
    const juce::Colour dot = image.getPixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
    EXPECT_GT(dot.getAlpha(), 200);
    EXPECT_NEAR(dot.getRed(), pictures().miniviewMicsColour.getRed(), 8);
    EXPECT_NEAR(dot.getGreen(), pictures().miniviewMicsColour.getGreen(), 8);
    // Three pixels off on both axes, about 4.2 px from the point, the red is already a different
    // one. This keeps the dot small.
    EXPECT_EQ(image.getPixelAt(static_cast<int>(p.x) + 3, static_cast<int>(p.y) + 3).getRed() ==
                  pictures().miniviewMicsColour.getRed(),
              false);
}

TEST_F(PlacementPaintingTest, TheHeadCircleGrowsWithTheDiameter) {
    rig.setMode(4);
    // At 50 px per metre this size and origin show x from -6 to 6 and y from -4 to 4. The head at
    // -3, -2 then lies halfway between the centre and a corner, with room for the largest ring.
    top().setSize(600, 400);
    top().originX = -6.0f;
    top().originY = -4.0f;
    // The ring grows more slowly than the head: five times the diameter only doubles the circle,
    // from 32 to 64 px.
    for (const auto& [diameter, circle] : {std::pair{10.0f, 32}, {50.0f, 64}}) {
        rig.setHead({-3.0f, -2.0f, 1.2f}, 0.0f, diameter);
        // Takes the mouse out of the view, so that no handle is drawn where the ring is searched
        // for.
        top().exitView();
        const juce::Point<float> h = top().headMarker.position;
        const juce::Image image = shoot(top());
        // The ring on the horizontal through the centre, left of the head picture.
        int left = -1;
        // Searches inwards from 40 px left of the centre, beyond the largest radius of 32, and
        // stops short of the head picture. The first pixel that is opaque enough is the ring's
        // outer edge. If none is found, left stays at -1 and the distance check fails.
        for (int x = static_cast<int>(h.x) - 40; x < static_cast<int>(h.x) - 11; ++x)
            if (image.getPixelAt(x, static_cast<int>(h.y)).getAlpha() > 60) {
                left = x;
                break;
            }
        EXPECT_NEAR(h.x - static_cast<float>(left), circle / 2.0f, 1.5f) << diameter;
    }
}

TEST_F(PlacementPaintingTest, TheLidSqueezesAsItOpens) {
    rig.setMode(1);
    // The model holds the angle in radians. At lid position 1 the lid stands at 60 degrees and,
    // seen from above, shrinks to cos 60 = 0.5 of its closed width.
    model().lidOpeningAngle = 60.0f * 3.14159265f / 180.0f;
    const InstrumentPictures& grand = pictures().findInstrumentPictures("grand");
    const juce::Point<float> o = top().worldToPixel({0.0f, 0.0f, 0.0f});
    const float hingeX = std::round(o.x + grand.topLidHinge.x);
    // The distance from hinge to lid end as a share of that distance with the lid closed, so the
    // result doesn't depend on the picture's size.
    const auto squeeze = [&](float lid) { return (top().lidEndPoint(lid).x - hingeX) / (top().lidEndPoint(0.0f).x - hingeX); };
    EXPECT_EQ(squeeze(0.0f), 1.0f);
    EXPECT_NEAR(squeeze(1.0f), 0.5f, 0.02f);
    // A family without a lid has no lid handle.
    model().familyKey = "upright";
    // familyKey was written straight into the model, which announces nothing, so the view has to
    // be told before its marker list is read.
    top().positionsChanged();
    EXPECT_EQ(std::count(top().markers.begin(), top().markers.end(), &top().lidHandle), 0);
}

TEST_F(PlacementPaintingTest, HandlesShowNearTheMouseWhiteHoveredBluePressed) {
    rig.setMode(4);
    rig.setHead({-0.8f, -1.0f, 1.2f}, 0.0f, 20.0f);  // beside the instrument
    const juce::Point<float> d = top().diameterHandle.position, h = top().headMarker.position;
    // The unit vector from the head through the handle. The arrow's shaft runs 8 px along it
    // before the tip widens, so 5 px out is well within the shaft.
    const juce::Point<float> away = (d - h) / d.getDistanceFrom(h);
    const juce::Point<float> probe = d + away * 5.0f;  // inside the arrow's shaft
    const auto at = [&](const juce::Image& image) {
        // Pixel i covers i to i + 1 and has its centre at i + 0.5. Taking off half a pixel before
        // rounding picks the pixel whose centre is nearest to the probe.
        return image.getPixelAt(juce::roundToInt(probe.x - 0.5f), juce::roundToInt(probe.y - 0.5f));
    };
    // The first picture has no handle and gives the background at the probe. The other two states
    // are measured at the same pixel, in the order a mouse goes through them: move, then press.
    top().exitView();
    const juce::Colour gone = at(shoot(top()));
    top().moveTo(static_cast<int>(d.x), static_cast<int>(d.y));
    ASSERT_TRUE(top().diameterHandle.hovered);
    const juce::Colour hovered = at(shoot(top()));
    top().pressAt(static_cast<int>(d.x), static_cast<int>(d.y), test::kLeft);
    const juce::Colour pressed = at(shoot(top()));
    EXPECT_GT(hovered.getAlpha(), gone.getAlpha() + 40);
    EXPECT_GT(hovered.getGreen(), 150);
    // White has equal red and blue, so a clear lead of blue over red tells the pressed colour from
    // the hovered one.
    EXPECT_GT(pressed.getBlue(), pressed.getRed() + 40);
    // Out of reach (10 x scale px) the handle hides.
    top().moveTo(static_cast<int>(d.x) + 600, static_cast<int>(d.y));
    EXPECT_FALSE(top().diameterHandle.near);
}

TEST(HandleArrow, StraightAndBentOutlines) {
    const auto points = [](const juce::Path& path) {
        std::vector<juce::Point<float>> out;
        // Closing a path adds no point of its own, so that element is skipped; for the others x1,
        // y1 is the point reached.
        for (juce::Path::Iterator it(path); it.next();)
            if (it.elementType != juce::Path::Iterator::closePath) out.push_back({it.x1, it.y1});
        return out;
    };
    juce::Path straight;
    // The arrow stands at right angles to the line towards the second point. From the start at
    // (10, 20) the shaft is 3 px wide and 8 px long, the head spreads to 4 px on either side, and
    // the tip lies 12 px out at (10, 32).
    makeHandleArrow(straight, {10.0f, 20.0f}, {2010.0f, 20.0f}, false);
    const std::vector<juce::Point<float>> s = points(straight);
    ASSERT_EQ(s.size(), 7u);
    // u along d = (1, 0), v along n = (0, 1).
    const juce::Point<float> expected[] = {{8.5f, 20.0f}, {8.5f, 28.0f}, {6.0f, 28.0f}, {10.0f, 32.0f},
                                           {14.0f, 28.0f}, {11.5f, 28.0f}, {11.5f, 20.0f}};
    for (std::size_t i = 0; i < 7; ++i) EXPECT_LT(s[i].getDistanceFrom(expected[i]), 1e-4f) << i;

    juce::Path doubled;
    makeHandleArrow(doubled, {10.0f, 20.0f}, {2010.0f, 20.0f}, true);
    // The second head mirrors the first and adds five points to the seven: two shaft corners, two
    // shoulders and the tip. That tip lies 12 px the other way, at y = 20 - 12 = 8.
    EXPECT_EQ(points(doubled).size(), 12u);
    EXPECT_LT(points(doubled)[9].getDistanceFrom({10.0f, 8.0f}), 1e-4f);  // the far tip

    juce::Path bent;
    const juce::Point<float> centre{0.0f, 0.0f};
    // The distance to the second point decides the shape. At 2000 px the outline above was
    // straight; at 100 px the arrow bends along the circle around that point.
    makeHandleArrow(bent, {100.0f, 0.0f}, centre, true);
    const std::vector<juce::Point<float>> b = points(bent);
    // Edges that move along the arrow take three steps: 1 + (3+1+3+3+1+3) + (3+1+3+3+1) points.
    ASSERT_EQ(b.size(), 26u);
    // Every point lies at L + u from the centre: the shaft at 100 -+ 1.5, the tips at 100.
    EXPECT_NEAR(b[0].getDistanceFrom(centre), 98.5f, 1e-3f);
    EXPECT_NEAR(b[7].getDistanceFrom(centre), 100.0f, 1e-3f);   // the tip (0, 12)
    EXPECT_NEAR(b[11].getDistanceFrom(centre), 101.5f, 1e-3f);  // (1.5, 8) after the head
    // The tip lies 12 px of arc from the start.
    EXPECT_NEAR(std::atan2(b[7].y, b[7].x) * 100.0f, -12.0f, 1e-2f);
}

TEST_F(PlacementPaintingTest, FamiliesAreFoundInOrderAndUnknownKeysReadAsGrand) {
    // Comparing addresses shows that the entry of the list itself is returned, not a copy. A
    // caller may thus hold the reference, and since unknown keys give the grand, it needs no check
    // for a missing family.
    EXPECT_EQ(&pictures().findInstrumentPictures("clav"), &pictures().families[6]);
    EXPECT_EQ(&pictures().findInstrumentPictures("tinebar"), &pictures().families[2]);
    EXPECT_EQ(pictures().findInstrumentPictures("").familyKey, "grand");
    EXPECT_EQ(pictures().findInstrumentPictures("harp").familyKey, "grand");
}

// Every record the build writes shows its own family's pictures, by the
// class its data carries; a family with a lid has the lid of that
// instrument's board at 50 px per metre.
TEST_F(PlacementPaintingTest, EveryBuiltInInstrumentShowsItsOwnFamily) {
    // Two recipes share a family: tine and reed both show the tinebar pictures. The others have
    // one each.
    const std::map<std::string, std::string> familyOfRecipe = {
        {"grand", "grand"},           {"upright", "upright"},   {"fortepiano", "fortepiano"},
        {"clavinet", "clav"},         {"vibraphone", "vibra"},  {"celesta", "celesta"},
        {"tine", "tinebar"},          {"reed", "tinebar"},      {"harpsichord", "harpsichord"}};
    for (const std::string& record : instruments::instrumentRecordNames()) {
        SCOPED_TRACE(record);
        const instruments::InstrumentRecipe* recipe = instruments::findRecipeOfRecord(record);
        ASSERT_NE(recipe, nullptr);
        // Checked before at, which would throw on a missing name and end the test without this
        // message.
        ASSERT_EQ(familyOfRecipe.count(recipe->name), 1u) << "a new instrument needs its family here";
        const std::string& key = familyOfRecipe.at(recipe->name);
        const InstrumentData data = instruments::findInstrumentMaker(record)();
        // "before" is no family key, so a class missing from the table fails here instead of
        // passing as some family.
        EXPECT_EQ(SR2DPositions::familyKeyFor(data.info.category, "before"), key);
        const InstrumentPictures& family = pictures().findInstrumentPictures(key);
        EXPECT_EQ(family.familyKey, key);
        EXPECT_TRUE(family.top.hasPicture());
        EXPECT_TRUE(family.front.hasPicture());
        // A lid length of 0 marks a family without a lid, which has no hinge to compare.
        if (family.lidLength == 0.0f) continue;
        ASSERT_FALSE(data.subModels.empty());
        const InstrumentSubModel& b = data.subModels.front();
        EXPECT_TRUE(family.lid.hasPicture());
        // Screen y grows downwards, so points behind or above the origin are negative. The hinge
        // lies half the board's width back: a scalar1 of 1.5 m would give -50 * 1.5 / 2 = -37.5
        // px.
        EXPECT_FLOAT_EQ(family.topLidHinge.y, -50.0f * b.scalar1 / 2.0f);
        EXPECT_FLOAT_EQ(family.frontLidHinge.y, -50.0f * b.scalar3);
        EXPECT_FLOAT_EQ(family.lidLength, 50.0f * b.scalar2);
    }
}

// The grand's lid record is the grand's board at 50 px per metre: the
// hinge on the middle line (from above) and at board height (from the
// front), the lid as long as the board.
TEST_F(PlacementPaintingTest, TheGrandsLidIsItsBoardAtFiftyPixelsAMetre) {
    const InstrumentData grand = instruments::grand::makeGrandInstrument();
    const InstrumentSubModel& b = grand.subModels.front();
    const InstrumentPictures& pictures_ = pictures().findInstrumentPictures("grand");
    EXPECT_FLOAT_EQ(pictures_.topLidHinge.x, 0.0f);
    EXPECT_FLOAT_EQ(pictures_.topLidHinge.y, -50.0f * b.scalar1 / 2.0f);
    EXPECT_FLOAT_EQ(pictures_.frontLidHinge.y, -50.0f * b.scalar3);
    EXPECT_FLOAT_EQ(pictures_.lidLength, 50.0f * b.scalar2);

    // At Lid Position 0.5 the front lid line lies on the ray model's lid
    // plane: through (0, board height) at half the opening angle.
    model().familyKey = "grand";
    // The record gives the angle in degrees and the model takes radians.
    model().lidOpeningAngle = b.scalar5 * 3.14159265f / 180.0f;
    const float a = 0.5f * model().lidOpeningAngle;
    const juce::Point<float> end = front().lidEndPoint(0.5f);
    // The lid turns about the line at x = 0 and board height, so its end lies at length * cos a
    // across and height + length * sin a up. With a full opening of 60 degrees, position 0.5 makes
    // a 30 degrees. The tolerance leaves room for rounding to whole pixels.
    const juce::Point<float> plane = front().worldToPixel({b.scalar2 * std::cos(a), 0.0f, b.scalar3 + b.scalar2 * std::sin(a)});
    EXPECT_LT(end.getDistanceFrom(plane), 1.5f);

    // The outline of the board runs on the picture's board edge.
    model().board = rayBoardGeometry(b, 1.0f);
    model().outputClass = 1;
    // Without microphones no marker can cover the edges that are probed below.
    model().mics.clear();
    top().positionsChanged();
    const juce::Image withOutline = shoot(top());
    // Both pictures are taken from the same view in the same state apart from the board's length,
    // so a pixel that differs belongs to the outline.
    model().board.length = 0.0f;  // no outline
    const juce::Image withoutOutline = shoot(top());
    const XUIImageRef& grandTop = pictures_.top;
    ASSERT_TRUE(grandTop.hasPicture());
    const juce::Point<float> o = top().worldToPixel({0.0f, 0.0f, 0.0f});
    const int rx = juce::roundToInt(o.x), ry = juce::roundToInt(o.y);
    // Screen pixels on the right edge (x = L) and the front edge (y = 0).
    const juce::Point<float> corner = top().worldToPixel({b.scalar2, 0.0f, 0.0f});
    // One probe sits 20 px up the right edge and one 30 px along the front edge, away from the
    // corner where the two lines meet.
    const juce::Point<int> probes[] = {{juce::roundToInt(corner.x), juce::roundToInt(corner.y) - 20},
                                       {juce::roundToInt(corner.x) - 30, juce::roundToInt(corner.y)}};
    // Two pixels towards the middle of the board: left from the right edge, up from the front
    // edge. There the picture must be clearly brighter than on its dark edge line.
    const juce::Point<int> inward[] = {{-2, 0}, {0, -2}};
    for (int i = 0; i < 2; ++i) {
        const juce::Point<int> screen = probes[i];
        EXPECT_NE(withOutline.getPixelAt(screen.x, screen.y), withoutOutline.getPixelAt(screen.x, screen.y))
            << "outline at " << screen.x << "," << screen.y;
        // The same pixel of the picture: drawn one row below its anchor.
        const int px = screen.x - rx + grandTop.anchorX, py = screen.y - ry + grandTop.anchorY - 1;
        const juce::Colour edge = grandTop.picture->getPixelAt(px, py);
        const juce::Colour inside = grandTop.picture->getPixelAt(px + inward[i].x, py + inward[i].y);
        EXPECT_LT(edge.getBrightness(), inside.getBrightness() - 0.1f) << px << "," << py;
    }
}

TEST_F(PlacementPaintingTest, AThemeChangeReloadsEveryPictureAndBothColours) {
    const juce::Colour mics = pictures().miniviewMicsColour, outline = pictures().miniviewOutlineColour;
    std::vector<const juce::Image*> before;
    // Pointers to the references themselves, so after the theme change they show the reloaded
    // state. The list of old pictures is filled in the same order and matched by index.
    std::vector<XUIImageRef*> refs;
    for (XUIImageRef& mic : pictures().micPictures) refs.push_back(&mic);
    refs.push_back(&pictures().headFront);
    refs.push_back(&pictures().headTop);
    for (InstrumentPictures& f : pictures().families)
        for (XUIImageRef* r : {&f.top, &f.front, &f.lid})
            if (r->pictureName.isNotEmpty()) refs.push_back(r);
    for (XUIImageRef* r : refs) before.push_back(r->picture);
    rig.world.setTheme("clavinet");
    for (std::size_t i = 0; i < refs.size(); ++i) {
        EXPECT_EQ(refs[i]->themeName, "clavinet") << refs[i]->pictureName;
        // The old pointer is only compared, never followed, because the picture behind it may be
        // gone after the reload.
        EXPECT_NE(refs[i]->picture, before[i]) << refs[i]->pictureName;
    }
    EXPECT_NE(pictures().miniviewMicsColour, mics);
    EXPECT_NE(pictures().miniviewOutlineColour, outline);
    EXPECT_EQ(rig.panel->decorations().foreground.themeName, "clavinet");
}

TEST_F(PlacementPaintingTest, TheFrameTakesClicksOnlyWhereItIsHalfOpaque) {
    SR2DForegroundDecorations& frame = rig.panel->decorations();
    ASSERT_TRUE(frame.foreground.hasPicture());
    const juce::Image& picture = *frame.foreground.picture;
    int taken = 0, passed = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x) {
            const bool opaque = picture.getPixelAt(x, y).getAlpha() >= 128;
            // Fatal at the first mismatch, which would otherwise be reported for every wrong
            // pixel. Alpha 128 is the lowest that takes the click; at 127 it passes to the view
            // below.
            ASSERT_EQ(frame.hitTest(x, y), opaque) << x << "," << y;
            (opaque ? taken : passed) += 1;
        }
    // Both counts matter: a picture that was opaque or clear throughout would satisfy the loop
    // without testing the threshold. The clear part must be the larger one, since the views are
    // used through it.
    EXPECT_GT(taken, 0);
    EXPECT_GT(passed, taken);
    EXPECT_FALSE(frame.hitTest(150, 95));  // the middle of the top-down view
}

}  // namespace
}  // namespace qndl
