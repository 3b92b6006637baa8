// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/plugin/render_fixture.h"

namespace qndl::test {

// Writes small MIDI files from lists of events and reads rendered audio back into memory, so that
// tests can state their input in ticks and check the result in samples. The two-note file is a
// fixed set of tracks passed through the general writer. The reader fills its facts from the
// file's header, sizes the buffer from them and then reads all samples.
void writeMidiFile(const std::string& path, int type, const std::vector<std::vector<TrackEvent>>& tracks) {
    juce::MidiFile file;
    file.setTicksPerQuarterNote(kTicksPerQuarter);
    for (const std::vector<TrackEvent>& track : tracks) {
        juce::MidiMessageSequence sequence;
        for (const TrackEvent& e : track) {
            sequence.addEvent(e.message, e.tick);
        }
        sequence.updateMatchedPairs();
        file.addTrack(sequence);
    }
    const juce::File target(juce::String::fromUTF8(path.c_str()));
    // JUCE's FileOutputStream continues at the end of an existing file, so an old one is removed
    // first.
    target.deleteFile();
    juce::FileOutputStream out(target);
    file.writeTo(out, type);
}

void writeTwoNoteFile(const std::string& path) {
    using M = juce::MidiMessage;
    // At 500000 us per quarter, 960 ticks last 1 s; after the tempo change 480 ticks do.
    writeMidiFile(path, 1,
                  {{{0, M::tempoMetaEvent(500000)}, {960, M::tempoMetaEvent(1000000)}},
                   {{0, M::noteOn(1, 60, uint8_t(100))},
                    {960, M::noteOff(1, 60)},
                    {1440, M::noteOn(1, 64, uint8_t(90))},
                    {1680, M::noteOff(1, 64)}},
                   {{480, M::controllerEvent(2, 64, 127)}, {1200, M::controllerEvent(2, 64, 0)}}});
}

AudioFileContents readAudioFile(const std::string& path) {
    AudioFileContents contents;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(
        formats.createReaderFor(juce::File(juce::String::fromUTF8(path.c_str()))));
    if (reader == nullptr) {
        // Leaves read false, which is how a caller learns that no reader could open the file.
        return contents;
    }
    contents.read = true;
    contents.sampleRate = reader->sampleRate;
    contents.channels = static_cast<int>(reader->numChannels);
    contents.bitsPerSample = static_cast<int>(reader->bitsPerSample);
    contents.floatingPoint = reader->usesFloatingPointData;
    contents.samples.setSize(contents.channels, static_cast<int>(reader->lengthInSamples));
    reader->read(&contents.samples, 0, static_cast<int>(reader->lengthInSamples), 0, true, true);
    return contents;
}

}  // namespace qndl::test
