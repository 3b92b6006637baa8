// SPDX-License-Identifier: GPL-3.0-or-later
// The spectrum window's working area (FTProfileControlSelector): the
// control rail of the instrument's keys with the control notes in gold
// and the shown note framed, and above it the partial chart. It holds one
// SpectrumNote per key: the user's deviation per partial (the control
// notes' own profiles, the others interpolated between them; as many
// partials as lie below 16 kHz, 8 to 300, no more than the instrument
// lists) and the instrument's own level per partial (its partial
// amplitudes in dB with the Spectrum Profile added, the strongest at
// 0 dB, plus its own profiles). A press on the rail shows a note, a drag
// previews the notes passed, the release selects one or moves a control
// note there (onto another: it takes its place); a double-click makes a
// note a control note or a plain one. Every change is written back as the
// list of profiles, one per control note in rail order, and group 105 is
// announced. The selection is kept in the preference "spectrum-note".
// Threads: message
// Failures: without instrument data the notes get no instrument levels
// and no partials; a note the instrument does not list gets no bars.
//     FTProfileControlSelector selector(&window, section.findSection("chart_and_rail", false, false), pair);
#pragma once

#include "editor/note_edit_pairs.h"
#include "editor/note_editors/note_rail_layout.h"
#include "editor/note_editors/spectrum_bars.h"
#include "editor/note_editors/spectrum_note.h"
#include "editor/ui_link.h"
#include "gui/xui_section.h"
#include "params/records/instrument_id.h"
#include "params/records/note_profile.h"

#include <memory>
#include <vector>

namespace qndl {

// The instrument's own levels of a note's partials in dB: 20 log10 of the
// amplitude (-300 for 1e-10 or less), at least -192, plus the Spectrum
// Profile's value of the partial, then lowered so that the strongest is at
// 0 dB (by -100 at most when every partial is weaker).
std::vector<float> factoryLevels(const std::vector<float>& amplitudes, const std::vector<float>& spectrumProfile);
// The partials a note shows: those below 16 kHz, 8 to 300, no more than
// the instrument lists.
int partialCountOf(float frequency, size_t listed);

class FTProfileControlSelector : public XUISection, public UILink, public sigslot::HasSlots {
public:
    FTProfileControlSelector(UILink* parent, const XUIElement& section, const NoteEditParam& pair);
    ~FTProfileControlSelector() override;

    void rebuild();
    void commitProfiles();
    // Shows the note in the chart (-1: none) and repaints.
    void showNote(int index);
    int noteAt(int x) const;  // the rail hit, -1 for none
    juce::Rectangle<int> railHitZone() const { return railArea.expanded(4); }

    void paramsChanged(const ParamGroupMask& groups) override;
    void paint(juce::Graphics& g) override;
    void mouseEnter(const juce::MouseEvent&) override {}
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;

    FTProfileBars& chart() { return *bars_; }

    NoteEditParam pair;
    ProfilData userProfiles;
    ProfilData factoryProfiles;
    std::vector<std::vector<float>> noteSpectra;
    std::vector<float> spectrumProfile;
    InstrumentId instrumentId;
    bool haveInstrument = false;
    juce::Rectangle<int> railArea;
    std::vector<SpectrumNote> notes;
    RailLayout layout;
    int selectedNote = -1;
    int dragSource = -1;
    int marginTop = 0, marginLeft = 0, marginRight = 0, gap = 0, marginBottom = 0;
    int lastWidth = 0, lastHeight = 0;

private:
    void reloadFactory(const UserValues& values);
    int partialsOf(const SpectrumNote& note) const;
    const std::vector<float>& spectrumOf(const SpectrumNote& note) const;

    std::unique_ptr<FTProfileBars> bars_;
};

}  // namespace qndl
