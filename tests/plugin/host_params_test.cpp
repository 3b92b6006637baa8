// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/host_params.h"

#include "plugin/host_parameter.h"
#include "tests/plugin/plugin_rig.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

constexpr uint16_t kSustain = 1;
constexpr uint16_t kVolume = 6;

// The fixture is itself the source the JUCE parameters ask for the engine's side. Clearing started
// makes it answer null, as before the engine starts, while params and its record live on.
class HostParamsTest : public ::testing::Test, public IHostParamsSource {
protected:
    HostParams* hostParams() noexcept override { return started ? &params : nullptr; }

    test::HostParamRig rig;
    HostParams params{rig.host};
    bool started = true;
};

TEST_F(HostParamsTest, HostWritesByIndex) {
    const unsigned sustain = test::HostParamRig::indexOf(kSustain);
    // The list is in id order and sustain has the lowest id, so it comes first.
    EXPECT_EQ(sustain, 0u);
    // True means that the write was posted to the engine as an event, which holds for direct
    // controls such as sustain.
    EXPECT_TRUE(params.setParameterByIndex(sustain, 1.0f, 0));
    ASSERT_EQ(rig.engine.count, 1u);
    EXPECT_EQ(rig.engine.last().type, kEngineEventSustain);
    EXPECT_EQ(rig.engine.last().channel, -1);
    EXPECT_EQ(rig.engine.last().offset, 0);
    EXPECT_FLOAT_EQ(params.getParameter(sustain), 1.0f);
    // The same value again posts the event again.
    EXPECT_TRUE(params.setParameterByIndex(sustain, 1.0f, 0));
    EXPECT_EQ(rig.engine.count, 2u);

    // Not a direct control: the value only.
    const unsigned volume = test::HostParamRig::indexOf(kVolume);
    // False is no failure here: the value is stored, as the next checks show, but no event was
    // posted.
    EXPECT_FALSE(params.setParameterByIndex(volume, 0.25f, 0));
    EXPECT_EQ(rig.engine.count, 2u);
    EXPECT_NEAR(params.getParameter(volume), 0.25f, 1e-6);
    EXPECT_NEAR(rig.unitValue(kVolume), 0.25f, 1e-6);

    // Indices past the list.
    for (unsigned bad : {35u, 36u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(params.setParameterByIndex(bad, 0.5f, 0));
        EXPECT_EQ(params.getParameter(bad), -1.0f);
        EXPECT_EQ(params.getParameterText(bad, true), "???");
        EXPECT_EQ(params.getParameterName(bad), "");
        EXPECT_TRUE(params.refAt(bad).isEmpty());
    }
    EXPECT_EQ(rig.engine.count, 2u);
}

TEST_F(HostParamsTest, ARecordWithoutItsListStillMapsEveryIndex) {
    // This record never had its parameter list built. The indices must still lead to the same
    // parameters as in the filled one, and a write must still reach the engine.
    Aup bare(AupCopy::kRealTime);
    HostParamInterface host(&rig.engine, &bare);
    HostParams unfilled(host);
    for (unsigned i = 0; i < 35; ++i) EXPECT_EQ(unfilled.refAt(i), params.refAt(i)) << i;
    EXPECT_TRUE(unfilled.setParameterByIndex(0, 1.0f, 0));
}

TEST_F(HostParamsTest, NamesAndTexts) {
    for (unsigned i = 0; i < 35; ++i) {
        EXPECT_FALSE(params.getParameterName(i).empty()) << i;
        EXPECT_LE(params.getParameterName(i).size(), AllUserParams::kMaxShortName) << i;
        EXPECT_NE(params.getParameterText(i, true), "???") << i;
    }
    const unsigned volume = test::HostParamRig::indexOf(kVolume);
    const std::string withUnit = params.getParameterText(volume, true);
    const std::string bare = params.getParameterText(volume, false);
    EXPECT_EQ(withUnit, bare + " dB");
}

TEST_F(HostParamsTest, SampleRateAndChannels) {
    struct Case {
        float rate;
        float stored;
    };
    // The cases build on each other, because a refused rate leaves the last accepted one in place:
    // -1 still reads 96000 from the row before. The lower limit is itself refused, 1000 being
    // turned down and 1001 taken. Keep the order of the rows.
    const Case cases[] = {{44100.0f, 44100.0f}, {1000.0f, 44100.0f}, {1000000.0f, 44100.0f},
                          {96000.0f, 96000.0f}, {-1.0f, 96000.0f},   {1001.0f, 1001.0f}};
    for (const Case& c : cases) {
        params.setSampleRate(c.rate);
        // Taken after the call and released at the end of each pass, so it is not held while the
        // next rate is set.
        AupLock lock(rig.record, aup_level::kValues);
        EXPECT_EQ(rig.record.engineSettings().hostSampleRate, c.stored) << c.rate;
    }
    params.setOutputChannelCount(5);
    AupLock lock(rig.record, aup_level::kValues);
    EXPECT_EQ(rig.record.engineSettings().hostOutputChannels, 5);
}

TEST_F(HostParamsTest, ThirtyFiveJuceParametersInIdOrder) {
    const auto parameters = makeHostParameters(*this);
    ASSERT_EQ(parameters.size(), 35u);
    const std::vector<uint16_t>& ids = AllUserParams::parameterIds();
    for (size_t i = 0; i < parameters.size(); ++i) {
        EXPECT_EQ(parameters[i]->hostIndex(), static_cast<int>(i));
        EXPECT_EQ(parameters[i]->parameterId(), ids[i]);
        // The JUCE id is built from the parameter's id and not its index: volume is "p6" wherever
        // it stands in the list.
        EXPECT_EQ(parameters[i]->getParameterID(), "p" + juce::String(ids[i]));
        EXPECT_TRUE(parameters[i]->getName(100).isNotEmpty());
        EXPECT_LE(parameters[i]->getName(16).length(), 16);
        if (i > 0) {
            // Strictly rising, so no id occurs twice either.
            EXPECT_LT(ids[i - 1], ids[i]);
        }
    }
}

TEST_F(HostParamsTest, JuceParameterForwardsOnceAndReadsAnAtomic) {
    const auto parameters = makeHostParameters(*this);
    HostParameter& sustain = *parameters[test::HostParamRig::indexOf(kSustain)];
    HostParameter& volume = *parameters[test::HostParamRig::indexOf(kVolume)];

    sustain.setValue(1.0f);
    // One write gives exactly one event. Passing it on twice would post two, since equal values
    // are not filtered out.
    EXPECT_EQ(rig.engine.count, 1u);
    EXPECT_EQ(rig.engine.last().channel, -1);
    EXPECT_EQ(sustain.getValue(), 1.0f);

    volume.setValue(0.75f);
    EXPECT_EQ(rig.engine.count, 1u);
    EXPECT_NEAR(rig.unitValue(kVolume), 0.75f, 1e-6);

    // Before the engine starts a write is only kept in the parameter.
    started = false;
    volume.setValue(0.5f);
    // The two sides now differ: the parameter holds 0.5 while the record still has 0.75.
    EXPECT_EQ(volume.getValue(), 0.5f);
    EXPECT_NEAR(rig.unitValue(kVolume), 0.75f, 1e-6);

    // A change made behind the host's back shows after refresh.
    started = true;
    // Writes to the record directly, so the parameter does not learn of it until it is refreshed.
    ASSERT_TRUE(ParamRef::setUnitValue(ParamRef(kVolume), &rig.record, 0.125f));
    // True tells that the value read from the record differs from the one held. The second call
    // finds them equal and returns false.
    EXPECT_TRUE(volume.refresh(params));
    EXPECT_NEAR(volume.getValue(), 0.125f, 1e-6);
    EXPECT_FALSE(volume.refresh(params));
}

TEST_F(HostParamsTest, JuceParameterTexts) {
    const auto parameters = makeHostParameters(*this);
    for (const auto& p : parameters) {
        for (float unit : {0.0f, 0.3f, 1.0f}) {
            const juce::String text = p->getText(unit, 100);
            // Texts are compared and not positions, because a text is rounded: 0.3 may read back
            // as a slightly different position, but that one must show the same text.
            EXPECT_TRUE(text.isNotEmpty()) << p->parameterId();
            // A text reads back to a position with the same text.
            EXPECT_EQ(p->getText(p->getValueForText(text), 100), text) << p->parameterId() << " " << unit;
        }
        EXPECT_GE(p->getDefaultValue(), 0.0f);
        EXPECT_LE(p->getDefaultValue(), 1.0f);
        if (p->isBoolean()) {
            EXPECT_EQ(p->getNumSteps(), 2);
        }
    }
    HostParameter& volume = *parameters[test::HostParamRig::indexOf(kVolume)];
    EXPECT_TRUE(volume.getText(0.5f, 100).endsWith(" dB"));
    // Text that does not read keeps the current position.
    volume.setValue(0.4f);
    // Exact equality holds because the stored position is returned as it is, without a conversion
    // through text.
    EXPECT_EQ(volume.getValueForText("loud"), 0.4f);
}

}  // namespace
}  // namespace qndl
