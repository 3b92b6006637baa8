// SPDX-License-Identifier: GPL-3.0-or-later
// Element handles: anchors, searches, states, layers, tooltips and the
// fatal texts of missing elements.
#include "gui/xui_description.h"
#include "gui/xui_element.h"
#include "tests/gui/support/gui_test_world.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Looks elements up in one fixed layout and checks what their handles report: bounds, kind,
// states, layer pictures and tooltips. The fixture builds the description and keeps handles to the
// root and to the panel from which the tests search. An element can take attributes and states
// from a class under the interface tag, as the slider and the stateful button do from knob. Bounds
// are measured from the element that was searched, whatever they were placed against. Lookups that
// must succeed end the process when they fail, and the death tests match their texts.
const char* kLayout = R"(
<sonavire-ui x="0" y="0" width="400" height="300">
  <defs>
    <themes><theme path="day"/><theme path="night"/></themes>
    <interface>
      <knob id="knob" width="40" height="30" smooth-highlight="1">
        <state name="off"><option img-src="k.png"/></state>
        <state name="on"><option img-src="k.png" x="3"/></state>
        <rail x="15" width="5"/>
      </knob>
    </interface>
  </defs>
  <section id="panel" x="100" y="20" width="200" height="100">
    <button id="b1" x="10" y="5" width="20" height="10"/>
    <button id="b2" x="10" y="5" width="20" height="10" relative-to="ROOT"/>
    <button id="b3" x="1" y="1" relative-to="nowhere"/>
    <section id="inner" x="30" y="40" width="50" height="50">
      <button id="deep" x="2" y="3" width="4" height="4"/>
      <state name="twin"/>
    </section>
    <section name="Twins" x="0"/>
    <section id="twins" x="5"/>
    <slider id="s" class="KNOB" x-rail="200" y="7"/>
    <section id="pictures">
      <background mode="standard"/>
      <background img-src="k.png"/>
      <background mode="HIGHLIGHT" img-src="k.png" x="1" y="2"/>
      <background mode="disabled" img-src="k.png" x="9"/>
      <image name="logo" img-src="k.png"/>
      <tooltip>untargeted $PRODUCT_NAME_F by $VENDOR_NAME, $PRODUCT_NAME $VERSION</tooltip>
      <tooltip theme="night,dusk">night one</tooltip>
      <tooltip theme="night">night two</tooltip>
      <tooltip>ignored after a match</tooltip>
    </section>
    <button id="stateful" class="knob">
      <state name="off"/>
    </button>
  </section>
</sonavire-ui>)";

class ElementTest : public testing::Test {
protected:
    void SetUp() override {
        world_.resources().add("ui/interface.build.xml", kLayout);
        // Both themes have the picture. Its size of 8 x 6 pixels decides the default anchor
        // expected in the layer test.
        world_.resources().add("ui/day/k.png", test::pngBytes(test::solidImage(8, 6, juce::Colours::red)));
        world_.resources().add("ui/night/k.png", test::pngBytes(test::solidImage(8, 6, juce::Colours::red)));
        description_ = std::make_unique<XUIDescription>();
        root_ = description_->getRootElement();
        panel_ = root_.findSection("panel", false, false);
    }
    // Drops the description while the world with its resources still exists.
    void TearDown() override { description_.reset(); }

    test::GuiTestWorld world_;
    std::unique_ptr<XUIDescription> description_;
    XUIElement root_, panel_;
};

TEST_F(ElementTest, AnchorsAndBounds) {
    struct Case {
        const char* name;
        bool recursive;
        juce::Rectangle<int> bounds;
    };
    // The panel stands at (100, 20). b2 lies at (10, 5) of the root, which gives 10 - 100 = -90
    // and 5 - 20 = -15; b3 gives 1 - 100 and 1 - 20, and its missing sizes count as 0. The slider
    // takes 40 x 30 from its class, where the rail begins at x 15. Its x-rail puts the rail at
    // 200, so the slider itself starts at 200 - 15 = 185.
    const Case cases[] = {
        {"b1", false, {10, 5, 20, 10}},
        {"b2", false, {-90, -15, 20, 10}},  // relative to the root, measured from the panel
        {"b3", false, {-99, -19, 0, 0}},    // unknown anchor: its own values stand as absolute
        {"deep", true, {2, 3, 4, 4}},       // placed and measured from the searched panel
        {"s", false, {185, 7, 40, 30}},     // the rail lands at 200
    };
    for (const Case& c : cases) {
        EXPECT_EQ(panel_.findChild(c.name, c.recursive).getBounds(), c.bounds) << c.name;
    }
    EXPECT_EQ(root_.getId(), "ROOT");
    EXPECT_EQ(panel_.getBounds(), juce::Rectangle<int>(100, 20, 200, 100));
    // Anchor rectangles are absolute: 100 of the panel plus 10 of the button, whereas getBounds
    // leaves the panel's position out.
    EXPECT_EQ(panel_.findChild("b1", false).getAnchors().back().rectangle.getX(), 110);
    const auto& boxes = world_.boxes().texts;
    // Looks for the text among the boxes, so other messages do not disturb the test.
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "missing ref_anchor: nowhere for b3"), boxes.end());
}

