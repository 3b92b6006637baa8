// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/param_popup/param_value_field.h"

#include "editor/param_popup/param_edit_popup.h"

namespace qndl {

// Passes itself along so that the pop-up can find the row; without an owner the wheel event is
// dropped.
void ModalTextEditorWithMouseWheel::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) {
    if (owner_ != nullptr) owner_->stepValueWithWheel(this, wheel.deltaY);
}

}  // namespace qndl
