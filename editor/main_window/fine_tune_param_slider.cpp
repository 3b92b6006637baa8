// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/main_window/fine_tune_param_slider.h"

#include "editor/main_window/param_widget_support.h"
#include "editor/window_messages.h"

#include <juce_data_structures/juce_data_structures.h>

namespace qndl {

// Looks up the note-edit pair once, at construction, then uses that stored pair both to fill the
// edit pop-up and to record the last focused pair in the preferences.
XUIParamSliderWithFineTune::XUIParamSliderWithFineTune(UILink* parent, const XUIElement& sliderElement,
                                                       const ParamRef& param, const ParamRef& fineTuneKey)
    : XUIParamSlider(parent, sliderElement, param),
      noteEditParam_(findNoteEditParam(fineTuneKey.isEmpty() ? param : fineTuneKey)) {}

void XUIParamSliderWithFineTune::showEditPopup() {
    // If the pair is not offered at the moment, the request carries an empty reference in place of
    // the curve.
    const ParamRef curve = isNoteEditPairOffered(noteEditParam_) ? noteEditParam_.curveRef : ParamRef();
    showParamEditPopup(singleParamPopupRequest(this, getParam(), curve, getParam().hasAutoRandomizeRange()));
}

void XUIParamSliderWithFineTune::focusGained(FocusChangeType cause) {
    XUIParamSlider::focusGained(cause);
    // Services or preferences may be absent; the focus change then still takes effect but is not
    // remembered.
    if (services() != nullptr && services()->preferences != nullptr)
        services()->preferences->setValue("note_edit",
                                          juce::String::fromUTF8(NoteEditParam::getKeyName(noteEditParam_).c_str()));
}

}  // namespace qndl
