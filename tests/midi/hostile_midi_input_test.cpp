// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile MIDI: random byte streams through the decoder and the filter,
// with both built-in sets and random sets, and random host parameter values
// (NaN and infinities included) through the host parameter interface.
// Nothing may assert or allocate on the audio side, and every event that
// reaches the engine carries finite, in-range fields.
#include "midi/midi_input_signal.h"

#include "midi_test_support.h"
#include "tests/support/allocation_counter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace qndl {
namespace {

void expectSane(const test::RecordingEngine& engine) {
    for (unsigned i = 0; i < engine.count; ++i) {
        const EngineEvent& e = engine.events[i];
        ASSERT_TRUE(std::isfinite(e.value)) << "event " << i << " type " << e.type;
        EXPECT_GE(e.type, kEngineEventNoteOn);
        EXPECT_LE(e.type, kEngineEventResetControllers);
        EXPECT_GE(e.note, 0);
        EXPECT_LE(e.note, 127);
        EXPECT_GE(e.channel, -1);
        EXPECT_LE(e.channel, 15);
    }
}

std::vector<uint16_t> userParamIds() {
    std::vector<uint16_t> ids;
    for (uint16_t id = 1; id <= ParamTable::kLastTopLevelId; ++id)
        if (ParamRef(id).isUserParam()) ids.push_back(id);
    return ids;
}

const float kHostileFloats[] = {std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::max(),
                                -std::numeric_limits<float>::max(),
                                std::numeric_limits<float>::denorm_min(),
                                1e30f,
                                -1e30f,
                                0.0f,
                                1.0f,
                                0.5f,
                                -0.0f,
                                2.0f};

// A random set of mappings from random patterns to "SetParameter" on user
// parameters (with ranges far outside 0..1) and to a queued command.
MidiMappingSet randomSet(std::mt19937& rng, const std::vector<uint16_t>& params) {
    MidiMappingSet set;
    const int count = static_cast<int>(rng() % 40);
    for (int i = 0; i < count; ++i) {
        const int type = 1 + static_cast<int>(rng() % 15);
        const int number = rng() % 4 == 0 ? MidiMsg::kAnyNumber : static_cast<int>(rng() % 200);
        const int channel = rng() % 3 == 0 ? MidiMsg::kAnyChannel : static_cast<int>(rng() % 16);
        const MidiMsg pattern(type, number, 0, 7, channel);
        if (rng() % 3 == 0) {
            set.addMapping(MidiMapping(pattern, MidiMappingActionData::makeNamed("NextPreset")), false);
        } else {
            const float low = kHostileFloats[rng() % std::size(kHostileFloats)];
            const float high = kHostileFloats[rng() % std::size(kHostileFloats)];
            const ParamRef ref(params[rng() % params.size()]);
            const float min = std::isfinite(low) ? low : 0.0f;  // the file reader refuses the others
            const float max = std::isfinite(high) ? high : 1.0f;
            set.addMapping(MidiMapping(pattern, MidiMappingActionData::makeSetParameter(ref, min, max)), false);
        }
    }
    set.setChannel(rng() % 2 ? -1 : static_cast<int>(rng() % 16));
    set.setTranspose(static_cast<int>(rng() % 255) - 127);
    return set;
}

// One random host event: mostly channel messages, some system exclusive
// (MMC and tuning headers among them), some pure noise.
std::vector<uint8_t> randomEvent(std::mt19937& rng) {
    std::vector<uint8_t> bytes;
    switch (rng() % 4) {
    case 0: {  // a channel message with data bytes
        bytes.push_back(static_cast<uint8_t>(0x80 + rng() % 0x70));
        const int length = midiMessageLength(bytes[0]);
        while (static_cast<int>(bytes.size()) < length) bytes.push_back(static_cast<uint8_t>(rng() % 128));
        break;
    }
    case 1: {  // a controller: parameter-number selection and data entry
        static constexpr uint8_t kControllers[] = {6, 38, 64, 96, 97, 98, 99, 100, 101, 120, 121, 123, 7, 1};
        bytes = {static_cast<uint8_t>(0xB0 + rng() % 16), kControllers[rng() % std::size(kControllers)],
                 static_cast<uint8_t>(rng() % 128)};
        break;
    }
    case 2: {  // system exclusive, plausible or not
        bytes = {0xF0, 0x7F, static_cast<uint8_t>(rng() % 2 ? 0x7F : rng() % 128),
                 static_cast<uint8_t>(rng() % 2 ? 0x06 : 0x08), static_cast<uint8_t>(rng() % 10)};
        const size_t more = rng() % 12;
        for (size_t i = 0; i < more; ++i) bytes.push_back(static_cast<uint8_t>(rng() % 256));
        bytes.push_back(0xF7);
        break;
    }
    default: {  // noise of a random length
        const size_t length = 1 + rng() % 8;
        for (size_t i = 0; i < length; ++i) bytes.push_back(static_cast<uint8_t>(rng() % 256));
    }
    }
    return bytes;
}

constexpr int kSets = 24;
constexpr int kEventsPerSet = 3000;

TEST(HostileMidiInput, RandomStreamsThroughTheDecoderAndTheFilter) {
    std::mt19937 rng(19);
    test::MidiInstance m;
    std::vector<test::RecordingAction::Call> calls;
    m.registerAction(std::make_unique<test::RecordingAction>("NextPreset", &calls));
    const std::vector<uint16_t> params = userParamIds();
    MidiInputSignal input;
    test::FilterInput slot(m.filter);
    input.connect(&slot, &test::FilterInput::onMessage);

    for (int s = 0; s < kSets; ++s) {
        MidiMappingSet set;
        if (s < 2)
            set.makeBuiltIn(s);
        else
            set = randomSet(rng, params);
        m.useSet(set);
        m.engine.clear();
        std::vector<std::vector<uint8_t>> events;
        for (int i = 0; i < kEventsPerSet; ++i) events.push_back(randomEvent(rng));
        {
            ScopedThreadRole role(ThreadRole::kAudio);
            test::AllocationCounter counter;
            for (size_t i = 0; i < events.size(); ++i)
                input.emitRawMessage(events[i].data(), events[i].size(), static_cast<unsigned>(i % 512));
            EXPECT_EQ(counter.allocations(), 0) << "set " << s;
        }
        expectSane(m.engine);
        m.runQueued();
    }
}

TEST(HostileMidiInput, RandomHostValuesThroughTheHostParameterInterface) {
    std::mt19937 rng(8);
    test::MidiInstance m;
    const std::vector<uint16_t> params = userParamIds();
    std::uniform_real_distribution<float> any(-4.0f, 4.0f);
    test::AllocationCounter counter;
    for (int i = 0; i < 20000; ++i) {
        const float value = rng() % 2 ? kHostileFloats[rng() % std::size(kHostileFloats)] : any(rng);
        const ParamRef ref(params[rng() % params.size()]);
        (void)m.host.setParameter(ref, value, static_cast<int>(rng() % 17) - 1, static_cast<int>(rng() % 512));
    }
    EXPECT_EQ(counter.allocations(), 0);
    expectSane(m.engine);
    for (uint16_t id : params) {
        const float unit = m.unitValue(id);
        EXPECT_TRUE(unit >= 0.0f && unit <= 1.0f) << id;
    }
}

}  // namespace
}  // namespace qndl
