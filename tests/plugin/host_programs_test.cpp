// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/host_programs.h"

#include "formats/programs_set.h"
#include "params/sync/all_user_params_record.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Drives the program calls a host makes and checks each outcome twice where it matters: through
// the same interface and in the live data beneath it. The three members are built in declaration
// order, each from the one before, so that order must stay. Every test gets a fresh fixture, so
// renames and program changes never carry over.
class HostProgramsTest : public ::testing::Test {
protected:
    std::string liveName() {
        // Held until the returned string has been built, so the name is read entirely under the
        // lock.
        AupLock lock(live, aup_level::kValues);
        return live.presetInfo().name;
    }
    static juce::String utf8(const char* text) { return juce::String::fromUTF8(text); }

    Aup live;
    ProgramsSet set{live};
    HostPrograms programs{set};
};

TEST_F(HostProgramsTest, RenamesCutByTheHostAndLengthLimits) {
    const juce::String longName = "Concert Grand Warm Soft Hall 1";  // 30 characters, a blank at 24
    ASSERT_TRUE(programs.changeProgramName(3, longName));
    struct Case {
        juce::String name;
        bool taken;
    };
    const juce::String umlauts = juce::String::repeatedString(utf8("\xC3\xBC"), 50);  // 100 bytes
    const Case cases[] = {
        {"Concert Grand Warm Soft", false},   // the host's cut, trailing blank removed
        {"Concert Grand Warm Soft ", true},
        {umlauts + "a", false},                // 101 bytes, 51 characters
        {umlauts, true},
        {"", false},
    };
    for (const Case& c : cases) {
        // An accepted case replaces the name, and the cut is judged against the current one: 24
        // characters less the trailing blank give the refused 23-character name.
        ASSERT_TRUE(programs.changeProgramName(3, longName));
        EXPECT_EQ(programs.changeProgramName(3, c.name), c.taken) << c.name;
        EXPECT_EQ(programs.getProgramName(3), c.taken ? c.name : longName) << c.name;
    }
    EXPECT_FALSE(programs.changeProgramName(32, "x"));
    EXPECT_FALSE(programs.changeProgramName(-1, "x"));
    EXPECT_EQ(programs.getProgramName(32), "");
    EXPECT_EQ(programs.getProgramName(-1), "");
}

TEST_F(HostProgramsTest, NamesAreUtf8BothWays) {
    // A hex escape runs on through every hex digit; it ends here only because g is not one.
    const juce::String name = utf8("Fl\xC3\xBCgel \xE2\x99\xAA");
    ASSERT_TRUE(programs.changeProgramName(0, name));
    // Compares raw bytes, so a conversion through another encoding would fail here.
    EXPECT_EQ(liveName(), "Fl\xC3\xBCgel \xE2\x99\xAA");
    EXPECT_EQ(programs.getProgramName(0), name);
}

TEST_F(HostProgramsTest, ProgramCalls) {
    EXPECT_EQ(programs.getNumPrograms(), 32);
    programs.setCurrentProgram(5);
    EXPECT_EQ(programs.getCurrentProgram(), 5);
    EXPECT_EQ(liveName(), "Program5");
    for (int ignored : {32, -1, 1000}) {
        programs.setCurrentProgram(ignored);
        EXPECT_EQ(programs.getCurrentProgram(), 5);
    }
}

TEST_F(HostProgramsTest, StateRoundTripAndDamagedStates) {
    ASSERT_TRUE(programs.changeProgramName(7, "Seven"));
    juce::MemoryBlock state;
    programs.getStateInformation(state);
    ASSERT_GT(state.getSize(), 20u);
    EXPECT_EQ(static_cast<const unsigned char*>(state.getData())[0], 0xA0);

    ASSERT_TRUE(programs.changeProgramName(7, "Changed"));
    EXPECT_TRUE(programs.setStateInformation(state.getData(), static_cast<int>(state.getSize())));
    EXPECT_EQ(programs.getProgramName(7), "Seven");

    // One program.
    juce::MemoryBlock one;
    // The single-program calls act on the current program, so 7 must be selected first; the last
    // check of the live name relies on it too.
    programs.setCurrentProgram(7);
    programs.getCurrentProgramStateInformation(one);
    ASSERT_TRUE(programs.changeProgramName(7, "Again"));
    EXPECT_TRUE(programs.setCurrentProgramStateInformation(one.getData(), static_cast<int>(one.getSize())));
    EXPECT_EQ(programs.getProgramName(7), "Seven");

    // A damaged chunk: refused, reported once, nothing changed.
    ASSERT_TRUE(programs.changeProgramName(7, "Kept"));
    juce::MemoryBlock damaged(state.getData(), state.getSize() - 3);
    // Created after the successful restores, so it counts only the three refusals below: a chunk
    // three bytes short, a negative size with good data, and an eight-byte piece.
    test::NoticeCapture notices;
    EXPECT_FALSE(programs.setStateInformation(damaged.getData(), static_cast<int>(damaged.getSize())));
    EXPECT_FALSE(programs.setStateInformation(state.getData(), -4));
    EXPECT_FALSE(programs.setCurrentProgramStateInformation(damaged.getData(), 8));
    ASSERT_EQ(notices.texts.size(), 3u);
    EXPECT_NE(notices.texts.front().find("invalid stream"), std::string::npos) << notices.texts.front();
    EXPECT_EQ(programs.getProgramName(7), "Kept");
    EXPECT_EQ(liveName(), "Kept");
}

}  // namespace
}  // namespace qndl