TEST_F(ElementTest, SearchOrder) {
    // Case is ignored; the first sibling wins, by "id" or by "name".
    EXPECT_EQ(panel_.findChild("TWINS", false).getIntAttribute("x", -1), 0);
    // The id comes back as the layout spells it, not as the caller did.
    EXPECT_EQ(panel_.findChild("B1", false).getId(), "b1");
    EXPECT_TRUE(panel_.findChild("deep", false).isEmpty());  // not recursive
    // The last argument accepts absence and yields an empty handle; with false the process would
    // end.
    EXPECT_TRUE(panel_.findSection("absent", true, true).isEmpty());
    EXPECT_EQ(panel_.findChild("s", false).getKind(), XUIElement::kSlider);
    // The slider writes its class in capitals, so class names ignore case as well.
    EXPECT_EQ(panel_.findChild("s", false).getClassElement()->getStringAttribute("id"), "knob");
}

TEST_F(ElementTest, StatesAndLayers) {
    juce::StringArray names;
    panel_.findChild("pictures", false).getStateNames(names);
    EXPECT_EQ(names, juce::StringArray({""}));
    const XUIElement stateful = panel_.findChild("stateful", false);
    // The class brings two states and the button repeats one of them: 2 + 1 = 3. The count can
    // therefore be larger than the number of distinct names.
    EXPECT_EQ(stateful.getStateCount(), 3);
    // The array still holds the result of the earlier call; it is replaced, not extended.
    stateful.getStateNames(names);
    EXPECT_EQ(names, juce::StringArray({"off", "on"}));  // class states first, each name once

    const XUIElement pictures = panel_.findChild("pictures", false);
    // A request for standard stops at the layer that carries this mode, even though it has no
    // picture, and does not go on to the layer without a mode. The request without a mode below
    // finds that one.
    const XUIImageRef standard = pictures.getStateImage("background", "standard", {}, false);
    EXPECT_FALSE(standard.hasPicture());  // the standard layer names no picture
    const XUIImageRef plain = pictures.getStateImage("background", {}, {}, false);
    ASSERT_TRUE(plain.hasPicture());
    EXPECT_EQ(plain.themeName, "day");
    // Half of the 8 x 6 picture: 8 / 2 = 4 and 6 / 2 = 3, since the layer gives no position of its
    // own.
    EXPECT_EQ(std::make_pair(plain.anchorX, plain.anchorY), std::make_pair(4, 3));  // the centre
    const XUIImageRef highlight = pictures.getStateImage("background", "highlight", {}, false);
    EXPECT_EQ(std::make_pair(highlight.anchorX, highlight.anchorY), std::make_pair(1, 2));
    const XUIImageRef disabled = pictures.getStateImage("background", "disabled", {}, false);
    EXPECT_EQ(std::make_pair(disabled.anchorX, disabled.anchorY), std::make_pair(4, 3));  // "x" alone is ignored
    // The last argument is false, so a missing layer gives an empty reference; with true the same
    // request ends the process.
    EXPECT_FALSE(pictures.getStateImage("overlay", {}, {}, false).hasPicture());
    EXPECT_TRUE(pictures.getNamedImage("logo", true).hasPicture());
    EXPECT_FALSE(pictures.getNamedImage("LOGO", false).hasPicture());  // picture names compare exactly

    // The button itself declares only the state off, so on is found in its class. The option there
    // has an x of 3 but no y, so the 3 is ignored and the centre, 4, stands.
    const XUIImageRef on = stateful.getStateImage("option", {}, "on", false);
    EXPECT_EQ(on.anchorX, 4);
}

TEST_F(ElementTest, TooltipChoiceAndVariables) {
    const XUIElement pictures = panel_.findChild("pictures", false);
    // No tooltip targets day, so the first untargeted one is used. One variable begins with the
    // whole name of another, so the longer has to be replaced as a unit; otherwise a stray _F
    // would be left in the text.
    EXPECT_EQ(pictures.getTooltip(), "untargeted Sonavire LUMO by Quendal, Sonavire 3.6.3");
    description_->setTheme("night");
    // Of several tooltips that target the current theme, the last one wins over both the earlier
    // ones and the untargeted text. The handle was taken before the switch, so the choice is made
    // at the call.
    EXPECT_EQ(pictures.getTooltip(), "night two");
}

using ElementDeathTest = ElementTest;

TEST_F(ElementDeathTest, MissingElementsEndTheProcess) {
    // The brackets are escaped because the expected text is a regular expression. The number in it
    // repeats the recursive argument of the call.
    EXPECT_DEATH(panel_.findSection("absent", false, false),
                 "missing section \\(recursive_search=0\\) absent in panel");
    EXPECT_DEATH(panel_.findButton("absent", true), "missing button \\(recursive_search=1\\) absent");
    // b1 exists but is a button, so a search for a slider ends in an assertion.
    EXPECT_DEATH(panel_.findSlider("b1", false), "plugin/xui:274: failed assertion `0'");
    EXPECT_DEATH(panel_.findChild("pictures", false).getStateImage("overlay", {}, {}, true),
                 "Missing layer in pictures: overlay::");
    // A "state" found by its name is no layout element.
    EXPECT_DEATH(panel_.findChild("twin", true), "plugin/xui:236: failed assertion `0'");
    // A state that is asked for by name must exist in the element or its class; this one is in
    // neither.
    EXPECT_DEATH(panel_.findChild("stateful", false).getStateElements("absent"), "plugin/xui:357: failed assertion");
}

}  // namespace
}  // namespace qndl
