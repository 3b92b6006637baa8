// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/note_editors/note_bar_graph.h"

#include "bas/notices.h"
#include "editor/note_editors/note_edit_drawing.h"
#include "editor/note_editors/value_tools.h"
#include "editor/ui_manager.h"
#include "gui/animation_timer_manager.h"
#include "gui/clipboard_access.h"
#include "gui/gui_utils.h"
#include "gui/message_presenter.h"
#include "params/records/user_values.h"
#include "params/sync/all_user_params_record.h"
#include "params/table/param_descriptor.h"
#include "params/table/param_interpolators.h"

#include <algorithm>
#include <cmath>

namespace qndl {
namespace {

// Edits a per-note curve as a row of bars that show absolute values, the main value combined with
// the curve. rebuild reads the curve, the main value and the control notes into the bars; mouse,
// wheel, tools and paste change the bars, and commitBars turns them back into relative values and
// stores the curve. A left press starts either a drawn stroke or the drag of a control note, which
// mouseDrag continues and mouseUp ends through resetGesture. The tools work from a snapshot, so
// startToolGesture has to come before applyToolFromSnapshot or rescaleBars. Most edits are
// calculated in units from 0 to 1 along the value's scale.
constexpr const char* kAssertSource = "plugin/note_param_fine_tune";

const juce::Colour kGold(0xffffd700u);
const juce::Colour kBlue(0xff0092ffu);
const juce::Colour kFrame = juce::Colours::white.withAlpha(0.4f);
const juce::Colour kSeparator = juce::Colours::black.withAlpha(0.2f);

juce::String keyText(int code) {
    return juce::KeyPress(code, juce::ModifierKeys::commandModifier, 0).getTextDescription();
}

}  // namespace

FTBarGraph::FTBarGraph(UILink* parent, const NoteEditParam& editedPair, int initialWidth)
    : UILink(parent), pair(editedPair) {
    layout.minimumKeyWidth = 6;
    layout.leftMargin = 1;
    layout.rightMargin = 1;
    layout.nominalWidth = initialWidth;
    targetWidth = initialWidth;
    keyDescriptor = pair.curveRef.withChild(4096).withChild(92).getDescriptor();
    valueKey = barValueKey(pair);
    valueDescriptor = valueKey.getDescriptor();
    // rebuild keeps the height it finds, so the size is set first.
    setSize(initialWidth, 100);
    rebuild();
    if (AnimationTimerManager::getInstance() != nullptr) startAnimation();
}

FTBarGraph::~FTBarGraph() {
    layoutChanged.disconnectAll();
    areaChanged.disconnectAll();
    // The slider has to be alive still at this point, or the pointer null.
    if (globalSlider != nullptr) globalSlider->removeListener(this);
    if (isAnimating()) stopAnimation();
    disconnectAll();
}

float FTBarGraph::unitOf(double value) const {
    if (valueDescriptor == nullptr || valueDescriptor->first == nullptr) return 0.0f;
    return static_cast<float>(valueDescriptor->first->valueToUnitChecked(value, true));
}

// The unit is clamped here, so strokes, wheel steps and tools may overshoot the scale without
// checks of their own.
double FTBarGraph::valueOf(double unit) const {
    if (valueDescriptor == nullptr || valueDescriptor->first == nullptr) return 0.0;
    return valueDescriptor->first->unitToValueChecked(std::clamp(unit, 0.0, 1.0), true);
}

// With the bottom at 100 and a height of 80, a unit of 0.25 gives row 80.
int FTBarGraph::rowOf(float value) const {
    return static_cast<int>(static_cast<float>(barArea.getBottom()) - unitOf(value) * static_cast<float>(barArea.getHeight()));
}

// An empty curve counts as the neutral element, leaving the main value as it is. As a factor, main
// 0.5 and point 1.2 give 0.6; as an offset, main 2 and point -0.5 give 1.5. commitBars does the
// inverse.
double FTBarGraph::absoluteValue(const InterpolatedData& curve, float key) const {
    const double point = curve.values.empty() ? (pair.isFactor ? 1.0 : 0.0) : curve.evaluate(key);
    return pair.isFactor ? globalValue * point : globalValue + point;
}

// Bar values not yet committed are overwritten from the curve.
void FTBarGraph::recomputeBars(const InterpolatedData& curve) {
    for (Bar& bar : bars) bar.value = static_cast<float>(absoluteValue(curve, bar.key));
    ++barRecomputations;
    repaint();
}

// Works in stages: layout, then a copy of the stored values, then control marks, then bar values.
// Each stage runs only when its input changed, so a notification that changes nothing costs no
// recomputation. Without an Aup the bars stay as they are.
void FTBarGraph::rebuild() {
    Aup* aup = hub() != nullptr ? hub()->aup() : nullptr;
    if (aup == nullptr) return;
    const bool changed = layout.update(*aup, targetWidth);
    InterpolatedData curve;
    std::vector<float> controls;
    {
        // The lock covers only the copying; the signals and the bar calculations below run without
        // it.
        AupLock lock(*aup, aup_level::kValues);
        // A failed read may not leave a half-filled curve behind, so it is replaced by an empty
        // one.
        if (!ParamRef::getCurve(pair.curveRef, aup, &curve)) curve = InterpolatedData();
        globalValue = pair.isFactor ? 1.0 : 0.0;
        double main = 0.0;
        if (!pair.mainRef.isEmpty() && ParamRef::getValueAsDouble(pair.mainRef, aup, &main)) globalValue = main;
        controls = aup->userValues().controlNotes;
    }
    bool marksChanged = false;
    if (changed) {
        // New bars lose their glow, hover and playing state, and have no values until
        // recomputeBars runs below.
        bars.assign(layout.keys.size(), Bar{});
        for (size_t i = 0; i < bars.size(); ++i) {
            const RailKey& key = layout.keys[i];
            Bar& bar = bars[i];
            bar.index = key.index;
            bar.x0 = key.x0;
            bar.x1 = key.x1;
            bar.black = key.black;
            bar.key = key.note;
            bar.octave = key.octave;
            bar.pitchClass = key.pitchClass;
        }
        const int width = bars.empty() ? 0 : bars.back().x1 - layout.leftMargin;
        barArea.setX(layout.leftMargin);
        barArea.setWidth(width);
        railArea.setX(layout.leftMargin);
        railArea.setWidth(width);
        setSize(barArea.getWidth() + barArea.getX() + layout.rightMargin, getHeight());
        // Receivers see the new positions here, but not yet the bars' values or control marks.
        layoutChanged.emit();
    }
    if (changed || controls != controlNoteKeys) {
        controlNoteKeys = controls;
        for (Bar& bar : bars) bar.control = false;
        // The scan runs over an ascending copy: a list out of order would
        // mark the wrong bars and lose a note at the next write.
        std::vector<float> ascending = controls;
        std::sort(ascending.begin(), ascending.end());
        size_t k = 0;
        // k only moves forward, to the bar nearest the note. The strict comparison gives a tie to
        // the lower bar: note 60.5 between 60 and 61 marks 60. Two notes nearest the same bar
        // leave one mark.
        for (const float note : ascending) {
            if (bars.empty()) break;
            while (k + 1 < bars.size() && std::fabs(bars[k + 1].key - note) < std::fabs(bars[k].key - note)) ++k;
            bars[k].control = true;
        }
        marksChanged = true;
        repaint();
    }
    // commitBars empties cachedCurve, so a curve stored by this graph is normally seen as a change
    // and taken into workingCurve.
    if (changed || !(curve == cachedCurve) || globalValue != cachedGlobalValue) {
        workingCurve = cachedCurve = curve;
        cachedGlobalValue = globalValue;
        recomputeBars(workingCurve);
    } else if (marksChanged || controlNotesMoved) {
        recomputeBars(workingCurve);
    }
    if (globalSlider != nullptr) globalSlider->setValue(unitOf(globalValue), false);
}

// A refused write is not reported to the host. While the slider is dragged, one gesture spans its
// writes; otherwise each write opens and closes its own.
void FTBarGraph::writeMainValue(double value) {
    Aup* aup = hub()->aup();
    if (!ParamRef::setFloat(pair.mainRef, aup, static_cast<float>(value))) return;
    if (!sliderGesture_) beginParameterChangeGesture(pair.mainRef);
    notifyHostParameterChanged(pair.mainRef);
    if (!sliderGesture_) endParameterChangeGesture(pair.mainRef);
}

void FTBarGraph::commitBars() {
    if (bars.empty() || hub() == nullptr || hub()->aup() == nullptr) return;
    Aup* aup = hub()->aup();
    // The bars of a factor pair are divided by the main value below, so a main value of
    // practically 0 is first raised to the smallest usable one. On a linear scale from 0 to 1 the
    // first try, 1e-7, is already enough.
    if (pair.isFactor && std::fabs(globalValue) <= 1e-12) {
        // The bottom of the scale, at 1e-7; a scale that starts flatter than
        // that (a power curve) is climbed until the value is no longer 0.
        for (double unit = 1e-7; unit <= 1.0 && std::fabs(globalValue) <= 1e-12; unit *= 10.0)
            globalValue = valueOf(unit);
        // The raised value is stored too, since the relative values are only right together with
        // this divisor.
        if (!pair.mainRef.isEmpty()) writeMainValue(globalValue);
        QNDL_SPEC_ASSERT(kAssertSource, 340, std::fabs(globalValue) > 1e-12);
    }
    std::vector<float> keys(bars.size()), relative(bars.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        keys[i] = bars[i].key;
        // The inverse of absoluteValue: a bar at 0.6 over a main value of 0.5 is stored as 1.2, or
        // as 0.1 for an offset pair.
        relative[i] = static_cast<float>(pair.isFactor ? bars[i].value / globalValue : bars[i].value - globalValue);
    }
    InterpolatedData curve;
    // The whole curve is replaced by one point for each bar, whatever points it had before.
    curve.setFloatPoints(keys, relative);
    if (!ParamRef::setCurve(pair.curveRef, aup, curve)) return;
    // workingCurve is not updated here. Emptying the cache makes the next rebuild take the stored
    // curve into it.
    cachedCurve = InterpolatedData();
    cachedCurve.dimension = 0;
    notifyParamGroupChanged(false, group::kAllButStatusFigures);
}

void FTBarGraph::startToolGesture() {
    toolSnapshot = workingCurve;
    // The seeds are emptied only here, so the calls within one gesture share them while the amount
    // changes.
    randomSeeds.clear();
}

void FTBarGraph::applyToolFromSnapshot(bool randomize, float amount) {
    // Each call starts again from the snapshot, so the amount is the total since the gesture
    // began. Working on from the last result would smooth or randomize again with each mouse move.
    workingCurve = toolSnapshot;
    recomputeBars(workingCurve);
    std::vector<float> units(bars.size());
    for (size_t i = 0; i < bars.size(); ++i) units[i] = unitOf(bars[i].value);
    if (randomize) randomizeValues(randomSeeds, units, amount);
    else smoothValues(units, amount);
    for (size_t i = 0; i < bars.size(); ++i) bars[i].value = static_cast<float>(valueOf(units[i]));
    commitBars();
}

// Stretches the bars' distances from the main value so that the farthest bar moves by the amount,
// in units. With the main value at 0.5, the farthest bar at 0.7 and an amount of 0.1, the factor
// is 1 + 0.1 / 0.2 = 1.5: that bar goes to 0.8 and one at 0.6 to 0.65. An amount of -0.2 flattens
// the bars, and a lower one turns them over to the other side.
void FTBarGraph::rescaleBars(float amount) {
    workingCurve = toolSnapshot;
    recomputeBars(workingCurve);
    const float a = unitOf(globalValue);
    float m = 0.0f;
    for (const Bar& bar : bars) m = std::max(m, std::fabs(unitOf(bar.value) - a));
    // When the bars all lie on the main value there is no distance to divide by, and the factor
    // has no effect.
    const float f = m > 0.0f ? 1.0f + amount / m : 1.0f + amount;
    for (Bar& bar : bars) bar.value = static_cast<float>(valueOf(a + (unitOf(bar.value) - a) * f));
    commitBars();
}

void FTBarGraph::copyToClipboard() {
    const std::string theme = manager() != nullptr ? manager()->currentThemeName().toStdString() : "default";
    juce::String text = juce::String::fromUTF8(NoteEditParam::getDisplayName(pair, theme).c_str()) + " = [";
    for (size_t i = 0; i < bars.size(); ++i) {
        if (i > 0) text << ", ";
        text << juce::String::fromUTF8(valueKey.valueToText(bars[i].value, false).c_str());
    }
    clipboard().setText(text + "]");
}

void FTBarGraph::pasteFromClipboard() {
    std::vector<double> values;
    // Text that cannot be parsed leaves the bars untouched.
    if (!parseValueList(clipboard().getText().toStdString(), false, valueKey, values)) return;
    if (values.empty() || valueDescriptor == nullptr || valueDescriptor->first == nullptr) return;
    const double low = valueDescriptor->first->minimum(), high = valueDescriptor->first->maximum();
    // Values are assigned from the lowest bar up. A list of three changes three bars and keeps the
    // rest; surplus values are dropped. The bounds are put in order first, as clamp requires.
    for (size_t i = 0; i < values.size() && i < bars.size(); ++i)
        bars[i].value = static_cast<float>(std::clamp(values[i], std::min(low, high), std::max(low, high)));
    commitBars();
}

// The stored list is replaced by the keys of the marked bars, so a note that lay between two bars
// moves to the bar it was shown on.
void FTBarGraph::writeControlNotes() {
    std::vector<float> keys;
    for (const Bar& bar : bars)
        if (bar.control) keys.push_back(bar.key);
    Aup* aup = hub() != nullptr ? hub()->aup() : nullptr;
    if (aup == nullptr) return;
    AupLock lock(*aup, aup_level::kValues);
    aup->userValues().controlNotes = keys;
    notifyParamGroupChanged(false, group::kAllButStatusFigures);
}

void FTBarGraph::sliderValueChanged(CustomSlider* slider) {
    if (slider != globalSlider || slider == nullptr) return;
    const double u = slider->getValue();
    // A slider that already stands at the main value, as after rebuild has set it, writes nothing.
    if (std::fabs(u - unitOf(globalValue)) <= 1e-4) return;
    if (pair.mainRef.isEmpty()) return;
    const double v = valueOf(u);
    // A factor pair cannot take 0 as its main value, because commitBars divides by it.
    if (pair.isFactor && std::fabs(v) <= 1e-12) return;
    globalValue = v;
    writeMainValue(v);
    // The bars keep their absolute values and the curve is recalculated around the new main value:
    // a bar at 0.6 changes from factor 1.2 to 1 when the main value goes from 0.5 to 0.6.
    commitBars();
}

void FTBarGraph::sliderDragStarted(CustomSlider* slider) {
    if (slider != globalSlider || pair.mainRef.isEmpty()) return;
    beginParameterChangeGesture(pair.mainRef);
    // Set after the gesture has begun, this stops writeMainValue from opening another one for each
    // step.
    sliderGesture_ = true;
}

void FTBarGraph::sliderDragEnded(CustomSlider* slider) {
    if (slider != globalSlider || !sliderGesture_) return;
    sliderGesture_ = false;
    endParameterChangeGesture(pair.mainRef);
}

void FTBarGraph::paramsChanged(const ParamGroupMask& groups) {
    if (groups.testGroup(group::kAllUserValues) || groups.testGroup(group::kStatusKeyData)) rebuild();
}

void FTBarGraph::animationTick() {
    Aup* aup = hub() != nullptr ? hub()->aup() : nullptr;
    if (aup == nullptr) return;
    bool changed = false;
    {
        AupLock lock(*aup, aup_level::kAll);
        const std::vector<KeyActivity>& activity = aup->engineStatus().keyActivity;
        // Activity and bars are matched by position, so differing counts leave the playing flags
        // as they were until the layout is rebuilt.
        if (activity.size() == bars.size()) {
            for (size_t i = 0; i < bars.size(); ++i) {
                const bool playing = activity[i].voices > 0;
                changed = changed || playing != bars[i].playing;
                bars[i].playing = playing;
            }
        }
    }
    for (Bar& bar : bars) {
        // A key lights up within three ticks (0.4, 0.8, 1) and fades over five.
        float glow = std::clamp(bar.glow + (bar.playing ? 0.4f : -0.2f), 0.0f, 1.0f);
        if (glow < 1e-4f) glow = 0.0f;  // five steps down from 1 leave a rounding rest
        changed = changed || glow != bar.glow;
        bar.glow = glow;
    }
    if (changed) repaint();
}

// Only x counts; callers test the area themselves. A bar from 10 to 15 takes x 10 to 16, and where
// two ranges meet the lower bar wins. The result is used as a position in bars, so each bar's
// index has to equal its place there.
int FTBarGraph::barAt(int x) const {
    for (const Bar& bar : bars)
        if (x > bar.x0 - 1 && x <= bar.x1 + 1) return bar.index;
    return -1;
}

// The distance is the larger of dx and dy and must be at most 12. A y of -1000 leaves the height
// out, and of two equally near handles the lower one wins.
int FTBarGraph::nearestHandle(int x, int y) const {
    int best = -1, bestDistance = 13;
    for (const Bar& bar : bars) {
        if (!bar.control) continue;
        const int handleY = rowOf(bar.value);
        const int dx = std::abs(x - (bar.x0 + bar.x1) / 2);
        const int dy = y == -1000 ? 0 : std::abs(y - handleY);
        const int distance = std::max(dx, dy);
        if (distance < bestDistance) {
            best = bar.index;
            bestDistance = distance;
        }
    }
    return best;
}

void FTBarGraph::updateHoverLabels(int x, int y) {
    if (noteLabel == nullptr || valueLabel == nullptr) return;
    const int index = barAt(x);
    if (index < 0 || !barArea.contains(x, y)) {
        noteLabel->setText({}, juce::dontSendNotification);
        valueLabel->setText({}, juce::dontSendNotification);
        return;
    }
    const Bar& bar = bars[static_cast<size_t>(index)];
    noteLabel->setText(juce::String(noteName(bar.key)), juce::dontSendNotification);
    valueLabel->setText(juce::String::fromUTF8(valueKey.valueToText(bar.value, true).c_str()), juce::dontSendNotification);
}

void FTBarGraph::updateHoveredHandle(int x, int y) {
    const int nearest = nearestHandle(x, y);
    bool changed = false;
    for (Bar& bar : bars) {
        const bool hovered = bar.index == nearest;
        changed = changed || hovered != bar.hovered;
        bar.hovered = hovered;
    }
    if (changed) repaint();
}

void FTBarGraph::mouseMove(const juce::MouseEvent& e) {
    updateHoverLabels(e.x, e.y);
    updateHoveredHandle(e.x, e.y);
}

void FTBarGraph::mouseEnter(const juce::MouseEvent& e) { mouseMove(e); }

void FTBarGraph::mouseExit(const juce::MouseEvent&) {
    // These points lie outside the bars, so the labels are emptied and no handle is within reach.
    updateHoverLabels(-1, -1);
    updateHoveredHandle(-100, -100);
}

void FTBarGraph::toggleControlNoteOnRail(const juce::MouseEvent& e) {
    const int index = barAt(e.x);
    if (index < 0 || !railArea.expanded(2).contains(e.x, e.y)) return;
    bars[static_cast<size_t>(index)].control = !bars[static_cast<size_t>(index)].control;
    writeControlNotes();
}

void FTBarGraph::mouseDoubleClick(const juce::MouseEvent& e) { toggleControlNoteOnRail(e); }

void FTBarGraph::resetGesture() {
    dragDY = 0.0f;
    // -1000 means that there is no previous position, and drawStroke then starts at the pointer
    // itself.
    lastMouseX = lastMouseY = -1000;
    drawing = false;
    dragOrigin = dragTarget = -1;
    dragDeforms = false;
    controlNotesMoved = false;
    dragSnapshot = InterpolatedData();
    dragSnapshot.dimension = 0;
}

void FTBarGraph::mouseDown(const juce::MouseEvent& e) {
    if (e.mods.isPopupMenu() || e.mods.isCtrlDown()) {
        showContextMenu(e.x, e.y);
    } else if (e.mods.isMiddleButtonDown()) {
        const int index = barAt(e.x);
        if (index >= 0) {
            bars[static_cast<size_t>(index)].control = !bars[static_cast<size_t>(index)].control;
            writeControlNotes();
        }
    } else if (e.mods.isLeftButtonDown() && !drawing && dragOrigin < 0) {
        resetGesture();
        lastMouseX = e.x;
        lastMouseY = e.y;
        // A handle within reach goes before drawing. In the bar area it starts a drag that deforms
        // the curve, and away from handles a stroke begins. On the rail, pressing a control note
        // starts a drag that moves only its mark.
        const int handle = nearestHandle(e.x, e.y);
        const int index = barAt(e.x);
        if (handle >= 0 && barArea.contains(e.x, e.y)) {
            dragSnapshot = workingCurve;
            dragOrigin = dragTarget = handle;
            dragDeforms = true;
        } else if (index >= 0) {
            if (barArea.contains(e.x, e.y)) {
                drawing = true;
            } else if (bars[static_cast<size_t>(index)].control && railArea.expanded(2).contains(e.x, e.y)) {
                dragSnapshot = workingCurve;
                dragOrigin = dragTarget = index;
                dragDeforms = false;
            }
        }
        // A click without movement already sets the bar.
        if (drawing) drawStroke(e);
    }
    updateHoverLabels(e.x, e.y);
    updateHoveredHandle(e.x, e.y);
}

void FTBarGraph::moveTargetFor(const juce::MouseEvent& e) {
    // The movement is summed step by step, so pressing shift midway changes the speed without a
    // jump: 10 pixels down add 10, or 2 with shift. The previous row is needed here, which is why
    // mouseDrag updates lastMouseY afterwards.
    dragDY += static_cast<float>(e.y - lastMouseY) * (e.mods.isShiftDown() ? 0.2f : 1.0f);
    int target = barAt(e.x);
    // Beyond either end the outermost bar is the target. Elsewhere a miss stays -1, and the move
    // is ignored.
    if (target < 0 && !bars.empty()) {
        if (e.x <= bars.front().x0 - 1) target = 0;
        else if (e.x > bars.back().x1 + 1) target = static_cast<int>(bars.size()) - 1;
    }
    applyControlNoteMove(target);
}

void FTBarGraph::mouseDrag(const juce::MouseEvent& e) {
    if (drawing) drawStroke(e);
    else if (dragOrigin >= 0) moveTargetFor(e);
    lastMouseX = e.x;
    lastMouseY = e.y;
    // A fine stroke keeps changing the bar where the press began, so the labels stay with it.
    if (drawing && e.mods.isShiftDown()) updateHoverLabels(e.getMouseDownX(), e.getMouseDownY());
    else updateHoverLabels(e.x, e.y);
    updateHoveredHandle(e.x, e.y);
}

void FTBarGraph::mouseUp(const juce::MouseEvent& e) {
    if (drawing) {
        drawStroke(e);
    } else if (dragOrigin >= 0) {
        moveTargetFor(e);
        // The origin is cleared before the target is marked, so a note that did not move keeps its
        // mark. Dropped on another control note, the two become one.
        bars[static_cast<size_t>(dragOrigin)].control = false;
        bars[static_cast<size_t>(dragTarget)].control = true;
        writeControlNotes();
    }
    resetGesture();
    updateHoverLabels(e.x, e.y);
    updateHoveredHandle(e.x, e.y);
}

// Walks pixel by pixel from the last position to the pointer, so a fast movement leaves out no
// bar. With shift both ends are the column of the press, and just that bar is adjusted.
void FTBarGraph::drawStroke(const juce::MouseEvent& e) {
    const bool fine = e.mods.isShiftDown();
    const int t = fine ? e.getMouseDownX() : e.x;
    const int s = fine ? t : (lastMouseX == -1000 ? e.x : lastMouseX);
    const int fromY = lastMouseY == -1000 ? e.y : lastMouseY;
    const float height = static_cast<float>(std::max(1, barArea.getHeight()));
    bool any = false;
    int last = -1;
    const int step = t >= s ? 1 : -1;
    for (int x = s;; x += step) {
        const int index = barAt(x);
        // Each bar is handled at the first pixel that reaches it, not again for its further
        // pixels.
        if (index >= 0 && index != last) {
            last = index;
            float y = static_cast<float>(e.y);
            // The height is interpolated along the way: from x 10, row 50 to x 20, row 100, x 15
            // gives row 75. The last pixel takes the pointer's row directly, which also avoids
            // dividing by 0 when the pointer did not move sideways.
            if (x != t) {
                const float o = static_cast<float>(t - x) / static_cast<float>(t - s);
                y = o * static_cast<float>(fromY) + (1.0f - o) * static_cast<float>(e.y);
            }
            const float m = (static_cast<float>(barArea.getBottom()) - y) / height;
            const Bar& pressed = bars[static_cast<size_t>(index)];
            const float a = unitOf(pressed.value);
            for (Bar& bar : bars) {
                if (bar.index != index && !(drawMode == kOctave && bar.pitchClass == pressed.pitchClass)) continue;
                const float g = unitOf(bar.value);
                // The pressed bar lands on the pointer (m), and bars of the same pitch class shift
                // by the same m - a, keeping their differences. A fine stroke adds a tenth of the
                // movement: 10 pixels up in a height of 100 raise the bar by 0.01.
                const float unit = fine ? g + (static_cast<float>(fromY) - y) * 0.1f / height : m - a + g;
                bar.value = static_cast<float>(valueOf(unit));
            }
            any = true;
        }
        if (x == t) break;
    }
    // One commit serves the whole segment, however many bars it crossed.
    if (any) commitBars();
}

// Moves the dragged control note to the target and, in a deforming drag, bends the profile along
// with it. Two helper curves over the bar index say how far each bar's value is shifted sideways
// and raised; the shifted points are then sampled again at the bars. Each call works from
// dragSnapshot, so repeated calls during a drag do not add up.
void FTBarGraph::applyControlNoteMove(int target) {
    if (target < 0) return;
    QNDL_SPEC_ASSERT(kAssertSource, 673, dragOrigin >= 0);
    const int s = dragOrigin;
    int o = target;
    const auto isControlKey = [this](int k) {
        return std::find(controlNoteKeys.begin(), controlNoteKeys.end(), bars[static_cast<size_t>(k)].key) !=
               controlNoteKeys.end();
    };
    if (o > s) {
        // The note stops at the first stored control note on its way: from bar 40 towards 50 with
        // a control note at 45, the target becomes 45. The loop below does the same downwards.
        for (int k = s + 1; k <= o; ++k)
            if (isControlKey(k)) {
                o = k;
                break;
            }
    } else if (o < s) {
        for (int k = s - 1; k >= o; --k)
            if (isControlKey(k)) {
                o = k;
                break;
            }
    }
    dragTarget = o;
    controlNotesMoved = true;
    InterpolatedData shift, raise;
    const float height = static_cast<float>(std::max(1, barArea.getHeight()));
    for (const Bar& bar : bars) {
        if (!bar.control) continue;
        const auto i = static_cast<float>(bar.index);
        if (bar.index == s) {
            if (dragDeforms) {
                // The other control notes are pinned at 0 and the dragged one carries the full
                // change. Moved from 40 to 44, its value lands at 44. dragDY grows downwards, so
                // its sign is turned to raise the bar.
                shift.insertPoint(i, static_cast<float>(o - s));
                raise.insertPoint(i, -dragDY / height);
            } else {
                // With both curves at 0 the bars repeat the snapshot, and just the mark moves.
                shift.insertPoint(i, 0.0f);
                raise.insertPoint(static_cast<float>(o), 0.0f);
            }
        } else {
            shift.insertPoint(i, 0.0f);
            raise.insertPoint(i, 0.0f);
        }
    }
    InterpolatedData result;
    for (const Bar& bar : bars) {
        const auto j = static_cast<float>(bar.index);
        const double d = absoluteValue(dragSnapshot, bar.key);
        const float a = shift.values.empty() ? 0.0f : shift.evaluate(j);
        const float b = raise.values.empty() ? 0.0f : raise.evaluate(j);
        // The point goes in at its shifted position with its raised value; valueOf keeps it within
        // the scale.
        result.insertPoint(j + a, static_cast<float>(valueOf(unitOf(d) + b)));
    }
    for (Bar& bar : bars) bar.value = result.evaluate(static_cast<float>(bar.index));
    commitBars();
}

void FTBarGraph::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) {
    const int index = barAt(e.x);
    const int handle = nearestHandle(e.x, e.y);
    const float step = mouseWheelStep(wheel.deltaY, 0.01f, e.mods.isShiftDown());
    if (handle >= 0 && !drawing && dragOrigin < 0) {
        // Over a handle the wheel raises (or lowers) the profile at that
        // control note, falling to nothing at its neighbours, as a
        // deforming drag of the handle does; the note stays where it is.
        dragSnapshot = workingCurve;
        dragOrigin = dragTarget = handle;
        dragDeforms = true;
        // applyControlNoteMove divides by the height and turns the sign, so the raise comes out as
        // exactly one step. Origin and target are the same bar, so nothing shifts sideways.
        dragDY = -step * static_cast<float>(std::max(1, barArea.getHeight()));
        applyControlNoteMove(handle);
        // Without this the handle would count as still dragged, and the next left press would be
        // ignored.
        resetGesture();
    } else if (index >= 0) {
        Bar& bar = bars[static_cast<size_t>(index)];
        bar.value = static_cast<float>(valueOf(unitOf(bar.value) + step));
        commitBars();
    }
    updateHoveredHandle(e.x, e.y);
}

