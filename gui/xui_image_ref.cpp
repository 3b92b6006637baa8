// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/xui_image_ref.h"

#include "gui/ui_res.h"

namespace qndl {

// Reloads a layer by picture name when the theme differs; a null result is retried only under
// another theme name.
void XUIImageRef::updateForTheme(const XUITheme& theme) {
    if (pictureName.isEmpty() || themeName == theme.name) return;
    themeName = theme.name;
    picture = UIRes::getInstance()->getImage(pictureName, theme, effects, true);
}

}  // namespace qndl
