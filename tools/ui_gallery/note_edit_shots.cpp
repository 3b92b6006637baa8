// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui_gallery/note_edit_shots.h"
#include "tools/ui_gallery/shot_file.h"

#include "editor/editor_component.h"
#include "editor/note_edit_pairs.h"
#include "editor/note_editors/note_bar_graph.h"
#include "editor/note_editors/note_param_window.h"
#include "editor/note_editors/spectrum_selector.h"
#include "editor/note_editors/spectrum_window.h"
#include "editor/preset_library_view.h"
#include "editor/ui_processor.h"
#include "presets/presets_manager.h"
#include "params/records/preset.h"
#include "editor/ui_manager.h"
#include "gui/animation_timer_manager.h"
#include "gui/component_registry.h"
#include "gui/xui_description.h"
#include "params/records/interpolated_data.h"
#include "params/records/user_values.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"
#include "params/table/param_ref.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace qndl {
namespace {

// Pictures the note editing windows over made-up data and writes them as PNG files.
// shootNoteEditWindow saves the editor's record, fills in keys, curves and profiles, broadcasts
// them, and only then creates the window for the page's parameter. After the snapshot the window
// is destroyed and the record restored, so one page leaves no values behind for the next.
// writeNoteEditShots takes two pages in each theme and the other seven in the default theme.
constexpr const char* kThemes[] = {"default", "electric", "celesta", "vibra", "pianoforte", "clavinet"};
const ParamRef kStrikePoint(27);
const ParamRef kStrikeCurve(28);

// What a page changes in the editor-side record, put back afterwards.
struct SavedRecord {
    UserValues values;
    EngineStatus status;
};

// Values and status are copied under one lock, so that they belong to the same moment.
SavedRecord save(Aup& aup) {
    const AupLock lock(aup, aup_level::kAll);
    return {aup.userValues(), aup.engineStatus()};
}

void restore(SonavireUIManager& ui, const SavedRecord& saved) {
    {
        const AupLock lock(ui.aup(), aup_level::kAll);
        ui.aup().userValues() = saved.values;
        ui.aup().engineStatus() = saved.status;
    }
    // The broadcast comes after the lock is released and tells the views to read the restored
    // record.
    ParamGroupMask all;
    all.setGroup(group::kAll);
    ui.broadcastParamChanges(all);
}

// Strike Point at an eighth of the string, its curve a slow wave.
void setStrikePoint(Aup& aup, int count, float firstNote, int perOctave) {
    (void)ParamRef::setFloat(kStrikePoint, &aup, 0.125f);
    std::vector<float> keys, values;
    for (int i = 0; i < count; ++i) {
        // Keys are spaced by 12 / perOctave semitones. With 19 per octave and a first note of 21,
        // key 1 lies at about 21.63 and key 19 at 33, one octave up.
        keys.push_back(firstNote + static_cast<float>(i) * 12.0f / static_cast<float>(perOctave));
        // The comparison counts as 1 on every fifth key, which lowers it by 0.1. Key 0 gets 1 + 0
        // - 0.1 = 0.9 and key 1 about 1.04; all values stay between 0.55 and 1.35.
        values.push_back(1.0f + 0.35f * std::sin(static_cast<float>(i) * 0.11f) - 0.1f * static_cast<float>(i % 5 == 0));
    }
    InterpolatedData curve;
    curve.setFloatPoints(keys, values);
    (void)ParamRef::setCurve(kStrikeCurve, &aup, curve);
    const AupLock lock(aup, aup_level::kValues);
    aup.userValues().controlNotes = {36, 60, 84};
}

// Control notes 36, 60 and 84 with a falling, rippled spectrum, on the
// instrument of the library preset the editor shows.
void setSpectrumProfiles(SonavireUIManager& ui) {
    Aup& aup = ui.aup();
    {
        const AupLock lock(aup, aup_level::kAll);
        // The instrument comes from the library preset that matches the live bank and name. If
        // there is no hub, no preset view or no match, the processor's first preset is used, and
        // without that the instrument stays as it is.
        const Preset* live = ui.hub() != nullptr && ui.hub()->presets() != nullptr
                                 ? ui.hub()->presets()->findLibraryPreset(aup.presetInfo().bank, aup.presetInfo().name)
                                 : nullptr;
        if (live == nullptr) live = ui.processor().getPresetsManager().getPreset(0);
        if (live != nullptr) aup.userValues().instrument = live->values.instrument;
    }
    ProfilData profiles;
    for (const float note : {36.0f, 60.0f, 84.0f}) {
        NoteProfile profile;
        profile.noteKey = note;
        std::vector<float> keys, values;
        for (int k = 0; k < 300; ++k) {
            keys.push_back(static_cast<float>(k));
            // The ripple is faster for higher notes, 0.29 radians a step at note 36 and 0.41 at
            // note 84, so the three profiles can be told apart. The slope takes off 0.05 a step,
            // about 15 by the last one.
            values.push_back(12.0f * std::sin(static_cast<float>(k) * (0.2f + note / 400.0f)) - static_cast<float>(k) * 0.05f);
        }
        profile.spectrum.setFloatPoints(keys, values);
        profiles.push_back(std::move(profile));
    }
    // The profiles are complete before the lock is taken, so it is held for the assignment only.
    const AupLock lock(aup, aup_level::kValues);
    aup.userValues().profilFine = profiles;
}

// Comparing floats exactly works because the notes asked for are whole numbers, and with 12 keys
// per octave the filled keys are whole too. The result is -1 when the note is not listed.
int spectrumIndexOf(const FTProfileControlSelector& selector, float note) {
    for (const SpectrumNote& n : selector.notes)
        if (n.noteKey == note) return n.index;
    return -1;
}

// Builds a left button event without a real mouse. The press position equals the current one, so
// it does not count as a drag.
juce::MouseEvent eventOn(juce::Component& component, juce::Point<float> at) {
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at,
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &component, &component, now, at, now, 1, false);
}

