// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/sound_recording/microphone_rack.h"

#include "params/table/param_ref.h"

namespace qndl {

// Builds the five switches and binds each to its own microphone's parameter, so the rack itself
// passes no values on. Names count from 1 and list elements from 0: "btn_mic1_enable" switches
// element 0.
MicrophonesRack::MicrophonesRack(UILink* parent, const XUIElement& section) : XUISection(section), UILink(parent) {
    for (int i = 0; i < 5; ++i) {
        const XUIElement button = section.findButton("btn_mic" + juce::String(i + 1) + "_enable", true);
        auto& slot = micButtons_[static_cast<std::size_t>(i)];
        slot = std::make_unique<XUIParamButton>(parent, button, ParamRef(88).withElement(static_cast<unsigned>(i)).withChild(91));
        addAndMakeVisible(*slot);
    }
}

MicrophonesRack::~MicrophonesRack() {
    for (auto& button : micButtons_) button.reset();
}

}  // namespace qndl
