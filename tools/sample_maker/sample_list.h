// SPDX-License-Identifier: GPL-3.0-or-later
// The list of recorded samples an instrument names, one line each:
//   <kind 0..3> <index> <rate Hz> <channels 1..2> <length s> <what it is>
// Kind 0 is a per-note attack recording addressed by its MIDI key (the
// index); kinds 1, 2 and 3 are the fixed samples of the set (the shared
// recording played on key release, the pedal-down noise and the pedal-up
// noise), index 0. Fields are separated by blanks or tabs; "#" lines and
// empty lines are ignored. A line "body <name>" makes the samples listed
// after it sound through that instrument's body (sample_models.h names
// them; "grand" until one is given). A line "exciter <name>" likewise
// names what sets the sounds after it going: "hammer" (a piano action's
// hammer, key and dampers, until one is given) for every kind, "tangent"
// (a clavinet's tangent) in the attack recordings, "mallet" (a mallet
// striking a bar) for attack recordings only, "damper-bar" (a
// pedal-lifted felt bar under every bar) for the fixed samples only,
// "plectrum" (a harpsichord's jack and quill) for the attack recordings
// and the key release.
//
// Failures: false with the line number and the reason.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qndl {

struct SampleListEntry {
    int32_t kind = 0;
    int32_t index = 0;
    int32_t sampleRate = 44100;
    int32_t channels = 1;
    double seconds = 0.0;
    std::string what;
    std::string body = "grand";  // the body modes the sound passes through
    std::string exciter = "hammer";  // what sets the sound going

    // Frames of the stated length at the stated rate (rounded).
    int32_t frames() const;
};

bool parseSampleList(const std::string& text, std::vector<SampleListEntry>& entries, std::string& error);
// The list of a file; also false when the file does not read.
bool readSampleListFile(const std::string& path, std::vector<SampleListEntry>& entries, std::string& error);

}  // namespace qndl
