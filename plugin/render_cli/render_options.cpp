// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/render_cli/render_options.h"

#include <charconv>
#include <cmath>
#include <strings.h>

namespace qndl {
namespace {

// Turns the argument words into checked render options or one line of error text.
// parseRenderOptions() walks the words once, collects file names apart from options and hands each
// value to applyValue(), which checks it alone. Rules that link several words wait for
// checkWhole(), which runs after the last word because options and files may come in any order. An
// empty string means success throughout, and the first error ends the parse.
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 384000;
constexpr int kMaxBlock = 65536;
constexpr double kMaxTailSeconds = 3600.0;

// The whole text must be the number: "48000Hz" stops at the H and fails, as do a leading space or
// plus sign and a number too large for int. `value` may have been changed even when this returns
// false.
bool parseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

bool parseSeconds(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars also reads "inf" and "nan". A NaN has to be refused here, because it would pass
    // both range comparisons in applyValue().
    return ec == std::errc() && ptr == end && !text.empty() && std::isfinite(value);
}

bool endsWithNoCase(const std::string& text, const char* suffix) {
    const std::string s(suffix);
    // The strict size test asks for at least one character before the suffix, so ".wav" alone does
    // not match, and it keeps the pointer inside the text. For "a.WAV" the comparison starts at
    // offset 1.
    return text.size() > s.size() && strcasecmp(text.c_str() + text.size() - s.size(), suffix) == 0;
}

// Options that take a value.
bool takesValue(const std::string& name) {
    // Keep in step with the branches of applyValue(): a name listed only here would have its value
    // accepted and dropped.
    static const char* const kNames[] = {"--preset", "--fxp", "--rate", "--block", "--channels", "--bits", "--tail"};
    for (const char* n : kNames) {
        if (name == n) {
            return true;
        }
    }
    return false;
}

// Returns the error text, or an empty string when the value was taken. A number is stored before
// its range is checked, so after an error the options may hold a value out of range.
std::string applyValue(RenderOptions& o, const std::string& name, const std::string& value) {
    if (name == "--preset") {
        if (value.empty()) {
            return "--preset needs a name";
        }
        o.presetName = value;
    } else if (name == "--fxp") {
        if (value.empty()) {
            return "--fxp needs a file";
        }
        o.fxpPath = value;
    } else if (name == "--rate") {
        if (!parseInt(value, o.sampleRate) || o.sampleRate < kMinRate || o.sampleRate > kMaxRate) {
            return "--rate takes a whole number of Hz from 8000 to 384000, not \"" + value + "\"";
        }
    } else if (name == "--block") {
        if (!parseInt(value, o.blockSize) || o.blockSize < 1 || o.blockSize > kMaxBlock) {
            return "--block takes a number of samples from 1 to 65536, not \"" + value + "\"";
        }
    } else if (name == "--channels") {
        if (!parseInt(value, o.channels) || (o.channels != 2 && o.channels != 5)) {
            return "--channels takes 2 or 5, not \"" + value + "\"";
        }
    } else if (name == "--bits") {
        // Compared as text because "32f" is not a number; a plain "32" is refused.
        if (value == "16") {
            o.sampleFormat = SampleFormat::kInt16;
        } else if (value == "24") {
            o.sampleFormat = SampleFormat::kInt24;
        } else if (value == "32f") {
            o.sampleFormat = SampleFormat::kFloat32;
        } else {
            return "--bits takes 16, 24 or 32f, not \"" + value + "\"";
        }
    } else if (name == "--tail") {
        if (!parseSeconds(value, o.maxTailSeconds) || o.maxTailSeconds < 0.0 || o.maxTailSeconds > kMaxTailSeconds) {
            return "--tail takes seconds from 0 to 3600, not \"" + value + "\"";
        }
    }
    return std::string();
}

// Checks what only the whole command line shows.
std::string checkWhole(RenderOptions& o, const std::vector<std::string>& files) {
    // Help needs no files and skips the checks below, though an option error met during the walk
    // is still reported.
    if (o.help) {
        return std::string();
    }
    if (o.listPresets) {
        return files.empty() ? std::string() : "--list-presets takes no files";
    }
    if (files.size() != 2) {
        return files.size() < 2 ? "needs a MIDI file and an output file" : "takes one MIDI file and one output file";
    }
    o.inputPath = files[0];
    o.outputPath = files[1];
    if (endsWithNoCase(o.outputPath, ".wav")) {
        o.fileKind = AudioFileKind::kWav;
    } else if (endsWithNoCase(o.outputPath, ".flac")) {
        o.fileKind = AudioFileKind::kFlac;
    } else {
        return "the output file must end in .wav or .flac: \"" + o.outputPath + "\"";
    }
    // Can be decided only here: --bits may stand before or after the output name that sets the
    // file type.
    if (o.fileKind == AudioFileKind::kFlac && o.sampleFormat == SampleFormat::kFloat32) {
        return "FLAC holds 16 or 24 bits, not 32f";
    }
    if (o.presetName && o.fxpPath) {
        return "give --preset or --fxp, not both";
    }
    return std::string();
}

}  // namespace

ParsedRenderOptions parseRenderOptions(const std::vector<std::string>& args) {
    ParsedRenderOptions result;
    RenderOptions& o = result.options;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty word count as file names. After "--" every word does, even a
        // second "--", which lets a file name begin with a dash.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const size_t equals = arg.find('=');
        // Cuts at the first "=", so "--preset=a=b" gives the value "a=b". Without one, `equals` is
        // npos and substr() returns the whole word.
        const std::string name = arg.substr(0, equals);
        if (takesValue(name)) {
            std::string value;
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                // Takes the next word whatever it looks like and steps over it, so "--tail -1"
                // reaches the range check instead of being read as an option.
                value = args[++i];
            } else {
                result.error = name + " needs a value";
                return result;
            }
            result.error = applyValue(o, name, value);
        } else if (equals != std::string::npos) {
            // Refuses a flag written with a value, such as "--quiet=1".
            result.error = name + " takes no value";
        } else if (name == "--list-presets") {
            o.listPresets = true;
        } else if (name == "--quiet") {
            o.quiet = true;
        } else if (name == "--help" || name == "-h") {
            o.help = true;
        } else {
            result.error = "unknown option " + arg;
        }
        if (!result.error.empty()) {
            return result;
        }
    }
    result.error = checkWhole(o, files);
    return result;
}

