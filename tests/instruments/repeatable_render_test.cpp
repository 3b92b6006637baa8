// SPDX-License-Identifier: GPL-3.0-or-later
// One piece through the processor comes out the same every time: from two
// instances, from a second bounce of one instance, and after another
// program and back. Every random variation (the strings' coupling, the
// resonators' spread, a note's detunes and phases, the velocity dither)
// comes from the engine's own streams, not from whatever the process drew
// before.
#include "plugin/processor.h"
#include "plugin/render_cli/midi_file_events.h"
#include "plugin/render_cli/program_choice.h"
#include "tests/instruments/rig/player_rig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace qndl {
namespace {

using test::PlayerRig;
using test::PlayerTake;

constexpr double kPieceSeconds = 6.0;
constexpr double kRenderSeconds = 8.0;
// Long enough for any bounce to end on its tail.
constexpr double kRingOutSeconds = 30.0;

// The first seconds of the repeated-chords piece (restrikes, the pedal,
// many keys at once), cut short as a finished piece ends.
MidiFileEvents piece() {
    std::string error;
    const MidiFileEvents head = PlayerRig::openingOf("speed_repeated.mid", kPieceSeconds, error);
    EXPECT_TRUE(error.empty()) << error;
    return head;
}

void expectSameTake(const PlayerTake& a, const PlayerTake& b, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(a.rendered) << a.error;
    ASSERT_TRUE(b.rendered) << b.error;
    ASSERT_GT(a.peak(), 1e-3);
    EXPECT_TRUE(a.left == b.left && a.right == b.right);
}

TEST(RepeatableRender, APieceRendersTheSameEveryTime) {
    PlayerRig rig;
    const MidiFileEvents events = piece();
    ASSERT_GT(events.events.size(), 32u);
    std::string error;
    const auto first = rig.processorWith("Concert", error);
    ASSERT_NE(first, nullptr) << error;
    const PlayerTake take = rig.render(*first, events, kRenderSeconds);

    // Another instance, with other draws of the process's generator between.
    for (int i = 0; i < 1000; ++i) (void)std::rand();
    const auto second = rig.processorWith("Concert", error);
    ASSERT_NE(second, nullptr) << error;
    expectSameTake(take, rig.render(*second, events, kRenderSeconds), "another instance");
    expectSameTake(take, rig.render(*first, events, kRenderSeconds), "a second bounce");

    const int concert = findProgram(*first, "Concert"), upright = findProgram(*first, "Upright");
    ASSERT_GE(upright, 0);
    first->setCurrentProgram(upright);
    (void)rig.render(*first, events, kRingOutSeconds);
    first->setCurrentProgram(concert);
    expectSameTake(take, rig.render(*first, events, kRenderSeconds), "another program and back");
}

}  // namespace
}  // namespace qndl
