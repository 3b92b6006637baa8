// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/main_window/fine_tune_param_slider.h"

namespace qndl {

XUIParamSliderWithFineTune::XUIParamSliderWithFineTune(UILink* parent, const XUIElement& sliderElement,
                                                       const ParamRef& param, const ParamRef& fineTuneKey)
    : XUIParamSlider(parent, sliderElement, param),
      noteEditParam_(findNoteEditParam(fineTuneKey.isEmpty() ? param : fineTuneKey)) {}

void XUIParamSliderWithFineTune::showEditPopup() {}
void XUIParamSliderWithFineTune::focusGained(FocusChangeType) {}

}  // namespace qndl
