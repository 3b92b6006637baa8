// SPDX-License-Identifier: GPL-3.0-or-later
// Extra partial lists as the instrument recipes build them: the strings and
// bars that name none add none to any note (no second fundamental dying
// three times as fast on every key), and the electric pianos' bell, a real
// list, still reaches every note of theirs.
#include "tests/instruments/rig/instrument_rig.h"

#include <gtest/gtest.h>

#include <string>

namespace qndl {
namespace {

using test::InstrumentRig;
using test::RigSetup;

TEST(ExtraPartials, RecipesThatNameNoneAddNoneAndTheBellKeepsItsList) {
    const struct {
        const char* recipe;
        bool listed;
    } cases[] = {{"grand", false},       {"upright", false}, {"fortepiano", false}, {"harpsichord", false},
                 {"clavinet", false},    {"celesta", false}, {"vibraphone", false}, {"tine", true},
                 {"reed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recipe);
        RigSetup setup;
        setup.instrument = c.recipe;
        InstrumentRig rig(setup);
        ASSERT_TRUE(rig.built());
        int notes = 0, listed = 0;
        for (const NoteModel& note : rig.model().notes) {
            if (note.sharedParams == nullptr) continue;
            ++notes;
            if (!note.extraPartialRatios.empty()) ++listed;
        }
        ASSERT_GT(notes, 0);
        EXPECT_EQ(listed, c.listed ? notes : 0);
    }
}

}  // namespace
}  // namespace qndl
