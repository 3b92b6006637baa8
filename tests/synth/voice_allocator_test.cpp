// SPDX-License-Identifier: GPL-3.0-or-later
// Note on, re-strikes, the pool running out, stealing and dampers.
#include "bas/notices.h"
#include "tests/support/engine_rig.h"

#include <gtest/gtest.h>

using namespace qndl;
using namespace qndl::test;

namespace {
// Drives the synth manager through an engine rig: a test posts notes, pedal values or resets,
// renders blocks so that they take effect, then reads the key records, the voices in use and the
// damper slots. Posting alone starts nothing, so each check of a note's effect comes after a
// render. A key's voices form a linked list with the newest first, and its slots hold the damper
// lift for the channels.
const KeyRecord& keyOf(const EngineRig& rig, int midi) {
    return rig.manager().keys()[static_cast<size_t>(midi - kRigFirstNote)];
}

int voicesInFinalDecay(const KeyRecord& key) {
    int n = 0;
    // A voice in its final decay stays in the key's list until it has ended, so this count can be
    // lower than voiceCount.
    for (const GeneratorBase* v = key.voices; v != nullptr; v = v->nextVoice) n += v->isInFinalDecay() ? 1 : 0;
    return n;
}
}  // namespace

TEST(Voices, ASecondStrikeWithinTheWindowIsARestrikeUnlessLouder) {
    struct Case {
        float second;
        bool restrike;
    };
    // (Velocities are dithered by less than 1/127: 0.49 stays below 0.5.)
    for (const Case c : {Case{0.49f, true}, Case{0.3f, true}, Case{0.8f, false}}) {
        EngineRig rig;
        ASSERT_TRUE(rig.post(kEngineEventSustain, 1.0f));
        ASSERT_TRUE(rig.note(60, 0.5f));
        // The second strike comes 30 ms after the first, inside the window, so velocity alone
        // decides between the cases.
        rig.renderSeconds(0.03);
        ASSERT_TRUE(rig.note(60, c.second));
        rig.render(64);
        const TestVoice* newest = rig.voiceOf(60);
        EXPECT_EQ(newest->lastStart.restrike, c.restrike) << c.second;
        EXPECT_EQ(keyOf(rig, 60).voiceCount, 2u);
        if (c.restrike) {
            EXPECT_GT(newest->lastStart.restrikeAmount, 0.0f);
            EXPECT_LT(newest->lastStart.restrikeAmount, 1.0f);
        }
        // The older voice is marked as struck again in all three cases; a louder second strike
        // only changes how the new voice starts.
        EXPECT_TRUE(static_cast<const TestVoice*>(newest->nextVoice)->restruck);
    }
}

TEST(Voices, TheSameChannelLimitEndsAnOlderVoice) {
    EngineRig rig;
    for (float velocity : {0.7f, 0.6f, 0.5f}) {
        ASSERT_TRUE(rig.note(60, velocity));
        rig.renderSeconds(0.02);
    }
    // Two older voices on the channel reach the limit of 2: one of them
    // starts its final decay.
    EXPECT_EQ(keyOf(rig, 60).voiceCount, 3u);
    // At the third strike the voices of 0.7 and 0.6 are both older. One begins to fade but is
    // still listed, hence three voices with one in final decay.
    EXPECT_EQ(voicesInFinalDecay(keyOf(rig, 60)), 1);
}

