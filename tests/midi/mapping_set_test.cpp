// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/mapping_set.h"

#include "params/table/param_table.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qndl {
namespace {

// Checks how a MIDI mapping set keeps its content, its order and its digest in step. Small
// builders turn a controller number and a parameter or command name into mappings, which the tests
// add, edit, sort and compare. A set that was edited goes through sortAndUpdateDigest before
// equals, which asserts that both digests are valid. Further tests cover the matching of events
// and actions, the sort order behind the digest, copies through a slot, and the assertions that
// end the process.
std::string hex(const std::array<uint8_t, 16>& digest) { return test::hexText(digest); }

// Channel 255 makes the message a pattern for the controller on any channel; a number from 0 to 15
// names one channel.
MidiMsg controller(int number, int channel = 255) { return MidiMsg(MidiMsg::Controller, number, 0, 7, channel); }

// The min and max allow two mappings that agree in event and parameter but still differ in
// content.
MidiMapping pedal(int cc, int param, float min = 0.0f, float max = 1.0f, int channel = 255) {
    return MidiMapping(controller(cc, channel),
                       MidiMappingActionData::makeSetParameter(ParamRef(static_cast<uint16_t>(param)), min, max));
}

MidiMapping command(const char* name, int cc) {
    return MidiMapping(controller(cc), MidiMappingActionData::makeNamed(name));
}

class MidiMappingSetTest : public testing::Test {
protected:
    // Lives as long as one test body, so every ParamRef there is made and compared while the table
    // exists.
    ParamTableHolder table_;
};

TEST_F(MidiMappingSetTest, NewSetsAreEqualWithTheDigestOfTheEmptyContent) {
    MidiMappingSet a;
    MidiMappingSet b;
    // A new set needs no sortAndUpdateDigest before its first equals.
    EXPECT_TRUE(a.isDigestValid());
    EXPECT_TRUE(a.equals(b));
    // As a 32-bit word, channel -1 is the FFFFFFFF in the digest input below.
    EXPECT_EQ(a.getChannel(), -1);
    EXPECT_EQ(a.getTranspose(), 0);
    EXPECT_EQ(a.size(), 0u);
    // MD5 of 01000000 FFFFFFFF 00000000 00000000.
    EXPECT_EQ(hex(a.getDigest()), "938ef0915589fe9097d8239b6064cad7");
}

TEST_F(MidiMappingSetTest, DigestOfOneMappingIsThatOfItsFilePayload) {
    MidiMappingSet set;
    set.addMapping(pedal(64, 1), false);
    set.sortAndUpdateDigest();
    // A fixed digest pins the serialized bytes too: a changed layout fails here even if sets still
    // compare equal among themselves.
    EXPECT_EQ(hex(set.getDigest()), "48754816aaa4a225cd08d215d9862b3e");
}

TEST_F(MidiMappingSetTest, InsertionOrderDoesNotMatterButTheNameDoes) {
    MidiMappingSet a;
    MidiMappingSet b;
    a.addMapping(pedal(64, 1), false);
    a.addMapping(command("Undo", 20), false);
    a.addMapping(pedal(66, 3), false);
    // The same three mappings in reverse order; the sort must bring both sets to one order before
    // they are hashed.
    b.addMapping(pedal(66, 3), false);
    b.addMapping(command("Undo", 20), false);
    b.addMapping(pedal(64, 1), false);
    a.sortAndUpdateDigest();
    b.sortAndUpdateDigest();
    EXPECT_TRUE(a.equals(b));
    MidiMappingSet::Digest before = b.getDigest();
    // The name is outside the digest but part of equals. Renaming also leaves the digest valid, or
    // the equals below would assert.
    b.setName("Other");
    EXPECT_EQ(b.getDigest(), before);
    EXPECT_FALSE(a.equals(b));
}

TEST_F(MidiMappingSetTest, EveryContentChangeChangesTheDigest) {
    MidiMappingSet base;
    base.addMapping(pedal(64, 1), false);
    base.sortAndUpdateDigest();
    // Each edit works on its own copy of base, so the edits cannot add up. The digest is renewed
    // afterwards because an edit may have cleared it.
    auto changed = [&](auto edit) {
        MidiMappingSet copy = base;
        edit(copy);
        copy.sortAndUpdateDigest();
        return copy.getDigest() != base.getDigest();
    };
    EXPECT_TRUE(changed([](MidiMappingSet& s) { s.setChannel(3); }));
    EXPECT_TRUE(changed([](MidiMappingSet& s) { s.setTranspose(-12); }));
    EXPECT_TRUE(changed([](MidiMappingSet& s) { s.setMapping(0, pedal(65, 1)); }));
    // Only the maximum differs, 0.5 against 1, so the value range counts as content.
    EXPECT_TRUE(changed([](MidiMappingSet& s) { s.setMapping(0, pedal(64, 1, 0.0f, 0.5f)); }));
    EXPECT_FALSE(changed([](MidiMappingSet& s) { s.setName("x"); }));
}

TEST_F(MidiMappingSetTest, EditsClearTheDigestExceptOutOfRangeSetMapping) {
    MidiMappingSet set;
    set.addMapping(pedal(64, 1), false);
    EXPECT_FALSE(set.isDigestValid());
    set.sortAndUpdateDigest();
    // Index 5 is past the single mapping, and the call leaves the digest valid.
    set.setMapping(5, pedal(1, 2));
    EXPECT_TRUE(set.isDigestValid());
    // Here the digest is cleared although index 7 holds nothing to remove, so a caller has to
    // renew it after this call in either case.
    set.removeMappingAt(7);
    EXPECT_FALSE(set.isDigestValid());
    // Leaves a valid digest behind without a separate sortAndUpdateDigest.
    set.setTranspose(2);
    EXPECT_TRUE(set.isDigestValid());
    // No mapping uses controller 99, yet the digest is cleared, as with the removal by index
    // above.
    set.removeMappingsForEvent(controller(99));
    EXPECT_FALSE(set.isDigestValid());
}

TEST_F(MidiMappingSetTest, AddMappingReplacesTheFirstMatchedEventOnlyWhenAsked) {
    MidiMappingSet set;
    set.addMapping(pedal(64, 1, 0, 1, 2), false);
    set.addMapping(pedal(64, 1, 0, 1, 5), false);
    set.addMapping(pedal(64, 2), true);  // channel 255 pattern: replaces the first
    // The channel 5 mapping fits the pattern as well, but only the first match is replaced, in its
    // own place, so the size stays 2.
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(set.getMapping(0).action.param, ParamRef(2));
    EXPECT_EQ(set.getMapping(0).event.channel, 255);
    EXPECT_EQ(set.getMapping(1).event.channel, 5);
    // With false there is no search for a match, so even an exact duplicate is appended.
    set.addMapping(set.getMapping(1), false);
    EXPECT_EQ(set.size(), 3u);
    set.addMapping(pedal(70, 1), true);  // nothing matched: appended
    EXPECT_EQ(set.size(), 4u);
}

TEST_F(MidiMappingSetTest, RemoveMappingsForEventHonoursPatternWildcards) {
    MidiMappingSet set;
    set.addMapping(pedal(1, 1, 0, 1, 0), false);
    set.addMapping(pedal(2, 1, 0, 1, 1), false);
    set.addMapping(MidiMapping(MidiMsg(MidiMsg::Controller, -1, 0, 7, 255),
                               MidiMappingActionData::makeNamed("Undo")), false);
    set.addMapping(MidiMapping(MidiMsg(MidiMsg::NoteOn, 60, 0, 7, 0), MidiMappingActionData::makeNamed("Redo")),
                   false);

    MidiMappingSet bySpecific = set;
    // Wildcards work in one direction: those of the pattern match stored values, but a stored
    // wildcard is not matched by a specific number.
    bySpecific.removeMappingsForEvent(controller(1));
    EXPECT_EQ(bySpecific.size(), 3u);  // the number -1 mapping stays

    MidiMappingSet byChannel = set;
    // Any controller on channel 1 takes out controller 2 alone; the mapping stored for channel 255
    // stays.
    byChannel.removeMappingsForEvent(MidiMsg(MidiMsg::Controller, -1, 0, 7, 1));
    ASSERT_EQ(byChannel.size(), 3u);
    EXPECT_EQ(byChannel.getMapping(0).event.number, 1);

    MidiMappingSet byType = set;
    // With number and channel both open, the three controller mappings go. The type still has to
    // match, so the note stays.
    byType.removeMappingsForEvent(MidiMsg(MidiMsg::Controller, -1, 0, 7, 255));
    ASSERT_EQ(byType.size(), 1u);
    EXPECT_EQ(byType.getMapping(0).event.type, MidiMsg::NoteOn);
}

TEST_F(MidiMappingSetTest, FindAndRemoveByAction) {
    MidiMappingSet set;
    set.addMapping(command("Undo", 20), false);
    set.addMapping(pedal(64, 1, 0.25f, 0.75f), false);
    set.addMapping(pedal(65, 1), false);
    MidiMappingActionData wanted = MidiMappingActionData::makeSetParameter(ParamRef(1), 0, 1);
    const MidiMapping* found = set.findMappingForAction(wanted);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->event.number, 64);  // first in set order, whatever the range
    EXPECT_EQ(set.findMappingForAction(MidiMappingActionData::makeNamed("Redo")), nullptr);

