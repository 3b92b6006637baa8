// SPDX-License-Identifier: GPL-3.0-or-later
// The whole MIDI road of one instance: host bytes, the input signal, the
// filter, the host parameter interface and the engine front.
#include "midi/engine_front_sink.h"
#include "midi/midi_input_signal.h"

#include "midi_test_support.h"
#include "tests/support/engine_rig.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

class MidiToEngine : public testing::Test {
protected:
    MidiToEngine() {
        input_.connect(&slot_, &test::FilterInput::onMessage);
        MidiMappingSet set;
        set.makeBuiltIn(MidiMappingSet::kMinimalisticSet);
        {
            AupLock hold(rig_.aup, aup_level::kLists);
            rig_.aup.mappingSet().assign(set);
        }
        ScopedThreadRole role(ThreadRole::kMessage);
        filter_.syncWithPreset();
    }
    void send(std::initializer_list<uint8_t> bytes, unsigned offset = 0) {
        const std::vector<uint8_t> b(bytes);
        ScopedThreadRole role(ThreadRole::kAudio);
        input_.emitRawMessage(b.data(), b.size(), offset);
    }

    ParamTableHolder table_;
    test::EngineRig rig_;
    EngineFrontSink sink_{rig_.piano};
    HostParamInterface host_{&sink_, &rig_.aup};
    MidiMappingFilter filter_{host_};
    MidiInputSignal input_;
    test::FilterInput slot_{filter_};
};

TEST_F(MidiToEngine, ANoteAndTheSustainPedalReachTheEngine) {
    send({0x90, 60, 100}, 8);
    send({0xB0, 64, 127}, 16);
    rig_.render(64);
    EXPECT_NE(rig_.voiceOf(60), nullptr);
    EXPECT_FLOAT_EQ(rig_.manager().controllers().sustainRaw, 1.0f);
    EXPECT_EQ(rig_.piano.droppedEvents(), 0u);

    // Offline the road waits for its locks instead of trying them.
    sink_.setRealTime(false);
    EXPECT_FALSE(sink_.isRealTime());
    send({0xB0, 64, 0});
    rig_.render(64);
    EXPECT_FLOAT_EQ(rig_.manager().controllers().sustainRaw, 0.0f);
}

}  // namespace
}  // namespace qndl
