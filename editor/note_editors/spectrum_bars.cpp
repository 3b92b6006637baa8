// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/note_editors/spectrum_bars.h"

#include "bas/notices.h"
#include "editor/note_editors/note_edit_drawing.h"
#include "editor/note_editors/spectrum_draw_modes.h"
#include "editor/note_editors/value_tools.h"
#include "editor/ui_manager.h"
#include "gui/clipboard_access.h"
#include "gui/gui_utils.h"
#include "gui/message_presenter.h"
#include "params/table/param_descriptor.h"
#include "params/table/param_interpolators.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qndl {
namespace {

// Lays out one note's partials as bars and turns mouse, wheel, clipboard and tool input into new
// deviations. Showing a note rebuilds the bars; input then finds a bar by its column, the draw
// mode names the partials to change, and values pass through a 0 to 1 scale on their way to and
// from the note. Edits write straight into the note and emit the change signal but do not repaint,
// so redrawing is left to the listener. A tool gesture has to be started before a tool is applied,
// as the tools work from the values saved then.
const juce::Colour kControlGold(0xffffd700u);
const juce::Colour kPlainGrey(0xffb0b080u);

juce::String keyText(int code) {
    return juce::KeyPress(code, juce::ModifierKeys::commandModifier, 0).getTextDescription();
}

}  // namespace

// Works in two passes: it first lays down bars of falling width until one passes the available
// width, then hands out the spare pixels. With both widths 40, three bars of 11 fit and a fourth
// passes; two rounds widen the three to 13, a third would reach 42, and the result is 13, 13, 13,
// 11.
std::vector<int> profileBarWidths(int availableWidth, int chartWidth) {
    std::vector<int> widths;
    std::vector<size_t> starts{0};
    int total = 0, width = 11;
    for (int k = 0; static_cast<int>(widths.size()) <= std::max(availableWidth, 0) + 1; ++k) {
        widths.push_back(width);
        // The passing bar stays in the list but is not added to the total, which therefore counts
        // just the bars that fit.
        if (total + width > availableWidth) break;
        const int appended = width;
        // The width drops after the eighth bar of a size, yet the widening group starts at that
        // eighth bar itself, so the groups lie one bar ahead of the sizes. From 3 the width goes
        // to 1, without bars of 2.
        if (width > 1 && k % 8 == 7) {
            starts.push_back(static_cast<size_t>(k));
            width = width == 3 ? 1 : width - 1;
        }
        total += appended;
    }
    // The spare pixels go to whole groups, from the last group back; the
    // bar that passes the available width is not among them (widening it
    // would only push it further out, and a single bar past a narrow
    // chart would grow by the chart's width).
    const bool passes = total + widths.back() > availableWidth;
    starts.push_back(widths.size() - (passes ? 1 : 0));
    bool done = false;
    while (!done) {
        bool widened = false;
        for (size_t g = starts.size() - 1; g-- > 0 && !done;) {
            const size_t first = starts[g], end = starts[g + 1];
            // The single group is empty when even the first bar of 11 does not fit; nothing is
            // then widened and the loop ends below.
            if (end <= first) continue;
            total += static_cast<int>(end - first);
            // The total is raised before the group is touched, so a group that would reach the
            // chart's width stays as it is and ends the widening for good, even if a smaller group
            // would still fit.
            if (total >= chartWidth) {
                done = true;
                break;
            }
            for (size_t i = first; i < end; ++i) ++widths[i];
            widened = true;
        }
        // A round that widened nothing would repeat forever.
        done = done || !widened;
    }
    return widths;
}

FTProfileBars::FTProfileBars(UILink* parent, const XUIElement& element, const NoteEditParam& editedPair)
    : XUISection(element), UILink(parent), pair(editedPair), valueKey({24, 4096, 105, 4096, 93}) {
    descriptor = valueKey.getDescriptor();
    availableWidth = getWidth() - 2;
    chart = {1, 1, getWidth() - 2, getHeight() - 2};
}

