// SPDX-License-Identifier: GPL-3.0-or-later
// The sound a render starts from, chosen through a processor's programs
// and state calls, so that it works on any juce::AudioProcessor: the
// program names, a program found by its name, a preset of the processor's
// whole library (the host sees only the first programs of it) and an FXP
// program file read by the preset file reader, each handed to the
// processor as its current program's chunk
// (setCurrentProgramStateInformation, one preset archive with its stored
// name).
//
// Threads: message
//
// Failure: an unknown name gives -1 or null; an FXP file that cannot be read gives
// false with an error text naming the file and the reason, and leaves the
// processor as it was.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

namespace qndl {

struct Preset;

// The index of `name` among `names`: an exact match, else the only match
// that ignores case; -1 when there is none (or more than one without case).
int findName(const std::vector<std::string>& names, const std::string& name);

// The names of the processor's programs, in program order (UTF-8).
std::vector<std::string> programNames(juce::AudioProcessor& processor);

// The program named `name`: an exact match, else the only match that
// ignores case; -1 when there is none (or more than one without case).
int findProgram(juce::AudioProcessor& processor, const std::string& name);

// The presets of the processor's whole library in the order its preset
// manager shows them (by instrument, then as stored), when the processor
// has one (the plug-in's own, through its editor side); empty for any
// other processor. Good until the library next refreshes.
std::vector<const Preset*> libraryPresets(juce::AudioProcessor& processor);
// The library preset named `name` (matched as findName does), or null.
const Preset* findLibraryPreset(juce::AudioProcessor& processor, const std::string& name);
// Gives the preset to the processor as its current program.
[[nodiscard]] bool loadPresetIntoProcessor(juce::AudioProcessor& processor, const Preset& preset,
                                           std::string& error);

// Reads the FXP file at `path` and gives it to the processor as its current
// program.
[[nodiscard]] bool loadFxpIntoProcessor(juce::AudioProcessor& processor, const std::string& path, std::string& error);

}  // namespace qndl
