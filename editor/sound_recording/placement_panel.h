// SPDX-License-Identifier: GPL-3.0-or-later
// The placement panel of the sound recording window (MicPlacementComponent),
// built from the section "output_upper_panel": the positions model, the
// pictures, the top-down and front views, the frame over them and the mini
// view in the top-down view's corner (always on top), stacked in that order
// and deleted in it. A new panel shows the world origin 80 px right of and
// above the top-down view's bottom-left pixel (origin -1.6 m at 50 px/m)
// and the front view's z = 0 47 px above its bottom row.
// Threads: message
// Failure: a missing section ends the process (the layout is linted).
//
//     auto* panel = new MicPlacementComponent(&windowLink, output.findSection("output_upper_panel", false, false));
#pragma once

#include "editor/sound_recording/mic_positions.h"
#include "editor/sound_recording/placement_decorations.h"
#include "editor/sound_recording/placement_mini_view.h"
#include "editor/sound_recording/placement_pictures.h"
#include "editor/sound_recording/placement_view.h"
#include "gui/xui_section.h"

#include <memory>

namespace qndl {

class MicPlacementComponent : public XUISection {
public:
    MicPlacementComponent(UILink* parent, const XUIElement& section);
    ~MicPlacementComponent() override;

    SR2DPositions& positionsModel() { return *positions_; }
    GraphicalStuff& pictures() { return *graphics_; }
    SR2DView& topView() { return *topView_; }
    SR2DView& frontView() { return *frontView_; }
    SR2DForegroundDecorations& decorations() { return *decorations_; }
    SR2DMiniView& miniView() { return *miniView_; }

private:
    std::unique_ptr<SR2DPositions> positions_;
    std::unique_ptr<GraphicalStuff> graphics_;
    std::unique_ptr<SR2DView> topView_;
    std::unique_ptr<SR2DView> frontView_;
    std::unique_ptr<SR2DForegroundDecorations> decorations_;
    std::unique_ptr<SR2DMiniView> miniView_;
};

}  // namespace qndl