void FTBarGraph::showContextMenu(int x, int) {
    const int index = barAt(x);
    juce::PopupMenu menu;
    if (index >= 0)
        menu.addItem(2, bars[static_cast<size_t>(index)].control ? "Remove this control note" : "Insert a control note");
    menu.addItem(3, "Clear all control notes");
    menu.addSeparator();
    menu.addItem(4, "Copy (" + keyText('c') + ")");
    menu.addItem(5, "Paste (" + keyText('v') + ")");
    menu.addItem(1, "Set all notes to " + juce::String::fromUTF8(valueKey.valueToText(globalValue, true).c_str()));
    updateLookAndFeelTheme();
    // The graph may be gone by the time an item is chosen, hence the guarded pointer. The bars may
    // have been laid out anew as well, so the index is checked again below.
    showMenu(menu, this, [safe = juce::Component::SafePointer<FTBarGraph>(this), index](int id) {
        FTBarGraph* graph = safe.getComponent();
        if (graph == nullptr) return;
        if (id == 1) {
            // With the bars at the main value the stored curve becomes neutral: factors of 1 or
            // offsets of 0.
            for (Bar& bar : graph->bars) bar.value = static_cast<float>(graph->globalValue);
            graph->commitBars();
        } else if (id == 2 && index >= 0 && index < static_cast<int>(graph->bars.size())) {
            graph->bars[static_cast<size_t>(index)].control = !graph->bars[static_cast<size_t>(index)].control;
            graph->writeControlNotes();
        } else if (id == 3) {
            for (Bar& bar : graph->bars) bar.control = false;
            graph->writeControlNotes();
        } else if (id == 4) {
            graph->copyToClipboard();
        } else if (id == 5) {
            graph->pasteFromClipboard();
        }
    });
}

