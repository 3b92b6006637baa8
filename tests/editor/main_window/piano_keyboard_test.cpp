// SPDX-License-Identifier: GPL-3.0-or-later
// The on-screen keyboard: velocities from the press height, black keys over
// white ones, drags from key to key, keys the instrument lacks, the key
// pictures as the engine and the mouse light them, and how they are drawn.
#include "editor/main_window/piano_keyboard.h"
#include "gui/xui_description.h"
#include "tests/editor/main_window/widget_rig.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

// Exercises the on-screen keyboard from both of its inputs: mouse events, which send notes to the
// test processor and light keys at once, and the engine status, which the keyboard reads in
// animationTick(). A test therefore writes a status, ticks, and only then looks at the keys.
// Pictures are compared by pointer with the keyboard's own set, and drawing is checked by pixel,
// as each test picture has one colour. Key indices count from 0 at note 21.
constexpr int kC4 = 60 - PianoKeyboardComponent::kLowestNote;  // key index 39
constexpr int kCSharp4 = kC4 + 1;
constexpr int kD4 = kC4 + 2;

class PianoKeyboardTest : public ::testing::Test {
protected:
    PianoKeyboardTest() {
        // With the keyboard at the origin, key coordinates are also window coordinates for the
        // synthetic mouse.
        keys.setTopLeftPosition(0, 0);  // the window holds the keyboard alone
        window.addAndMakeVisible(keys);
    }

    // The engine's status of an instrument with all 88 keys (or the first
    // `tableSize` notes in its table); the change counter moves.
    void engineHolds(std::initializer_list<int> held, int tableSize = 128) {
        w.status([&](EngineStatus& s) {
            // An entry of -1 means that the instrument has no key for the note.
            s.noteToKey.assign(static_cast<std::size_t>(tableSize), -1);
            // Notes 21 to 108 become keys 0 to 87. With a table of 62 entries the last note filled
            // in is 61.
            for (int note = 21; note <= 108 && note < tableSize; ++note)
                s.noteToKey[static_cast<std::size_t>(note)] = note - 21;
            // The whole list is replaced, so keys held by an earlier call are released unless they
            // are named again.
            s.keyActivity.assign(88, KeyActivity());
            for (int index : held) s.keyActivity[static_cast<std::size_t>(index)].held = true;
        });
    }
    // Gives a point 2 pixels inside the key's left edge. On a white key with a black one below it,
    // such as D4, that column lies under the black key near the top, so those tests use a depth of
    // 60 or more.
    juce::Point<int> on(int index, int depth) const {
        const PianoKeyboardComponent::Key& key = keys.getKey(index);
        return {key.x + 2, key.y + depth};
    }
    const juce::Image* picture(int index) const { return keys.getKey(index).picture; }
    const juce::Image* named(PianoKeyboardComponent::Picture which) const { return keys.getPicture(which); }
    std::vector<EngineEvent>& played() { return w.world.processor.played; }

    test::WidgetWorld w;
    juce::Component window;
    // Declared after the world and the window and before the mouse, so that it is destroyed while
    // both of the former still exist.
    PianoKeyboardComponent keys{w.parent.get(), w.keyboard()};
    test::SyntheticMouse mouse{window, 592, 70};
};

TEST_F(PianoKeyboardTest, TheLayoutHas52WhiteKeysAndBlackKeysBetween) {
    EXPECT_EQ(keys.getKey(0).note, 21);
    EXPECT_EQ(keys.getKey(87).note, 108);
    EXPECT_EQ(keys.getKey(0).x, 10);
    // From 10 to 582 is 572 pixels, or 11 for each of the 52 white keys.
    EXPECT_EQ(keys.getKey(87).x + keys.getKey(87).width, 582);
    EXPECT_TRUE(keys.getKey(kCSharp4).isBlack);
    EXPECT_EQ(keys.getKey(kCSharp4).x, keys.getKey(kD4).x - 4);  // covers 4 pixels of each neighbour
    EXPECT_TRUE(keys.isOpaque());
    EXPECT_TRUE(keys.isAnimating());
}