TEST(Voices, The321stNoteCutsTheLongestSoundingVoiceAndWarnsOnce) {
    EngineRig::Options options;
    options.polyphony = 320;
    EngineRig rig(options);
    // Compared as a difference below, so that warnings counted by earlier tests do not matter.
    const int before = warningCount();
    for (int round = 0; round < 2; ++round) {
        // The quotient picks the channel and the remainder the key, so within a round no key is
        // struck twice on the same channel and the same-channel limit does not free voices early.
        for (int i = 0; i < 321; ++i)
            ASSERT_TRUE(
                rig.note(kRigFirstNote + i % kRigNotes, 0.5f + 0.001f * static_cast<float>(round), 0, i / kRigNotes));
        rig.render(64);
        EXPECT_EQ(rig.voicesInUse(), 320u);
    }
    ::testing::internal::CaptureStderr();
    // The pool runs out in both rounds, yet one warning waits here. The second call finds nothing
    // left to deliver.
    EXPECT_EQ(rig.piano.deliverWarnings(), 1);
    EXPECT_EQ(rig.piano.deliverWarnings(), 0);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("WARNING: Not enough voices!"), std::string::npos);
    EXPECT_EQ(warningCount() - before, 1);
    unsigned listed = 0;
    for (const KeyRecord& key : rig.manager().keys()) listed += key.voiceCount;
    // A voice cut for a new note must also leave its old key's list. If it stayed there, the lists
    // would add up to more than the pool of 320.
    EXPECT_EQ(listed, 320u);
}

TEST(Voices, StealingTakesTheVoiceOfLeastPriority) {
    EngineRig::Options options;
    options.polyphony = 3;
    EngineRig rig(options);
    // Low keys, loud voices and single voices are kept longest.
    ASSERT_TRUE(rig.note(30, 0.9f));
    ASSERT_TRUE(rig.note(100, 0.2f));
    ASSERT_TRUE(rig.note(60, 0.5f));
    // Ages the first three voices by 150 ms so that they may be taken; the note on 70 that follows
    // is still too young.
    rig.renderSeconds(0.15);
    ASSERT_TRUE(rig.note(70, 0.5f));  // one over the cap; too young to be taken itself
    rig.render(64);
    // Exactly one voice is taken for the one note over the cap. It is the voice on 100, both the
    // highest and the softest of the older three.
    EXPECT_EQ(TestVoice::fastDecays, 1);
    EXPECT_TRUE(rig.voiceOf(100)->isInFinalDecay());
    EXPECT_FALSE(rig.voiceOf(30)->isInFinalDecay());
    EXPECT_FALSE(rig.voiceOf(70)->isInFinalDecay());
    rig.renderSeconds(0.1);
    // The voice taken fades quickly rather than stopping dead, so four sound for a moment. After
    // 0.1 s it has ended and the count is back at the cap.
    EXPECT_EQ(rig.voicesInUse(), 3u);
}

TEST(Dampers, AReleaseValueOf1DropsTheDamperIn10Milliseconds) {
    EngineRig rig;
    ASSERT_TRUE(rig.note(60, 0.5f));
    rig.render(64);  // the first block is the engine's latency
    rig.render(64);
    ASSERT_TRUE(rig.noteOff(60, 1.0f));
    // A reference into the live record, so each pass of the loop below reads the lift of the block
    // just rendered.
    const ChannelSlot& slot = keyOf(rig, 60).slots[0];
    const float release = rig.manager().applyResponseCurve(1.0f, 1);
    ASSERT_EQ(release, 1.0f);
    for (int block = 1; block <= 7; ++block) {
        rig.render(64);
        // At 44.1 kHz, 10 ms is 441 frames. Block 1 leaves 1 - 64/441 = 0.855, block 6 leaves
        // 0.129, and block 7 passes the end (448 frames) and is held at 0.
        EXPECT_NEAR(slot.lift, std::max(0.0f, 1.0f - block * 64.0f / 441.0f), 1e-4f) << block;
    }
    EXPECT_TRUE(rig.voiceOf(60)->engaged());
    rig.renderSeconds(0.2);
    EXPECT_EQ(rig.voicesInUse(), 0u);
}

