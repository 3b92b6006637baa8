// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/signals.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qndl;

namespace {

// Checks signals and the receivers connected to them, above all what happens when either side goes
// away or the connections change during an emission. Slots append their name to this shared list,
// so comparing it with the expected one checks both which slots ran and in what order. Signals and
// receivers know of each other: connectionCount gives the signal's side of the link and
// senderCount the receiver's, and both must follow a disconnect or a destruction.
std::vector<std::string> gCalls;

// Deriving from HasSlots is what lets a signal connect to the object and lets the object's end
// remove its connections.
struct Receiver : sigslot::HasSlots {
    explicit Receiver(std::string name) : name(std::move(name)) {}
    void onPing() { gCalls.push_back(name + ".ping"); }
    void onPong() { gCalls.push_back(name + ".pong"); }
    // The float is cut to an int so that the text is plain: 3 and 4.0 give "a:3,4".
    void onPair(int a, float b) { gCalls.push_back(name + ":" + std::to_string(a) + "," + std::to_string(int(b))); }
    std::string name;
};

// A receiver that destroys another (or itself) from its slot.
struct Destroyer : sigslot::HasSlots {
    void onPing() {
        gCalls.push_back("destroyer");
        victim.reset();
    }
    std::unique_ptr<Receiver> victim;
};

// A receiver that connects new receivers to the emitting signal from its
// slot, enough of them to move the signal's connection list.
struct Recruiter : sigslot::HasSlots {
    void onPing() {
        gCalls.push_back("recruiter");
        for (int i = 0; i < 16; ++i) {
            recruits.push_back(std::make_unique<Receiver>("new" + std::to_string(i)));
            // Adds to the list that the running emission is walking through, so the emission must
            // survive its reallocation.
            signal->connect(recruits.back().get(), &Receiver::onPing);
        }
    }
    // Not owned; the test sets it before the first emission.
    sigslot::Signal0* signal = nullptr;
    // Held by pointer so that each receiver keeps its address, which the signal stores, while the
    // vector grows.
    std::vector<std::unique_ptr<Receiver>> recruits;
};

class SignalsTest : public testing::Test {
protected:
    // The list outlives each test, so calls left by an earlier one have to go first.
    void SetUp() override { gCalls.clear(); }
};

}  // namespace

TEST_F(SignalsTest, EmitsInConnectionOrderWithoutDuplicates) {
    sigslot::Signal0 signal;
    Receiver a("a"), b("b");
    signal.connect(&b, &Receiver::onPing);
    signal.connect(&a, &Receiver::onPing);
    signal.connect(&b, &Receiver::onPing);  // already connected: nothing added
    signal.connect(&b, &Receiver::onPong);
    EXPECT_EQ(signal.connectionCount(), 3u);
    // b has two connections here, but senders are counted per signal, so one signal counts once.
    EXPECT_EQ(b.senderCount(), 1u);
    signal.emit();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"b.ping", "a.ping", "b.pong"}));

    sigslot::Signal2<int, float> pair;
    pair.connect(&a, &Receiver::onPair);
    pair.connect(&a, &Receiver::onPair);
    gCalls.clear();
    pair(3, 4.0f);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a:3,4"}));
    EXPECT_EQ(a.senderCount(), 2u);
}

TEST_F(SignalsTest, DestroyedReceiverIsDisconnected) {
    sigslot::Signal0 signal;
    sigslot::Signal2<int, float> pair;
    Receiver kept("kept");
    {
        Receiver gone("gone");
        signal.connect(&gone, &Receiver::onPing);
        pair.connect(&gone, &Receiver::onPair);
        signal.connect(&kept, &Receiver::onPing);
    }
    // Only the connection of the surviving receiver is left, though it was made after those of the
    // destroyed one.
    EXPECT_EQ(signal.connectionCount(), 1u);
    EXPECT_EQ(pair.connectionCount(), 0u);
    signal.emit();
    pair.emit(1, 2.0f);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"kept.ping"}));
}

TEST_F(SignalsTest, DestroyedSignalIsForgottenByReceivers) {
    Receiver receiver("r");
    {
        sigslot::Signal0 signal;
        signal.connect(&receiver, &Receiver::onPing);
        EXPECT_EQ(receiver.senderCount(), 1u);
    }
    EXPECT_EQ(receiver.senderCount(), 0u);
    // Destroying the receiver now must not touch the dead signal.
}

TEST_F(SignalsTest, ReceiverDeletedDuringEmission) {
    sigslot::Signal0 signal;
    Destroyer destroyer;
    destroyer.victim = std::make_unique<Receiver>("victim");
    Receiver last("last");
    signal.connect(&destroyer, &Destroyer::onPing);
    signal.connect(destroyer.victim.get(), &Receiver::onPing);
    signal.connect(&last, &Receiver::onPing);
    signal.emit();
    // The victim is next in line when the first slot destroys it. It must be skipped, and the
    // receiver behind it must still get its call.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"destroyer", "last.ping"}));
    EXPECT_EQ(signal.connectionCount(), 2u);
}

TEST_F(SignalsTest, DisconnectAndClone) {
    sigslot::Signal0 signal;
    Receiver a("a"), b("b");
    signal.connect(&a, &Receiver::onPing);
    signal.connect(&b, &Receiver::onPing);
    signal.disconnect(&a);
    EXPECT_EQ(a.senderCount(), 0u);
    signal.emit();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"b.ping"}));

    sigslot::Connection0<Receiver> connection(&a, &Receiver::onPong);
    EXPECT_EQ(connection.getDest(), &a);
    // The clone keeps the slot, onPong, but is aimed at b. The caller owns it, hence the
    // unique_ptr.
    std::unique_ptr<sigslot::ConnectionBase0> copy(connection.clone(&b));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDest(), &b);
    gCalls.clear();
    copy->emit();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"b.pong"}));
    Destroyer other;
    // A Destroyer is no Receiver, so the slot cannot be called on it and the clone comes back
    // null.
    EXPECT_EQ(connection.clone(&other), nullptr);
}

TEST_F(SignalsTest, ConnectionsMadeDuringEmissionWaitForTheNextOne) {
    sigslot::Signal0 signal;
    Recruiter recruiter;
    recruiter.signal = &signal;
    Receiver last("last");
    signal.connect(&recruiter, &Recruiter::onPing);
    signal.connect(&last, &Receiver::onPing);
    signal.emit();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"recruiter", "last.ping"}));
    // The two first connections and the 16 made by the slot give 18, although none of the new ones
    // was called in this emission.
    EXPECT_EQ(signal.connectionCount(), 18u);
    recruiter.signal = nullptr;
    // Must come before the next emission: the slot would otherwise run again and connect through
    // the null pointer.
    signal.disconnect(&recruiter);
    gCalls.clear();
    signal.emit();
    // 18 connections less the recruiter leave 17, called in the order they were made.
    ASSERT_EQ(gCalls.size(), 17u);
    EXPECT_EQ(gCalls.front(), "last.ping");
    EXPECT_EQ(gCalls.back(), "new15.ping");
}