    MidiMappingSet exact = set;
    // The event matches any controller, so the action decides, and here its range counts: 65 with
    // 0 to 1 goes, 64 with 0.25 to 0.75 stays.
    exact.removeMatchingMappings(MidiMapping(MidiMsg(MidiMsg::Controller, -1, 0, 7, 255), wanted));
    ASSERT_EQ(exact.size(), 2u);
    EXPECT_EQ(exact.getMapping(1).event.number, 64);  // other range, kept in order

    // This removal ignores the range, as the search does, so 64 and 65 both go.
    set.removeMappingsWithAction(wanted);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set.getMapping(0).action.name, "Undo");
}

TEST_F(MidiMappingSetTest, SortGroupsByActionThenEvent) {
    MidiMappingSet set;
    set.addMapping(command("Zzz", 1), false);
    set.addMapping(command("MidiPlay", 2), false);
    set.addMapping(command("Undo", 3), false);
    set.addMapping(MidiMapping(controller(4), MidiMappingActionData::makeLoadPreset("Bank", "P")), false);
    // Channel 0 is added first and 255 is the larger number, so neither insertion order nor a
    // plain numeric compare gives the order checked below.
    set.addMapping(pedal(5, 1, 0, 1, 0), false);
    set.addMapping(pedal(5, 1, 0, 1, 255), false);
    set.sortAndUpdateDigest();
    ASSERT_EQ(set.size(), 6u);
    EXPECT_EQ(set.getMapping(0).event.channel, 255);  // any channel before channel 0
    EXPECT_EQ(set.getMapping(1).event.channel, 0);
    // Rank decides before spelling: Undo comes ahead of MidiPlay, and the unlisted name Zzz comes
    // last.
    const char* names[] = {"SetParameter", "SetParameter", "LoadPreset", "Undo", "MidiPlay", "Zzz"};
    for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(set.getMapping(i).action.name, names[i]) << i;
}

