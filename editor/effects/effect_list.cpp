// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/effects/effect_list.h"

namespace qndl {
namespace {

// Builds five effect rows from one fixed table, pairing an opening button with a switch bound to a
// parameter number. The constructor walks the table and the row array with the same index, so a
// row's position identifies its effect. Opening buttons get their text here but no listener; the
// owner attaches that through the accessors.
struct RowSpec {
    const char* name;
    const char* open;
    const char* onOff;
    int param;
};
// Order matters: the header's accessors use fixed positions, so limiterButton returns row 1.
// Reordering entries here would make buttons open the wrong panels.
constexpr RowSpec kRows[5] = {{"Reverb", "btn_reverb", "btn_reverb_switch", 68},
                              {"Limiter", "btn_limiter", "btn_limiter_switch", 83},
                              {"Tremolo", "btn_tremolo", "btn_tremolo_switch", 72},
                              {"Action noises", "btn_action", "btn_action_switch", 55},
                              {"Wah", "btn_wah", "btn_wah_switch", 77}};

}  // namespace

EffectsListSubPanel::EffectsListSubPanel(UILink* parent, const XUIElement& section) : XUISection(section) {
    for (int i = 0; i < 5; ++i) {
        Row& row = rows_[i];
        row.open = std::make_unique<XUIButton>(section.findButton(kRows[i].open, false));
        row.open->setButtonText(kRows[i].name);
        addAndMakeVisible(*row.open);
        row.onOff = std::make_unique<XUIParamButton>(parent, section.findButton(kRows[i].onOff, false),
                                                     ParamRef(kRows[i].param));
        addAndMakeVisible(*row.onOff);
    }
}

EffectsListSubPanel::~EffectsListSubPanel() {
    for (Row& row : rows_) {
        row.open.reset();
        row.onOff.reset();
    }
}

}  // namespace qndl
