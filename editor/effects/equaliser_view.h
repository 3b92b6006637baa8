// SPDX-License-Identifier: GPL-3.0-or-later
// The output equaliser's curve view (EqualizerComponent): parameter 100,
// gain in dB over a logarithmic frequency axis, with four presets for the
// clavinet ("Clavinet EQ Soft" ...) under the menu's "Preset" header and a
// flat 0 dB reset. Reloads on the equaliser's group (29).
// Threads: message
//     EqualizerComponent view(&pageLink, graphic.findSection("equalizer", false, false));
//     view.applyPreset(0);   // stores (50, +4) ... (15000, -24), announces group 29
#pragma once

#include "editor/effects/curve_view.h"

namespace qndl {

class EqualizerComponent : public EquVelCommonComponent {
public:
    enum : int { kFirstPresetItem = 1000 };

    EqualizerComponent(UILink* parent, const XUIElement& section);

    void applyThemeColours() override;
    void resetCurve() override;
    void editPoint(const ParamRef& keyRef, const ParamRef& valueRef) override;
    void addMenuItems(juce::PopupMenu& menu) override;
    void menuItemChosen(int itemId) override;
    void paramsChanged(const ParamGroupMask& groups) override;

    // Presets 0..3; another index stores nothing.
    void applyPreset(int index);
};

}  // namespace qndl
