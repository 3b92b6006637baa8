/*
 * Gives every caller the same RenderProfile, built on first use.
 */
#include "dsp/render_profile.h"

namespace qndl {

RenderProfile& renderProfile() {
    static RenderProfile profile;
    return profile;
}

}  // namespace qndl
