// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/effects/equaliser_view.h"

#include "params/sync/param_group.h"

#include <array>
#include <vector>

namespace qndl {
namespace {

// Supplies the equaliser's side of the shared curve view: its parameter, colours, labels, reset
// and presets. Resets and presets build a fresh curve and hand it to storeAndAnnounce without
// touching the displayed one. The display follows when the announcement comes back to
// paramsChanged, which reloads on the equaliser's group.
constexpr int kEqualizerParam = 100;
constexpr int kEqualizerGroup = 29;

// The two lists run in parallel: entry i of each makes one point, so they must have equal lengths.
struct EqualizerPreset {
    const char* name;
    std::vector<float> hertz;
    std::vector<float> decibels;
};

// The end keys lie beyond the frequency axis on purpose: the curve holds
// its end values out to the edges of the audible range.
const std::array<EqualizerPreset, 4>& equalizerPresets() {
    // Built once, on the first call, and shared by the menu and applyPreset, so an item's position
    // and its preset index agree.
    static const std::array<EqualizerPreset, 4> presets{{
        {"Clavinet EQ Soft", {50, 500, 3000, 9000, 15000}, {4, 0, -8, -16, -24}},
        {"Clavinet EQ Medium", {50, 1200, 4000, 9000, 15000}, {3, 0, -3, -8, -12}},
        {"Clavinet EQ Treble", {50, 200, 3000, 9000, 15000}, {-3, 0, 0, -3, -6}},
        {"Clavinet EQ Brilliant", {50, 300, 2000, 15000}, {-6, -3, 0, 3}},
    }};
    return presets;
}

}  // namespace

EqualizerComponent::EqualizerComponent(UILink* parent, const XUIElement& section)
    : EquVelCommonComponent(parent, section) {
    // Binding comes first because it creates the editor, and applyColours does nothing without
    // one.
    setParamRef(ParamRef(kEqualizerParam));
    applyThemeColours();
}

void EqualizerComponent::applyThemeColours() {
    applyColours("equalizer_line", "equalizer_fill", "equalizer_tic_hilight");
}

void EqualizerComponent::resetCurve() {
    InterpolatedData flat;
    // The flat level comes from the parameter's descriptor, which setParamRef must have looked up
    // already.
    flat.setConstant(valueDescription()->defaultValue);
    storeAndAnnounce(flat, group::kAllButStatusFigures);
}

void EqualizerComponent::editPoint(const ParamRef& keyRef, const ParamRef& valueRef) {
    requestPointEdit("Equalizer", "Freq (Hz)", keyRef, "Value", valueRef);
}

void EqualizerComponent::addMenuItems(juce::PopupMenu& menu) {
    menu.addSectionHeader("Preset");
    const auto& presets = equalizerPresets();
    for (size_t i = 0; i < presets.size(); ++i) menu.addItem(kFirstPresetItem + static_cast<int>(i), presets[i].name);
}

void EqualizerComponent::menuItemChosen(int itemId) {
    // A hundred ids are claimed for presets. Item 1002 becomes index 2, "Clavinet EQ Treble"; 1004
    // to 1099 pass this test but are turned away by the bounds check in applyPreset.
    if (itemId >= kFirstPresetItem && itemId < kFirstPresetItem + 100) applyPreset(itemId - kFirstPresetItem);
}

void EqualizerComponent::paramsChanged(const ParamGroupMask& groups) {
    if (groups.testGroup(kEqualizerGroup)) reloadCurve();
}

void EqualizerComponent::applyPreset(int index) {
    const auto& presets = equalizerPresets();
    if (index < 0 || index >= static_cast<int>(presets.size())) return;
    const EqualizerPreset& preset = presets[static_cast<size_t>(index)];
    InterpolatedData curve;
    curve.setFloatPoints(preset.hertz, preset.decibels);
    storeAndAnnounce(curve, kEqualizerGroup);
}

}  // namespace qndl