TEST_F(MidiMappingSetTest, ActionOrder) {
    using A = MidiMappingActionData;
    A low = A::makeSetParameter(ParamRef(1), 0, 1);
    A high = A::makeSetParameter(ParamRef(2), 0, 1);
    A narrow = A::makeSetParameter(ParamRef(1), 0, 0.5f);
    A nan = A::makeSetParameter(ParamRef(1), std::nanf(""), 1);
    EXPECT_EQ(A::compare(low, high, true), -1);
    EXPECT_EQ(A::compare(high, low, false), 1);
    // The third argument says whether the range counts: 0.5 sorts before 1 with it, and the two
    // are equal without it.
    EXPECT_EQ(A::compare(narrow, low, true), -1);
    EXPECT_EQ(A::compare(low, narrow, true), 1);
    EXPECT_EQ(A::compare(narrow, low, false), 0);
    // A NaN minimum gives -1 from both sides, so the result tells that the actions differ but not
    // which comes first.
    EXPECT_EQ(A::compare(nan, low, true), -1);
    EXPECT_EQ(A::compare(low, nan, true), -1);
    EXPECT_EQ(A::compare(nan, low, false), 0);
    // The bank is compared before the preset, so A with Z precedes B with A.
    EXPECT_EQ(A::compare(A::makeLoadPreset("A", "Z"), A::makeLoadPreset("B", "A"), true), -1);
    EXPECT_EQ(A::compare(A::makeLoadPreset("A", "Z"), A::makeLoadPreset("A", "Za"), true), -1);
    EXPECT_EQ(A::compare(A::makeNamed("Aaa"), A::makeNamed("Zzz"), true), -1);
    // An unlisted name ranks 100 and MetronomeToggle 16, so the listed one comes first.
    EXPECT_EQ(A::compare(A::makeNamed("Zzz"), A::makeNamed("MetronomeToggle"), true), 1);
    EXPECT_EQ(A::rankOf("MetronomeToggle"), 16);
    EXPECT_EQ(A::rankOf("Nope"), 100);
    EXPECT_EQ(A::fixedFlagsOf("SetParameter"), 3);
    EXPECT_EQ(A::fixedFlagsOf("LoadPreset"), 12);
    // 0 is a known action without fixed flags and -1 an unknown name, so a caller must tell the
    // two apart.
    EXPECT_EQ(A::fixedFlagsOf("Randomize"), 0);
    EXPECT_EQ(A::fixedFlagsOf("Nope"), -1);
}

