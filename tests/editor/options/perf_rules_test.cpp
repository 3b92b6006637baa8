// SPDX-License-Identifier: GPL-3.0-or-later
// The performance page's pure rules (offered rates, block texts, the
// buffer-size warning and help) and the audio-load meter's pixels.
#include "editor/latest_midi_events.h"
#include "editor/options/buffer_size_advice.h"
#include "editor/options/cpu_load_meter.h"
#include "editor/ui_manager.h"
#include "gui/look_and_feel.h"
#include "gui/xui_description.h"
#include "tests/editor/editor_world.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

TEST(BufferSizeAdvice, WarningTable) {
    const struct {
        const char* name;
        // The order is engine block, ratio as numerator and denominator, then minimum, maximum and
        // mean. Note that hostBlockText takes the mean before the maximum. The quantum is 64 x 3 /
        // 2 = 96 host samples.
        BufferSizeAdvice advice;
        bool shown;
        uint32_t waste;
    } cases[] = {
        {"u 96, 128-sample blocks", {64, 3, 2, 128, 128, 128}, true, 34},
        {"u 64, 128-sample blocks", {64, 1, 1, 128, 128, 128}, false, 0},
        {"u 96, blocks 100 to 200, mean 100", {64, 3, 2, 100, 200, 100}, false, 48},
        {"mean above five quanta", {64, 1, 1, 330, 330, 330}, false, 15},
        {"mean 0", {64, 3, 2, 0, 0, 0}, false, 0},
        {"no engine block", {0, 3, 2, 128, 128, 128}, false, 0},
    };
    // The waste figures fit the mean set against the next multiple of the quantum: 128 of 192 is
    // 66 whole percent, leaving 34, and 100 of 192 is 52, leaving 48. Waste alone does not bring
    // the warning: blocks of 100 to 200 can reach 192, and a mean of 330 is above 5 x 64 = 320.
    for (const auto& c : cases) {
        EXPECT_EQ(c.advice.showsWarning(), c.shown) << c.name;
        EXPECT_EQ(c.advice.wastePercent(), c.waste) << c.name;
    }
}

TEST(BufferSizeAdvice, HelpTextOfTheWorkedExampleAndNoneWithoutBlocks) {
    const BufferSizeAdvice advice{64, 3, 2, 128, 128, 128};
    EXPECT_EQ(advice.quantum(), 96u);
    EXPECT_EQ(advice.helpText(),
              "You should aim for a buffer size of <b>96</b> or <b>192</b> samples (or any other multiple of 96) for "
              "optimal resources usage.<br/><br/>This quantity depends on the ratio between the internal sample rate "
              "and the host sample rate.<br/><br/>If you keep the current buffer size, you will potentially underuse "
              "<b>34%</b> of CPU power.\n<br/><br/>You can generally change this buffer size in the audio "
              "configuration of your host application.\n");
    // A block of 40 is below one quantum, so the lower multiple would be 0 and only 96 is
    // suggested. Finding the text at position 0 makes this a test of how the help begins.
    const BufferSizeAdvice small{64, 3, 2, 40, 40, 40};
    EXPECT_EQ(small.helpText().rfind("You should aim for a buffer size of <b>96</b> samples", 0), 0u)
        << "no lower size of 0";
    EXPECT_EQ((BufferSizeAdvice{64, 3, 2, 0, 0, 0}).helpText(), "");
    EXPECT_EQ((BufferSizeAdvice{0, 1, 1, 128, 128, 128}).helpText(), "");
}

TEST(BufferSizeAdvice, HostBlockTextsAndRates) {
    EXPECT_EQ(hostBlockText(512, 512, 512), "512 samples");
    EXPECT_EQ(hostBlockText(480, 500, 512), "480 ... 512 samples (mean: 500)");
    // Ratio index 1 is two thirds: 44100 x 2 / 3 = 29400. A negative host rate gives 0 and does
    // not wrap round in the unsigned result.
    EXPECT_EQ(engineRateForRatio(44100.0f, 1), 29400u);
    EXPECT_EQ(engineRateForRatio(-44100.0f, 0), 0u);
    EXPECT_TRUE(internalRateChoices(384000.0f).empty());
}

