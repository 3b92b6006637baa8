// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ui_link.h"

namespace qndl {

UILink::UILink(UILink* parent)
    : UIParamChangeListener(parent), manager_(parent != nullptr ? parent->manager_ : nullptr) {}

UILink::UILink(UIParamHub& hub, SonavireUIManager* self) : UIParamChangeListener(nullptr), manager_(self) {
    attachToHub(hub);
}

void UILink::attachAsRoot(UIParamHub& hub, SonavireUIManager* self) {
    manager_ = self;
    attachToHub(hub);
}

}  // namespace qndl
