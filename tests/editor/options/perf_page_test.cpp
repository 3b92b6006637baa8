// SPDX-License-Identifier: GPL-3.0-or-later
// The performance page over the project's drawn layout: the CPU block's
// texts, index and switches, the sample-rate block's rates, block sizes,
// warning and help balloon, and the polyphony block's choices.
#include "editor/latest_midi_events.h"
#include "editor/options/cpu_load_meter.h"
#include "editor/options/cpu_sub_panel.h"
#include "editor/options/options_dialog.h"
#include "editor/options/options_perf_page.h"
#include "editor/options/polyphony_sub_panel.h"
#include "editor/options/sample_rate_sub_panel.h"
#include "gui/component_registry.h"
#include "gui/fake_modal_window_holder.h"
#include "params/sync/all_user_params_record.h"
#include "tests/editor/editor_world.h"
#include "tests/editor/main_window/widget_rig.h"
#include "tests/editor/options/heard_announcements.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

CpuFacts facts(int count, int clock, std::optional<std::pair<int, int>> range = std::nullopt) {
    CpuFacts made;
    made.description = [] { return std::string("Test CPU (family 6, model 1, stepping 2)"); };
    made.count = [count] { return count; };
    made.clockMHz = [clock] { return clock; };
    made.clockRange = [range](int& current, int& maximum) {
        current = range ? range->first : -1;
        maximum = range ? range->second : -1;
        return range.has_value();
    };
    return made;
}

// The CPU facts source is shared beyond one page, so the fixture swaps it for the length of a test
// and puts it back. world is declared before page, because the page holds a pointer to the world's
// manager and has to go first.
class PerfPageTest : public ::testing::Test {
protected:
    // The initialiser list copies the real source before the body overwrites it.
    PerfPageTest() : savedFacts_(CpuSubPanel::factsSource()) { CpuSubPanel::factsSource() = facts(4, 2400); }
    // The page is destroyed while the test's facts are still in place, and only then does the
    // saved source return.
    ~PerfPageTest() override {
        page.reset();
        CpuSubPanel::factsSource() = savedFacts_;
    }

    // The change is made under the lock but announced to nobody, so an open page keeps showing its
    // old values until announce() is called.
    void settings(const std::function<void(EngineSettings&, EngineStatus&)>& change) {
        const AupLock lock(world.aup(), aup_level::kValues | aup_level::kStatus);
        change(world.aup().engineSettings(), world.aup().engineStatus());
    }
    // Returns a copy taken under the lock, so the checks can look at it after the lock is
    // released.
    EngineSettings stored() {
        const AupLock lock(world.aup(), aup_level::kValues);
        return world.aup().engineSettings();
    }
    // The page as the dialog builds it, the combo boxes' changes delivered.
    void open() {
        // If a page is already open, the new one is built before the assignment destroys the old
        // one. Tests that must not have two pages at once call page.reset() first.
        page = std::make_unique<PerfPanel>(world.manager.get());
        test::runPendingMessages();
    }
    // Sends a notification for a single group and runs the messages, so the page has reacted by
    // the time this returns.
    void announce(int code) {
        ParamGroupMask groups;
        groups.setGroup(code);
        world.manager->broadcastParamChanges(groups);
        test::runPendingMessages();
    }
    static std::vector<std::pair<std::string, int>> items(juce::ComboBox& combo) {
        std::vector<std::pair<std::string, int>> out;
        for (int i = 0; i < combo.getNumItems(); ++i)
            out.push_back({combo.getItemText(i).toStdString(), combo.getItemId(i)});
        return out;
    }

    test::EditorWorld world;
    std::unique_ptr<PerfPanel> page;

private:
    CpuFacts savedFacts_;
};