void arrangeSpectrum(SpectrumFineTuneComponent& window, NoteEditPage page) {
    FTProfileControlSelector& selector = window.selector();
    if (page == NoteEditPage::kSpectrumControl) selector.showNote(spectrumIndexOf(selector, 60.0f));
    // 67 is a key between the control notes 60 and 84, not one of them.
    if (page == NoteEditPage::kSpectrumPlain || page == NoteEditPage::kSpectrumRail)
        selector.showNote(spectrumIndexOf(selector, 67.0f));
    if (page == NoteEditPage::kSpectrumRail) {
        const int pressed = spectrumIndexOf(selector, 84.0f);
        // The field is set directly, with no mouse event behind it, which is why the repaint below
        // is asked for by hand. An index of -1 leaves it alone.
        if (pressed >= 0) selector.dragSource = pressed;
        selector.repaint();
    }
    if (page == NoteEditPage::kSpectrumControl) {
        FTProfileBars& chart = selector.chart();
        // Without this test size() - 1 would wrap around for an empty chart, and the index would
        // be 5.
        if (!chart.bars.empty()) {
            // Takes the sixth bar, or the last one when there are fewer. The pointer is put one
            // pixel inside its left edge, at half the chart's height.
            const FTProfileBars::BarEntry& bar = chart.bars[std::min<size_t>(5, chart.bars.size() - 1)];
            chart.mouseMove(eventOn(chart, {static_cast<float>(bar.x0 + 1), static_cast<float>(chart.getHeight() / 2)}));
        }
    }
}

// Moves the pointer to the middle of the note's bar across and to the row of its value down, with
// no button pressed. If no bar has exactly this key, nothing happens.
void hoverHandle(FTBarGraph& graph, float note) {
    for (const FTBarGraph::Bar& bar : graph.bars) {
        if (bar.key != note) continue;
        const juce::Point<float> at(static_cast<float>((bar.x0 + bar.x1) / 2), static_cast<float>(graph.rowOf(bar.value)));
        const auto now = juce::Time::getCurrentTime();
        graph.mouseMove(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f,
                                         0.0f, 0.0f, &graph, &graph, now, at, now, 0, false));
    }
}

// Animation is driven by hand here, because the whole shot is taken within one call and cannot
// wait for the timer.
void settle() {
    for (int i = 0; i < 30; ++i) AnimationTimerManager::runOneTick();
}

}  // namespace

// Rebuilds the per-key lists so that all of them have count entries in the same order; a count of
// 0 leaves them empty. A sounding index outside 0 to count - 1 marks no key.
void fillEngineKeys(Aup& aup, int count, float firstNote, int perOctave, int reference, int sounding) {
    const AupLock lock(aup, aup_level::kAll);
    EngineStatus& status = aup.engineStatus();
    status.pitchPerKey.clear();
    status.frequencyPerKey.clear();
    status.inharmonicityPerKey.clear();
    for (int i = 0; i < count; ++i) {
        const float note = firstNote + static_cast<float>(i) * 12.0f / static_cast<float>(perOctave);
        status.pitchPerKey.push_back(note);
        // Equal temperament from note 69 at 440 Hz: 12 semitones more double the frequency, so
        // note 81 gets 880 Hz.
        status.frequencyPerKey.push_back(440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f));
        status.inharmonicityPerKey.push_back(0.0001f);
    }
    status.keyActivity.assign(static_cast<size_t>(count), KeyActivity{});
    if (sounding >= 0 && sounding < count) status.keyActivity[static_cast<size_t>(sounding)].voices = 1;
    status.scaleSize = perOctave;
    status.notesBelowBase = reference;
}

