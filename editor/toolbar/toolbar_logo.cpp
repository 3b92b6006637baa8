// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/toolbar/toolbar_logo.h"

namespace qndl {

// Joins the logo to its parent link and selects picture state 0.
LogoSection::LogoSection(UILink* parent, const XUIElement& element) : XUISection(element), UILink(parent) {
    setState(0);
}

}  // namespace qndl