TEST_F(PianoKeyboardTest, ThePressHeightGivesTheVelocityAndBlackKeysWin) {
    struct Case {
        juce::Point<int> at;
        int note;
        float velocity;
    };
    const PianoKeyboardComponent::Key& cSharp = keys.getKey(kCSharp4);
    // The velocity is the depth divided by 67 on a white key and by 47 on a black one, limited to
    // 1: depth 10 gives about 0.15, and 69 still gives 1. A press at the very top sends a note-on
    // with velocity 0.
    for (const Case& c : {Case{on(kC4, 10), 60, 10.0f / 67.0f}, Case{on(kC4, 67), 60, 1.0f},
                          Case{on(kC4, 69), 60, 1.0f}, Case{on(kC4, 0), 60, 0.0f},
                          Case{{cSharp.x + 7, 20}, 61, 20.0f / 47.0f},  // over the right edge of C4
                          Case{{cSharp.x + 1, 47}, 61, 1.0f}}) {
        SCOPED_TRACE(c.note);
        // The processor keeps adding to this list, so each case starts it afresh.
        played().clear();
        mouse.click(keys, c.at);
        ASSERT_EQ(played().size(), 2u);
        EXPECT_EQ(played()[0].type, kEngineEventNoteOn);
        EXPECT_EQ(played()[0].note, c.note);
        EXPECT_EQ(played()[0].channel, 0);
        EXPECT_FLOAT_EQ(played()[0].value, c.velocity);
        EXPECT_EQ(played()[1].type, kEngineEventNoteOff);
        EXPECT_EQ(played()[1].note, c.note);
        EXPECT_EQ(played()[1].value, 0.0f);
    }
}

TEST_F(PianoKeyboardTest, ADragReleasesEachKeyBeforeTheNextAndLeavingReleasesTheLast) {
    test::HeardLog log;
    test::RecordingListener other(w.parent.get(), "other", log);
    mouse.down(keys, on(kC4, 30));
    mouse.drag(keys, on(kC4, 40));  // the same key: nothing
    // Depth 67 is below the black keys, so this reaches D4 and not C#4, and it gives full
    // velocity.
    mouse.drag(keys, on(kD4, 67));
    mouse.drag(keys, {300, 90});  // below the keyboard
    // The note was already released when the pointer left, so this must add no fifth event.
    mouse.up(keys, {300, 90});
    ASSERT_EQ(played().size(), 4u);
    const std::pair<int, int> expected[] = {{kEngineEventNoteOn, 60}, {kEngineEventNoteOff, 60},
                                            {kEngineEventNoteOn, 62}, {kEngineEventNoteOff, 62}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(played()[i].type, expected[i].first);
        EXPECT_EQ(played()[i].note, expected[i].second);
    }
    EXPECT_FLOAT_EQ(played()[2].value, 1.0f);
    EXPECT_EQ(keys.getPressedKey(), -1);
    // One notice for each of the four events; the move within C4 caused none.
    EXPECT_EQ(log.size(), 4u);  // every hub listener hears each note
    EXPECT_EQ(log[0].what, "keys");
}

TEST_F(PianoKeyboardTest, AKeyboardThatGoesWhileTheMouseHoldsAKeyLetsTheNoteGo) {
    auto other = std::make_unique<PianoKeyboardComponent>(w.parent.get(), w.keyboard());
    // Called directly because this second keyboard is not in the window that the synthetic mouse
    // works on. Both keyboards have the same layout, so the position of C4 is taken from the
    // first.
    other->handleMouse(PianoKeyboardComponent::kMouseDown, test::mouseAt(*other, {float(on(kC4, 30).x), 30.0f}));
    ASSERT_EQ(played().size(), 1u);
    // Nothing but the destruction happens between the two counts, so the note-off comes from it.
    // Without it the note would go on sounding with no key left to release it.
    other.reset();
    ASSERT_EQ(played().size(), 2u);
    EXPECT_EQ(played()[1].type, kEngineEventNoteOff);
    EXPECT_EQ(played()[1].note, 60);
}

