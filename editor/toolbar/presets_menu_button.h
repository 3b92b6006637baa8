// SPDX-License-Identifier: GPL-3.0-or-later
// The toolbar's presets button (PresetsMenuButton): shows the live
// preset's name, plain while the settings are those of the library preset
// of that bank and name, italic with " (modified)" once they differ, and
// italic alone when the library holds no such preset. A status picture at
// the "hourglass" section fades in while the engine rebuilds its model
// (+0.4 a tick while an update is pending or running, -0.1 a tick idle),
// the "forbidden_img" picture in its place until the engine has applied a
// first model. The toolbar handles its clicks.
//
// Threads: message
//
//     auto button = std::make_unique<PresetsMenuButton>(&toolbarLink, toolbar.findButton("btn_preset", false));
#pragma once

#include "editor/ui_link.h"
#include "gui/animation_timer.h"
#include "gui/xui_button.h"
#include "gui/xui_image_ref.h"

namespace qndl {

class PresetsMenuButton : public XUIButton, public AnimationTimer, public UILink {
public:
    PresetsMenuButton(UILink* parent, const XUIElement& element);
    ~PresetsMenuButton() override;

    // The text and font from the live preset and the change tracker.
    void updatePresetName();
    void paramsChanged(const ParamGroupMask& mask) override;
    void animationTick() override;
    void paint(juce::Graphics& g) override;
    void themeChanged() override;

    bool showsForbidden() const { return showForbidden_; }
    float statusOpacity() const { return statusOpacity_; }

private:
    XUIImageRef hourglassPicture_;
    XUIImageRef forbiddenPicture_;
    juce::Rectangle<int> statusArea_;
    bool showForbidden_ = false;
    float statusOpacity_ = 0.0f;
};

}  // namespace qndl
