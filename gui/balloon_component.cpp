// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/balloon_component.h"

#include "bas/notices.h"
#include "gui/look_and_feel.h"

#include <algorithm>

namespace qndl {
namespace {

// Sizes a bubble around its content, chooses the side of a target to stand on and draws itself
// with an arrow. The pointing methods convert the target to the parent's or the screen's
// coordinates and end in pointAtArea, which stores the geometry from place and lets layoutContent
// position the content. Painting draws from that stored geometry, so new content, margin or
// allowed sides move nothing until the next pointing call. The balloon needs its parent before
// pointing, since that decides the coordinates.
inline constexpr const char* kAssertSource = "plugin/bacopo";
inline constexpr int kExtent = 30;      // pixels a balloon adds to its content on each axis
inline constexpr int kEdgeGap = 2;      // pixels kept from the area's edges
inline constexpr int kShapeSlack = 20;  // room beyond the balloon that makes a shape prefer a side

// The position along one axis kept inside [start, start + extent); the far
// edge wins when the area is too small.
int keepInside(int pos, int size, int start, int extent) {
    // With pos -20, size 60, start 0 and extent 400 this gives 2. With extent 50 the later test
    // gives 50 - 60 - 2 = -12, so the near edge is cut off.
    int kept = std::max(pos, start + kEdgeGap);
    if (kept + size + kEdgeGap > start + extent) kept = start + extent - size - kEdgeGap;
    return kept;
}

}  // namespace

BalloonComponent::BalloonComponent() {
    shadow_.setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(0.35f), 5, {0, 0}));
    setComponentEffect(&shadow_);
}

BalloonComponent::~BalloonComponent() {
    delete content_;
    content_ = nullptr;
    // The component holds a plain pointer to the effect, and shadow_ is destroyed before the
    // Component base, so the pointer is cleared first.
    setComponentEffect(nullptr);
}

void BalloonComponent::setContentComponent(juce::Component* content, int margin) {
    // Passing the current content again only changes the margin; without this test it would be
    // deleted and then added back.
    if (content_ != content) delete content_;
    content_ = content;
    if (content_ != nullptr) addAndMakeVisible(content_);
    margin_ = margin;
}

BalloonPlacement BalloonComponent::place(juce::Rectangle<int> area, juce::Rectangle<int> target, int w, int h,
                                         int allowedSides) {
    BalloonPlacement out;
    const int arrow = std::min({w / 3, h / 3, 10});
    // A forbidden side gets -1, so it loses even to an allowed side without room, which gets 0.
    int above = (allowedSides & kAllowAbove) ? std::max(0, target.getY() - area.getY()) : -1;
    int below = (allowedSides & kAllowBelow) ? std::max(0, area.getBottom() - target.getBottom()) : -1;
    int left = (allowedSides & kAllowLeft) ? std::max(0, target.getX() - area.getX()) : -1;
    int right = (allowedSides & kAllowRight) ? std::max(0, area.getRight() - target.getRight()) : -1;

    // A target more than twice as wide as high prefers above or below, if either has over 20
    // pixels to spare; a narrow one prefers left or right. Zeroing the other pair suffices,
    // because the room that passed is larger.
    if (target.getWidth() > 2 * target.getHeight() && (above > h + kShapeSlack || below > h + kShapeSlack)) {
        left = right = 0;
    } else if (target.getWidth() < target.getHeight() / 2 && (left > w + kShapeSlack || right > w + kShapeSlack)) {
        above = below = 0;
    }

    int x = 0, y = 0;
    // Ties go to the vertical pair, and within the pairs to above and to right.
    if (std::max(above, below) >= std::max(left, right)) {
        x = target.getX() + (target.getWidth() - w) / 2;
        out.tip.x = static_cast<float>(w) * 0.5f;
        // In a 400 by 300 area at the origin, a 60 by 40 balloon for target {100, 50, 80, 20}
        // finds 50 above and 230 below. It goes below at (110, 70), with body {0, 10, 60, 30} and
        // tip (30, 2).
        if (below > above) {
            out.side = 0;
            y = target.getBottom();
            out.body = {0, arrow, w, h - arrow};
            out.tip.y = 2.0f;
        } else {
            out.side = 2;
            y = target.getY() - h;
            out.body = {0, 0, w, h - arrow};
            out.tip.y = static_cast<float>(h - 2);
        }
    } else {
        y = target.getY() + (target.getHeight() - h) / 2;
        out.tip.y = static_cast<float>(h) * 0.5f;
        if (left > right) {
            out.side = 3;
            x = target.getX() - w;
            out.body = {0, 0, w - arrow, h};
            out.tip.x = static_cast<float>(w - 2);
        } else {
            out.side = 1;
            x = target.getRight();
            out.body = {arrow, 0, w - arrow, h};
            out.tip.x = 2.0f;
        }
    }

    const int keptX = keepInside(x, w, area.getX(), area.getWidth());
    const int keptY = keepInside(y, h, area.getY(), area.getHeight());
    // The tip moves against the correction to stay on the target: if x goes from -20 to 2, a tip
    // at 30 becomes 8, which is still 10 in the area.
    out.tip.x -= static_cast<float>(keptX - x);
    out.tip.y -= static_cast<float>(keptY - y);
    out.bounds = {keptX, keptY, w, h};
    return out;
}