TEST_F(PerfPageTest, CpuTextsIndexAndClock) {
    // One CPU with a clock of 0 covers the fallbacks together. The stored multicore value is 1
    // while the switch shows off, so writing the shown state back would be noticed.
    CpuSubPanel::factsSource() = facts(1, 0);
    settings([](EngineSettings& s, EngineStatus&) { s.multicore = 1; });
    open();
    CpuSubPanel& cpu = page->cpuPanel();
    EXPECT_EQ(cpu.cpuIdLabel().getText(), "Test CPU (family 6, model 1, stepping 2), x1");
    EXPECT_EQ(cpu.cpuFreqLabel().getText(), "unknown") << "a clock the system does not give";
    EXPECT_FALSE(cpu.multicoreToggle().isEnabled());
    EXPECT_FALSE(cpu.multicoreToggle().getToggleState());
    EXPECT_EQ(stored().multicore, 1) << "the stored setting is left alone";
    EXPECT_EQ(cpu.overloadToggle().getButtonText(), "CPU Overload detection ");
    EXPECT_EQ(cpu.perfIndexLabel().getText(), "not yet available, play more.");

    // Halves round away from zero: 141.5 gives 142 and -2.5 gives -3, where adding 0.5 and
    // rounding down would give -2.
    const std::pair<float, const char*> indices[] = {{141.5f, "142"}, {141.49f, "141"}, {-2.5f, "-3"}};
    for (const auto& [index, text] : indices) {
        world.world.processor.performance = index;
        // The tick is called by hand, so the result does not depend on a running timer.
        cpu.timerCallback();
        EXPECT_EQ(cpu.perfIndexLabel().getText(), text) << index;
    }
    EXPECT_EQ(cpu.cpuFreqLabel().getText(), "unknown") << "no clock range: the label never changes";

    page.reset();
    // With the current and the maximum clock equal, the label keeps a single figure even after a
    // tick. Only differing ones, such as 1200 and 3400 below, make it a range.
    CpuSubPanel::factsSource() = facts(2, 2400, std::pair{2400, 2400});
    open();
    EXPECT_EQ(page->cpuPanel().cpuFreqLabel().getText(), "2400MHz");
    EXPECT_TRUE(page->cpuPanel().multicoreToggle().isEnabled());
    page->cpuPanel().timerCallback();
    EXPECT_EQ(page->cpuPanel().cpuFreqLabel().getText(), "2400MHz");
    CpuSubPanel::factsSource() = facts(2, 2400, std::pair{1200, 3400});
    page.reset();
    open();
    page->cpuPanel().timerCallback();
    EXPECT_EQ(page->cpuPanel().cpuFreqLabel().getText(), "1200MHz ... 3400MHz");
}

TEST_F(PerfPageTest, EveryControlHasATooltipAndRoomForItsCaption) {
    open();
    EXPECT_EQ(page->cpuPanel().loadMeter().getWidth(), 258) << "the whole ring of 256 slots and the frame";
    int captions = 0;
    for (juce::Component* block :
         {static_cast<juce::Component*>(&page->cpuPanel()), static_cast<juce::Component*>(&page->sampleRatePanel()),
          static_cast<juce::Component*>(&page->voicePanel())}) {
        for (juce::Component* child : block->getChildren()) {
            auto* label = dynamic_cast<juce::Label*>(child);
            // Captions are recognised by standing at the block's left edge; labels further right
            // are skipped.
            if (label == nullptr || label->getX() != 0) continue;
            ++captions;
            SCOPED_TRACE(label->getText().toStdString());
            EXPECT_GE(label->getWidth(), label->getFont().getStringWidth(label->getText()));
            EXPECT_TRUE(label->getTooltip().isNotEmpty());
        }
    }
    // The count keeps the loop from passing emptily, for example if a layout change moved the
    // captions away from x = 0.
    EXPECT_EQ(captions, 9);
    EXPECT_TRUE(page->cpuPanel().multicoreToggle().getTooltip().isNotEmpty());
    EXPECT_TRUE(page->cpuPanel().overloadToggle().getTooltip().isNotEmpty());
}

