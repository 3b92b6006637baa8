// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/effects/curve_page.h"

#include "editor/effects/effect_widgets.h"
#include "editor/effects/equaliser_view.h"
#include "editor/effects/velocity_view.h"

namespace qndl {

// Shows one of two curve views occupying the same page and routes the three buttons to whichever
// is visible. Visibility itself is the state: isVelocityViewShown asks the equaliser view, so both
// views must be switched together, as the two show methods do. The views are built before
// showEqualizer runs, because it dereferences both. A click reaches buttonClicked, which compares
// button pointers and either switches the view or resets the curve of the visible one.
EqualizerVelocityPanel::EqualizerVelocityPanel(UILink* parent, const XUIElement& section)
    : XUISection(section), UILink(parent) {
    equalizerView_ = std::make_unique<EqualizerComponent>(this, section.findSection("equalizer", false, false));
    addAndMakeVisible(*equalizerView_);
    velocityView_ = std::make_unique<VelocityComponent>(this, section.findSection("velocity", false, false));
    addAndMakeVisible(*velocityView_);
    showEqualizer();
    eqButton_ = addButton<XUIButton>(*this, section, "btn_eq");
    velButton_ = addButton<XUIButton>(*this, section, "btn_vel");
    resetButton_ = addButton<XUIButton>(*this, section, "btn_reset");
    eqButton_->setButtonText("Equalizer");
    velButton_->setButtonText("Velocity");
    resetButton_->setButtonText("Reset");
    for (XUIButton* button : {eqButton_.get(), velButton_.get(), resetButton_.get()}) button->addListener(this);
}

// The buttons go first, so no click can reach this object once its views are gone.
EqualizerVelocityPanel::~EqualizerVelocityPanel() {
    eqButton_.reset();
    velButton_.reset();
    resetButton_.reset();
    equalizerView_.reset();
    velocityView_.reset();
}

void EqualizerVelocityPanel::showEqualizer() {
    equalizerView_->setVisible(true);
    velocityView_->setVisible(false);
}

void EqualizerVelocityPanel::showVelocityOrNextMap() {
    if (isVelocityViewShown()) {
        // The modulo wraps the map index: from map 2, (2 + 1) % 3 gives 0.
        velocityView_->showMap((velocityView_->getMapIndex() + 1) % 3);
        return;
    }
    equalizerView_->setVisible(false);
    velocityView_->setVisible(true);
}

// isVisible reads the view's own flag, so the answer holds even while the whole page is hidden.
bool EqualizerVelocityPanel::isVelocityViewShown() const { return !equalizerView_->isVisible(); }

void EqualizerVelocityPanel::buttonClicked(juce::Button* button) {
    if (button == eqButton_.get())
        showEqualizer();
    else if (button == velButton_.get())
        showVelocityOrNextMap();
    else if (button == resetButton_.get()) {
        if (isVelocityViewShown())
            velocityView_->resetCurve();
        else
            equalizerView_->resetCurve();
    }
}

}  // namespace qndl
