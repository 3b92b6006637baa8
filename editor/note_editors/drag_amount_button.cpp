// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/note_editors/drag_amount_button.h"

#include "bas/notices.h"

#include <cmath>
#include <cstdlib>

namespace qndl {
namespace {

// Turns a press and drag on a button into an amount for one listener. mouseDown records the
// starting point, mouseDrag begins the drag and reports amounts measured from that point, and
// mouseUp ends it.
constexpr const char* kAssertSource = "plugin/fine_tune_component";

}  // namespace

XUIButtonAsSlider::XUIButtonAsSlider(const XUIElement& element) : XUIButton(element) {}

void XUIButtonAsSlider::setListener(XUIButtonAsSliderListener* listener) {
    QNDL_SPEC_ASSERT(kAssertSource, 68, listener_ == nullptr);
    listener_ = listener;
    addListener(listener);
}

void XUIButtonAsSlider::mouseDown(const juce::MouseEvent& e) {
    XUIButton::mouseDown(e);
    // A further button pressed during a drag must not move the starting point.
    if (dragging_) return;
    startX_ = e.x;
    startY_ = e.y;
    shiftAtStart_ = e.mods.isShiftDown();
}

void XUIButtonAsSlider::mouseDrag(const juce::MouseEvent& e) {
    XUIButton::mouseDrag(e);
    if (!e.mods.isLeftButtonDown()) return;
    if (!dragging_ && e.getDistanceFromDragStart() > 5) {
        dragging_ = true;
        previousAmount_ = amount_ = 0.0f;
        if (listener_ != nullptr) listener_->dragStarted(this, false);
    }
    if (!dragging_) return;
    if (e.mods.isShiftDown() != shiftAtStart_) {
        // The amount reached is kept as previousAmount_ and the measure restarts at 0 here;
        // otherwise the new scale would apply to the whole distance and the value would jump.
        previousAmount_ = amount_;
        amount_ = 0.0f;
        startX_ = e.x;
        startY_ = e.y;
        shiftAtStart_ = e.mods.isShiftDown();
        if (listener_ != nullptr) listener_->dragStarted(this, true);
    }
    int d = 0;
    if (dragMode == kHorizontal) {
        d = startX_ - e.x;
    } else if (dragMode == kVertical) {
        d = startY_ - e.y;
    } else {
        const double dx = e.x - startX_, dy = e.y - startY_;
        d = static_cast<int>(std::sqrt(dx * dx + dy * dy));
    }
    // Distances up to 5 give 0, and 6 gives 1, so the amount starts without a jump. A distance of
    // 25 gives 20 * 0.0025 = 0.05, or 0.005 with shift.
    const int offset = std::abs(d) <= 4 ? 0 : (d > 0 ? d - 5 : d + 5);
    amount_ = static_cast<float>(offset) * 0.0025f * (shiftAtStart_ ? 0.1f : 1.0f);
    if (listener_ != nullptr) listener_->dragged(this, amount_);
}

void XUIButtonAsSlider::mouseUp(const juce::MouseEvent& e) {
    dragging_ = false;
    XUIButton::mouseUp(e);
}

}  // namespace qndl
