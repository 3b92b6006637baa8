// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/host_param_interface.h"

#include "midi_test_support.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace qndl {
namespace {

// Drives setParameter against a recording engine and checks three results separately: the return
// value, the stored position and the posted event. They can differ, since a value may be stored
// although the call returns false. Each test gets its own MidiInstance, so event counts and the
// drop counter start fresh.
class HostParams : public testing::Test {
protected:
    test::MidiInstance m_;
};

TEST_F(HostParams, DirectControlsPostTheirEventOthersOnlySetTheValue) {
    EXPECT_TRUE(m_.host.setParameter(ParamRef(1), 1.0f, -1, 0));
    ASSERT_EQ(m_.engine.count, 1u);
    EXPECT_EQ(m_.engine.last().type, kEngineEventSustain);
    EXPECT_EQ(m_.engine.last().channel, -1);
    EXPECT_EQ(m_.engine.last().offset, 0);
    EXPECT_FLOAT_EQ(m_.unitValue(1), 1.0f);
    // The same value again posts the event again.
    EXPECT_TRUE(m_.host.setParameter(ParamRef(1), 1.0f, 4, 12));
    EXPECT_EQ(m_.engine.count, 2u);
    EXPECT_EQ(m_.engine.last().channel, 4);
    EXPECT_EQ(m_.engine.last().offset, 12);

    EXPECT_FALSE(m_.host.setParameter(ParamRef(6), 0.25f, -1, 0));  // Volume: no engine control
    EXPECT_NEAR(m_.unitValue(6), 0.25f, 1e-6);
    EXPECT_EQ(m_.engine.count, 2u);

    // A refusal by the engine does not undo the change: the call returns false, yet the new
    // position stays stored.
    m_.engine.accept = false;
    EXPECT_FALSE(m_.host.setParameter(ParamRef(2), 1.0f, -1, 0));  // refused by the engine
    EXPECT_FLOAT_EQ(m_.unitValue(2), 1.0f);
}

TEST_F(HostParams, PositionsAreClampedAndNaNIsRefused) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float position;
        bool posted;
        float unit;  // the stored position afterwards
    } cases[] = {
        {0.5f, true, 0.5f}, {1.7f, true, 1.0f}, {-3.0f, true, 0.0f},
        {inf, true, 1.0f},  {-inf, true, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), false, 0.0f},
    };
    // The rows share one instance and their order matters: the NaN row expects 0 because that is
    // what the negative infinity row before it stored.
    for (const Case& c : cases) {
        m_.engine.clear();
        EXPECT_EQ(m_.host.setParameter(ParamRef(5), c.position, 0, 0), c.posted) << c.position;
        EXPECT_FLOAT_EQ(m_.unitValue(5), c.unit) << c.position;
        if (c.posted) EXPECT_TRUE(std::isfinite(m_.engine.last().value)) << c.position;
    }
    EXPECT_FALSE(m_.host.setParameter(ParamRef(), 0.5f, 0, 0));
    EXPECT_FALSE(m_.host.setParameter(ParamRef{88, 4097, 95, 4098}, 0.5f, 0, 0));  // does not resolve
}

TEST_F(HostParams, InRealTimeABusyRecordDropsTheChangeWithoutWaiting) {
    // The two flags form a handshake: the call below starts only once the other thread holds the
    // record, so it surely meets a busy lock.
    std::atomic<bool> held{false};
    std::atomic<bool> done{false};
    std::thread message([&] {
        AupLock hold(m_.record, aup_level::kValues);
        held = true;
        while (!done) std::this_thread::yield();
    });
    while (!held) std::this_thread::yield();
    EXPECT_FALSE(m_.host.setParameter(ParamRef(1), 1.0f, 0, 0));
    EXPECT_EQ(m_.host.busyDrops(), 1u);
    EXPECT_EQ(m_.engine.count, 0u);
    // This must come before the join, or the other thread would spin forever.
    done = true;
    message.join();
    // The dropped change is not applied later, once the record is free again.
    EXPECT_FLOAT_EQ(m_.unitValue(1), 0.0f);
}

}  // namespace
}  // namespace qndl
