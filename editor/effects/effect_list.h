// SPDX-License-Identifier: GPL-3.0-or-later
// The effect list of the effects page (`EffectsListSubPanel`): one row per
// effect (reverb, limiter, tremolo, action noises, wah) with the button
// that opens its panel, named on its face (the page listens to it), and
// its on/off switch,
// bound to the effect's switch parameter (68, 83, 72, 55, 77).
//
// Threads: message
//
// Failures: a missing button id ends the process with the toolkit's text.
//
//     EffectsListSubPanel list(&mainLink, effects.findSection("effects-list", false, false));
//     list.limiterButton()->addListener(&page);
#pragma once

#include "editor/main_window/param_button.h"
#include "gui/xui_button.h"
#include "gui/xui_section.h"

#include <memory>

namespace qndl {

class UILink;

class EffectsListSubPanel : public XUISection {
public:
    EffectsListSubPanel(UILink* parent, const XUIElement& section);
    ~EffectsListSubPanel() override;

    XUIButton* reverbButton() const { return rows_[0].open.get(); }
    XUIButton* limiterButton() const { return rows_[1].open.get(); }
    XUIButton* tremoloButton() const { return rows_[2].open.get(); }
    XUIButton* actionButton() const { return rows_[3].open.get(); }
    XUIButton* wahButton() const { return rows_[4].open.get(); }

private:
    struct Row {
        std::unique_ptr<XUIButton> open;
        std::unique_ptr<XUIParamButton> onOff;
    };
    Row rows_[5];
};

}  // namespace qndl
