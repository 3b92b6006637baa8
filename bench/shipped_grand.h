// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmarks' world for the shipped instrument: JUCE's message manager
// on the calling thread, the build's own bundle (its resource store and
// signed data files) and scratch user folders, so the processor
// (createLumoProcessor) plays the concert grand with its default preset
// "Concert", as lumo-render and the plug-ins do; and the speed pieces kept
// in tests/data (tools/demo_midi/test_pieces.h), with the demo.
//
// Threads: the benchmark's own (the host's message thread)
//
//     const bench::ShippedGrand world;
//     auto processor = createLumoProcessor();
//     const std::string midi = bench::pieceFile(0);   // speed_counterpoint.mid
#pragma once

#include "bas/thread_role.h"
#include "formats/bundle_paths.h"
#include "tests/support/test_support.h"

#include <juce_events/juce_events.h>

#include <ctime>
#include <string>

namespace qndl::bench {

// Arguments of the pieces' rows: 0..2 the speed pieces, 3 the demo.
inline constexpr const char* kPieceNames[] = {"counterpoint", "pedalled", "repeated", "demo"};

inline std::string pieceFile(int piece) {
    if (piece == 3) return LUMO_DEMO_MIDI;
    return std::string(LUMO_TESTS_DATA_DIR) + "/speed_" + kPieceNames[piece] + ".mid";
}

class ShippedGrand {
public:
    ShippedGrand() { setCurrentThreadRole(ThreadRole::kMessage); }

private:
    juce::ScopedJuceInitialiser_GUI juce_;
    test::ScratchDir scratch_;
    test::ScopedEnv bundle_{kBundleFolderVariable, LUMO_BUILT_BUNDLE_FOLDER};
    test::ScopedEnv config_{"XDG_CONFIG_HOME", (scratch_.path() + "/config").c_str()};
    test::ScopedEnv userData_{"LUMO_USER_DATA_DIR", (scratch_.path() + "/user").c_str()};
    test::ScopedEnv systemData_{"LUMO_SYSTEM_DATA_DIR", (scratch_.path() + "/system").c_str()};
};

// Processor time of the whole process (s): every thread's work counts, and
// a loaded machine's waits do not.
inline double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

}  // namespace qndl::bench
