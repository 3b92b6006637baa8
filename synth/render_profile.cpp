// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/render_profile.h"

namespace qndl {

RenderProfile& renderProfile() noexcept {
    static RenderProfile profile;
    return profile;
}

}  // namespace qndl
