// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/effects/effects_page.h"

namespace qndl {

EffectsPanel::EffectsPanel(UILink* parent, const XUIElement& section) : UILink(parent) {
    setBounds(section.getBounds());
    setInterceptsMouseClicks(false, false);
}

void EffectsPanel::visibilityChanged() {
    if (isVisible()) setVisible(false);
}

}  // namespace qndl