FTProfileBars::~FTProfileBars() {
    changed.disconnectAll();
    disconnectAll();
}

// Looks the note up afresh on each call, so a missing list or an index outside it reads as no
// note, and callers must check for null.
SpectrumNote* FTProfileBars::shownNote() const {
    if (notes_ == nullptr || shown_ < 0 || shown_ >= static_cast<int>(notes_->size())) return nullptr;
    return &(*notes_)[static_cast<size_t>(shown_)];
}

void FTProfileBars::showNote(int index) {
    shown_ = index;
    layoutBars();
    repaint();
}

// Has to run again whenever the shown note, its number of partials or the component's size
// changes, since painting and hit tests use the stored columns. Partials beyond the last width get
// no bar and cannot be drawn with the mouse.
void FTProfileBars::layoutBars() {
    chart = {1, 1, getWidth() - 2, getHeight() - 2};
    widths = profileBarWidths(availableWidth, chart.getWidth());
    bars.clear();
    const SpectrumNote* note = shownNote();
    if (note == nullptr) return;
    QNDL_ASSERT(note->frequency > 0.0f);
    const size_t count = std::min(note->deviation.size(), widths.size());
    int x = chart.getX();
    for (size_t i = 0; i < count; ++i) {
        const int w = widths[i];
        // A bar of 11 at column 1 spans 1 to 11 and the next starts at 12. A bar of one pixel gets
        // an end one column past its start, so the end is never equal to the start.
        bars.push_back({static_cast<int>(i), x, w == 1 ? x + 1 : x + w - 1});
        x += w;
    }
}

float FTProfileBars::valueOf(int partial) const {
    const SpectrumNote* note = shownNote();
    if (note == nullptr || partial < 0 || partial >= static_cast<int>(note->deviation.size())) return 0.0f;
    float value = note->deviation[static_cast<size_t>(partial)];
    if (fullSpectrum && partial < static_cast<int>(note->fullSpectrum.size()))
        value += note->fullSpectrum[static_cast<size_t>(partial)];
    return value;
}

// Maps a value to its height in the chart, 0 at the bottom and 1 at the top; without a descriptor
// everything sits at the middle.
float FTProfileBars::unitOf(float value) const {
    return descriptor != nullptr ? static_cast<float>(descriptor->first->valueToUnitChecked(value, true)) : 0.5f;
}

float FTProfileBars::valueAtUnit(float unit) const {
    return descriptor != nullptr
               ? static_cast<float>(descriptor->first->unitToValueChecked(std::clamp(unit, 0.0f, 1.0f), true))
               : 0.0f;
}

// The inverse of valueOf: with the full-spectrum view on, the instrument's own level is taken off
// again before storing. Drawing -15 over an own level of -20 stores a deviation of 5. The clamp
// applies to the deviation, not to the shown sum.
void FTProfileBars::setValue(int partial, float value) {
    SpectrumNote* note = shownNote();
    if (note == nullptr || partial < 0 || partial >= static_cast<int>(note->deviation.size())) return;
    if (fullSpectrum && partial < static_cast<int>(note->fullSpectrum.size()))
        value -= note->fullSpectrum[static_cast<size_t>(partial)];
    const double low = descriptor->first->minimum(), high = descriptor->first->maximum();
    note->deviation[static_cast<size_t>(partial)] = static_cast<float>(std::clamp<double>(value, low, high));
}

// Scans from the left and the first match wins. A bar also accepts the column after its end, so
// with bars at 1 to 11 and 12 to 22, column 12 belongs to the first.
int FTProfileBars::barAt(int x) const {
    for (size_t i = 0; i < bars.size(); ++i)
        if (x > bars[i].x0 - 1 && x <= bars[i].x1 + 1) return static_cast<int>(i);
    return -1;
}

