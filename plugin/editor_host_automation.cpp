// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/editor_host_automation.h"

#include "params/sync/param_group.h"

namespace qndl {

// Re-sizes the gesture record when the user-parameter list changes and ignores other parameter
// groups.
void EditorHostAutomation::paramsChanged(const ParamGroupMask& groups) {
    if (groups.testGroup(group::kUserParamList)) flags_.resize();
}

}  // namespace qndl
