// SPDX-License-Identifier: GPL-3.0-or-later
// The note edit window in the gallery (shootNoteEditWindow,
// writeNoteEditShots): over an 88-key grand in the engine status, Strike
// Point (a factor pair with its global slider, a shaped curve, control
// notes 36, 60 and 84, key 64 sounding, the handle of 60 under the mouse),
// Detune (an offset pair without a slider), Strike Point in a window twice
// as wide (the rail widened), a 19-per-octave instrument (equal cells) and
// the help balloon. Every page puts back what it changed.
// Threads: message
// Failure: writeNoteEditShots gives false with the reason when a picture
// cannot be written.
//     juce::Image shot = shootNoteEditWindow(ui, NoteEditPage::kStrikePoint, "default");
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace qndl {

class Aup;
class SonavireUIManager;

// Fills the engine status of the record with an instrument of count keys
// from firstNote, perOctave keys an octave (tuned from A 440), reference
// at the key index given; the key at index sounding (if any) has a voice.
// Nothing is announced.
void fillEngineKeys(Aup& aup, int count, float firstNote, int perOctave, int reference, int sounding = -1);

enum class NoteEditPage {
    kStrikePoint,
    kDetune,
    kWide,
    kNineteen,
    kHelp,
    kSpectrumControl,  // the spectrum window on control note 60 of 36, 60 and 84
    kSpectrumPlain,    // on plain note 67
    kSpectrumNoKeys,   // before the engine reported its keys
    kSpectrumRail,     // control note 84 pressed on the rail, 67 shown
};

// The window of the page, alone, in the theme.
juce::Image shootNoteEditWindow(SonavireUIManager& ui, NoteEditPage page, const juce::String& theme);
// "note_edit_<theme>.png" (Strike Point) and "spectrum_<theme>.png" (its
// control note) for the six themes, and "note_edit_detune", "note_edit_wide",
// "note_edit_19", "note_edit_help", "spectrum_plain", "spectrum_no_keys" and
// "spectrum_rail" in the default theme.
bool writeNoteEditShots(SonavireUIManager& ui, const std::string& outFolder, std::string& error);

}  // namespace qndl
