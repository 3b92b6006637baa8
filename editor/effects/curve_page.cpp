// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/effects/curve_page.h"

namespace qndl {

EqualizerVelocityPanel::EqualizerVelocityPanel(UILink* parent, const XUIElement& section)
    : XUISection(section), UILink(parent) {}

}  // namespace qndl
