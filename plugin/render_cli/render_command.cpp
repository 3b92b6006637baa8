// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/render_cli/render_command.h"

#include "bas/timing.h"
#include "plugin/render_cli/audio_file_output.h"
#include "plugin/render_cli/midi_file_events.h"
#include "plugin/render_cli/offline_host.h"
#include "plugin/render_cli/program_choice.h"
#include "plugin/render_cli/progress_bar.h"
#include "plugin/render_cli/render_options.h"
#include "plugin/render_cli/tail_rule.h"
#include "params/records/preset.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>

namespace qndl {
namespace {

// Carries a command line through to an exit status: the arguments are parsed first, then the usage
// is printed, the presets are listed or one MIDI file is rendered. A render goes through its
// stages in order: read the events, make the processor, choose its sound, set the channel layout,
// open the output, render into it, commit. The stages share one error string, and the first to
// fail ends the render through fail(). A failure while rendering or committing abandons the output
// file.
constexpr const char* kProgramName = "lumo-render";

// Returns the exit status so that a caller can report and leave in one statement.
int fail(RenderConsole& console, const std::string& what) {
    console.err << kProgramName << ": " << what << '\n' << std::flush;
    return kRenderExitFailed;
}

// Turns both ways a factory can fail, a null result and a std::exception, into a null return with
// `error` set, so callers need one test. Exceptions of other types pass through.
std::unique_ptr<juce::AudioProcessor> makeProcessor(const ProcessorFactory& factory, std::string& error) {
    try {
        std::unique_ptr<juce::AudioProcessor> processor = factory();
        if (processor == nullptr) {
            error = "the instrument could not be created";
        }
        return processor;
    } catch (const std::exception& e) {
        error = std::string("the instrument could not be created: ") + e.what();
        return nullptr;
    }
}

// Chooses the program or loads the FXP file; returns the sound's name for
// the summary, or nothing with `error` set.
std::optional<std::string> chooseSound(juce::AudioProcessor& processor, const RenderOptions& o, std::string& error) {
    if (o.fxpPath) {
        if (!loadFxpIntoProcessor(processor, *o.fxpPath, error)) {
            return std::nullopt;
        }
        return "FXP file \"" + *o.fxpPath + "\"";
    }
    int program = 0;
    if (o.presetName) {
        // A program wins over a library preset of the same name, since the library is searched
        // only when this gives a negative index.
        program = findProgram(processor, *o.presetName);
        if (program < 0) {
            // Beyond the host's programs: any preset of the library.
            const Preset* preset = findLibraryPreset(processor, *o.presetName);
            if (preset == nullptr) {
                error = "unknown preset \"" + *o.presetName + "\" (lumo-render --list-presets lists them)";
                return std::nullopt;
            }
            std::string reason;
            if (!loadPresetIntoProcessor(processor, *preset, reason)) {
                error = "cannot use the preset \"" + *o.presetName + "\": " + reason;
                return std::nullopt;
            }
            // Leaves here because `program` is still negative and must not reach
            // setCurrentProgram() below.
            return "preset \"" + preset->info.name + "\"";
        }
    }
    // Without --preset the index is 0, so this holds for a processor that reports no programs; it
    // then keeps the sound it was made with.
    if (processor.getNumPrograms() <= program) {
        return "the instrument's own sound";
    }
    processor.setCurrentProgram(program);
    const std::string name = processor.getProgramName(program).toStdString();
    // A nameless program is given by its number counted from 1: index 0 reads "program 1".
    return name.empty() ? "program " + std::to_string(program + 1) : "preset \"" + name + "\"";
}

std::string summaryLine(const RenderOptions& o, const std::string& sound, double audioSeconds,
                        double elapsedSeconds) {
    // The floor keeps a clock reading of zero from dividing by zero. 10 s of audio rendered in 0.5
    // s gives a factor of 20.0.
    const double factor = audioSeconds / std::max(elapsedSeconds, 1e-6);
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, "%.3f s of audio, %d channels, %d Hz, %s %s, in %.2f s (real-time factor %.1f)",
                  audioSeconds, o.channels, o.sampleRate, sampleFormatText(o.sampleFormat).c_str(),
                  o.fileKind == AudioFileKind::kFlac ? "FLAC" : "WAV", elapsedSeconds, factor);
    return "rendered \"" + o.inputPath + "\" with " + sound + " to \"" + o.outputPath + "\": " + numbers;
}

bool playsNotes(const MidiFileEvents& events) {
    for (const TimedMidiEvent& e : events.events) {
        // The low four bits of the status byte are the channel, so 0x93 masks to 0x90, a note-on.
        // A note-on with velocity 0 means note-off and does not count. The size test comes first
        // because it guards the reads of bytes 0 and 2.
        if (e.bytes.size() >= 3 && (e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0) {
            return true;
        }
    }
    return false;
}

int listPresets(const ProcessorFactory& factory, RenderConsole& console) {
    std::string error;
    std::unique_ptr<juce::AudioProcessor> processor = makeProcessor(factory, error);
    if (processor == nullptr) {
        return fail(console, error);
    }
    // The whole library where the processor has one, else its programs.
    const std::vector<const Preset*> presets = libraryPresets(*processor);
    if (presets.empty()) {
        for (const std::string& name : programNames(*processor)) {
            console.out << name << '\n';
        }
    }
    // Prints nothing when the library is empty, so just one of the two loops gives output.
    for (const Preset* preset : presets) {
        console.out << preset->info.name << '\n';
    }
    console.out << std::flush;
    return kRenderExitDone;
}

int render(const RenderOptions& o, const ProcessorFactory& factory, RenderConsole& console) {
    std::string error;
    MidiFileEvents events;
    if (!readMidiFileEvents(o.inputPath, events, error)) {
        return fail(console, error);
    }
    std::unique_ptr<juce::AudioProcessor> processor = makeProcessor(factory, error);
    if (processor == nullptr) {
        return fail(console, error);
    }
    const std::optional<std::string> sound = chooseSound(*processor, o, error);
    juce::AudioChannelSet layout;
    // `sound` is tested first: when it is empty the layout call is skipped, and `error` keeps the
    // reason chooseSound() gave.
    if (!sound || !setOutputLayout(*processor, o.channels, layout, error)) {
        return fail(console, error);
    }
    AudioFileOutput output;
    // Opened only once the input, the sound and the layout are settled, so a mistake in those
    // never touches the output path. It needs the layout that setOutputLayout() filled in.
    if (!output.open(o.outputPath, o.fileKind, o.sampleFormat, o.sampleRate, layout, error)) {
        return fail(console, error);
    }
    std::optional<ProgressBar> bar;
    if (console.errIsTerminal && !o.quiet) {
        bar.emplace(console.err);
    }
    const OfflineHostSettings settings{static_cast<double>(o.sampleRate), o.blockSize, o.maxTailSeconds};
    OfflineRenderResult result;
    Stopwatch clock;
    clock.start();
    const bool rendered = renderOffline(
        *processor, events, settings,
        [&output](const float* const* channels, int n, std::string& e) { return output.write(channels, n, e); },
        [&bar, &console](double done, double last) {
            if (bar) {
                bar->update(done, last);
            }
            // Returning false asks the render to stop. The flag is polled here and carries no
            // other data with it, so a relaxed load is enough.
            return console.interrupted == nullptr || !console.interrupted->load(std::memory_order_relaxed);
        },
        result, error);
    clock.stop();
    if (bar) {
        // Ends the bar before anything below writes to the same error stream.
        bar->finish();
    }
    // commit() runs only after a complete render; if either step fails, the output is abandoned
    // before the error is reported.
    if (!rendered || !output.commit(error)) {
        output.abandon();
        return fail(console, error);
    }
    // Uses the level at which the tail rule calls a sample quiet. The warnings appear even with
    // --quiet and leave the exit status at done.
    if (result.peak < kTailSilenceLevel && playsNotes(events)) {
        console.err << kProgramName << ": warning: \"" << o.outputPath
                    << "\" is silent although the MIDI file plays notes; the instrument did not sound\n";
    }
    if (result.nonFiniteSamples > 0) {
        console.err << kProgramName << ": warning: the instrument gave " << result.nonFiniteSamples
                    << " samples that were not numbers; they were written as silence\n";
    }
    if (!o.quiet) {
        // The cast makes the division a floating-point one: 66150 samples at 44100 Hz are 1.5 s.
        console.out << summaryLine(o, *sound, static_cast<double>(result.samples) / o.sampleRate,
                                   clock.totalSeconds())
                    << '\n'
                    << std::flush;
    }
    return kRenderExitDone;
}

}  // namespace

int runRenderCommand(const std::vector<std::string>& args, const ProcessorFactory& factory, RenderConsole& console) {
    // Parsing comes before any use of the factory, so a usage error or --help never creates an
    // instrument.
    const ParsedRenderOptions parsed = parseRenderOptions(args);
    if (!parsed.ok()) {
        console.err << kProgramName << ": " << parsed.error << '\n' << renderUsageText() << std::flush;
        return kRenderExitUsage;
    }
    const RenderOptions& o = parsed.options;
    if (o.help) {
        console.out << renderUsageText() << std::flush;
        return kRenderExitDone;
    }
    return o.listPresets ? listPresets(factory, console) : render(o, factory, console);
}

}  // namespace qndl
