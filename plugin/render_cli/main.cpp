// SPDX-License-Identifier: GPL-3.0-or-later
// lumo-render: renders a MIDI file into an audio file through the
// plug-in's own processor (plugin/render_cli/render_command.h).
#include "bas/thread_role.h"
#include "plugin/processor.h"
#include "plugin/render_cli/render_command.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdlib>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

std::atomic<bool> interrupted{false};

extern "C" void stopRendering(int) { interrupted.store(true, std::memory_order_relaxed); }

}  // namespace

int main(int argc, char* argv[]) {
    // Ctrl-C and a polite kill end the render cleanly, without a partial file.
    std::signal(SIGINT, stopRendering);
    std::signal(SIGTERM, stopRendering);
    // The renderer draws nothing, so it keeps off every X server: the
    // toolkit would open DISPLAY (or ":0" when it is unset), and a server
    // that goes away in the middle of a render would end the process. A
    // display name no server can have leaves it without one, as on a
    // machine without X.
    setenv("DISPLAY", ":no-display", 1);
    // This thread is the host's message thread; JUCE's message manager
    // belongs to it.
    const juce::ScopedJuceInitialiser_GUI juce;
    qndl::setCurrentThreadRole(qndl::ThreadRole::kMessage);
    const std::vector<std::string> args(argv + 1, argv + argc);
    qndl::RenderConsole console{std::cout, std::cerr, isatty(STDERR_FILENO) == 1, &interrupted};
    const qndl::ProcessorFactory factory = [] {
        return std::unique_ptr<juce::AudioProcessor>(qndl::createLumoProcessor());
    };
    return qndl::runRenderCommand(args, factory, console);
}