juce::String FTProfileBars::partialText(int n, float frequency, float inharmonicity) {
    // 11, 12 and 13 take "th" in every hundred, so 112 gives "112th" while 121 gives "121st".
    const int lastTwo = n % 100, last = n % 10;
    const char* suffix = (lastTwo >= 11 && lastTwo <= 13) ? "th"
                         : last == 1                      ? "st"
                         : last == 2                      ? "nd"
                         : last == 3                      ? "rd"
                                                          : "th";
    const float nf = static_cast<float>(n);
    // Stretches the harmonic series for stiff strings and divides by the first partial's stretch,
    // so partial 1 lands exactly on the note's frequency. For 100 Hz and 0.0004, partial 10 comes
    // to about 1020 Hz instead of 1000.
    const float hz = nf * frequency * std::sqrt(1.0f + inharmonicity * nf * nf) / std::sqrt(1.0f + inharmonicity);
    return juce::String(n) + suffix + juce::String::formatted("  (%.0f Hz)", static_cast<double>(hz));
}

juce::String FTProfileBars::headerText(const SpectrumNote* note) {
    if (note == nullptr) return "No note selected";
    const float key = note->noteKey;
    const bool fraction = key != std::floor(key);
    return "Note: " + juce::String(noteName(key)) +
           juce::String::formatted(fraction ? " (%.1f)" : " (%.0f)", static_cast<double>(key));
}

void FTProfileBars::updateLabels(int x, int y) {
    if (partialLabel == nullptr || valueLabel == nullptr) return;
    const int bar = barAt(x);
    const SpectrumNote* note = shownNote();
    // A position outside the chart clears both labels; leaving the component uses this by passing
    // -1, -1.
    if (bar < 0 || note == nullptr || !chart.contains(x, y)) {
        partialLabel->setText({}, juce::dontSendNotification);
        valueLabel->setText({}, juce::dontSendNotification);
        return;
    }
    const int partial = bars[static_cast<size_t>(bar)].partial;
    partialLabel->setText(partialText(partial + 1, note->frequency, note->layoutValue), juce::dontSendNotification);
    valueLabel->setText(juce::String::fromUTF8(valueKey.valueToText(valueOf(partial), true).c_str()),
                        juce::dontSendNotification);
}

void FTProfileBars::paint(juce::Graphics& g) {
    for (size_t i = 0; i < bars.size(); ++i) {
        const BarEntry& bar = bars[i];
        g.setColour(juce::Colours::black.withAlpha(0.2f));
        g.fillRect(bar.x1, chart.getY(), 1, chart.getHeight());
        // Tints bars 8 to 15, 24 to 31 and so on, so that partials can be counted in eights.
        if ((i & 8u) != 0) {
            g.setColour(juce::Colours::black.withAlpha(0.12f));
            g.fillRect(bar.x0, chart.getY(), bar.x1 - bar.x0 + 1, chart.getHeight());
        }
    }
    g.setColour(juce::Colours::white.withAlpha(0.4f));
    g.drawRect(chart.expanded(1));
    const SpectrumNote* note = shownNote();
    if (note != nullptr && descriptor != nullptr) {
        const float h = static_cast<float>(chart.getHeight());
        const auto rowOf = [&](float value) { return static_cast<float>(chart.getBottom()) - unitOf(value) * h; };
        const float reference = rowOf(descriptor->defaultValue);
        g.setColour(juce::Colours::black.withAlpha(0.1f));
        // The lower guide line mirrors the upper one about the reference row instead of being
        // looked up for -10.
        const float plus10 = rowOf(10.0f), minus10 = 2.0f * reference - plus10;
        g.drawHorizontalLine(static_cast<int>(plus10), static_cast<float>(chart.getX()), static_cast<float>(chart.getRight()));
        g.drawHorizontalLine(static_cast<int>(minus10), static_cast<float>(chart.getX()), static_cast<float>(chart.getRight()));
        const juce::Colour colour = note->isControl ? kControlGold : kPlainGrey;
        const int line = static_cast<int>(std::lround(reference));
        for (const BarEntry& bar : bars)
            drawFractionalBar(g, colour, bar.x0, line, std::max(1, bar.x1 - bar.x0), rowOf(valueOf(bar.partial)) - static_cast<float>(line));
        g.setColour(colour.brighter(0.4f));
        g.drawLine(static_cast<float>(chart.getX()), reference, static_cast<float>(chart.getRight()), reference, 1.5f);
    }
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(12.0f));
    g.drawText(headerText(note), chart.getX(), chart.getY() + 4, chart.getWidth() - 5, 15, juce::Justification::right);
    if (note != nullptr && !note->isControl) {
        g.setFont(juce::Font(10.0f));
        g.drawText("Double-click to edit this note", chart.getX(), chart.getY(), chart.getWidth(), chart.getHeight() - 5,
                   juce::Justification::bottomRight);
    }
}

