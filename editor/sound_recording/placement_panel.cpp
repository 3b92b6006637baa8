// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/sound_recording/placement_panel.h"

namespace qndl {

// Builds the placement views over one shared model and one set of pictures, and joins them for
// scrolling. Both large views hand background drags to the mini view, which holds pointers back to
// them and moves their origins. The children are added in stacking order, and the mini view gets
// its bounds before fitToModel derives its scale from them.
MicPlacementComponent::MicPlacementComponent(UILink* parent, const XUIElement& section) : XUISection(section) {
    positions_ = std::make_unique<SR2DPositions>(parent);
    graphics_ = std::make_unique<GraphicalStuff>(section);
    topView_ = std::make_unique<SR2DView>(positions_.get(), graphics_.get(), 0, false);
    topView_->setBounds(section.findSection("topdown_view", false, false).getBounds());
    addAndMakeVisible(*topView_);
    frontView_ = std::make_unique<SR2DView>(positions_.get(), graphics_.get(), 1, false);
    frontView_->setBounds(section.findSection("front_view", false, false).getBounds());
    addAndMakeVisible(*frontView_);
    decorations_ = std::make_unique<SR2DForegroundDecorations>(section);
    addAndMakeVisible(*decorations_);

    miniView_ = std::make_unique<SR2DMiniView>(positions_.get(), graphics_.get());
    topView_->scrollHandler = miniView_.get();
    miniView_->topView = topView_.get();
    miniView_->margin = 0.5f;
    miniView_->frontView = frontView_.get();
    frontView_->scrollHandler = miniView_.get();
    miniView_->frontViewOffset = 47;
    miniView_->startTimer(20);
    miniView_->setBounds(section.findSection("mini_view", false, false).getBounds());
    miniView_->fitToModel();

    topView_->originX = -1.6f;
    topView_->originY = -1.6f;
    topView_->scale = 50.0f;
    // Origin and scale are plain fields and the markers are cached in pixels, so they must be laid
    // out again after a change.
    topView_->positionsChanged();
    frontView_->originX = -1.6f;
    frontView_->scale = 50.0f;
    // 0.02 is 1 / 50, giving -0.94 m. The mini view's timer computes the same from frontViewOffset
    // and the scale, so the three numbers must change together.
    frontView_->originY = -47.0f * 0.02f;
    frontView_->positionsChanged();
    // With the target on the origin, the first ticks find nothing to move; otherwise the views
    // would glide away from their start.
    miniView_->targetX = topView_->originX;
    miniView_->targetY = topView_->originY;
    miniView_->setAlwaysOnTop(true);
    addAndMakeVisible(*miniView_);
}

MicPlacementComponent::~MicPlacementComponent() {
    // The views keep no reference to the model or the pictures once gone;
    // the mini view's timer stops with it.
    miniView_->stopTimer();
    positions_.reset();
    graphics_.reset();
    topView_.reset();
    frontView_.reset();
    decorations_.reset();
    miniView_.reset();
}

}  // namespace qndl