TEST(Dampers, KeysWithoutDamperAndMutedKeys) {
    EngineRig rig;
    rig.params.userValues().lastDamper = 80.0f;
    rig.params.userValues().mute = 0.5f;
    // The user values reach the engine through this call, so it comes before the notes.
    rig.apply();
    ASSERT_TRUE(rig.note(90, 0.5f));
    ASSERT_TRUE(rig.note(60, 0.5f));
    rig.render(64);
    rig.render(64);
    // Mute 0.5 lifts a held damper only halfway.
    EXPECT_FLOAT_EQ(keyOf(rig, 60).slots[0].lift, 0.5f);
    EXPECT_TRUE(rig.voiceOf(60)->engaged());
    ASSERT_TRUE(rig.noteOff(90, 1.0f));
    rig.renderSeconds(0.1);
    EXPECT_FALSE(keyOf(rig, 90).hasDamper);
    // With the last damper at 80, key 90 has none: its voice still sounds after the note off, with
    // no damper engaged.
    EXPECT_FALSE(rig.voiceOf(90)->engaged());
}

TEST(Dampers, AKeyAtRestSleepsWithOrWithoutADamperAndWakesForTheNextNote) {
    EngineRig rig;
    rig.params.userValues().lastDamper = 80.0f;
    rig.apply();
    for (const int midi : {60, 90}) {
        const size_t k = static_cast<size_t>(midi - kRigFirstNote);
        SCOPED_TRACE(midi);
        // The second strike finds the key asleep after the first pass, which shows that a note
        // wakes it.
        for (int strike = 0; strike < 2; ++strike) {
            ASSERT_TRUE(rig.note(midi, 0.5f));
            rig.render(64);
            rig.render(64);
            EXPECT_TRUE(rig.manager().keyAwake(k));
            ASSERT_NE(rig.voiceOf(midi), nullptr);
            ASSERT_TRUE(rig.noteOff(midi, 1.0f));
            rig.renderSeconds(0.1);
            if (midi == 90) const_cast<TestVoice*>(rig.voiceOf(midi))->kill();  // it never decays alone
            rig.renderSeconds(0.1);
            EXPECT_EQ(rig.voicesInUse(), 0u);
            EXPECT_FALSE(rig.manager().keyAwake(k));
            // At rest a key with a damper has it down on the strings (lift 0), while a key without
            // one keeps lift 1.
            EXPECT_EQ(keyOf(rig, midi).slots[keyOf(rig, midi).activeHead].lift, midi == 60 ? 0.0f : 1.0f);
        }
    }
}

TEST(Dampers, StoppingEveryVoiceLeavesTheRestingSlotAlone) {
    EngineRig rig;
    for (int channel = 0; channel < 4; ++channel) ASSERT_TRUE(rig.note(60 + channel, 0.5f, 0, channel));
    rig.render(64);
    rig.piano.reset();
    EXPECT_EQ(rig.voicesInUse(), 0u);
    for (const KeyRecord& key : rig.manager().keys()) {
        EXPECT_EQ(key.voices, nullptr);
        // The active list is never empty: with no voice left, slot 7 alone stays linked, so the
        // head still names a valid slot.
        EXPECT_EQ(key.activeHead, 7);
        for (int s = 0; s < 16; ++s) {
            EXPECT_EQ(key.slots[s].linked(), s == 7);
            EXPECT_EQ(key.slots[s].next, -1);
            EXPECT_FALSE(key.slots[s].held());
        }
    }
}

TEST(Keys, NotesOutsideTheKeyboardHaveNoKey) {
    EngineRig rig;
    const SynthManager& m = rig.manager();
    EXPECT_EQ(m.noteToKey(21), 0);
    EXPECT_EQ(m.noteToKey(108), 87);
    EXPECT_EQ(m.noteToKey(20), -1);
    EXPECT_EQ(m.noteToKey(109), -1);
    EXPECT_EQ(m.noteToKey(-40), -1);
    // The event queue accepts a note below the lowest key, 21. It is dropped when the block is
    // rendered, without taking a voice.
    ASSERT_TRUE(rig.note(10, 0.5f));
    rig.render(64);
    EXPECT_EQ(rig.voicesInUse(), 0u);
}