TEST_F(MidiMappingSetTest, CopiesThroughTheRecordSlot) {
    MidiMappingSet set;
    set.setName("Mine");
    set.addMapping(pedal(64, 1), false);
    MappingSetSlot slot;
    slot.assign(set);
    MappingSetSlot copy = slot;
    EXPECT_TRUE(copy == slot);  // digest not valid yet: compared by content
    set.sortAndUpdateDigest();
    MappingSetSlot sorted;
    sorted.assign(set);
    // One slot was filled before the digest was computed and one after. A single mapping cannot be
    // reordered, so the content is the same and they must compare equal.
    EXPECT_TRUE(sorted == slot);
    set.setName("Yours");
    MappingSetSlot renamed;
    renamed.assign(set);
    EXPECT_FALSE(renamed == sorted);
}

using MidiMappingSetDeathTest = MidiMappingSetTest;

TEST_F(MidiMappingSetDeathTest, BrokenInvariantsAssert) {
    MidiMappingSet set;
    // The statement runs in a child process, so the set here lives on. The text is a regular
    // expression matched against the child's error output, hence the escapes.
    EXPECT_DEATH(set.getMapping(0), "midi/mapping_set\\.cpp:[0-9]+: failed assertion `i < mappings_\\.size\\(\\)'");
    MidiMappingSet edited;
    // Adding without the sort leaves this digest invalid; that one side is enough to trip the
    // assertion in equals.
    edited.addMapping(command("Undo", 1), false);
    EXPECT_DEATH(set.equals(edited), "midi/mapping_set\\.cpp:[0-9]+: failed assertion `digestValid_ && other\\.digestValid_'");
    MidiMappingActionData odd = MidiMappingActionData::makeNamed("Undo");
    // Two actions of the same name must carry the same flags, and compare asserts it.
    odd.flags = 4;
    EXPECT_DEATH(MidiMappingActionData::compare(odd, MidiMappingActionData::makeNamed("Undo"), true),
                 "midi/mapping_action_data\\.cpp:[0-9]+: failed assertion `a\\.flags == b\\.flags'");
}

}  // namespace
}  // namespace qndl
