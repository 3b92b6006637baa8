// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum window's partial chart (FTProfileBars): one bar per partial
// of the note the control rail shows (eight bars of 11 pixels, eight of
// 10 ... eight of 3, then bars of 1 pixel, the spare pixels spread over
// the groups from the last), as a deviation in dB from the 0 dB line.
// On a control note the user draws the bars (by the draw mode's set of
// partials; shift a tenth as fast), steps them with the wheel, sets them
// to zero, copies and pastes them as text, and the tools randomize,
// smooth and rescale them from the values at the gesture's start. Every
// edit changes the note's deviation in place and is announced once on
// `changed`. A double-click makes a plain note a control note.
// The chart refers to its note by index into the selector's notes, which a
// rebuild remakes: it never keeps a pointer into them, and a tool gesture
// remembers its note and does nothing once another is shown.
// Threads: message
// Failures: drawing on a plain note is a broken invariant (the mouse
// handling never does it).
//     FTProfileBars bars(&link, selectorSection.findSection("chart_area", false, false), pair);
//     bars.setNotes(&notes); bars.showNote(3);
#pragma once

#include "bas/signals.h"
#include "editor/note_edit_pairs.h"
#include "editor/note_editors/spectrum_note.h"
#include "editor/ui_link.h"
#include "gui/xui_section.h"

#include <vector>

namespace qndl {

struct ParamDescriptor;

// The bar widths for a chart: eight of 11 pixels, eight of 10 ... eight of
// 3, then of 1, up to and including the first that passes availableWidth;
// then pixels up to chartWidth widen whole groups of bars (0 to 6, 7 to
// 14, 15 to 22 ...), the last group first, round after round.
std::vector<int> profileBarWidths(int availableWidth, int chartWidth);

class FTProfileBars : public XUISection, public UILink, public sigslot::HasSlots {
public:
    struct BarEntry {
        int partial = 0;  // from 0
        int x0 = 0, x1 = 0;
    };

    FTProfileBars(UILink* parent, const XUIElement& element, const NoteEditParam& pair);
    ~FTProfileBars() override;

    void setNotes(std::vector<SpectrumNote>* notes) { notes_ = notes; }
    // Shows the note of that index (-1: none), lays the bars out, repaints.
    void showNote(int index);
    int shownIndex() const { return shown_; }
    SpectrumNote* shownNote() const;
    void layoutBars();

    // The shown value of partial i (the deviation, plus the instrument's
    // own level with the full-spectrum view); 0 beyond the deviation.
    float valueOf(int partial) const;
    float unitOf(float value) const;
    float valueAtUnit(float unit) const;
    void updateLabels(int x, int y);
    void showContextMenu(int x, int y);
    void copyToClipboard();
    void pasteFromClipboard();
    // A tool gesture starts on the shown note: its values are saved and the
    // seed pool emptied.
    void startToolGesture();
    void applyTool(bool randomize, float amount);
    // Rescale from the saved values; a click rescales the farthest by 0.02.
    void rescale(float amount, bool click);

    void paint(juce::Graphics& g) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paramsChanged(const ParamGroupMask&) override {}

    // Texts: "12th  (523 Hz)" for partial 12 of the note; "Note: C3 (60)".
    static juce::String partialText(int partial, float frequency, float inharmonicity);
    static juce::String headerText(const SpectrumNote* note);

    NoteEditParam pair;
    ParamRef valueKey;
    const ParamDescriptor* descriptor = nullptr;
    juce::Rectangle<int> chart;
    int availableWidth = 0;
    std::vector<float> savedValues;
    std::vector<int> seedPool;
    std::vector<BarEntry> bars;
    std::vector<int> widths;  // of the last layout, for tests
    int lastX = -1000, lastY = -1000;
    bool dragging = false;
    bool fine = false;
    sigslot::Signal0 changed;
    juce::Label* partialLabel = nullptr;  // the window's
    juce::Label* valueLabel = nullptr;
    int drawMode = 1;
    bool fullSpectrum = false;

private:
    int barAt(int x) const;  // index into bars, -1 for none
    void setValue(int partial, float value);
    void editAlongDrag(const juce::MouseEvent& e);
    bool toolApplies() const;

    std::vector<SpectrumNote>* notes_ = nullptr;
    int shown_ = -1;
    int gestureNote_ = -1;  // the note a tool gesture started on
};

}  // namespace qndl
