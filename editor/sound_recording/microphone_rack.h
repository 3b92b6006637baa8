// SPDX-License-Identifier: GPL-3.0-or-later
// The five microphone switches of the sound recording window
// (MicrophonesRack): "btn_mic1_enable" .. "btn_mic5_enable", found anywhere
// in the section "mic_rack", each bound to its microphone's Mic Switch
// {88, 4096 + i, 91}. The switches write, notify the host and announce
// themselves, and follow the record as hub listeners.
// Threads: message
// Failure: a missing switch ends the process (the layout is linted).
//     auto rack = std::make_unique<MicrophonesRack>(&link, lower.findSection("mic_rack", false, false));
#pragma once

#include "editor/main_window/param_button.h"
#include "editor/ui_link.h"
#include "gui/xui_section.h"

#include <array>
#include <memory>

namespace qndl {

class MicrophonesRack : public XUISection, public UILink {
public:
    MicrophonesRack(UILink* parent, const XUIElement& section);
    ~MicrophonesRack() override;
    void paramsChanged(const ParamGroupMask&) override {}

    XUIParamButton& micButton(int i) { return *micButtons_[static_cast<std::size_t>(i)]; }

private:
    std::array<std::unique_ptr<XUIParamButton>, 5> micButtons_;
};

}  // namespace qndl
