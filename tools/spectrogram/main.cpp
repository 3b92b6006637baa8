// SPDX-License-Identifier: GPL-3.0-or-later
// spectrogram: draws the spectrograms of audio files (for instance notes
// written by lumo-render) into one PNG picture, one panel per file, the
// channels summed to mono.
//   spectrogram [--seconds S] OUTPUT.png INPUT.wav[=TITLE] ...
// S is the span shown from the start of each file (1 s). Exit status 1
// when a file does not read or the picture cannot be written, 2 for a
// command line that cannot be used.
#include "tools/spectrogram/spectrogram_image.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

bool readMono(const std::string& path, qndl::SpectrogramPanel& panel) {
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(juce::File(path)));
    if (reader == nullptr || reader->numChannels < 1 || reader->lengthInSamples <= 0) return false;
    const int length = static_cast<int>(std::min<juce::int64>(reader->lengthInSamples, 1 << 26));
    juce::AudioBuffer<float> buffer(static_cast<int>(reader->numChannels), length);
    if (!reader->read(&buffer, 0, length, 0, true, true)) return false;
    panel.rate = reader->sampleRate;
    panel.samples.assign(static_cast<size_t>(length), 0.0f);
    const float share = 1.0f / static_cast<float>(buffer.getNumChannels());
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < length; ++i) panel.samples[static_cast<size_t>(i)] += share * buffer.getSample(c, i);
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: spectrogram [--seconds S] OUTPUT.png INPUT.wav[=TITLE] ...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    juce::ScopedJuceInitialiser_GUI juce;
    int arg = 1;
    double seconds = 1.0;
    if (arg + 1 < argc && std::string(argv[arg]) == "--seconds") {
        seconds = std::atof(argv[arg + 1]);
        arg += 2;
        if (!(seconds > 0.0 && seconds <= 600.0)) return usage();
    }
    if (argc - arg < 2) return usage();
    const std::string output = argv[arg++];
    std::vector<qndl::SpectrogramPanel> panels;
    for (; arg < argc; ++arg) {
        std::string input = argv[arg], title;
        const size_t eq = input.find('=');
        if (eq != std::string::npos) {
            title = input.substr(eq + 1);
            input = input.substr(0, eq);
        }
        qndl::SpectrogramPanel panel;
        panel.title = title.empty() ? juce::File(input).getFileName().toStdString() : title;
        if (!readMono(input, panel)) {
            std::fprintf(stderr, "spectrogram: cannot read the audio file \"%s\"\n", input.c_str());
            return 1;
        }
        panels.push_back(std::move(panel));
    }
    const juce::Image picture = qndl::drawSpectrograms(panels, seconds);
    juce::File file(output);
    file.deleteFile();
    std::unique_ptr<juce::FileOutputStream> stream(file.createOutputStream());
    juce::PNGImageFormat png;
    if (stream == nullptr || !png.writeImageToStream(picture, *stream)) {
        std::fprintf(stderr, "spectrogram: cannot write the picture \"%s\"\n", output.c_str());
        return 1;
    }
    return 0;
}
