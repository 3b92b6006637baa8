// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/custom_slider.h"

#include "bas/notices.h"
#include "bas/string_utils.h"
#include "gui/custom_slider_popup.h"
#include "gui/gui_utils.h"

#include <algorithm>
#include <cmath>

namespace qndl {
namespace {

// Turns mouse, wheel and key input into a value, and draws the knob where that value lies on the
// rail. Input is worked out as a rail proportion, converted by proportionToValue and passed to
// setValue, which repaints, refreshes the balloon and tells the listeners. The pressed and
// dragging flags carry a gesture from mouseDown through mouseDrag to mouseUp. One timer hides the
// balloon, and popupAutoHide_ decides whether its callback does so or merely stops the timer.
inline constexpr const char* kAssertSource = "plugin/custom_slider";
inline constexpr int kHideAfterReleaseMs = 500;
inline constexpr int kFadeMs = 150;

// Clamping comes first, so a step past either end stops at 0 or 1; 0.244 becomes 0.24.
double snapToHundredths(double p) { return std::round(juce::jlimit(0.0, 1.0, p) * 100.0) / 100.0; }

}  // namespace

// Without keyboard focus keyPressed would not be reached.
CustomSlider::CustomSlider() { setWantsKeyboardFocus(true); }

CustomSlider::~CustomSlider() {
    delete popup_;
    popup_ = nullptr;
}

double CustomSlider::proportionToValue(double p) {
    // Proportions grow downwards on a vertical rail, so the flip puts the maximum at the top: with
    // a range of 0 to 10, p 0.25 gives 7.5. On an inverted vertical slider the two flips cancel
    // out.
    if (orientation == 1) p = 1.0 - p;
    if (inverted) p = 1.0 - p;
    return minimum + p * (maximum - minimum);
}

double CustomSlider::valueToProportion(double v) {
    // An empty range would divide by zero; its knob stays at the left or top end, whatever the
    // flips.
    if (minimum == maximum) return 0.0;
    double q = (v - minimum) / (maximum - minimum);
    if (orientation == 1) q = 1.0 - q;
    if (inverted) q = 1.0 - q;
    return q;
}

juce::String CustomSlider::getTextFromValue(double v) {
    // The format is a setting: the typed formatter keeps a wrong one harmless.
    return juce::String::fromUTF8(Formatter(valueFormat.toStdString()).operator%(v).str().c_str());
}

double CustomSlider::getRailLength() const { return orientation == 1 ? railArea.getHeight() : railArea.getWidth(); }

void CustomSlider::setValue(double v, bool notify) {
    // An unchanged value stops here, so a listener that sets the same value back starts no loop.
    // NaN is refused because it would spread into the knob position. The range is not checked;
    // callers clamp.
    if (v == value || std::isnan(v) || std::isnan(value)) return;
    // Stored before the calls below, so the balloon and the listeners read the new value.
    value = v;
    repaint();
    if (popup_ != nullptr) updatePopup();
    if (notify) notifyListeners([this](CustomSliderListener* l) { l->sliderValueChanged(this); });
}

template <typename Call>
void CustomSlider::notifyListeners(Call call) {
    // Last to first, re-reading the size, so that a listener may remove itself.
    for (size_t i = listeners_.size(); i > 0;) {
        --i;
        call(listeners_[i]);
        // A listener may remove several entries: if the call at index 2 of three leaves one, i
        // drops from 2 to 1 and index 0 is next.
        i = std::min(i, listeners_.size());
    }
}

void CustomSlider::addListener(CustomSliderListener* listener) {
    if (listener == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 357, 0);
    // The binary search needs the list sorted by address; inserting at the found place keeps that
    // order, and a listener added twice is held once.
    const auto at = std::lower_bound(listeners_.begin(), listeners_.end(), listener);
    if (at == listeners_.end() || *at != listener) listeners_.insert(at, listener);
}

void CustomSlider::removeListener(CustomSliderListener* listener) {
    const auto at = std::lower_bound(listeners_.begin(), listeners_.end(), listener);
    if (at != listeners_.end() && *at == listener) listeners_.erase(at);
}

void CustomSlider::sendDragStarted() {
    notifyListeners([this](CustomSliderListener* l) { l->sliderDragStarted(this); });
}

void CustomSlider::sendDragEnded() {
    notifyListeners([this](CustomSliderListener* l) { l->sliderDragEnded(this); });
}

void CustomSlider::updatePopup() { popup_->showText(getTextFromValue(value)); }

void CustomSlider::showValuePopup(int ms) {
    // A hidden slider or a disabled popup also leaves a running timer and its flag untouched.
    if (!isVisible() || !popupEnabled) return;
    if (popup_ == nullptr) {
        popup_ = new CustomSliderPopup(this);
        BalloonComponent::addToBalloonContainer(popup_, this);
        // Only a new balloon needs its text here; setValue keeps an existing one current.
        updatePopup();
    }
    if (ms >= 1) {
        popupAutoHide_ = true;
        startTimer(ms);
    } else {
        // The timer may still be running from an earlier call; with the flag cleared, its callback
        // leaves the balloon up.
        popupAutoHide_ = false;
    }
}

void CustomSlider::timerCallback() {
    if (popupAutoHide_) {
        popupAutoHide_ = false;
        if (popup_ != nullptr) {
            // A proxy picture fades; the balloon itself goes at once.
            if (popup_->isShowing()) juce::Desktop::getInstance().getAnimator().fadeOut(popup_, kFadeMs);
            delete popup_;
            popup_ = nullptr;
        }
    }
    // Makes the timer fire once per start, since a juce::Timer otherwise repeats.
    stopTimer();
}

juce::Point<double> CustomSlider::knobRailPoint() {
    // The knob runs along the rail's middle line: railArea {10, 20, 100, 6} at p 0.5 gives (60,
    // 23).
    const double p = valueToProportion(value);
    if (orientation == 1)
        return {static_cast<double>(railArea.getX() + railArea.getWidth() / 2), p * railArea.getHeight() + railArea.getY()};
    return {p * railArea.getWidth() + railArea.getX(), static_cast<double>(railArea.getY() + railArea.getHeight() / 2)};
}

bool CustomSlider::hitTestRail(int x, int y) const {
    const double dx = x - railArea.getX();
    const double dy = y - railArea.getY();
    const double r2 = hitRadius * hitRadius;
    if (dx * dx + dy * dy < r2) return true;
    const double ex = dx - railArea.getWidth() + 1;
    const double ey = dy - railArea.getHeight() + 1;
    if (ex * ex + ey * ey < r2) return true;
    if (orientation == 1) return dy >= 0 && dy < railArea.getHeight() && std::abs(dx) <= hitRadius;
    return dx >= 0 && dx < railArea.getWidth() && std::abs(dy) <= hitRadius;
}

bool CustomSlider::hitTestKnob(int x, int y) {
    const juce::Point<double> point = knobRailPoint();
    const double dx = x - point.x;
    const double dy = y - point.y;
    if (dx * dx + dy * dy <= hitRadius * hitRadius) return true;
    // Beyond the circle only the picture's visible pixels count, so transparent corners do not
    // catch the mouse. The bounds are tested before the pixel is read.
    if (knobImage == nullptr || !knobImage->isValid()) return false;
    const int px = x - static_cast<int>(point.x - knobOffset.x);
    const int py = y - static_cast<int>(point.y - knobOffset.y);
    if (px < 0 || py < 0 || px >= knobImage->getWidth() || py >= knobImage->getHeight()) return false;
    return knobImage->getPixelAt(px, py).getAlpha() != 0;
}

void CustomSlider::mouseMove(const juce::MouseEvent& e) {
    overRail_ = hitTestRail(e.x, e.y);
    overKnob_ = hitTestKnob(e.x, e.y);
}

void CustomSlider::mouseEnter(const juce::MouseEvent& e) { mouseMove(e); }

void CustomSlider::mouseExit(const juce::MouseEvent&) { overRail_ = overKnob_ = false; }

void CustomSlider::mouseDown(const juce::MouseEvent& e) {
    if (e.mods.isLeftButtonDown() && !dragging_) {
        const bool rail = hitTestRail(e.x, e.y);
        const bool knob = hitTestKnob(e.x, e.y);
        if (rail || knob) pressed_ = true;
        // Only a press off the knob jumps and starts dragging at once. A press on the knob merely
        // sets pressed_, and the drag starts with the first movement, so a plain click there sends
        // no drag messages.
        if (rail && !knob) {
            // The proportion below divides by the rail's length.
            if (railArea.getWidth() == 0 || railArea.getHeight() == 0) QNDL_SPEC_ASSERT(kAssertSource, 145, 0);
            dragging_ = true;
            // Sent before the jump, so that listeners see the first value change as part of the
            // drag.
            sendDragStarted();
            const double p = orientation == 1 ? static_cast<double>(e.y - railArea.getY()) / railArea.getHeight()
                                              : static_cast<double>(e.x - railArea.getX()) / railArea.getWidth();
            setValue(proportionToValue(juce::jlimit(0.0, 1.0, p)), true);
        }
    }
    lastMouse_ = e.getPosition();
    sidewaysCount_ = 0;
    showValuePopup(0);
}

void CustomSlider::mouseDrag(const juce::MouseEvent& e) {
    if (pressed_ && !dragging_) {
        dragging_ = true;
        sendDragStarted();
    }
    if (dragging_) {
        const juce::Point<int> motion = e.getPosition() - lastMouse_;
        const int along = orientation == 1 ? motion.y : motion.x;
        const int across = orientation == 1 ? motion.x : motion.y;
        double delta = 0.0;
        double divisor = 0.0;
        // Motion counts as along the rail when it is at least twice the motion across. On a 100
        // pixel rail, 10 pixels along move p by 10 / 2 / 100 = 0.05, and 10 across by 10 / -50 /
        // 100 = -0.002.
        if (std::abs(along) >= 2 * std::abs(across)) {
            delta = along;
            // The first move along the rail after sideways ones is dropped, so leaving the fine
            // mode does not make the value jump.
            divisor = sidewaysCount_ > 0 ? 0.0 : 2.0;
            sidewaysCount_ = 0;
        } else {
            delta = across;
            // The minus sign makes upward motion raise p on a horizontal rail.
            divisor = -50.0;
            ++sidewaysCount_;
        }
        if (e.mods.isShiftDown()) divisor *= 5.0;
        if (divisor != 0.0) {
            const double p = valueToProportion(value) + delta / divisor / getRailLength();
            setValue(proportionToValue(juce::jlimit(0.0, 1.0, p)), true);
        }
    }
    // Updated even when the motion was dropped, so that it is not made up for by the next event.
    lastMouse_ = e.getPosition();
}

void CustomSlider::mouseUp(const juce::MouseEvent& e) {
    // JUCE still reports the released button here, so letting go of another button does not end a
    // left drag.
    if (e.mods.isLeftButtonDown()) {
        if (dragging_) sendDragEnded();
        pressed_ = dragging_ = false;
    }
    // Arms the timer directly instead of calling showValuePopup, which could create a balloon.
    popupAutoHide_ = true;
    startTimer(kHideAfterReleaseMs);
}

void CustomSlider::stepProportion(double step) {
    setValue(proportionToValue(snapToHundredths(valueToProportion(value) + step)), true);
    showValuePopup(kHideAfterReleaseMs);
}

void CustomSlider::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) {
    // The axis with the larger movement wins, and a tie goes to the vertical one.
    const float increment = std::abs(wheel.deltaX) > std::abs(wheel.deltaY) ? wheel.deltaX : wheel.deltaY;
    stepProportion(mouseWheelStep(increment, 0.01f, e.mods.isShiftDown()));
}