juce::Image shootNoteEditWindow(SonavireUIManager& ui, NoteEditPage page, const juce::String& theme) {
    if (ui.editor() == nullptr || ui.layout() == nullptr) return {};
    ui.layout()->setTheme(theme);
    Aup& aup = ui.aup();
    // Must come before the fill functions below, as they overwrite both parts of the record.
    const SavedRecord saved = save(aup);
    const bool nineteen = page == NoteEditPage::kNineteen;
    // Relies on the order of the enum: every page from kSpectrumControl on is treated as a
    // spectrum page, so a new page of the other kind has to be placed before it.
    const bool spectrum = page >= NoteEditPage::kSpectrumControl;
    // In the 88 key layout, index 39 is note 60 and the sounding index 43 is note 64. In the
    // layout with 19 per octave, the 95 keys make five octaves.
    if (nineteen) fillEngineKeys(aup, 95, 21.0f, 19, 0, 40);
    else if (page == NoteEditPage::kSpectrumNoKeys) fillEngineKeys(aup, 0, 21.0f, 12, 0);
    else fillEngineKeys(aup, 88, 21.0f, 12, 39, 43);
    setStrikePoint(aup, nineteen ? 95 : 88, 21.0f, nineteen ? 19 : 12);
    if (spectrum) setSpectrumProfiles(ui);
    // The window is created after this broadcast, so it starts from the made-up data.
    ParamGroupMask all;
    all.setGroup(group::kAll);
    ui.broadcastParamChanges(all);
    const NoteEditParam pair =
        findNoteEditParam(spectrum ? ParamRef(24) : page == NoteEditPage::kDetune ? ParamRef(11) : kStrikePoint);
    // create returns a plain component, and the casts find out which of the two windows it is. If
    // it is neither, the shot stays empty but the record is still restored.
    std::unique_ptr<juce::Component> window(FineTuneComponent::create(pair, &ui));
    auto* notes = dynamic_cast<NoteParamFineTuneComponent*>(window.get());
    juce::Image shot;
    if (auto* profile = dynamic_cast<SpectrumFineTuneComponent*>(window.get())) {
        settle();
        arrangeSpectrum(*profile, page);
        shot = profile->createComponentSnapshot(profile->getLocalBounds(), true);
    } else if (notes != nullptr) {
        // The width is doubled before the animation runs, so that the ticks work on the final
        // size.
        if (page == NoteEditPage::kWide) notes->setSize(notes->getWidth() * 2, notes->getHeight());
        settle();
        // The graph has a tick of its own, which is stepped here in addition to the shared timer.
        for (int tick = 0; tick < 3; ++tick) notes->graph()->animationTick();
        if (page == NoteEditPage::kStrikePoint) hoverHandle(*notes->graph(), 60.0f);
        if (page == NoteEditPage::kHelp) notes->showHelp();
        shot = notes->createComponentSnapshot(notes->getLocalBounds(), true);
        // The help is registered with the editor and not owned by this window, so its entry is
        // cleared here and does not carry over to the next page.
        if (page == NoteEditPage::kHelp) ui.editor()->registry().setComponent("fine_tune_help", nullptr);
    }
    // The window goes before the restore, so that it does not react to the broadcast of the old
    // values.
    window.reset();
    restore(ui, saved);
    settle();
    return shot;
}

bool writeNoteEditShots(SonavireUIManager& ui, const std::string& outFolder, std::string& error) {
    const juce::File folder(juce::String::fromUTF8(outFolder.c_str()));
    if (!folder.createDirectory()) {
        error = "cannot make the folder " + outFolder;
        return false;
    }
    const auto write = [&](NoteEditPage page, const char* theme, const juce::String& name) {
        return writeShotFile(shootNoteEditWindow(ui, page, theme), folder.getChildFile(name + ".png"), error);
    };
    // The || ends the run at the first picture that fails, with its reason left in error.
    for (const char* theme : kThemes)
        if (!write(NoteEditPage::kStrikePoint, theme, juce::String("note_edit_") + theme) ||
            !write(NoteEditPage::kSpectrumControl, theme, juce::String("spectrum_") + theme))
            return false;
    // The && chain does the same: once a page fails, the later ones are not taken.
    return write(NoteEditPage::kDetune, "default", "note_edit_detune") &&
           write(NoteEditPage::kWide, "default", "note_edit_wide") &&
           write(NoteEditPage::kNineteen, "default", "note_edit_19") &&
           write(NoteEditPage::kHelp, "default", "note_edit_help") &&
           write(NoteEditPage::kSpectrumPlain, "default", "spectrum_plain") &&
           write(NoteEditPage::kSpectrumNoKeys, "default", "spectrum_no_keys") &&
           write(NoteEditPage::kSpectrumRail, "default", "spectrum_rail");
}

}  // namespace qndl
