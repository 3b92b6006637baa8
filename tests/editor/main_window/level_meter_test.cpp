// SPDX-License-Identifier: GPL-3.0-or-later
// The level meter (bar, limiter part, clip lamp) and the offline-rendering
// notice, driven tick by tick from the engine status.
#include "editor/main_window/level_meter.h"
#include "editor/main_window/level_meter_bar.h"
#include "editor/main_window/level_meter_clip.h"
#include "editor/main_window/offline_notice.h"
#include "tests/editor/main_window/widget_rig.h"

#include <gtest/gtest.h>

#include <limits>

namespace qndl {
namespace {

class LevelMeterTest : public ::testing::Test {
protected:
    void figures(float peak, float gain) {
        w.status([&](EngineStatus& s) {
            s.outputLevel = peak;
            s.limiterGain = gain;
        });
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) meter.animationTick();
    }
    test::WidgetWorld w;
    VUMeter meter{w.parent.get(), w.main().findSection("vumeter", false, false)};
};

TEST_F(LevelMeterTest, FullScaleFillsTheBarAndOnlyAnOverLightsTheLamp) {
    EXPECT_EQ(meter.getBar().getWidth(), 101);
    EXPECT_TRUE(meter.isAnimating());
    EXPECT_EQ(meter.getClip().getClipCount(), VUMeterClip::kLitTicks);  // lit as the window opens

    figures(1.0f, 1.0f);
    ticks(20);
    EXPECT_EQ(meter.getBar().getLevelWidth(), 100);
    EXPECT_EQ(meter.getBar().getLimiterWidth(), 0);
    EXPECT_EQ(meter.getClip().getClipCount(), 0);

    figures(1.01f, 1.0f);
    ticks(1);
    EXPECT_EQ(meter.getClip().getClipCount(), VUMeterClip::kLitTicks);
    EXPECT_FLOAT_EQ(meter.getClip().getOpacity(), 1.0f);
}

TEST_F(LevelMeterTest, TheLampFadesOutWithin800MsAndTheBarFallsTwoPixelsATick) {
    figures(1.0f, 1.0f);
    ticks(1);
    figures(0.0f, 1.0f);
    std::vector<int> widths;
    std::vector<float> lamp;
    for (int i = 0; i < 60; ++i) {
        ticks(1);
        widths.push_back(meter.getBar().getLevelWidth());
        lamp.push_back(meter.getClip().getOpacity());
    }
    EXPECT_EQ(widths[0], 98);
    EXPECT_EQ(widths[48], 2);
    EXPECT_EQ(widths[49], 0);  // 100 to 0 in 50 ticks, 2 seconds
    EXPECT_FLOAT_EQ(lamp[8], 1.0f);   // tick 10 after opening: count 10
    EXPECT_NEAR(lamp[13], 0.5f, 1e-6);
    EXPECT_FLOAT_EQ(lamp[18], 0.0f);  // tick 20: 800 ms

    // A one-pixel step falls one pixel; a louder tick rises at once.
    figures(0.5f, 1.0f);
    ticks(1);
    EXPECT_EQ(meter.getBar().getLevelWidth(), 50);
    figures(0.49f, 1.0f);
    ticks(1);
    EXPECT_EQ(meter.getBar().getLevelWidth(), 49);
}

TEST_F(LevelMeterTest, TheLimiterPartGrowsFromTheRightAndOddFiguresStayInside) {
    struct Case {
        float peak, gain;
        int level, limiter;
    };
    for (const Case& c : {Case{0.5f, 0.5f, 50, 50}, Case{0.5f, 1.0f, 50, 0}, Case{0.5f, 0.0f, 50, 100},
                          Case{2.0f, 1.5f, 100, 0}, Case{0.5f, std::numeric_limits<float>::quiet_NaN(), 50, 0}}) {
        SCOPED_TRACE(testing::Message() << c.peak << " " << c.gain);
        figures(c.peak, c.gain);
        ticks(60);
        EXPECT_EQ(meter.getBar().getLevelWidth(), c.level);
        EXPECT_EQ(meter.getBar().getLimiterWidth(), c.limiter);
    }

    // As drawn: the level picture from the left, the limiter's at the right.
    figures(0.5f, 0.5f);
    ticks(60);
    const juce::Image shot = meter.getBar().createComponentSnapshot(meter.getBar().getLocalBounds());
    EXPECT_EQ(shot.getPixelAt(10, 4), test::colour::kMeterLevel);
    EXPECT_EQ(shot.getPixelAt(49, 4), test::colour::kMeterLevel);
    EXPECT_EQ(shot.getPixelAt(52, 4), test::colour::kMeterLimiter);  // from 101 - 50 = 51
    EXPECT_EQ(shot.getPixelAt(52, 1).getAlpha(), 0);  // the limiter picture is centred, 4 of 8 high
}

class OfflineNoticeTest : public ::testing::Test {
protected:
    void engine(bool realTime, double clock) {
        w.status([&](EngineStatus& s) {
            s.realTime = realTime;
            s.engineClock = clock;
        });
        notice.animationTick();
    }
    test::WidgetWorld w;
    BounceInfoComponent notice{w.parent.get(), w.main().findSection("bounce_info", false, false)};
};

TEST_F(OfflineNoticeTest, OfflineItCountsTheWholeSecondsAndRealTimeHidesIt) {
    notice.setVisible(false);
    engine(true, 5.0);
    EXPECT_FALSE(notice.isVisible());
    engine(false, 17.7);
    EXPECT_TRUE(notice.isVisible());
    EXPECT_EQ(notice.getText(), "... 12 sec ...");
    engine(false, 17.95);
    EXPECT_EQ(notice.getText(), "... 12 sec ...");
    engine(false, 18.0);
    EXPECT_EQ(notice.getText(), "... 13 sec ...");

    // A clock that goes back or leaps changes nothing.
    engine(false, 4.0);
    engine(false, 5.0 + 2e6);
    EXPECT_TRUE(notice.isVisible());
    EXPECT_EQ(notice.getText(), "... 13 sec ...");

    engine(true, 40.0);
    EXPECT_FALSE(notice.isVisible());
}

TEST_F(OfflineNoticeTest, ItDrawsAVeilAndTheOutlinedFiguresCentredAboveItsLine) {
    engine(true, 1.0);
    engine(false, 13.0);
    notice.setSize(400, 200);  // laid out again for the new size
    const juce::Image shot = notice.createComponentSnapshot(notice.getLocalBounds());
    int white = 0;
    int black = 0;
    juce::Point<double> centre;
    for (int y = 0; y < shot.getHeight() - 20; ++y) {
        for (int x = 0; x < shot.getWidth(); ++x) {
            const juce::Colour c = shot.getPixelAt(x, y);
            if (c.getBrightness() > 0.95f && c.getAlpha() == 0xff) {
                ++white;
                centre += juce::Point<double>(x, y);
            }
            black += c.getBrightness() < 0.1f && c.getAlpha() > 0xc0;
        }
    }
    EXPECT_GT(white, 200);  // the filled figures
    EXPECT_GT(black, 100);  // their outline
    centre /= std::max(white, 1);
    EXPECT_NEAR(centre.x, 200.0, 20.0);
    EXPECT_NEAR(centre.y, 90.0, 15.0);  // the middle of the 180 pixels above the line
    EXPECT_NEAR(shot.getPixelAt(2, 2).getFloatAlpha(), 0.2f, 0.01f);  // the veil
}

}  // namespace
}  // namespace qndl