// The ranges and defaults are written out by hand; change them together with the constants above,
// the messages in applyValue() and the defaults in RenderOptions.
std::string renderUsageText() {
    return "usage: lumo-render [options] INPUT.mid OUTPUT.wav|OUTPUT.flac\n"
           "       lumo-render --list-presets\n"
           "Renders a MIDI file (type 0 or 1) through the instrument into an audio file.\n"
           "  --preset NAME     the program or library preset of that name (default: the first)\n"
           "  --fxp FILE        load an FXP program file\n"
           "  --rate HZ         sample rate, 8000 to 384000 (default 44100)\n"
           "  --block N         block size in samples, 1 to 65536 (default 256)\n"
           "  --channels 2|5    output channels (default 2)\n"
           "  --bits 16|24|32f  sample format (default 24; FLAC: 16 or 24)\n"
           "  --tail S          after the last event, render until 0.5 s below -90 dBFS,\n"
           "                    at most S seconds (default 8)\n"
           "  --list-presets    print the names of every preset\n"
           "  --quiet           no progress bar, no summary line\n"
           "Exit status: 0 done, 1 a file or the instrument failed, 2 a usage error.\n";
}

int bitsPerSample(SampleFormat format) {
    switch (format) {
        case SampleFormat::kInt16: return 16;
        case SampleFormat::kInt24: return 24;
        case SampleFormat::kFloat32: return 32;
    }
    // Reached only by a value outside the three enumerators.
    return 24;
}

std::string sampleFormatText(SampleFormat format) {
    // Float is named in words because the bit count alone would read like an integer format.
    return format == SampleFormat::kFloat32 ? std::string("32-bit float")
                                            : std::to_string(bitsPerSample(format)) + "-bit";
}

}  // namespace qndl
