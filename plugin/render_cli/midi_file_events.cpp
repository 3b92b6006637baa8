// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/render_cli/midi_file_events.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace qndl {

bool readMidiFileEvents(const std::string& path, MidiFileEvents& out, std::string& error) {
    out = MidiFileEvents();
    const juce::File file(juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(path.c_str())));
    if (file.isDirectory()) {
        error = "\"" + path + "\" is a folder, not a MIDI file";
        return false;
    }
    if (!file.existsAsFile()) {
        error = "cannot read the MIDI file \"" + path + "\": no such file";
        return false;
    }
    juce::FileInputStream stream(file);
    if (stream.failedToOpen()) {
        error = "cannot read the MIDI file \"" + path + "\": " + stream.getStatus().getErrorMessage().toStdString();
        return false;
    }
    juce::MidiFile midi;
    int fileType = 0;
    if (!midi.readFrom(stream, true, &fileType) || midi.getTimeFormat() == 0) {
        error = "cannot read the MIDI file \"" + path + "\": not a standard MIDI file, or damaged";
        return false;
    }
    midi.convertTimestampTicksToSeconds();
    for (int t = 0; t < midi.getNumTracks(); ++t) {
        const juce::MidiMessageSequence& track = *midi.getTrack(t);
        for (const juce::MidiMessageSequence::MidiEventHolder* holder : track) {
            const juce::MidiMessage& m = holder->message;
            if (m.isMetaEvent() || m.getRawDataSize() <= 0) {
                continue;
            }
            const uint8_t* data = m.getRawData();
            out.events.push_back({std::max(0.0, m.getTimeStamp()),
                                  std::vector<uint8_t>(data, data + m.getRawDataSize())});
        }
    }
    std::stable_sort(out.events.begin(), out.events.end(),
                     [](const TimedMidiEvent& a, const TimedMidiEvent& b) { return a.seconds < b.seconds; });
    out.fileType = fileType;
    return true;
}

int64_t eventSample(double seconds, double sampleRate) {
    return static_cast<int64_t>(std::llround(seconds * sampleRate));
}

}  // namespace qndl
