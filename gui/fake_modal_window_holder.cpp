// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/fake_modal_window_holder.h"

namespace qndl {
namespace {

// Covers a component with its own snapshot under a darkening veil, shows the content on top and
// later tears both down. The constructor freezes the picture and starts the fade; each
// animationTick darkens the veil, and the last one drops the snapshot so that the live component
// shows through. Hiding the content, or an allowed click beside it, leads to close(), which leaves
// the deletion to the message loop.
inline constexpr float kDarkVeil = 0.5f;
inline constexpr float kLightVeil = 0.3f;
inline constexpr int kFadeTicks = 4;

}  // namespace

FakeModalWindowHolder::FakeModalWindowHolder(juce::Component* covered, juce::Component* content,
                                             bool closeOnClickOutside, bool dark, bool grabFocus)
    : content_(content),
      contentWatch_(content),
      closeOnClickOutside_(closeOnClickOutside),
      dark_(dark),
      grabFocus_(grabFocus) {
    // The snapshot is taken before the holder becomes a child of covered, or the holder would be
    // in its own picture.
    const juce::Rectangle<int> area = covered->getLocalBounds();
    snapshot_ = std::make_unique<juce::Image>(covered->createComponentSnapshot(area, true));
    setOpaque(true);
    setBounds(area);
    addAndMakeVisible(content_);
    content_->setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);
    previousFocus_ = SafeComponentPtr(juce::Component::getCurrentlyFocusedComponent());
    // Listening starts after addAndMakeVisible(content_): showing a hidden content counts as a
    // visibility change and would close the holder at once.
    content_->addComponentListener(this);
    covered->addAndMakeVisible(this);
    if (grabFocus_) content_->grabKeyboardFocus();
    opacity_ = 0.0f;
    startAnimation();
}

FakeModalWindowHolder::~FakeModalWindowHolder() {
    stopAnimation();
    if (juce::Component* content = contentWatch_.get()) content->removeComponentListener(this);
    if (grabFocus_) {
        if (juce::Component* previous = previousFocus_.get()) previous->grabKeyboardFocus();
    }
    // The watch is asked again because moving the focus may have run other code since the first
    // test.
    if (contentWatch_.get() != nullptr) delete content_;
    content_ = nullptr;
    snapshot_.reset();
}

void FakeModalWindowHolder::close() {
    if (closing_) return;
    closing_ = true;
    setVisible(false);
    // The safe pointer turns null if the parent or anyone else deletes the holder first; the
    // queued delete then does nothing.
    juce::Component::SafePointer<FakeModalWindowHolder> self(this);
    juce::MessageManager::callAsync([self] { delete self.getComponent(); });
}

void FakeModalWindowHolder::mouseDown(const juce::MouseEvent&) {
    if (closeOnClickOutside_) close();
}

void FakeModalWindowHolder::paint(juce::Graphics& g) {
    if (snapshot_ != nullptr) g.drawImageAt(*snapshot_, 0, 0);
    g.fillAll(juce::Colour(0xff000000u).withAlpha(opacity_));
}

void FakeModalWindowHolder::componentVisibilityChanged(juce::Component&) { close(); }

void FakeModalWindowHolder::animationTick() {
    const float target = dark_ ? kDarkVeil : kLightVeil;
    // A quarter of the target a tick, counted so the fourth tick lands on it.
    ++ticks_;
    // For the dark veil the ticks give 0.125, 0.25, 0.375 and 0.5.
    opacity_ = target * static_cast<float>(ticks_) / kFadeTicks;
    if (ticks_ < kFadeTicks) {
        repaint();
        return;
    }
    opacity_ = target;
    stopAnimation();
    snapshot_.reset();
    setOpaque(false);
    repaint();
}

}  // namespace qndl
