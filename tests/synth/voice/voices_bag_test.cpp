// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/voice/voices_bag.h"

#include <gtest/gtest.h>

using namespace qndl;

namespace {
// Checks that a voice bag keeps its voices in use as a prefix of its list. The fixture fills a bag
// with three voices that count themselves in and out, so a test can follow both the order after
// acquire and release and the moment of deletion. Added voices belong to the bag; the fixture's
// own pointers only identify them.
struct CountedVoice : AbstractVoice {
    explicit CountedVoice(int* alive) : alive_(alive) { ++*alive_; }
    ~CountedVoice() override { --*alive_; }
    int* alive_;
};

struct Bag3 : ::testing::Test {
    void SetUp() override {
        for (auto*& v : v_) {
            v = new CountedVoice(&alive);
            bag.add(v);
        }
    }
    // The in-use prefix holds exactly the voices marked in use.
    void expectPrefix() const {
        for (unsigned i = 0; i < bag.size(); ++i) EXPECT_EQ(bag.at(i)->inUse(), i < bag.inUseCount()) << i;
    }
    // Must stay declared before the bag: members are destroyed in reverse order, and the bag's
    // voices still count down here as it deletes them.
    int alive = 0;
    VoicesBag bag;
    AbstractVoice* v_[3] = {};
};
}  // namespace

TEST_F(Bag3, AcquiresInListOrderAndReleaseMovesTheLastInUseForward) {
    EXPECT_EQ(bag.acquire(), v_[0]);
    EXPECT_EQ(bag.acquire(), v_[1]);
    EXPECT_EQ(bag.acquire(), v_[2]);
    EXPECT_EQ(bag.acquire(), nullptr);
    bag.release(v_[0]);
    EXPECT_EQ(bag.at(0), v_[2]);
    EXPECT_EQ(bag.inUseCount(), 2u);
    expectPrefix();
    // The add position stays with the voice.
    EXPECT_EQ(v_[2]->bagIndex(), 2);
    EXPECT_EQ(bag.acquire(), v_[0]);
}

TEST_F(Bag3, ReleaseAllFreesEveryVoiceAndTheBagDeletesThem) {
    bag.acquire();
    bag.acquire();
    bag.releaseAll();
    EXPECT_EQ(bag.inUseCount(), 0u);
    expectPrefix();
    {
        VoicesBag other;
        other.add(new CountedVoice(&alive));
        EXPECT_EQ(alive, 4);
    }
    EXPECT_EQ(alive, 3);
}

TEST_F(Bag3, MisuseIsABrokenInvariant) {
    AbstractVoice* v = bag.acquire();
    bag.release(v);
    // Runs in a child process, so the second release leaves this test's own bag unchanged.
    EXPECT_DEATH(bag.release(v), "voices_bag:38");
    EXPECT_DEATH(bag.at(3), "voices_bag:36");
    bag.acquire();
    VoicesBag other;
    EXPECT_DEATH(other.add(bag.at(0)), "voices_bag:46");
}
