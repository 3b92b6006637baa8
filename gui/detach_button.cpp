// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/detach_button.h"

#include "gui/detachable_window_manager.h"

namespace qndl {
namespace {

// Fades a hint in and out over a panel and passes drags on to the window manager. Mouse enter and
// exit only flip a flag; the animation tick moves the hover level one step toward it, and paint
// draws from that level. A change of parent refreshes the detached flag, which switches hit
// testing off.
inline constexpr float kHoverStep = 0.05f;
inline constexpr int kHiddenButtonWidth = 50;
inline constexpr int kHiddenButtonHeight = 14;

}  // namespace

DetachButton::DetachButton(juce::Component* content, DetachableWindowManager* manager)
    : content_(content), manager_(manager) {
    setBounds(0, 0, content_->getWidth(), content_->getHeight());
    detachButton_.setBounds(getWidth() - kHiddenButtonWidth, 0, kHiddenButtonWidth, kHiddenButtonHeight);
    detachButton_.addListener(this);
    addChildComponent(detachButton_);  // hidden: it only holds the name
    startAnimation();
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

DetachButton::~DetachButton() {
    detachButton_.removeListener(this);
    stopAnimation();
}

bool DetachButton::hitTest(int, int y) { return !detached_ && y < stripHeight_; }

void DetachButton::mouseEnter(const juce::MouseEvent&) {
    if (!detached_) hovered_ = true;
}

void DetachButton::mouseExit(const juce::MouseEvent&) { hovered_ = false; }

// Passes the panel, not this strip, because the manager finds its entry by the panel or its
// window.
void DetachButton::mouseDrag(const juce::MouseEvent& e) { manager_->dragDetach(content_, e); }

// Relies on the manager setting or clearing entry->window before the panel gets its new parent, as
// the flag is read at that moment.
void DetachButton::parentHierarchyChanged() {
    const DetachableWindowManager::Entry* entry = manager_->findEntryForComponent(content_);
    detached_ = entry != nullptr && entry->window != nullptr;
}

void DetachButton::animationTick() {
    float level = hoverLevel_;
    if (hovered_ && hoverLevel_ < 1.0f) {
        level = juce::jlimit(0.0f, 1.0f, hoverLevel_ + kHoverStep);
    } else if (!hovered_ && hoverLevel_ > 0.0f) {
        level = juce::jlimit(0.0f, 1.0f, hoverLevel_ - kHoverStep);
    }
    // The clamp above ends a fade exactly on 0 or 1, after which ticks cause no more repaints.
    if (level != hoverLevel_) {
        hoverLevel_ = level;
        repaint();
    }
}

void DetachButton::paint(juce::Graphics& g) {
    if (hoverLevel_ > 0.8f) {
        g.setColour(juce::Colours::white.withAlpha((hoverLevel_ - 0.8f) * 0.5f));
        g.fillAll();
    }
    if (hoverLevel_ > 0.2f) {
        g.setColour(juce::Colours::white.withAlpha(hoverLevel_));
        g.drawRect(getLocalBounds(), 1);
        g.setFont(juce::Font(11.0f));
        g.drawText("Drag to detach window", 0, 0, getWidth(), 11, juce::Justification::centred, false);
    }
}

}  // namespace qndl
