// SPDX-License-Identifier: GPL-3.0-or-later
// A standard MIDI file (type 0, 1 or 2, read by our own reader) as one list of
// timed events for a host: every channel message and system-exclusive
// message of every track, in time order, timed in seconds through the
// file's tempo map (or its SMPTE time format). Meta events (tempo, names,
// end of track) steer the timing but are not part of the list. A note
// struck again before its note-off gets a note-off just before the new
// note-on; a note left open at the end of the file stays open (the
// instrument lets it ring out).
//
// Times are seconds from the start of the file, never negative; events of
// equal time keep the order of their tracks, then of the file.
//
// Threads: message (the renderer runs, writes and reports on its main thread)
//
// Failure: a missing, unreadable or damaged file gives an error text
// naming the file and the reason, and an empty list. Damaged: a chunk or
// an event cut short, a time division of 0 (SMPTE with 0 ticks a frame or
// an unknown frame rate), a data byte above 127, a file above 64 MB. Every
// step is linear in the file's size (one pass over each track, over the
// tempo map, and over the note pairs) but the final sort.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qndl {

struct TimedMidiEvent {
    double seconds = 0.0;
    std::vector<uint8_t> bytes;
};

struct MidiFileEvents {
    std::vector<TimedMidiEvent> events;
    int fileType = 0;        // 0, 1 or 2 as the file says
    double lastEventSeconds() const { return events.empty() ? 0.0 : events.back().seconds; }
};

// Reads the file at `path`; false with `error` set on failure.
[[nodiscard]] bool readMidiFileEvents(const std::string& path, MidiFileEvents& out, std::string& error);

// Reads the bytes of a MIDI file; false with the reason ("a data byte above
// 127") and an empty list when they are no standard MIDI file.
[[nodiscard]] bool readMidiFileBytes(std::string_view bytes, MidiFileEvents& out, std::string& reason);

// The sample at which an event time falls at `sampleRate` (rounded to the
// nearest sample; a time that is not finite or not positive gives 0).
int64_t eventSample(double seconds, double sampleRate);

}  // namespace qndl