// Applies one mouse event to the bars between the previous and the current position, so a fast
// stroke leaves no gaps. In fine mode just the bar under the press is edited, by the vertical
// movement since the last event. The caller must update lastX and lastY after this call, not
// before, or the stroke has no length.
void FTProfileBars::editAlongDrag(const juce::MouseEvent& e) {
    const SpectrumNote* note = shownNote();
    QNDL_ASSERT(note != nullptr && note->isControl);
    const int from = fine ? e.getMouseDownX() : (lastX == -1000 ? e.x : lastX);
    const int to = fine ? e.getMouseDownX() : e.x;
    const float fromY = static_cast<float>(lastY == -1000 ? e.y : lastY);
    const float height = static_cast<float>(std::max(1, chart.getHeight()));
    const int step = to >= from ? 1 : -1;
    int previous = -1;
    bool any = false;
    for (int x = from;; x += step) {
        const int bar = barAt(x);
        // Several columns fall on the same bar; it is edited once per pass, at the first column
        // met.
        if (bar >= 0 && bar != previous) {
            previous = bar;
            float y = static_cast<float>(e.y);
            // Follows the straight line between the two events: from (10, 100) to (20, 50), column
            // 14 is drawn at row 80. The column under the pointer takes the pointer's own row,
            // which also keeps the divisor from being zero.
            if (!fine && x != e.x && e.x != lastX && lastX != -1000)
                y = fromY + (static_cast<float>(e.y) - fromY) * static_cast<float>(x - lastX) / static_cast<float>(e.x - lastX);
            const int n = bars[static_cast<size_t>(bar)].partial + 1;
            const float mouse = (static_cast<float>(chart.getBottom()) - y) / height;
            // Read before the loop, because the loop can change this partial itself and the others
            // must still move by the same distance.
            const float d = unitOf(valueOf(n - 1));
            for (const int j : drawModePartials(drawMode, n, static_cast<int>(bars.size()))) {
                const float p = unitOf(valueOf(j - 1));
                // The partials of the set keep their offsets: with the bar at 0.5 and the mouse at
                // 0.7, another at 0.4 goes to 0.6. In fine mode 50 pixels up in a chart 200 high
                // add 0.025.
                const float q = std::clamp(fine ? p + (fromY - y) * 0.1f / height : mouse - d + p, 0.0f, 1.0f);
                const bool sameSide = (q - 0.5f) * (p - 0.5f) >= 0.0f;
                // Filling lets a value move away from the middle or across it: from 0.6 it accepts
                // 0.7 and 0.45 but not 0.55.
                if (drawMode == spectrum_mode::kFillOnly && !(std::fabs(q - 0.5f) > std::fabs(p - 0.5f) || !sameSide))
                    continue;
                // Cutting lets a value come nearer to the middle without crossing it: from 0.6 it
                // accepts 0.55 and 0.5 but not 0.7 or 0.45.
                if (drawMode == spectrum_mode::kHairCut && !(std::fabs(q - 0.5f) < std::fabs(p - 0.5f) && sameSide))
                    continue;
                setValue(j - 1, valueAtUnit(q));
            }
            any = true;
        }
        if (x == to) break;
    }
    // One signal for the whole pass, sent once a bar was met, even if the mode left its values
    // alone.
    if (any) changed.emit();
}

