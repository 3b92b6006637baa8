// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/jack_midi_player/midi_schedule.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace qndl {

// Turns a MIDI file into one time-ordered list of short messages placed on sample frames. A path
// is resolved and parsed by loadMidiSchedule, which hands the result to midiSchedule; that
// converts ticks to seconds, gathers and sorts the tracks' events, then appends the channel
// releases. A failed open or parse sets the error text and returns an empty schedule before any
// conversion.
MidiSchedule midiSchedule(const juce::MidiFile& source, double sampleRate) {
    juce::MidiFile file(source);
    // Needs the tempo events still in the tracks, since the loop below drops them. At 48000 Hz an
    // event at 0.5 s lands on frame 24000.
    file.convertTimestampTicksToSeconds();
    MidiSchedule schedule;
    std::uint16_t channelsUsed = 0;
    for (int t = 0; t < file.getNumTracks(); ++t) {
        for (const juce::MidiMessageSequence::MidiEventHolder* held : *file.getTrack(t)) {
            const juce::MidiMessage& m = held->message;
            const int size = m.getRawDataSize();
            // The size limit also keeps the copy within the three bytes of an event.
            if (m.isMetaEvent() || m.isSysEx() || size < 1 || size > 3) continue;
            ScheduledMidi e;
            e.frame = static_cast<std::int64_t>(std::llround(std::max(0.0, m.getTimeStamp()) * sampleRate));
            std::copy(m.getRawData(), m.getRawData() + size, e.bytes);
            e.size = static_cast<std::uint8_t>(size);
            schedule.events.push_back(e);
            if (m.getChannel() > 0) channelsUsed |= static_cast<std::uint16_t>(1u << (m.getChannel() - 1));
            if (m.isNoteOn()) ++schedule.notes;
        }
    }
    // Tracks merged in time order; at one frame a track's own order holds.
    std::stable_sort(schedule.events.begin(), schedule.events.end(),
                     [](const ScheduledMidi& a, const ScheduledMidi& b) { return a.frame < b.frame; });
    schedule.lengthFrames = schedule.events.empty() ? 0 : schedule.events.back().frame;
    for (int c = 0; c < 16; ++c) {
        if ((channelsUsed & (1u << c)) == 0) continue;
        // Added after the sort, so they follow the piece's own events at the last frame. Pedals go
        // up before controller 123 (all notes off), which a held pedal could defer.
        for (std::uint8_t controller : {64, 66, 67, 123}) {
            ScheduledMidi e;
            e.frame = schedule.lengthFrames;
            e.bytes[0] = static_cast<std::uint8_t>(0xB0 | c);
            e.bytes[1] = controller;
            e.bytes[2] = 0;
            e.size = 3;
            schedule.events.push_back(e);
        }
    }
    return schedule;
}

MidiSchedule loadMidiSchedule(const std::string& path, double sampleRate, std::string& error) {
    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(path.c_str()));
    juce::FileInputStream in(file);
    if (!in.openedOk()) {
        error = "cannot open " + path;
        return {};
    }
    juce::MidiFile midi;
    if (!midi.readFrom(in, true)) {
        error = path + " is not a MIDI file";
        return {};
    }
    return midiSchedule(midi, sampleRate);
}

}  // namespace qndl