void BalloonComponent::pointAtArea(juce::Rectangle<int> target) {
    juce::Rectangle<int> area;
    if (juce::Component* parent = getParentComponent()) {
        area = parent->getLocalBounds();
    } else {
        // Without a parent, the balloon's own current position picks the display.
        const auto centre = getScreenBounds().getCentre();
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(centre))
            area = display->userArea;
    }
    // The content must have its size by now: 100 by 20 with margin 3 makes a balloon of 136 by 56.
    const int extra = kExtent + 2 * margin_;
    const int w = (content_ != nullptr ? content_->getWidth() : 0) + extra;
    const int h = (content_ != nullptr ? content_->getHeight() : 0) + extra;
    const BalloonPlacement placement = place(area, target, w, h, allowedSides_);
    side_ = placement.side;
    body_ = placement.body;
    tip_ = placement.tip;
    setBounds(placement.bounds);
    layoutContent();
}

void BalloonComponent::layoutContent() {
    // The bubble is the body shrunk to content plus margins, flush with the arrow's side and
    // centred along it. Below a target, the 136 by 56 balloon has body {0, 10, 136, 46}, bubble
    // {15, 10, 106, 26} and content at (18, 13).
    bubble_ = body_;
    const int contentWidth = content_ != nullptr && content_->getWidth() != 0 ? content_->getWidth() : 10;
    const int contentHeight = content_ != nullptr && content_->getHeight() != 0 ? content_->getHeight() : 10;
    const int cw = contentWidth + 2 * margin_;
    const int ch = contentHeight + 2 * margin_;
    switch (side_) {
        case 0: bubble_.translate((body_.getWidth() - cw) / 2, 0); break;
        case 2: bubble_.translate((body_.getWidth() - cw) / 2, body_.getHeight() - ch); break;
        case 1: bubble_.translate(0, (body_.getHeight() - ch) / 2); break;
        default: bubble_.translate(body_.getWidth() - cw, (body_.getHeight() - ch) / 2); break;
    }
    bubble_.setSize(cw, ch);
    if (content_ != nullptr) content_->setTopLeftPosition(bubble_.getX() + margin_, bubble_.getY() + margin_);
}

void BalloonComponent::pointAtComponentArea(juce::Component* anchor, juce::Rectangle<int> area) {
    if (anchor == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 59, 0);
    juce::Point<int> origin;
    if (juce::Component* parent = getParentComponent()) {
        origin = parent->getLocalPoint(anchor, juce::Point<int>());
    } else {
        origin = anchor->localPointToGlobal(juce::Point<int>());
    }
    pointAtArea(area + origin);
}

void BalloonComponent::pointAtComponent(juce::Component* anchor) {
    if (anchor == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 52, 0);
    pointAtComponentArea(anchor, anchor->getLocalBounds());
}

juce::Component* BalloonComponent::findBalloonContainer(juce::Component* start) {
    juce::Component* found = nullptr;
    for (juce::Component* c = start; c != nullptr; c = c->getParentComponent()) {
        // The walk goes on after a match, so that an outer container replaces an inner one.
        if (static_cast<bool>(c->getProperties().getWithDefault("IsBalloonContainer", false))) found = c;
    }
    return found;
}

void BalloonComponent::addToBalloonContainer(juce::Component* balloon, juce::Component* anchor) {
    if (juce::Component* container = findBalloonContainer(anchor)) {
        // Neither the container nor the desktop takes ownership of the balloon.
        container->addAndMakeVisible(balloon);
        balloon->toFront(false);
        return;
    }
    balloon->addToDesktop(0, nullptr);
    balloon->setVisible(true);
}

void BalloonComponent::paint(juce::Graphics& g) {
    g.setOpacity(1.0f);
    SnvLookAndFeel::drawBalloonBubble(g, getLookAndFeel(), tip_.x + 0.5f, tip_.y + 0.5f,
                                      static_cast<float>(bubble_.getX()) + 0.5f,
                                      static_cast<float>(bubble_.getY()) + 0.5f,
                                      static_cast<float>(bubble_.getWidth()),
                                      static_cast<float>(bubble_.getHeight()));
}

void BalloonComponent::handleCommandMessage(int commandId) {
    if (commandId == kLeaveModalCommand) exitModalState(0);
}

}  // namespace qndl