void FTProfileBars::mouseMove(const juce::MouseEvent& e) {
    fine = e.mods.isShiftDown();
    updateLabels(e.x, e.y);
}

void FTProfileBars::mouseEnter(const juce::MouseEvent& e) { mouseMove(e); }

void FTProfileBars::mouseExit(const juce::MouseEvent&) { updateLabels(-1, -1); }

void FTProfileBars::mouseDown(const juce::MouseEvent& e) {
    if (e.mods.isPopupMenu() || e.mods.isCtrlDown()) {
        showContextMenu(e.x, e.y);
        return;
    }
    if (!e.mods.isLeftButtonDown() || dragging) return;
    lastX = e.x;
    lastY = e.y;
    // Set for a plain note too; the control note test before each edit is what keeps the press
    // from drawing.
    dragging = true;
    fine = e.mods.isShiftDown();
    const SpectrumNote* note = shownNote();
    if (note != nullptr && note->isControl) editAlongDrag(e);
    updateLabels(e.x, e.y);
}

void FTProfileBars::mouseDrag(const juce::MouseEvent& e) {
    fine = e.mods.isShiftDown();
    const SpectrumNote* note = shownNote();
    if (dragging && note != nullptr && note->isControl) editAlongDrag(e);
    lastX = e.x;
    lastY = e.y;
    // In fine mode the labels stay with the pressed bar, since that is the one being edited
    // wherever the pointer goes.
    if (dragging && fine) updateLabels(e.getMouseDownX(), e.getMouseDownY());
    else updateLabels(e.x, e.y);
}

void FTProfileBars::mouseUp(const juce::MouseEvent& e) {
    const SpectrumNote* note = shownNote();
    if (dragging && note != nullptr && note->isControl) editAlongDrag(e);
    // Reset only after the last edit, which still needs the previous position; -1000 marks that
    // there is none.
    lastX = lastY = -1000;
    dragging = false;
    updateLabels(e.x, e.y);
    fine = false;
}

void FTProfileBars::mouseDoubleClick(const juce::MouseEvent&) {
    SpectrumNote* note = shownNote();
    if (note == nullptr || note->isControl) return;
    note->isControl = true;
    changed.emit();
}

void FTProfileBars::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) {
    const SpectrumNote* note = shownNote();
    const int bar = barAt(e.x);
    if (note == nullptr || !note->isControl || bar < 0) return;
    const float step = mouseWheelStep(wheel.deltaY, 0.01f, e.mods.isShiftDown());
    const int n = bars[static_cast<size_t>(bar)].partial + 1;
    // Each partial of the set moves by the same step from its own value. The fill and cut limits
    // of drawing do not apply here.
    for (const int j : drawModePartials(drawMode, n, static_cast<int>(bars.size())))
        setValue(j - 1, valueAtUnit(unitOf(valueOf(j - 1)) + step));
    changed.emit();
}

void FTProfileBars::showContextMenu(int x, int y) {
    const SpectrumNote* note = shownNote();
    if (note == nullptr) return;
    juce::PopupMenu menu;
    if (note->isControl) menu.addItem(1, "Set to zero");
    menu.addItem(2, "Copy (" + keyText('c') + ")");
    if (note->isControl) menu.addItem(3, "Paste (" + keyText('v') + ")");
    updateLookAndFeelTheme();
    static_cast<void>(x);
    static_cast<void>(y);
    showMenu(menu, this, [safe = juce::Component::SafePointer<FTProfileBars>(this), shown = shown_](int id) {
        FTProfileBars* bars = safe.getComponent();
        // The menu answers later, when the component may be gone or another note shown; the choice
        // is then dropped.
        if (bars == nullptr || bars->shown_ != shown) return;
        if (id == 1) {
            for (const BarEntry& bar : bars->bars) bars->setValue(bar.partial, bars->descriptor->defaultValue);
            bars->changed.emit();
        } else if (id == 2) {
            bars->copyToClipboard();
        } else if (id == 3) {
            bars->pasteFromClipboard();
        }
    });
}