// Live, a block starts four notes at most: a chord spreads over the next
// blocks in its order, with what follows it (here the sustain pedal) after
// its last note, and nothing is lost across host blocks; offline, and for
// a flood of more than two hands' worth, every note starts where it falls.
TEST(Voices, LiveNoteStartsSpreadOverBlocksInOrder) {
    struct Case {
        bool realTime;
        int notes;
        std::vector<unsigned> voicesAfterBlocks;
    };
    for (const Case& c : {Case{true, 10, {4, 8, 10, 10}}, Case{false, 10, {10, 10, 10, 10}},
                          Case{true, 40, {40, 40, 40, 40}}}) {
        SCOPED_TRACE(testing::Message() << "real time " << c.realTime << ", " << c.notes << " notes");
        EngineRig::Options options;
        // Above the largest case of 40 notes, so no voice is stolen and the counts show the starts
        // alone.
        options.polyphony = 64;
        EngineRig rig(options);
        rig.info.realTime = c.realTime;
        for (int i = 0; i < c.notes; ++i) ASSERT_TRUE(rig.note(36 + i, 0.5f, 10));
        ASSERT_TRUE(rig.post(kEngineEventSustain, 1.0f, 10));
        for (size_t b = 0; b < c.voicesAfterBlocks.size(); ++b) {
            rig.render(64);
            EXPECT_EQ(rig.voicesInUse(), c.voicesAfterBlocks[b]) << "block " << b;
            const bool allStarted = rig.voicesInUse() == static_cast<unsigned>(c.notes);
            // The pedal was posted at the same frame as the notes. With ten live notes it stays at
            // 0 for two blocks and arrives in the third, together with notes nine and ten.
            EXPECT_EQ(rig.manager().controllers().sustainRaw, allStarted ? 1.0f : 0.0f) << "block " << b;
        }
        EXPECT_EQ(rig.manager().eventsHeldBack(), 0u);
        // The notes started lowest first, as posted.
        for (int i = 1; i < c.notes; ++i)
            EXPECT_GE(rig.voiceOf(36 + i - 1)->samplesRendered(), rig.voiceOf(36 + i)->samplesRendered());
    }
}

// Whether a key has a slot held agrees with its slots' flags through notes
// on several channels, releases, the sostenuto and the sustain pedal.
TEST(Voices, AKeyIsHeldWhenOneOfItsSlotsIs) {
    EngineRig rig;
    auto check = [&](const char* step) {
        for (const KeyRecord& key : rig.manager().keys()) {
            bool held = false;
            for (const ChannelSlot& slot : key.slots) held = held || slot.held();
            EXPECT_EQ(key.anyHeld(), held) << step << ", key " << key.midiNote;
        }
    };
    struct Step {
        const char* name;
        int type;  // 0 note on, 1 note off, 2 sostenuto, 3 sustain
        int midi;
        int channel;
        float value;
    };
    const Step steps[] = {{"on 60/0", 0, 60, 0, 0.6f},    {"on 60/3", 0, 60, 3, 0.5f},  {"on 64/15", 0, 64, 15, 0.5f},
                          {"sostenuto", 2, 0, 0, 1.0f},   {"off 60/0", 1, 60, 0, 0.5f}, {"on 67/1", 0, 67, 1, 0.7f},
                          {"off 60/3", 1, 60, 3, 0.9f},   {"sustain", 3, 0, 0, 1.0f},   {"off 64/15", 1, 64, 15, 0.1f},
                          {"sostenuto up", 2, 0, 0, 0.0f}, {"off 67/1", 1, 67, 1, 0.5f}, {"sustain up", 3, 0, 0, 0.0f}};
    for (const Step& s : steps) {
        if (s.type == 0) ASSERT_TRUE(rig.note(s.midi, s.value, 0, s.channel));
        if (s.type == 1) ASSERT_TRUE(rig.noteOff(s.midi, s.value, 0, s.channel));
        if (s.type == 2) ASSERT_TRUE(rig.post(kEngineEventSostenuto, s.value));
        if (s.type == 3) ASSERT_TRUE(rig.post(kEngineEventSustain, s.value));
        rig.renderSeconds(0.2);
        check(s.name);
    }
    rig.renderSeconds(4.0);
    check("at rest");
}
