// SPDX-License-Identifier: GPL-3.0-or-later
// The parameter slider of a parameter that also has a per-note curve
// (`XUIParamSliderWithFineTune`): its pop-up also offers the note editor of
// the pair, and taking the keyboard focus stores the pair's key name in the
// preference "note_edit", so that the note editor opens on it next time.
// The pair is that of the fine-tune key when one is given, else that of the
// slider's own key.
//
// Threads: message
//
// Failures: a key that belongs to no note-edit pair is a broken invariant
// (the pair list's own assertion).
//
//     XUIParamSliderWithFineTune detune(&panelLink, panel.findSlider("detune", false), ParamRef(13));
#pragma once

#include "editor/main_window/param_slider.h"
#include "editor/note_edit_pairs.h"

namespace qndl {

class XUIParamSliderWithFineTune : public XUIParamSlider {
public:
    XUIParamSliderWithFineTune(UILink* parent, const XUIElement& sliderElement, const ParamRef& param,
                               const ParamRef& fineTuneKey = ParamRef());

    const NoteEditParam& getNoteEditParam() const { return noteEditParam_; }

    void showEditPopup() override;
    void focusGained(FocusChangeType cause) override;
    void mouseDoubleClick(const juce::MouseEvent&) override {}

private:
    NoteEditParam noteEditParam_;
};

}  // namespace qndl