// Writes the name, the note key in braces and the values in brackets, as in name{60} = [a, b]. It
// takes the stored deviations of all partials, also those without a bar, and leaves out the
// instrument's own level even when the view shows it.
void FTProfileBars::copyToClipboard() {
    const SpectrumNote* note = shownNote();
    if (note == nullptr) return;
    const std::string theme = manager() != nullptr ? manager()->currentThemeName().toStdString() : "default";
    char number[32];
    std::snprintf(number, sizeof(number), "%g", static_cast<double>(note->noteKey));
    juce::String text = juce::String::fromUTF8(NoteEditParam::getDisplayName(pair, theme).c_str()) + "{" + number + "} = [";
    for (size_t i = 0; i < note->deviation.size(); ++i) {
        if (i > 0) text << ", ";
        text << juce::String::fromUTF8(valueKey.valueToText(note->deviation[i], false).c_str());
    }
    clipboard().setText(text + "]");
}

void FTProfileBars::pasteFromClipboard() {
    SpectrumNote* note = shownNote();
    if (note == nullptr || !note->isControl) return;
    std::vector<double> values;
    // Text that does not parse leaves the note untouched. A shorter list changes just the leading
    // partials, and surplus values are ignored.
    if (!parseValueList(clipboard().getText().toStdString(), true, valueKey, values)) return;
    const double low = descriptor->first->minimum(), high = descriptor->first->maximum();
    for (size_t i = 0; i < values.size() && i < note->deviation.size(); ++i)
        note->deviation[i] = static_cast<float>(std::clamp(values[i], low, high));
    if (!values.empty()) changed.emit();
}

void FTProfileBars::startToolGesture() {
    const SpectrumNote* note = shownNote();
    savedValues = note != nullptr ? note->deviation : std::vector<float>();
    seedPool.clear();
    gestureNote_ = shown_;
}

// The size test guards the indexing into the saved values, should the note's deviation have
// changed length since the gesture began.
bool FTProfileBars::toolApplies() const {
    const SpectrumNote* note = shownNote();
    return note != nullptr && note->isControl && gestureNote_ == shown_ && savedValues.size() == note->deviation.size();
}

void FTProfileBars::applyTool(bool randomize, float amount) {
    if (!toolApplies()) return;
    SpectrumNote& note = *shownNote();
    std::vector<float> units(bars.size());
    // Starting from the saved values, not the current ones, keeps the amounts of a drag from
    // adding up. Partials without a bar are not touched.
    for (size_t i = 0; i < bars.size(); ++i) units[i] = unitOf(savedValues[i]);
    const std::vector<float> before = units;
    if (randomize) randomizeValues(seedPool, units, amount);
    else smoothValues(units, amount);
    // A value the tool left alone comes back exactly, not through the scale.
    for (size_t i = 0; i < bars.size(); ++i)
        note.deviation[i] = units[i] == before[i] ? savedValues[i] : valueAtUnit(units[i]);
    changed.emit();
}

void FTProfileBars::rescale(float amount, bool click) {
    if (!toolApplies()) return;
    SpectrumNote& note = *shownNote();
    const float centre = unitOf(descriptor->defaultValue);
    float e = 0.0f;
    for (size_t i = 0; i < bars.size(); ++i) e = std::max(e, std::fabs(unitOf(savedValues[i]) - centre));
    const float spread = click ? 0.02f : amount * 0.5f;
    // Dividing by the largest distance makes the farthest value move by exactly the spread and the
    // others in proportion. With the centre at 0.5 and the farthest at 0.7, a click gives factor
    // 1.1: 0.7 goes to 0.72 and 0.6 to 0.61. If all values lie on the centre, they stay there
    // whatever the factor.
    const float factor = e > 0.0f ? 1.0f + spread / e : 1.0f + spread;
    for (size_t i = 0; i < bars.size(); ++i)
        note.deviation[i] = valueAtUnit((unitOf(savedValues[i]) - centre) * factor + centre);
    changed.emit();
}

}  // namespace qndl
