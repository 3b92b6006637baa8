// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/param_popup/param_edit_popup.h"

#include "editor/main_window/panel_size.h"

namespace qndl {

ParamEditPopup::ParamEditPopup(UILink* parent, const ParamEditPopupRequest& request)
    : UILink(parent), request_(request) {
    setBounds(layoutSize(parent, {"param_edit_popup"}, {0, 0, 160, 60}));
}

}  // namespace qndl