TEST_F(PerfPageTest, SwitchesWriteTheSettingsAndFollowNotifications) {
    open();
    CpuSubPanel& cpu = page->cpuPanel();
    // The switch must be on to begin with, because JUCE sends no notification when a button is set
    // to the state it already has.
    ASSERT_TRUE(cpu.overloadToggle().getToggleState());
    test::HeardAnnouncements heard(world.manager.get());
    // The synchronous notification runs the handler before the call returns, so the stored value
    // can be read at once.
    cpu.overloadToggle().setToggleState(false, juce::sendNotificationSync);
    EXPECT_EQ(stored().cpuOverloadDetection, 0);
    EXPECT_EQ(heard.count, 1);
    cpu.multicoreToggle().setToggleState(false, juce::sendNotificationSync);
    EXPECT_EQ(stored().multicore, 0);
    // The other blocks answer the announcement (the rate list reselects
    // asynchronously and announces again).
    test::runPendingMessages();

    // The settings now differ from what the switches show. Earlier announcements must be delivered
    // by this point: announce() runs all pending messages, and a leftover one for the engine
    // settings could refresh the switches too early.
    settings([](EngineSettings& s, EngineStatus&) {
        s.multicore = 1;
        s.cpuOverloadDetection = 1;
    });
    announce(group::kStatusFigures);
    EXPECT_FALSE(cpu.overloadToggle().getToggleState()) << "a notification outside the settings' groups";
    announce(group::kAllEngineSettings);
    EXPECT_TRUE(cpu.overloadToggle().getToggleState());
    EXPECT_TRUE(cpu.multicoreToggle().getToggleState());
}

TEST_F(PerfPageTest, InternalRatesPerHostRate) {
    using Items = std::vector<std::pair<std::string, int>>;
    // The ids name ratios, not positions: 1 is the full host rate, 2 two thirds, 3 a half, 4 a
    // third, 5 a quarter and 6 a fifth. At 96000 the full rate and 64000 are left out, so the list
    // starts at id 6 with 19200 and ends at id 3 with 48000. At 384000 even a fifth is 76800, and
    // nothing is offered.
    const struct {
        float host;
        Items expected;
    } cases[] = {
        {44100.0f, {{"11025 Hz", 5}, {"14700 Hz", 4}, {"22050 Hz", 3}, {"29400 Hz", 2}, {"44100 Hz", 1}}},
        {48000.0f, {{"12000 Hz", 5}, {"16000 Hz", 4}, {"24000 Hz", 3}, {"32000 Hz", 2}, {"48000 Hz", 1}}},
        {96000.0f, {{"19200 Hz", 6}, {"24000 Hz", 5}, {"32000 Hz", 4}, {"48000 Hz", 3}}},
        {192000.0f, {{"38400 Hz", 6}, {"48000 Hz", 5}}},
        {384000.0f, {}},
    };
    for (const auto& c : cases) {
        settings([&](EngineSettings& s, EngineStatus&) {
            s.hostSampleRate = c.host;
            s.requestedEngineRate = static_cast<int32_t>(c.host / 2.0f);
        });
        open();
        juce::ComboBox& combo = page->sampleRatePanel().internalRateCombo();
        EXPECT_EQ(items(combo), c.expected) << c.host;
        EXPECT_EQ(page->sampleRatePanel().hostRateLabel().getText(), juce::String(static_cast<int>(c.host)) + " Hz");
    }
    // The page still open is that of the last case, 384000, whose list is empty.
    EXPECT_EQ(page->sampleRatePanel().internalRateCombo().getTextWhenNoChoicesAvailable(), "(no choices)");
    EXPECT_EQ(page->sampleRatePanel().internalRateCombo().getSelectedId(), 0);
}

