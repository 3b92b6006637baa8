// SPDX-License-Identifier: GPL-3.0-or-later
// The pop-up bubble with an arrow shown beside a control (BalloonComponent):
// it owns one content component, stands on the side of its target with the
// most room among the sides it may use, points its arrow at the target and
// keeps 2 pixels inside its area. Balloons live in the outermost ancestor
// of their anchor whose property "IsBalloonContainer" is true, or, without
// one, in a desktop window of their own placed on the work area.
// Pixels; the target is in the parent's coordinates (screen coordinates
// without a parent).
// Threads: message
// Failure: pointing at a null anchor ends the process.
//     auto* balloon = new BalloonComponent; balloon->setContentComponent(label, 3);
//     BalloonComponent::addToBalloonContainer(balloon, slider);
//     balloon->pointAtComponentArea(slider, slider->getLocalBounds());
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

// Where a balloon of a size goes beside a target inside an area.
struct BalloonPlacement {
    juce::Rectangle<int> bounds;  // in the area's coordinates
    int side = 0;                 // 0 below the target, 1 right, 2 above, 3 left
    juce::Rectangle<int> body;    // the balloon less its arrow, in its own coordinates
    juce::Point<float> tip;       // the arrow's tip, in the balloon's own coordinates
};

class BalloonComponent : public juce::Component {
public:
    // Bits of the allowed sides (their order differs from the side numbers).
    enum SideBits { kAllowAbove = 1, kAllowBelow = 2, kAllowLeft = 4, kAllowRight = 8, kAllowAll = 15 };
    // The command that makes a balloon leave its modal state with result 0.
    static constexpr int kLeaveModalCommand = 1192500;

    BalloonComponent();
    ~BalloonComponent() override;
    BalloonComponent(const BalloonComponent&) = delete;
    BalloonComponent& operator=(const BalloonComponent&) = delete;

    // Takes ownership; the previous content (another one) is deleted.
    void setContentComponent(juce::Component* content, int margin);
    juce::Component* getContentComponent() const { return content_; }
    void setAllowedSides(int mask) { allowedSides_ = mask; }

    void pointAtArea(juce::Rectangle<int> target);
    // area is in the anchor's own coordinates; the anchor must be live.
    void pointAtComponentArea(juce::Component* anchor, juce::Rectangle<int> area);
    void pointAtComponent(juce::Component* anchor);

    // The outermost of start and its parents that is a balloon container.
    static juce::Component* findBalloonContainer(juce::Component* start);
    // Into the anchor's container on top, else onto the desktop, visible.
    static void addToBalloonContainer(juce::Component* balloon, juce::Component* anchor);

    // The placement rule, for a balloon of size (w, h).
    static BalloonPlacement place(juce::Rectangle<int> area, juce::Rectangle<int> target, int w, int h,
                                  int allowedSides);

    int getSide() const { return side_; }
    int getMargin() const { return margin_; }
    juce::Rectangle<int> getBody() const { return body_; }
    juce::Rectangle<int> getBubble() const { return bubble_; }
    juce::Point<float> getTip() const { return tip_; }

    void paint(juce::Graphics& g) override;
    void handleCommandMessage(int commandId) override;

private:
    void layoutContent();

    juce::Component* content_ = nullptr;  // owned
    juce::Rectangle<int> body_;
    juce::Rectangle<int> bubble_;
    int side_ = 0;
    int allowedSides_ = kAllowAll;
    int margin_ = 0;
    juce::Point<float> tip_;
    juce::DropShadowEffect shadow_;
};

}  // namespace qndl
