// SPDX-License-Identifier: GPL-3.0-or-later
// The data-file writer's check of an instrument's attack recordings
// against its tone: at the hardest blow (the attack's velocity weight at
// its strongest end) the loudest sample of a key's attack recording,
// times the instrument's hammer-noise gain at that key (its own curve and
// table, the user's control at its default), may lie at most
// kMaxAttackOverToneDb above the note's string level (the instrument's
// amplitude norm, the peak of its normalised partials). Both pass the
// same volume and velocity gains in the engine, so the ratio is what a
// player hears at the onset.
//
// Units: dB; MIDI keys; samples as 16-bit sound.
// Threads: any (the build's tools).
// Failure: false with a message naming the instrument and the key.
#pragma once

#include "tools/data_file_writer/data_file_writer.h"

#include <string>

namespace qndl {

inline constexpr double kMaxAttackOverToneDb = 6.0;

// The attack recording's peak at the hardest blow over the string level
// of the key, dB (-300 for silence or a zero norm).
double attackOverToneDb(const InstrumentData& data, int key, const DataFileSample& recording);

// Checks every attack recording of every instrument of the file whose
// sample set it names.
[[nodiscard]] bool checkAttackLevels(const DataFileSpec& fileSpec, std::string& error);

}  // namespace qndl
