// SPDX-License-Identifier: GPL-3.0-or-later
// A MIDI file as the live player sends it: every channel message of every
// track, on the file's tempo map, placed on sample frames at a given rate,
// in time order, followed by the release of every pedal and note on each
// channel used (so nothing sticks when playing stops early).
//
// Threads: any (built before playing; read-only while the player plays).
//
//     std::string error;
//     const MidiSchedule s = loadMidiSchedule("piece.mid", 48000.0, error);
//     for (const ScheduledMidi& e : s.events) send(e.frame, e.bytes, e.size);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace juce {
class MidiFile;
}

namespace qndl {

struct ScheduledMidi {
    std::int64_t frame = 0;  // from the start of the piece
    std::uint8_t bytes[3] = {0, 0, 0};
    std::uint8_t size = 0;
};

struct MidiSchedule {
    std::vector<ScheduledMidi> events;
    std::int64_t lengthFrames = 0;  // the last event's frame
    int notes = 0;                  // note ons
};

// The file's events; an empty schedule and a message in `error` when the
// file cannot be read.
MidiSchedule loadMidiSchedule(const std::string& path, double sampleRate, std::string& error);

// The same from a file already read (ticks still in the file's units).
MidiSchedule midiSchedule(const juce::MidiFile& file, double sampleRate);

}  // namespace qndl
