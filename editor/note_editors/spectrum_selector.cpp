// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/note_editors/spectrum_selector.h"

#include "editor/preset_library_view.h"
#include "params/records/instrument_data.h"
#include "params/records/user_values.h"
#include "params/sync/all_user_params_record.h"

#include <algorithm>
#include <cmath>

namespace qndl {
namespace {

// Keeps a working copy of the user's note profiles, spread over one record per key, and turns
// edits of it back into profiles. rebuild reads the user values under the lock, compares them with
// the copies held here and refreshes only what changed; paramsChanged, the constructor and the
// window call it. The chart edits the same records through a pointer, and its changed signal leads
// to commitProfiles, as do moves and double-clicks on the rail. selectedNote is the lasting
// choice, while the note shown in the chart may differ from it during a drag.
const juce::Colour kGold(0xffd5b711u);
constexpr const char* kPreference = "spectrum-note";

bool sameInstrument(const InstrumentId& a, const InstrumentId& b) {
    return a.name == b.name && a.variant == b.variant && a.label == b.label;
}

// Cuts a list or pads it with 0 dB, so that a deviation suits the partial count of its note.
void fitTo(std::vector<float>& values, size_t length) { values.resize(length, 0.0f); }

// Rounds a key down to a slot from 0 to 127, so 60.7 reads slot 60 and keys out of range use the
// end slots.
size_t noteIndexOf(float key) {
    return static_cast<size_t>(std::min(127.0f, std::floor(std::max(key, 0.0f))));
}

}  // namespace

// Amplitudes 0.5 and 0.05 without a profile give about -6 and -26 dB, then 0 and -20 after the
// strongest is subtracted. An empty list gives an empty result.
std::vector<float> factoryLevels(const std::vector<float>& amplitudes, const std::vector<float>& spectrumProfile) {
    std::vector<float> levels(amplitudes.size());
    float largest = -1e30f;
    for (size_t k = 0; k < amplitudes.size(); ++k) {
        const float a = amplitudes[k];
        float level = a > 1e-10f ? 20.0f * std::log10(a) : -300.0f;
        // The floor comes before the profile is added, so the profile still raises or lowers a
        // silent partial from -192.
        level = std::max(level, -192.0f);
        if (k < spectrumProfile.size()) level += spectrumProfile[k];
        levels[k] = level;
        largest = std::max(largest, level);
    }
    // The limit keeps silence low: if every partial is at -192 dB they end at -92, not at 0.
    const float normal = std::max(-100.0f, largest);
    for (float& level : levels) level -= normal;
    return levels;
}

// At 440 Hz 16000 / 440 gives 36 partials; at 27.5 Hz the 581 are cut to 300, and at 4186 Hz the 3
// are raised to 8. The listed count is applied last, so it can still bring the result below 8.
int partialCountOf(float frequency, size_t listed) {
    const int below16k = std::clamp(static_cast<int>(std::floor(16000.0f / std::max(frequency, 0.1f))), 8, 300);
    return std::min(below16k, static_cast<int>(listed));
}

// The margins are measured once from the section's layout and reused by rebuild at any later size.
// The chart has to exist before rebuild, which asks it for the shown note and sets its bounds.
FTProfileControlSelector::FTProfileControlSelector(UILink* parent, const XUIElement& section,
                                                   const NoteEditParam& editedPair)
    : XUISection(section), UILink(parent), pair(editedPair), noteSpectra(128) {
    const XUIElement chartElement = section.findSection("chart_area", false, false);
    const juce::Rectangle<int> chartBounds = chartElement.getBounds();
    const juce::Rectangle<int> rail = section.findSection("rail", false, false).getBounds();
    marginTop = chartBounds.getY();
    marginLeft = chartBounds.getX();
    marginRight = getWidth() - chartBounds.getRight();
    gap = rail.getY() - chartBounds.getBottom();
    marginBottom = getHeight() - rail.getBottom();
    railArea = rail;
    layout.minimumKeyWidth = 1;
    layout.nominalWidth = getWidth();
    layout.leftMargin = marginLeft;
    layout.rightMargin = marginRight;
    bars_ = std::make_unique<FTProfileBars>(this, chartElement, pair);
    bars_->setNotes(&notes);
    rebuild();
    int saved = -1;
    if (services() != nullptr && services()->preferences != nullptr)
        saved = services()->preferences->getIntValue(kPreference, -1);
    // The saved index can be checked only now that rebuild has filled notes. If it doesn't fit
    // this rail, the first control note is taken; without one, selectedNote becomes -1 and the
    // chart keeps what rebuild showed.
    if (saved < 0 || saved >= static_cast<int>(notes.size())) {
        saved = -1;
        for (const SpectrumNote& note : notes)
            if (note.isControl) {
                saved = note.index;
                break;
            }
    }
    selectedNote = saved;
    if (saved >= 0) showNote(saved);
    addAndMakeVisible(*bars_);
    bars_->changed.connect(this, &FTProfileControlSelector::commitProfiles);
}

// The selection is stored first. The chart holds a pointer to notes, so it is destroyed while that
// list still exists.
FTProfileControlSelector::~FTProfileControlSelector() {
    if (services() != nullptr && services()->preferences != nullptr)
        services()->preferences->setValue(kPreference, selectedNote);
    bars_.reset();
    disconnectAll();
}

// Leaves selectedNote alone, which is what lets a drag preview other notes and mouseExit return to
// the selected one.
void FTProfileControlSelector::showNote(int index) {
    bars_->showNote(index);
    repaint();
}

// Called by rebuild with the lock held. It records the instrument and Spectrum Profile that
// rebuild compares next time, even when no data is found, so the lookup is repeated only after one
// of them changes.
void FTProfileControlSelector::reloadFactory(const UserValues& values) {
    spectrumProfile = values.spectrumProfile;
    instrumentId = values.instrument;
    haveInstrument = true;
    const InstrumentData* data =
        hub() != nullptr && hub()->presets() != nullptr ? hub()->presets()->instrumentData(values.instrument) : nullptr;
    factoryProfiles = data != nullptr ? data->noteProfiles : ProfilData();
    noteSpectra.assign(128, {});
    if (data == nullptr) return;
    // The instrument's list starts with note 1, so entry n - 1 goes to slot n; slot 0 and notes
    // beyond the list stay empty.
    for (size_t n = 1; n <= 127 && n - 1 < data->partialSpectra.size(); ++n)
        noteSpectra[n] = factoryLevels(data->partialSpectra[n - 1], spectrumProfile);
}

// The subscript fits because noteSpectra is kept at 128 entries. The reference holds only until
// reloadFactory replaces them.
const std::vector<float>& FTProfileControlSelector::spectrumOf(const SpectrumNote& note) const {
    return noteSpectra[noteIndexOf(note.noteKey)];
}

int FTProfileControlSelector::partialsOf(const SpectrumNote& note) const {
    return partialCountOf(note.frequency, spectrumOf(note).size());
}

// Works in a fixed order: user values, key layout, control flags, deviations, instrument levels,
// shown note. Each step uses the results of those before it; for instance the deviation's length
// needs the new instrument spectra and sets the length of fullSpectrum.
void FTProfileControlSelector::rebuild() {
    Aup* aup = hub() != nullptr ? hub()->aup() : nullptr;
    if (aup == nullptr) return;
    bool profilesChanged = false, factoryChanged = false;
    {
        AupLock lock(*aup, aup_level::kAll);
        const UserValues& values = aup->userValues();
        // commitProfiles doesn't touch userProfiles, so after a commit this comparison finds a
        // difference and the notes between the control notes are interpolated again.
        if (!equalNoteProfiles(values.profilFine, userProfiles)) {
            userProfiles = values.profilFine;
            profilesChanged = true;
        }
        if (!haveInstrument || !sameInstrument(values.instrument, instrumentId) ||
            values.spectrumProfile != spectrumProfile) {
            reloadFactory(values);
            factoryChanged = true;
        }
    }
    // The key is remembered rather than the pointer, because resizing notes below can move or
    // remove the record. With nothing shown, 0 leads to the lowest key.
    const SpectrumNote* shown = bars_->shownNote();
    const float remembered = shown != nullptr ? shown->noteKey : 0.0f;
    const bool layoutChanged = layout.update(*aup, getWidth());
    int shift = 0;
    if (!layout.keys.empty()) {
        const int span = layout.keys.back().x1 - layout.keys.front().x0;
        shift = layout.middleCShift();
        if (shift == 0) shift = (layout.lastWidth - span) / 2;
        for (RailKey& key : layout.keys) {
            key.x0 += shift;
            key.x1 += shift;
        }
    }
    const bool resized = getWidth() != lastWidth || getHeight() != lastHeight;
    if (layoutChanged || resized) {
        lastWidth = getWidth();
        lastHeight = getHeight();
        notes.resize(layout.keys.size());
        for (size_t i = 0; i < notes.size(); ++i) {
            const RailKey& key = layout.keys[i];
            SpectrumNote& note = notes[i];
            note.index = key.index;
            note.x0 = key.x0;
            note.x1 = key.x1;
            note.blackKey = key.black;
            note.noteKey = key.note;
            note.frequency = std::max(0.1f, key.frequency);
            note.layoutValue = key.inharmonicity;
            note.octave = key.octave;
        }
        // The chart gets the height left by the margins, gap and rail: 300 high with margins of 4
        // and 10, a rail of 20 and a gap of 6 leaves 260.
        const juce::Rectangle<int> chartBounds(marginLeft, marginTop, getWidth() - marginLeft - marginRight,
                                               getHeight() - marginBottom - layout.railHeight - gap - marginTop);
        if (chartBounds != bars_->getBounds()) {
            bars_->setBounds(chartBounds);
            bars_->availableWidth = chartBounds.getWidth() - 2;
            bars_->layoutBars();
            bars_->repaint();
        }
        if (!notes.empty())
            railArea = {notes.front().x0, getHeight() - marginBottom - layout.railHeight,
                        notes.back().x1 - notes.front().x0, layout.railHeight};
    } else {
        // The keys moved by the shift only when the layout was laid again.
        for (size_t i = 0; i < notes.size() && i < layout.keys.size(); ++i) {
            notes[i].x0 = layout.keys[i].x0;
            notes[i].x1 = layout.keys[i].x1;
        }
    }
    // The flags are derived anew from userProfiles, so a control note that was not committed is
    // lost here.
    for (SpectrumNote& note : notes) note.isControl = false;
    // The walk never goes back, so it runs over the profiles' notes in
    // ascending order: a list out of order would mark the wrong keys and
    // lose a profile at the next write.
    std::vector<float> controls;
    // A key that is not a number would break the ordering that std::sort relies on.
    for (const NoteProfile& profile : userProfiles)
        if (std::isfinite(profile.noteKey)) controls.push_back(profile.noteKey);
    std::sort(controls.begin(), controls.end());
    size_t k = 0;
    for (const float control : controls) {
        if (notes.empty()) break;
        // Moves on while the next key is as near or nearer, so a tie goes to the higher key: 60.5
        // between 60 and 61 marks 61. Starting from the last hit is enough because both lists
        // ascend. Two profiles nearest to the same key mark it once.
        while (k + 1 < notes.size() && std::fabs(notes[k + 1].noteKey - control) <= std::fabs(notes[k].noteKey - control))
            ++k;
        notes[k].isControl = true;
    }
    std::vector<float> keys;
    for (const SpectrumNote& note : notes) keys.push_back(note.noteKey);
    // A mere change of size skips this and keeps the deviations as they are.
    if (profilesChanged || layoutChanged) {
        std::vector<std::vector<float>> spectra;
        interpolateNoteProfiles(userProfiles, keys, spectra);
        for (size_t i = 0; i < notes.size(); ++i) {
            notes[i].deviation = i < spectra.size() ? spectra[i] : std::vector<float>();
            fitTo(notes[i].deviation, static_cast<size_t>(partialsOf(notes[i])));
        }
    }
    // A level is the instrument's own profile plus the partial's level: 3 dB on a partial at -20
    // gives -17. A change of the user's profiles also comes through here, since fullSpectrum must
    // stay as long as the deviation.
    if (factoryChanged || layoutChanged || profilesChanged) {
        std::vector<std::vector<float>> spectra;
        interpolateNoteProfiles(factoryProfiles, keys, spectra);
        for (size_t i = 0; i < notes.size(); ++i) {
            std::vector<float> full = i < spectra.size() ? spectra[i] : std::vector<float>();
            const std::vector<float>& own = spectrumOf(notes[i]);
            fitTo(full, own.size());
            for (size_t p = 0; p < own.size(); ++p) full[p] += own[p];
            fitTo(full, notes[i].deviation.size());
            notes[i].fullSpectrum = full;
        }
    }
    // The records have new contents, so the chart is pointed at the key nearest to the one shown
    // before, and that key becomes the selection. On a tie the lower one stays.
    if (profilesChanged || factoryChanged || layoutChanged) {
        if (notes.empty()) {
            selectedNote = -1;
            showNote(-1);
        } else {
            int nearest = 0;
            for (size_t i = 1; i < notes.size(); ++i)
                if (std::fabs(notes[i].noteKey - remembered) <
                    std::fabs(notes[static_cast<size_t>(nearest)].noteKey - remembered))
                    nearest = static_cast<int>(i);
            selectedNote = nearest;
            showNote(nearest);
        }
    } else {
        bars_->layoutBars();
        bars_->repaint();
        repaint();
    }
}

// Only control notes are written; what other records hold is dropped and interpolated again later.
// A profile takes the key of its rail note, so one that was stored at 60.5 and marked 61 is
// written back as 61.
void FTProfileControlSelector::commitProfiles() {
    ProfilData profiles;
    for (const SpectrumNote& note : notes) {
        if (!note.isControl) continue;
        NoteProfile profile;
        profile.noteKey = note.noteKey;
        std::vector<float> partials(note.deviation.size());
        // The curve's x values count from 0, so partial 1 lies at x = 0.
        for (size_t i = 0; i < partials.size(); ++i) partials[i] = static_cast<float>(i);
        // A note without partials still needs a profile to remain a control note, so it gets a
        // flat one at 0 dB.
        if (!partials.empty()) profile.spectrum.setFloatPoints(partials, note.deviation);
        else profile.spectrum.setConstant(0.0f);
        profiles.push_back(std::move(profile));
    }
    Aup* aup = hub() != nullptr ? hub()->aup() : nullptr;
    if (aup == nullptr) return;
    // The list is finished before the lock is taken; the lock then covers both the write and the
    // notice.
    AupLock lock(*aup, aup_level::kValues);
    aup->userValues().profilFine = profiles;
    notifyParamGroupChanged(false, group::kAllButStatusFigures);
}

void FTProfileControlSelector::paramsChanged(const ParamGroupMask& groups) {
    if (groups.testGroup(group::kAllUserValues) || groups.testGroup(group::kStatusKeyData)) rebuild();
}

// Each key also takes the pixel after x1: one from 10 to 14 answers for 10 to 15, and where two
// meet the lower key wins. The mouse methods use the result as a subscript of notes, so index must
// equal the record's position.
int FTProfileControlSelector::noteAt(int x) const {
    for (const SpectrumNote& note : notes)
        if (x > note.x0 - 1 && x <= note.x1 + 1) return note.index;
    return -1;
}

void FTProfileControlSelector::mouseExit(const juce::MouseEvent&) {
    if (selectedNote >= 0 && bars_->shownIndex() != selectedNote) showNote(selectedNote);
}

// Only the press tests the height; the drag and release that follow go by x alone. selectedNote
// waits for the release.
void FTProfileControlSelector::mouseDown(const juce::MouseEvent& e) {
    if (!railHitZone().contains(e.x, e.y)) return;
    const int hit = noteAt(e.x);
    if (hit < 0) return;
    dragSource = hit;
    showNote(hit);
}

void FTProfileControlSelector::mouseDrag(const juce::MouseEvent& e) {
    // A rebuild during the drag may have shortened the rail, so the stored index is checked again.
    if (dragSource < 0 || dragSource >= static_cast<int>(notes.size())) return;
    const int hit = noteAt(e.x);
    if (hit >= 0 && hit != bars_->shownIndex()) showNote(hit);
}

void FTProfileControlSelector::mouseUp(const juce::MouseEvent& e) {
    if (dragSource < 0 || dragSource >= static_cast<int>(notes.size())) {
        dragSource = -1;
        return;
    }
    const int hit = noteAt(e.x);
    // A release beside the keys counts as one on the starting note, which selects it and moves
    // nothing.
    const int target = hit >= 0 ? hit : dragSource;
    selectedNote = target;
    SpectrumNote& source = notes[static_cast<size_t>(dragSource)];
    const bool move = source.isControl && target != dragSource;
    if (move) {
        SpectrumNote& to = notes[static_cast<size_t>(target)];
        to.isControl = true;
        to.deviation = source.deviation;
        // The target may show fewer or more partials than the source: surplus values are cut and
        // new ones start at 0 dB.
        fitTo(to.deviation, static_cast<size_t>(partialsOf(to)));
        source.isControl = false;
    }
    // Cleared before the repaint, so that the key loses its drag highlight. The target is shown
    // before the commit because rebuild keeps the shown note as the selection.
    dragSource = -1;
    showNote(target);
    if (move) commitProfiles();
}

void FTProfileControlSelector::mouseDoubleClick(const juce::MouseEvent& e) {
    if (!railHitZone().contains(e.x, e.y)) return;
    const int hit = noteAt(e.x);
    if (hit < 0) return;
    selectedNote = hit;
    showNote(hit);
    // A new control note starts from its interpolated deviation, so its own curve stays as it was.
    // One made plain loses its values when the profiles are interpolated again.
    notes[static_cast<size_t>(hit)].isControl = !notes[static_cast<size_t>(hit)].isControl;
    commitProfiles();
}

// Plain keys are painted in a first pass and marks in a second, because the frame and white strips
// reach a pixel past the key and the fill of its neighbour would cover them.
void FTProfileControlSelector::paint(juce::Graphics& g) {
    XUISection::paint(g);
    if (notes.empty()) return;
    const int top = railArea.getY(), height = railArea.getHeight();
    g.setColour(juce::Colours::white.withAlpha(0.4f));
    g.drawRect(notes.front().x0 - 1, top - 1, notes.back().x1 - notes.front().x0 + 3, height + 2);
    for (size_t i = 0; i < notes.size(); ++i) {
        const SpectrumNote& note = notes[i];
        if (i + 1 < notes.size()) {
            g.setColour(juce::Colours::black.withAlpha(0.2f));
            g.fillRect(note.x1, top, 1, height);
        }
        g.setColour(note.blackKey ? juce::Colours::black.withAlpha(0.5f) : juce::Colours::white.withAlpha(0.2f));
        g.fillRect(note.x0, top, note.x1 - note.x0, height);
    }
    const int shown = bars_->shownIndex();
    for (const SpectrumNote& note : notes) {
        const bool isShown = note.index == shown;
        if (isShown) {
            g.setColour(juce::Colours::white);
            // Joins the shown key to the chart by filling the gap between them.
            g.fillRect(note.x0 - 1, bars_->getBottom() - 1, note.x1 - note.x0 + 3, top - bars_->getBottom() + 1);
            g.fillRect(note.x0 - 1, top + height + 1, note.x1 - note.x0 + 3, 3);
        }
        juce::Colour colour = juce::Colours::transparentBlack;
        if (note.isControl) colour = kGold;
        if (note.index == dragSource && note.isControl) colour = colour.brighter(0.4f);
        if (!colour.isTransparent()) {
            const int w = note.x1 - note.x0 + 1;
            g.setColour(colour);
            g.fillRect(note.x0, top, w, height);
            g.setColour(colour.brighter(0.4f).withMultipliedSaturation(2.0f));
            // A lighter patch over the upper left third, at least one pixel each way so that
            // narrow keys keep it.
            g.fillRect(note.x0 + 1, top + 1, std::max(1, w / 3), std::max(1, height / 3));
        }
        if (isShown) {
            g.setColour(juce::Colours::white);
            g.drawRect(note.x0 - 1, top - 1, note.x1 - note.x0 + 3, height + 2);
        }
    }
}

}  // namespace qndl