TEST_F(PianoKeyboardTest, EveryKeyIsVeiledUntilTheStatusCounterMovesAndVeiledKeysNeverLight) {
    for (int i = 0; i < 88; ++i) EXPECT_TRUE(keys.getKey(i).unavailable);
    {
        // A status without a new counter is not read.
        const AupLock lock(w.aup(), aup_level::kStatus);
        // Written directly, since w.status() would move the counter. Every note is given key 0, so
        // a keyboard that read this table would lift the veil from its keys.
        w.aup().engineStatus().noteToKey.assign(128, 0);
        w.aup().engineStatus().keyActivity.assign(88, KeyActivity());
    }
    keys.animationTick();
    EXPECT_TRUE(keys.getKey(kC4).unavailable);

    mouse.down(keys, on(kC4, 30));
    // Availability affects only what is shown; the note goes to the processor in either case.
    EXPECT_EQ(played().size(), 1u);  // sent all the same
    EXPECT_FALSE(keys.getKey(kC4).isLit());
    EXPECT_EQ(picture(kC4), named(PianoKeyboardComponent::kWhite));
    mouse.up(keys, on(kC4, 30));
    EXPECT_EQ(played().size(), 2u);

    // This moves the counter, so the next tick reads the table and C4 becomes available.
    engineHolds({});
    keys.animationTick();
    EXPECT_FALSE(keys.getKey(kC4).unavailable);
    mouse.down(keys, on(kC4, 30));
    EXPECT_EQ(picture(kC4), named(PianoKeyboardComponent::kWhiteDown));  // lit before the engine says so
    mouse.up(keys, on(kC4, 30));
}

TEST_F(PianoKeyboardTest, AMouseReleaseShowsOneTickMoreAndAnEngineReleaseTwo) {
    engineHolds({});
    keys.animationTick();
    // Good for white keys only: whatever picture differs from the plain white one counts as lit.
    const auto lit = [&](int index) { return picture(index) != named(PianoKeyboardComponent::kWhite); };

    mouse.click(keys, on(kC4, 30));
    // No tick has run since the click, so the key still shows although press and release are both
    // over.
    EXPECT_TRUE(lit(kC4));
    keys.animationTick();
    EXPECT_FALSE(lit(kC4));

    engineHolds({kD4});
    keys.animationTick();
    EXPECT_TRUE(lit(kD4));
    // One status for three ticks: the keyboard must count the release down by itself, without a
    // further change of the counter.
    engineHolds({});
    std::vector<bool> shown;
    for (int i = 0; i < 3; ++i) {
        keys.animationTick();
        shown.push_back(lit(kD4));
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, true, false}));
}

TEST_F(PianoKeyboardTest, NeighboursOfLitKeysTakeTheirOwnPictures) {
    engineHolds({kC4, kD4});
    keys.animationTick();
    EXPECT_EQ(picture(kC4), named(PianoKeyboardComponent::kWhiteDown));
    // C4 takes the plain down picture because B3 below it is up, while D4 has C4 down below it.
    EXPECT_EQ(picture(kD4), named(PianoKeyboardComponent::kWhiteDownAfterDown));  // the white key below is down
    EXPECT_EQ(picture(kCSharp4), named(PianoKeyboardComponent::kBlackBesideDown));  // its upper neighbour is down
    EXPECT_EQ(picture(kC4 - 2), named(PianoKeyboardComponent::kBlack));             // A#3
    engineHolds({kCSharp4});
    // The released C4 and D4 stay lit for two more ticks, so only the third shows C#4 alone.
    keys.animationTick();
    keys.animationTick();
    keys.animationTick();
    EXPECT_EQ(picture(kCSharp4), named(PianoKeyboardComponent::kBlackDown));
    // A black neighbour that is down does not change the picture of a white key.
    EXPECT_EQ(picture(kD4), named(PianoKeyboardComponent::kWhite));
}

