// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/sound_recording/mixer_matrix.h"

#include "editor/sound_recording/mixer_settings.h"
#include "params/records/user_values.h"
#include "params/sync/all_user_params_record.h"
#include "params/table/param_interpolators.h"
#include "params/table/param_ref.h"

#include <algorithm>

namespace qndl {
namespace {
// Shows the routes from microphones to outputs as a grid of cells and turns mouse gestures into a
// cell selection for the settings. Record changes reach the cells through refreshMeters. A gesture
// passes through two flags in each cell: pressing and dragging mark a rectangle as pending, and
// releasing turns pending into selected. Each step ends in handSelection, so the settings follow
// the gesture while it is still going on.
constexpr int kSoundRecordingGroup = 92;
}  // namespace

MixerMatrix::MixerMatrix(UILink* parent, const XUIElement& section, MixerSettingsComponent* settings)
    : XUISection(section), UILink(parent), settings_(settings) {
    // Sized up front because the loops below store by cell number.
    cells_.resize(25);
    const XUIElement cellElement = section.findSection("mixer_cell", false, false);
    const juce::Rectangle<int> first = cellElement.getBounds();
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            auto cell = std::make_unique<MixerMatrixCell>(cellElement, i, j);
            // One layout element serves all the cells, and its own place is the top left of the
            // grid. If it sits at (10, 20) and measures 40 by 30, microphone 2 with output 1 lands
            // at (90, 50).
            cell->setTopLeftPosition(first.getX() + i * first.getWidth(), first.getY() + j * first.getHeight());
            // Clicks pass through the cells to the matrix, so a drag across several cells arrives
            // in one place and in the matrix's coordinates.
            cell->setInterceptsMouseClicks(false, false);
            addAndMakeVisible(*cell);
            cells_[static_cast<std::size_t>(5 * i + j)] = std::move(cell);
        }
    refreshMeters();
    handSelection(true);
}

MixerMatrix::~MixerMatrix() {
    for (auto& cell : cells_) cell.reset();
}

void MixerMatrix::refreshMeters() {
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    const AupLock lock(*hub()->aup(), aup_level::kValues);
    // The descriptors of the first route supply the scales for all routes.
    const ParamDescriptor* level = ParamRef({88, 4096, 95, 4096}).getDescriptor();
    const ParamDescriptor* delay = ParamRef({88, 4096, 96, 4096}).getDescriptor();
    const std::vector<MicSettings>& mics = hub()->aup()->userValues().mics;
    for (int m = 0; m < 5; ++m)
        for (int o = 0; o < 5; ++o) {
            MixerMatrixCell& c = cell(5 * m + o);
            c.levelFill = c.delayFill = 0.0f;
            // A route the record does not hold shows empty meters.
            const auto mic = static_cast<std::size_t>(m), out = static_cast<std::size_t>(o);
            if (level != nullptr && delay != nullptr && mic < mics.size() && out < mics[mic].levels.size() &&
                out < mics[mic].delays.size()) {
                c.levelFill = static_cast<float>(level->first->valueToUnitChecked(mics[mic].levels[out], true));
                const float position = static_cast<float>(delay->first->valueToUnitChecked(mics[mic].delays[out], true));
                // A route whose level meter is empty shows no delay either, whatever delay the
                // record holds.
                c.delayFill = c.levelFill > 0.0f ? position : 0.0f;
            }
            c.repaint();
        }
}

void MixerMatrix::paramsChanged(const ParamGroupMask& groups) {
    if (groups.testGroup(kSoundRecordingGroup)) refreshMeters();
}

MixerMatrixCell* MixerMatrix::cellAt(int x, int y) const {
    for (const auto& c : cells_)
        if (c->getBounds().contains(x, y)) return c.get();
    return nullptr;
}

void MixerMatrix::handSelection(bool withPending) {
    if (settings_ == nullptr) return;
    std::vector<int> list;
    // Scanning by number gives an ascending list in which a cell that is both selected and pending
    // appears once.
    for (int n = 0; n < 25; ++n)
        if (cell(n).selected || (withPending && cell(n).pending)) list.push_back(n);
    settings_->setSelectedCells(list);
}

void MixerMatrix::pressAt(int x, int y, const juce::ModifierKeys& modifiers) {
    // Without the command modifier the old selection goes before the new rectangle starts; with
    // it, the new cells are added.
    if (!modifiers.isCommandDown())
        for (auto& c : cells_)
            if (c->selected) {
                c->selected = false;
                c->repaint();
            }
    // A press is a drag of no length: it marks the cell under the pointer as pending.
    dragTo(x, y, x, y);
}

void MixerMatrix::dragTo(int x, int y, int downX, int downY) {
    const MixerMatrixCell* anchor = cellAt(downX, downY);
    const MixerMatrixCell* current = cellAt(x, y);
    // When the pointer leaves the grid, the last rectangle stays pending. A gesture that began
    // outside the grid marks nothing.
    if (anchor != nullptr && current != nullptr) {
        // Sorting the corners lets the drag run in any direction: from column 3, row 1 to column
        // 1, row 2 covers columns 1 to 3 and rows 1 to 2, six cells.
        const int c0 = std::min(anchor->column, current->column), c1 = std::max(anchor->column, current->column);
        const int r0 = std::min(anchor->row, current->row), r1 = std::max(anchor->row, current->row);
        for (auto& c : cells_) {
            const bool pending = c->column >= c0 && c->column <= c1 && c->row >= r0 && c->row <= r1;
            if (pending != c->pending) {
                c->pending = pending;
                c->repaint();
            }
        }
    }
    handSelection(true);
}

void MixerMatrix::releaseAt(int x, int y, int downX, int downY) {
    dragTo(x, y, downX, downY);
    for (auto& c : cells_) {
        // Cells already selected stay so: dragging over them with the modifier held does not
        // toggle them.
        if (c->pending && !c->selected) {
            c->selected = true;
            c->repaint();
        }
        c->pending = false;
    }
    // No cell is pending any more, so the settings get the selected cells alone.
    handSelection(false);
}

void MixerMatrix::mouseDown(const juce::MouseEvent& e) { pressAt(e.x, e.y, e.mods); }
void MixerMatrix::mouseDrag(const juce::MouseEvent& e) {
    // JUCE supplies the mouse-down point with every event, so the matrix need not remember the
    // anchor between calls.
    dragTo(e.x, e.y, e.getMouseDownX(), e.getMouseDownY());
}
void MixerMatrix::mouseUp(const juce::MouseEvent& e) { releaseAt(e.x, e.y, e.getMouseDownX(), e.getMouseDownY()); }

}  // namespace qndl