// The meter reads the history through a pointer, so history is declared before meter and outlives
// it.
class LoadMeterTest : public ::testing::Test {
protected:
    LoadMeterTest() {
        const XUIElement element = world.manager->layout()
                                       ->getRootElement()
                                       .findSection("options", false, false)
                                       .findSection("perf_options_panel", false, false)
                                       .findSection("cpu_sub_panel", false, false)
                                       .findSection("audio_load", false, false);
        meter = std::make_unique<CpuAudioLoad>(element, &history);
        // The expected colours are worked out from the look in use, so the pixel checks do not
        // depend on one theme.
        const SnvLookAndFeel& look = *SnvLookAndFeel::getInstance();
        upper = CpuAudioLoad::upperColour(look.getWidgetTint());
        lower = CpuAudioLoad::lowerColour(look.getWidgetTint());
        frame = CpuAudioLoad::frameColour(look.getClearWindowBackground());
    }
    // One new slot holding that minimum and maximum.
    void add(float minimum, float maximum) {
        // The clock moves on with each call so that two calls fill two slots, which PixelProbes
        // relies on when it looks for the overload one column to the left.
        clock += 1.0;
        history.fold(1, clock, minimum, maximum);
    }
    // 258 is 256 slots plus a frame column on either side. Of the 52 rows the last, 51, is frame,
    // so a load of 0 sits on row 50.
    juce::Image shot(int width = 258) {
        meter->setSize(width, 52);
        return meter->createComponentSnapshot(meter->getLocalBounds(), false);
    }

    test::EditorWorld world;
    CpuLoadHistory history;
    double clock = 0.0;
    std::unique_ptr<CpuAudioLoad> meter;
    juce::Colour upper, lower, frame;
};

TEST_F(LoadMeterTest, ColoursFollowTheTheme) {
    // Each channel is divided by 1.4: 140, 70 and 14 become 100, 50 and 10.
    EXPECT_EQ(CpuAudioLoad::frameColour(juce::Colour(140, 70, 14)), juce::Colour(100, 50, 10));
    EXPECT_EQ(CpuAudioLoad::lowerColour(juce::Colour(100, 100, 100)), juce::Colour(163, 163, 163));
    EXPECT_NEAR(upper.getHue(), lower.getHue(), 0.01f);
    EXPECT_GT(upper.getSaturation(), lower.getSaturation());
}

TEST_F(LoadMeterTest, PixelProbes) {
    juce::Image image = shot();
    const int x = 256;  // the newest slot
    EXPECT_EQ(image.getPixelAt(x, 50), upper) << "all zero: a one-pixel line at the bottom";
    EXPECT_EQ(image.getPixelAt(x, 49), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(0, 20), frame);
    EXPECT_EQ(image.getPixelAt(257, 20), frame);
    EXPECT_EQ(image.getPixelAt(x, 51), frame);

    // A load sits at row 50 - 50 x load, so the maximum 0.5 starts at row 25 and the minimum 0.2
    // at row 40. The upper colour fills the rows between, the lower one the rest down to row 50.
    add(0.2f, 0.5f);
    image = shot();
    EXPECT_EQ(image.getPixelAt(x, 24), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(x, 25), upper);
    EXPECT_EQ(image.getPixelAt(x, 39), upper);
    EXPECT_EQ(image.getPixelAt(x, 40), lower);
    EXPECT_EQ(image.getPixelAt(x, 50), lower);
    EXPECT_EQ(image.getPixelAt(x - 1, 49), juce::Colours::white) << "the slot before is still empty";

    // After these two calls the overload is in the column before the newest and the negative load
    // in the newest.
    add(0.5f, 1.3f);
    add(0.0f, -0.5f);
    image = shot();
    EXPECT_EQ(image.getPixelAt(x - 1, 0), juce::Colour(255, 0, 0)) << "an overload fills to the top in red";
    // The minimum of 0.5 starts at row 25, so row 30 is in the lower part, which an overload
    // paints in a paler red.
    EXPECT_EQ(image.getPixelAt(x - 1, 30), juce::Colour(255, 72, 72));
    EXPECT_EQ(image.getPixelAt(x, 50), upper) << "a negative load is drawn as 0";
    EXPECT_EQ(image.getPixelAt(x, 49), juce::Colours::white);

    // Wider than the ring: the slots repeat to the left.
    const juce::Image wide = shot(300);
    // In a width of 300 the newest slot is column 298. Column 297 holds the overload, whose
    // colours stand out, and must reappear 256 columns to the left, at 41.
    for (int y : {0, 25, 45}) EXPECT_EQ(wide.getPixelAt(298 - 1, y), wide.getPixelAt(298 - 1 - 256, y)) << y;

    // A history that stops advancing leaves the picture still.
    meter->timerCallback();
    // Nothing was added since the last picture, so the tick must not shift it. All columns are
    // compared, but only every third row.
    const juce::Image again = shot(300);
    for (int px = 0; px < 300; ++px)
        for (int y = 0; y < 52; y += 3) ASSERT_EQ(again.getPixelAt(px, y), wide.getPixelAt(px, y));
}

}  // namespace
}  // namespace qndl