bool CustomSlider::keyPressed(const juce::KeyPress& key) {
    // Keys with a modifier are left for other components to handle.
    if (key.getModifiers().getRawFlags() != 0) return false;
    const int code = key.getKeyCode();
    float step = 0.0f;
    if (code == juce::KeyPress::rightKey || code == juce::KeyPress::downKey) {
        step = 0.01f;
    } else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::upKey) {
        step = -0.01f;
    } else if (code == juce::KeyPress::pageUpKey) {
        step = 0.05f;
    } else if (code == juce::KeyPress::pageDownKey) {
        step = -0.05f;
    } else {
        return false;
    }
    stepProportion(step);
    return true;
}

// The overlay goes between background and knob, so the knob stays on top. A missing highlight
// picture falls back to the normal one.
void CustomSlider::paint(juce::Graphics& g) {
    juce::Image* background =
        overRail_ && backgroundHighlightImage != nullptr ? backgroundHighlightImage : backgroundImage;
    juce::Image* knob = overKnob_ && knobHighlightImage != nullptr ? knobHighlightImage : knobImage;
    if (background != nullptr) g.drawImageAt(*background, 0, 0);
    paintRailOverlay(g);
    if (knob == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 65, 0);
    const juce::Point<double> point = knobRailPoint();
    // Whole pixels, so that the knob lies exactly where the layout puts it.
    const int x = static_cast<int>(std::lround(static_cast<float>(point.x - knobOffset.x)));
    const int y = static_cast<int>(std::lround(static_cast<float>(point.y - knobOffset.y)));
    g.drawImageAt(*knob, x, y);
}

}  // namespace qndl
