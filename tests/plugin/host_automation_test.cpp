// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/host_automation.h"

#include "plugin/host_parameter.h"
#include "plugin/host_params.h"
#include "params/sync/param_group.h"
#include "tests/plugin/plugin_rig.h"

#include <gtest/gtest.h>

#include <string>

namespace qndl {
namespace {

// Writes one letter and the index per call, such as "b3 v3 e3 ", so a single string comparison
// checks kinds, indices and order.
class RecordingSink : public IHostGestureSink {
public:
    void gestureBegins(int index) override { log += "b" + std::to_string(index) + " "; }
    void valueChanged(int index) override { log += "v" + std::to_string(index) + " "; }
    void gestureEnds(int index) override { log += "e" + std::to_string(index) + " "; }
    std::string log;
};

// The UI manager's place: the root link of the hub.
class RootLink : public UILink {
public:
    explicit RootLink(UIParamHub& hub) : UILink(hub, nullptr) {}
    void paramsChanged(const ParamGroupMask&) override {}
};

// The members are built in the order they are declared, and that order matters: the hub is set up
// on the editor's record before root links to it, and automation comes after root. Keep it when
// adding members.
class HostAutomationTest : public ::testing::Test {
protected:
    // Returns a value only so that it can initialise hubReady, which makes it run between the
    // construction of hub and that of root.
    bool setUpHub() {
        test::buildUserParams(editor);
        hub.setup(&editor, nullptr, nullptr, nullptr);
        return true;
    }

    ParamTableHolder table;
    Aup editor;
    UIParamHub hub;
    bool hubReady = setUpHub();
    RootLink root{hub};
    HostAutomationManager automation{root};
    RecordingSink sink;
};

// Each case: the editor's calls within ticks ("|" ends a tick and reports),
// and what the host heard.
TEST_F(HostAutomationTest, ReportsInOrderAndMergesAnEndWithTheNextBegin) {
    struct Case {
        const char* calls;
        const char* heard;
    };
    // Within a tick the calls are merged and reported as begin, value, end, at most once each. In
    // "bv|vv|ve|" the second tick has two values but reports one "v3". In "bvebve|" the second
    // begin cancels the first end, leaving one gesture. In "e|b|" a tick lies between them, so
    // both are reported.
    const Case cases[] = {
        {"bve|", "b3 v3 e3 "},
        {"bv|vv|ve|", "b3 v3 v3 v3 e3 "},
        {"bv|veb|ve|", "b3 v3 v3 v3 e3 "},  // end then begin in one tick: one gesture
        {"bvebve|", "b3 v3 e3 "},
        {"e|b|", "e3 b3 "},
        {"|", ""},
    };
    for (const Case& c : cases) {
        sink.log.clear();
        for (const char* p = c.calls; *p; ++p) {
            switch (*p) {
                case 'b': automation.beginGesture(3); break;
                case 'v': automation.valueChanged(3); break;
                case 'e': automation.endGesture(3); break;
                case '|':
                    // A tick without calls has nothing pending and skips the report, so the last
                    // case hears nothing.
                    if (automation.pending()) automation.report(sink);
                    EXPECT_FALSE(automation.pending()) << c.calls;
                    // A report consumes the flags, so nothing is repeated at the next tick.
                    EXPECT_EQ(automation.flags(3), 0) << c.calls;
                    break;
            }
        }
        EXPECT_EQ(sink.log, c.heard) << c.calls;
    }
}

TEST_F(HostAutomationTest, KeysByIndexOrderAndNonAutomatableKeys) {
    const std::vector<uint16_t>& ids = AllUserParams::parameterIds();
    // Index 20 is marked before index 2, yet the report lists 2 first: it follows the index and
    // not the order of the calls.
    automation.notifyHostParameterChanged(ParamRef(ids[20]));
    automation.beginParameterChangeGesture(ParamRef(ids[2]));
    automation.notifyHostParameterChanged(ParamRef(7));  // not automatable
    automation.beginParameterChangeGesture(ParamRef{88, 4097, 91});
    // Valid indices run from 0 to 34. One past the end and a negative one are ignored, as the log
    // below shows.
    automation.endGesture(35);
    automation.endGesture(-1);
    EXPECT_EQ(automation.flags(2), HostAutomationManager::kGestureBegin);
    automation.report(sink);
    EXPECT_EQ(sink.log, "b2 v20 ");

    // A change of the user-parameter list re-sizes the words.
    automation.valueChanged(4);
    root.notifyParamGroupChanged(false, group::kUserParamList);
    // The value marked before the change is still pending after it, so no report is lost.
    EXPECT_EQ(automation.flags(4), HostAutomationManager::kValueChanged);
    EXPECT_EQ(automation.flags(34), 0);
}

// The JUCE side: begin, value (the editor's) and end reach the host's
// listeners, and the value is written through to the real-time record.
TEST_F(HostAutomationTest, ReporterDrivesJuceGestures) {
    struct Listener : juce::AudioProcessorParameter::Listener {
        // Parameters outside a processor have no index of their own.
        void parameterValueChanged(int, float value) override {
            log += "v=" + juce::String(value, 2).toStdString() + " ";
        }
        void parameterGestureChanged(int, bool starting) override { log += starting ? "b " : "e "; }
        std::string log;
    } listener;
    // Hands out null until params is set. The parameters are made from the source, so it has to
    // exist before them.
    struct Source : IHostParamsSource {
        HostParams* hostParams() noexcept override { return params; }
        HostParams* params = nullptr;
    } source;

    test::HostParamRig rig;
    HostParams params(rig.host);
    source.params = &params;
    const auto parameters = makeHostParameters(source);
    // The reporter finds a parameter by its position in this list, so the order must be that of
    // makeHostParameters. It holds plain pointers, and parameters keeps the ownership.
    std::vector<HostParameter*> raw;
    for (const auto& p : parameters) {
        raw.push_back(p.get());
        // The listener is on every parameter, so a call to a wrong one would show up in the log as
        // well.
        p->addListener(&listener);
    }
    const unsigned volume = test::HostParamRig::indexOf(6);
    // Only the editor's record gets 0.5. The rig's record is a separate one, so finding 0.5 there
    // later proves that the reporter carried it over.
    ASSERT_TRUE(ParamRef::setUnitValue(ParamRef(6), &editor, 0.5f));

    HostGestureReporter reporter(raw, editor);
    automation.beginParameterChangeGesture(ParamRef(6));
    automation.notifyHostParameterChanged(ParamRef(6));
    automation.endParameterChangeGesture(ParamRef(6));
    automation.report(reporter);
    EXPECT_EQ(listener.log, "b v=0.50 e ");
    EXPECT_NEAR(parameters[volume]->getValue(), 0.5f, 1e-6);
    EXPECT_NEAR(rig.unitValue(6), 0.5f, 1e-6);
    for (const auto& p : parameters) p->removeListener(&listener);
}

}  // namespace
}  // namespace qndl
