// SPDX-License-Identifier: GPL-3.0-or-later
// The connected-outputs strip of the mixer (ConnectedOutputs): outputs 1 to
// 5 ("output1" .. "output5"), lit for the first channels the engine feeds
// the host (1..5; an unreported or zero count feeds two), so the strip shows
// what is played. It follows group 72 (the host's channel count).
// Threads: message
// Failure: a missing section ends the process (the layout is linted).
//     ConnectedOutputs outputs(&link, lower.findSection("outputs", false, false));
#pragma once

#include "editor/ui_link.h"
#include "gui/xui_section.h"

#include <array>
#include <memory>

namespace qndl {

class ConnectedOutputs : public XUISection, public UILink {
public:
    ConnectedOutputs(UILink* parent, const XUIElement& section);
    ~ConnectedOutputs() override;
    void paramsChanged(const ParamGroupMask& groups) override;

    XUISection& output(int i) { return *outputs_[static_cast<std::size_t>(i)]; }
    void updateStates();

private:
    std::array<std::unique_ptr<XUISection>, 5> outputs_;
};

}  // namespace qndl