TEST_F(PerfPageTest, TheRateInForceIsSelectedAndAChoiceIsStored) {
    // Opening rewrites a requested rate that is not listed, and announces it.
    settings([](EngineSettings& s, EngineStatus&) {
        // 44100 is none of the rates offered for a 48000 host, so opening falls back to the full
        // rate, id 1.
        s.hostSampleRate = 48000.0f;
        s.requestedEngineRate = 44100;
    });
    {
        // The listener is set up before the page so that it hears what opening itself announces.
        test::HeardAnnouncements heard(world.manager.get());
        open();
        EXPECT_EQ(page->sampleRatePanel().internalRateCombo().getSelectedId(), 1);
        EXPECT_EQ(stored().requestedEngineRate, 48000);
        EXPECT_GE(heard.count, 1);
    }
    // A ratio in force whose rate is not listed: nothing selected, nothing written.
    settings([](EngineSettings& s, EngineStatus&) {
        // Here the request is exactly the full host rate, a known ratio that the list for 96000
        // does not offer. Unlike the 44100 above, it has to survive opening.
        s.hostSampleRate = 96000.0f;
        s.requestedEngineRate = 96000;
    });
    page.reset();
    open();
    EXPECT_EQ(page->sampleRatePanel().internalRateCombo().getSelectedId(), 0);
    EXPECT_EQ(stored().requestedEngineRate, 96000);

    settings([](EngineSettings& s, EngineStatus&) {
        s.hostSampleRate = 44100.0f;
        s.requestedEngineRate = 44100;
    });
    page.reset();
    open();
    // Listening starts only after opening, so the count covers the choice alone. Id 3 is half the
    // host rate: 44100 / 2 = 22050.
    test::HeardAnnouncements heard(world.manager.get());
    page->sampleRatePanel().internalRateCombo().setSelectedId(3, juce::sendNotificationSync);
    EXPECT_EQ(stored().requestedEngineRate, 22050);
    EXPECT_EQ(heard.count, 1);
}

TEST_F(PerfPageTest, HostBlocksWarningAndHelpBalloon) {
    settings([](EngineSettings& s, EngineStatus& status) {
        s.hostSampleRate = 44100.0f;
        // 29400 is two thirds of 44100, so 64 engine samples take 96 host samples, and blocks of
        // 128 are no multiple of that.
        s.requestedEngineRate = 29400;
        status.hostBlockMin = status.hostBlockMean = status.hostBlockMax = 128;
    });
    ASSERT_NE(world.openEditor(), nullptr);
    // The page name is stored before the dialog is built, because the dialog picks its page on
    // opening. The whole dialog is used here, not the fixture's page, as the balloon is placed in
    // it.
    world.manager->services()->preferences->setValue("last_options_tab", "Perf");
    std::unique_ptr<SnvOptionsPanel> dialog(createOptionsPanel(world.manager.get()));
    test::runPendingMessages();
    auto* perf = dynamic_cast<PerfPanel*>(dialog->currentPage());
    ASSERT_NE(perf, nullptr);
    SampleRateSubPanel& rates = perf->sampleRatePanel();
    EXPECT_EQ(rates.bufferSizeLabel().getText(), "128 samples");
    EXPECT_TRUE(rates.bufferSizeComment().isVisible()) << "96-sample quantum, 128-sample blocks: 34 % unused";
    EXPECT_EQ(rates.bufferSizeComment().getText(), kSuboptimalBufferText);

    ComponentRegistry& registry = world.manager->getComponentRegistry();
    EXPECT_TRUE(rates.handleURL(juce::URL("buff-help")));
    auto* first = dynamic_cast<FakeModalWindowHolder*>(registry.findComponent(SampleRateSubPanel::kHelpSlot));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getParentComponent(), dialog.get());
    // The watch turns null when the component is deleted, so the check after the second click
    // never touches the old pointer.
    const SafeComponentPtr firstWatch(first);
    EXPECT_TRUE(rates.handleURL(juce::URL("buff-help")));
    EXPECT_EQ(firstWatch.get(), nullptr) << "a second click replaces the open balloon";
    auto* second = dynamic_cast<FakeModalWindowHolder*>(registry.findComponent(SampleRateSubPanel::kHelpSlot));
    ASSERT_NE(second, nullptr);
    // The press goes to the holder itself, near its top left corner. The slot is checked only
    // after the messages have run.
    second->mouseDown(test::mouseAt(*second, {2.0f, 2.0f}));
    test::runPendingMessages();
    EXPECT_EQ(registry.findComponent(SampleRateSubPanel::kHelpSlot), nullptr) << "a veil click closes it";
    EXPECT_TRUE(rates.handleURL(juce::URL("buff-help")));
    EXPECT_NE(registry.findComponent(SampleRateSubPanel::kHelpSlot), nullptr) << "and the next click builds one";

    // Only the host-block statistics change (as the processor's tick
    // announces them): the label and the warning follow.
    settings([](EngineSettings&, EngineStatus& status) {
        // 5 x 96 = 480 is itself in the range, so the host's blocks can hit a multiple and the
        // warning goes, although the mean of 500 is none.
        status.hostBlockMin = 480;
        status.hostBlockMean = 500;
        status.hostBlockMax = 512;
    });
    announce(group::kStatusKeyData);
    EXPECT_EQ(rates.bufferSizeLabel().getText(), "480 ... 512 samples (mean: 500)");
    EXPECT_FALSE(rates.bufferSizeComment().isVisible()) << "a multiple of 96 lies within 480 to 512";

    // Leaving the page with the balloon open leaves nothing behind.
    const SafeComponentPtr open(registry.findComponent(SampleRateSubPanel::kHelpSlot));
    showOptionsPanelPage(dialog.get(), "MIDI");
    EXPECT_EQ(open.get(), nullptr);
    EXPECT_EQ(registry.findComponent(SampleRateSubPanel::kHelpSlot), nullptr);
    dialog.reset();
}