void FTBarGraph::paint(juce::Graphics& g) {
    // The flag lasts until the next painting; a rebuild before that recomputes the bars even if
    // the curve is unchanged.
    controlNotesMoved = false;
    const auto drawKeys = [&](juce::Rectangle<int> area, juce::Colour blackFill, juce::Colour whiteFill) {
        if (bars.empty()) return;
        g.setColour(kFrame);
        g.drawRect(bars.front().x0 - 1, area.getY() - 1, bars.back().x1 - bars.front().x0 + 3, area.getHeight() + 2);
        for (size_t i = 0; i < bars.size(); ++i) {
            const Bar& bar = bars[i];
            if (i + 1 < bars.size()) {
                g.setColour(kSeparator);
                g.fillRect(bar.x1, area.getY(), 1, area.getHeight());
            }
            const juce::Colour fill = bar.black ? blackFill : whiteFill;
            if (!fill.isTransparent()) {
                g.setColour(fill);
                g.fillRect(bar.x0, area.getY(), bar.x1 - bar.x0, area.getHeight());
            }
        }
    };
    drawKeys(barArea, kSeparator, juce::Colours::transparentBlack);
    drawKeys(railArea, juce::Colours::black.withAlpha(0.5f), juce::Colours::white.withAlpha(0.2f));
    // Without a main parameter the base line stands at the default of the shown value.
    const float u0 = pair.mainRef.isEmpty() && valueDescriptor != nullptr ? unitOf(valueDescriptor->defaultValue)
                                                                          : unitOf(globalValue);
    const float lineY = static_cast<float>(barArea.getBottom()) - u0 * static_cast<float>(barArea.getHeight());
    const int line = static_cast<int>(std::lround(lineY));
    for (const Bar& bar : bars) {
        const juce::Colour colour = bar.control ? kGold.withSaturation(kGold.getSaturation() * 0.5f) : kGold;
        const float valueY = static_cast<float>(barArea.getBottom()) - unitOf(bar.value) * static_cast<float>(barArea.getHeight());
        // The height is signed: with the line at row 50, a value at row 30 gives -20. The bars
        // start at the rounded row, while the line drawn over them keeps its fraction.
        drawFractionalBar(g, colour, bar.x0, line, bar.x1 - bar.x0, valueY - static_cast<float>(line));
    }
    g.setColour(kGold.brighter(0.4f));
    g.drawLine(static_cast<float>(barArea.getX()), lineY, static_cast<float>(barArea.getRight()), lineY, 1.5f);
    for (const Bar& bar : bars) {
        if (bar.glow <= 0.0f) continue;
        // The opacity runs from just above 0.2 up to 0.6 at full glow.
        g.setColour((bar.black ? juce::Colours::black : juce::Colours::white).withAlpha(0.4f * bar.glow + 0.2f));
        g.fillRect(bar.x0, barArea.getY(), bar.x1 - bar.x0, barArea.getHeight());
    }
    const int k = layout.keyWidth;
    for (const Bar& bar : bars) {
        const bool isTarget = bar.index == dragTarget;
        // During a drag the handle is shown at the target, which is not marked until the mouse is
        // released, and hidden at the origin.
        if (!isTarget && (!bar.control || bar.index == dragOrigin)) continue;
        drawBevelledBar(g, kBlue, bar.x0, railArea.getY(), bar.x1 - bar.x0 + 1, railArea.getHeight());
        const int y = rowOf(bar.value);
        const juce::Rectangle<int> box(bar.x0 - 1, y - k / 2, bar.x1 - bar.x0 + 3, k);
        g.setColour(kBlue.withAlpha(0.3f));
        g.fillRect(box);
        g.setColour(kBlue);
        g.drawRect(box, isTarget || bar.hovered ? 2 : 1);
    }
}

}  // namespace qndl
