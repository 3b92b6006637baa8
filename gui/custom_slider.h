// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's picture slider (CustomSlider) and its listener interface
// (CustomSliderListener): a background picture, a straight rail and a knob
// picture moving along it. The value maps linearly onto the rail
// proportion p (0 at the left or top end); a press on the rail jumps, a
// drag is relative (half speed along the rail, minus a fiftieth across it,
// five times finer with shift), keys and the wheel step in hundredths of p.
// While in use the value shows as text in a balloon that goes 500 ms after
// the release. The configuration members are set by the owner before use.
// Pixels; p in 0..1; values in minimum..maximum.
// Threads: message
// Failure: painting without a knob picture, a press on a rail of zero size
// and a null listener end the process (our layout is checked at build time).
//     CustomSlider slider; slider.railArea = {10, 20, 100, 6}; slider.knobImage = &knob;
//     slider.addListener(&listener);
//     slider.setValue(0.5, false);
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace qndl {

class CustomSlider;
class CustomSliderPopup;

class CustomSliderListener {
public:
    virtual void sliderValueChanged(CustomSlider* slider) = 0;
    virtual void sliderDragStarted(CustomSlider*) {}
    virtual void sliderDragEnded(CustomSlider*) {}
    virtual ~CustomSliderListener() = default;
};

class CustomSlider : public juce::Component, public juce::SettableTooltipClient, public juce::Timer {
public:
    CustomSlider();
    ~CustomSlider() override;

    virtual double proportionToValue(double p);
    virtual double valueToProportion(double v);
    virtual juce::String getTextFromValue(double v);
    virtual void paintRailOverlay(juce::Graphics&) {}
    // Hides the balloon once the auto-hide is armed; always stops the timer.
    void timerCallback() override;

    double getValue() const { return value; }
    double getRailLength() const;
    void setValue(double v, bool notify);
    void addListener(CustomSliderListener* listener);
    void removeListener(CustomSliderListener* listener);
    // Shows the value balloon; ms >= 1 hides it after ms, ms < 1 keeps it.
    void showValuePopup(int ms);
    CustomSliderPopup* getValuePopup() const { return popup_; }
    void sendDragStarted();
    void sendDragEnded();

    bool hitTestRail(int x, int y) const;
    bool hitTestKnob(int x, int y);
    // The knob's point on the rail at the current value.
    juce::Point<double> knobRailPoint();
    bool isDragging() const { return dragging_; }

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;

    juce::Rectangle<int> railArea;
    juce::Point<int> knobOffset;
    double hitRadius = 5.0;
    double value = 0.0;
    double minimum = 0.0;
    double maximum = 1.0;
    juce::Image* backgroundImage = nullptr;  // not owned (the picture cache's or the owner's)
    juce::Image* backgroundHighlightImage = nullptr;
    juce::Image* knobImage = nullptr;
    juce::Image* knobHighlightImage = nullptr;
    int orientation = 0;  // 0 horizontal, 1 vertical
    bool inverted = false;
    juce::String valueFormat{"%.2f"};
    bool popupEnabled = true;

private:
    template <typename Call>
    void notifyListeners(Call call);
    // p plus step, clamped to 0..1 and snapped to hundredths; shows the balloon.
    void stepProportion(double step);
    void updatePopup();

    bool pressed_ = false;
    bool dragging_ = false;
    bool overRail_ = false;
    bool overKnob_ = false;
    juce::Point<int> lastMouse_;
    int sidewaysCount_ = 0;
    std::vector<CustomSliderListener*> listeners_;  // sorted by address, not owned
    CustomSliderPopup* popup_ = nullptr;            // owned
    bool popupAutoHide_ = false;
};

}  // namespace qndl