TEST_F(PerfPageTest, PolyphonyChoicesAndVoiceCount) {
    open();
    VoiceSubPanel& voices = page->voicePanel();
    // An item's id is the stored polyphony value itself: the voice count for the plain items, and
    // 8889 or 8888 for the two automatic ones.
    const std::vector<std::pair<std::string, int>> expected = {
        {"2", 2},   {"4", 4},   {"8", 8},     {"16", 16},   {"24", 24},   {"32", 32},   {"48", 48},
        {"64", 64}, {"96", 96}, {"128", 128}, {"256", 256}, {"Auto (Pessimistic)", 8889}, {"Auto (Optimistic)", 8888}};
    EXPECT_EQ(items(voices.polyphonyCombo()), expected);
    EXPECT_EQ(voices.polyphonyCombo().getSelectedId(), 48) << "the stored 48";
    // The voice count is filled in by the timer, so the label is empty until the first tick.
    EXPECT_EQ(voices.currentPolyphonyLabel().getText(), "");
    voices.timerCallback();
    EXPECT_EQ(voices.currentPolyphonyLabel().getText(), "0") << "no note sounding";

    // Each id differs from the one selected before it, starting from 48. Choosing the same item
    // again would notify nobody, and the count would stay at 0.
    for (int id : {8888, 8889, 96}) {
        test::HeardAnnouncements heard(world.manager.get());
        voices.polyphonyCombo().setSelectedId(id, juce::sendNotificationSync);
        EXPECT_EQ(stored().polyphony, id);
        EXPECT_EQ(heard.count, 1) << id;
    }

    // 100 lies between the items 96 and 128. It is not moved to a neighbour: the box shows no
    // selection and the setting stays, whereas the rate list rewrites a request that fits no
    // ratio.
    settings([](EngineSettings& s, EngineStatus&) { s.polyphony = 100; });
    page.reset();
    open();
    EXPECT_EQ(page->voicePanel().polyphonyCombo().getSelectedId(), 0);
    EXPECT_EQ(stored().polyphony, 100) << "a value that is no item is not written";
}

}  // namespace
}  // namespace qndl
