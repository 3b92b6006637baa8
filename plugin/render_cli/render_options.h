// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of lumo-render: what it asks for, read and checked as a
// whole before anything is opened.
//
//   lumo-render [options] INPUT.mid OUTPUT.wav|OUTPUT.flac
//   --preset NAME   program or library preset of that name (default: the first program)
//   --fxp FILE      FXP program file loaded into the current program
//   --rate HZ       sample rate, 8000 to 384000 (default 44100)
//   --block N       host block size in samples, 1 to 65536 (default 256)
//   --channels 2|5  output channels (default 2)
//   --bits 16|24|32f  sample format (default 24; FLAC holds 16 or 24)
//   --tail S        render after the last event until the output stays
//                   below -90 dBFS for 0.5 s, at most S seconds (0 to
//                   3600, default 8)
//   --list-presets  print every preset name, render nothing
//   --quiet         no progress bar and no summary line
//   --help          print the usage
// Options take their value as the next word or after "=". The output's
// extension (".wav" or ".flac", any case) chooses the file type.
//
// Threads: message (the renderer runs, writes and reports on its main thread)
//
// Failure: a command line that cannot be used gives an error text (one
// line, without the program name) and the options as far as they were read.
#pragma once

#include "plugin/render_tail.h"

#include <optional>
#include <string>
#include <vector>

namespace qndl {

enum class AudioFileKind { kWav, kFlac };
enum class SampleFormat { kInt16, kInt24, kFloat32 };

struct RenderOptions {
    std::string inputPath;
    std::string outputPath;
    std::optional<std::string> presetName;
    std::optional<std::string> fxpPath;
    int sampleRate = 44100;
    int blockSize = 256;
    int channels = 2;
    SampleFormat sampleFormat = SampleFormat::kInt24;
    AudioFileKind fileKind = AudioFileKind::kWav;
    double maxTailSeconds = kLongestTailSeconds;
    bool listPresets = false;
    bool quiet = false;
    bool help = false;
};

struct ParsedRenderOptions {
    RenderOptions options;
    std::string error;  // empty when the command line can be used
    bool ok() const { return error.empty(); }
};

// Reads the arguments after the program's name.
ParsedRenderOptions parseRenderOptions(const std::vector<std::string>& args);

// The usage text (several lines, ending with a newline).
std::string renderUsageText();

// Bits per sample of a format (16, 24 or 32) and its text ("16-bit",
// "24-bit", "32-bit float").
int bitsPerSample(SampleFormat format);
std::string sampleFormatText(SampleFormat format);

}  // namespace qndl

