// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's effects page (`EffectsPanel`), built once from the main
// section's "effects" panel: the effect list ("effects-list") and the five
// effect panels ("tremolo", "limiter", "reverb", "action_noises",
// "wahwah"), at most one of them shown in place of the list. An opening
// button of the list shows its panel; a panel's exit button brings the
// list back. Switching changes no parameter and announces nothing: every
// switch and slider on the page does its own writing.
//
// Threads: message
//
// Failures: a missing section or widget id ends the process with the
// toolkit's text (the layout lint guards it).
//
//     effects = std::make_unique<EffectsPanel>(&mainLink, main.findSection("effects", false, false));
//     addAndMakeVisible(*effects);
#pragma once

#include "editor/effects/action_noise_panel.h"
#include "editor/effects/effect_list.h"
#include "editor/effects/limiter_panel.h"
#include "editor/effects/reverb_panel.h"
#include "editor/effects/tremolo_panel.h"
#include "editor/effects/wah_panel.h"
#include "gui/xui_section.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qndl {

class UILink;

class EffectsPanel : public XUISection, public juce::Button::Listener {
public:
    EffectsPanel(UILink* parent, const XUIElement& section);
    ~EffectsPanel() override;

    void buttonClicked(juce::Button* button) override;

    EffectsListSubPanel* effectList() const { return list_.get(); }
    TremoloSubPanel* tremoloPanel() const { return tremolo_.get(); }
    LimiterSubPanel* limiterPanel() const { return limiter_.get(); }
    ReverbSubPanel* reverbPanel() const { return reverb_.get(); }
    ActionNoisesSubPanel* actionNoisesPanel() const { return actionNoises_.get(); }
    WahSubPanel* wahPanel() const { return wah_.get(); }

private:
    std::unique_ptr<EffectsListSubPanel> list_;
    std::unique_ptr<TremoloSubPanel> tremolo_;
    std::unique_ptr<LimiterSubPanel> limiter_;
    std::unique_ptr<ReverbSubPanel> reverb_;
    std::unique_ptr<ActionNoisesSubPanel> actionNoises_;
    std::unique_ptr<WahSubPanel> wah_;
};

}  // namespace qndl
