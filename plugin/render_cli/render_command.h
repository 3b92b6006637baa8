// SPDX-License-Identifier: GPL-3.0-or-later
// The lumo-render command as a function: reads the command line, the MIDI
// file and the chosen program, renders through the processor the factory
// makes (plugin/render_cli/offline_host.h) into the output file, and tells
// how it went. The executable is this function over the plug-in's own
// processor; the tests give it a small instrument of their own.
//
// Output: a progress bar on the error stream when it is a terminal (and
// not --quiet); at the end one line on the output stream: what was
// rendered, how long it took and the real-time factor (seconds of audio
// per second of rendering). --list-presets prints one preset name a line:
// the whole library where the processor has one, else its programs;
// --preset takes a program or any preset of that library by name.
// Every render starts the C library's random generator from one fixed
// seed, so the same arguments give the same file, also twice in one
// process. A render that stayed silent although the file plays notes, and
// samples that were not numbers (written as silence), get a warning line.
//
// Threads: message
// The caller's thread is the host's message thread.
//
// Failure: every failure is one line on the error stream,
// "lumo-render: <what>: <reason>", naming the file. Exit status 0 when the
// file was written, 1 when a file or the instrument failed (nothing is left
// at the output's name unless it was there before, unchanged), 2 for a
// command line that cannot be used (with the usage).
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace qndl {

inline constexpr int kRenderExitDone = 0;
inline constexpr int kRenderExitFailed = 1;
inline constexpr int kRenderExitUsage = 2;

using ProcessorFactory = std::function<std::unique_ptr<juce::AudioProcessor>()>;

struct RenderConsole {
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal = false;
    // Set (by a signal handler) to stop a render: it then fails as
    // "interrupted" and leaves no output.
    const std::atomic<bool>* interrupted = nullptr;
};

// Runs the command; `args` are the words after the program's name.
int runRenderCommand(const std::vector<std::string>& args, const ProcessorFactory& factory, RenderConsole& console);

}  // namespace qndl
