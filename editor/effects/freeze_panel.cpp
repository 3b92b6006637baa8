// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/effects/freeze_panel.h"

namespace qndl {

FreezeFilterComponent::FreezeFilterComponent(UILink* parent, const XUIElement& section) : UILink(parent) {
    setSize(section.getWidth(), section.getHeight());
}

}  // namespace qndl