TEST_F(PianoKeyboardTest, AKeyIndexBeyondTheInstrumentMarksTheKeyUnavailable) {
    engineHolds({kC4});
    keys.animationTick();
    // Only the table changes; the activity of key 39 still says held. C4 must go dark all the
    // same, because its note no longer leads to that key.
    w.status([](EngineStatus& s) {
        s.noteToKey[60] = 200;  // no such key
        // A negative number other than -1 also counts as no key.
        s.noteToKey[62] = -7;
    });
    keys.animationTick();
    EXPECT_TRUE(keys.getKey(kC4).unavailable);
    EXPECT_FALSE(keys.getKey(kC4).sounding);
    EXPECT_TRUE(keys.getKey(kD4).unavailable);
    // B3 keeps its valid entry, so one bad entry does not spoil the rest of the table.
    EXPECT_FALSE(keys.getKey(kC4 - 1).unavailable);

    // Notes beyond a short table keep what they showed.
    engineHolds({kD4}, 62);
    // D4 is held in this status, but its note 62 lies just past the last index, 61, so the
    // keyboard finds no entry from which to make it available again.
    keys.animationTick();
    EXPECT_FALSE(keys.getKey(kC4).unavailable);  // 60 is in the table
    EXPECT_TRUE(keys.getKey(kD4).unavailable);   // 62 is not: as before
}

TEST_F(PianoKeyboardTest, VeiledKeysAreDrawnDarkerWhiteOnesLighterBlackOnes) {
    engineHolds({});
    // Veils C4 and C#4 only, which leaves D4 and D#4 as the unveiled keys to compare with.
    w.status([](EngineStatus& s) {
        s.noteToKey[60] = -1;
        s.noteToKey[61] = -1;
    });
    keys.animationTick();
    const juce::Image shot = keys.createComponentSnapshot(keys.getLocalBounds());
    const PianoKeyboardComponent::Key& cSharp = keys.getKey(kCSharp4);
    // Row 60 is below the black keys, so the pixel shows the white key alone.
    EXPECT_EQ(shot.getPixelAt(on(kD4, 60).x, 60), test::colour::kWhiteKey);
    EXPECT_LT(shot.getPixelAt(on(kC4, 60).x, 60).getBrightness(), test::colour::kWhiteKey.getBrightness());
    EXPECT_EQ(shot.getPixelAt(keys.getKey(kCSharp4 + 2).x + 3, 20), test::colour::kBlackKey);  // D#4
    // The black test picture has brightness 0, so any light veil over it raises the value.
    EXPECT_GT(shot.getPixelAt(cSharp.x + 3, 20).getBrightness(), test::colour::kBlackKey.getBrightness());
    // Outside its 8 x 41 clip a veiled black key leaves the white key below.
    EXPECT_NE(shot.getPixelAt(cSharp.x + 3, 1), test::colour::kBlackKey);
    // The first key starts at x = 10, so this pixel shows the background picture.
    EXPECT_EQ(shot.getPixelAt(2, 10), test::colour::kKeyboardBack);
}

TEST_F(PianoKeyboardTest, AThemeChangeCutsThePicturesAgain) {
    const juce::Image* before = named(PianoKeyboardComponent::kWhite);
    // The test store has pictures only for the default theme, and the layout names that as the
    // fallback, so the new pictures have the same colours as the old.
    w.manager->layout()->setTheme("electric");
    EXPECT_NE(named(PianoKeyboardComponent::kWhite), nullptr);
    // The keys hold pointers to pictures, so they have to be set again along with the new set,
    // here without waiting for a tick.
    EXPECT_EQ(picture(kC4), named(PianoKeyboardComponent::kWhite));
    EXPECT_EQ(named(PianoKeyboardComponent::kWhite)->getPixelAt(3, 3), test::colour::kWhiteKey);
    (void)before;
}

}  // namespace
}  // namespace qndl
