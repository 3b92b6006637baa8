// SPDX-License-Identifier: GPL-3.0-or-later
// The mixer matrix's selection by mouse (headless gestures), its meters,
// the connected-outputs strip and the single-route settings, in the open
// window's lower panel.
#include "editor/sound_recording/mixer_matrix.h"

#include "editor/main_window/param_slider.h"
#include "editor/sound_recording/relative_delay_slider.h"
#include "editor/sound_recording/relative_level_slider.h"
#include "editor/sound_recording/sound_recording_window.h"
#include "gui/detachable_window_manager.h"
#include "tests/editor/sound_recording/placement_rig.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

class MixerMatrixTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(world.openEditor(), nullptr);
        {
            const AupLock lock(world.aup(), aup_level::kAll);
            // Written before the window is opened, so the panel is built with this mode already in
            // place.
            world.aup().userValues().outputMode = 3;
        }
        world.manager->showSoundRecordingWindow(window_mode::kShow);
        // Lets queued messages run before the window is looked up.
        test::runPendingMessages();
        auto* entry = world.manager->windowManager()->findEntryByName("Sound Recording");
        ASSERT_NE(entry, nullptr);
        window = dynamic_cast<SoundRecordingComponent*>(entry->content.get());
        ASSERT_NE(window, nullptr);
    }
    MixerMatrix& matrix() { return window->lowerPanel().mixerMatrix(); }
    MixerSettingsComponent& settings() { return window->lowerPanel().mixerSettings(); }
    // A component's bounds are in its parent's coordinates, which are the ones the matrix's mouse
    // methods take.
    juce::Point<int> centre(int cellNumber) { return matrix().cell(cellNumber).getBounds().getCentre(); }
    // Reads the flag of each of the 25 cells in ascending order, so the result can be compared
    // with a sorted list. A rectangle still being dragged doesn't show here, only in the settings'
    // own list.
    std::vector<int> selected() {
        std::vector<int> out;
        for (int n = 0; n < 25; ++n)
            if (matrix().cell(n).selected) out.push_back(n);
        return out;
    }
    // Press and release at one point. The last two arguments of releaseAt are the point where the
    // gesture began, so a click passes the same point twice and a drag passes two different ones.
    void click(int cellNumber, const juce::ModifierKeys& mods = {}) {
        const juce::Point<int> p = centre(cellNumber);
        matrix().pressAt(p.x, p.y, mods);
        matrix().releaseAt(p.x, p.y, p.x, p.y);
    }
    void announce(int code) {
        ParamGroupMask groups;
        groups.setGroup(code);
        world.manager->broadcastParamChanges(groups);
    }
    // Only writes the values. A test must follow it with announce before the meters or the
    // settings take notice.
    void setRoute(int mic, int out, float level, float delay) {
        const AupLock lock(world.aup(), aup_level::kAll);
        MicSettings& m = world.aup().userValues().mics[static_cast<std::size_t>(mic)];
        m.levels[static_cast<std::size_t>(out)] = level;
        m.delays[static_cast<std::size_t>(out)] = delay;
    }

    float value(const ParamRef& ref) {
        // The start value lies below the lowest level of -60 dB, so a failed read can't pass for a
        // real one.
        float v = -99.0f;
        EXPECT_TRUE(ParamRef::getFloat(ref, &world.aup(), &v));
        return v;
    }
    float level(int mic, int out) { return value(MixerSettingsComponent::levelRef(mic, out)); }
    float delay(int mic, int out) { return value(MixerSettingsComponent::delayRef(mic, out)); }

    test::EditorWorld world;
    SoundRecordingComponent* window = nullptr;
};

TEST_F(MixerMatrixTest, ClicksSelectOneCellAndAGapClears) {
    EXPECT_TRUE(selected().empty());
    EXPECT_FALSE(settings().isVisible());
    // Columns are microphones, rows outputs: cell 5 m + o.
    EXPECT_EQ(matrix().cell(7).column, 1);
    EXPECT_EQ(matrix().cell(7).row, 2);
    // The lookup from a point back to its cell must agree with the numbering, 5 * 1 + 2 = 7.
    EXPECT_EQ(matrix().cellAt(centre(7).x, centre(7).y), &matrix().cell(7));
    click(7);
    EXPECT_EQ(selected(), (std::vector<int>{7}));
    EXPECT_EQ(settings().selectedCells(), (std::vector<int>{7}));
    EXPECT_TRUE(settings().isVisible());
    click(12);
    EXPECT_EQ(selected(), (std::vector<int>{12}));
    // Outside every cell (the margin).
    matrix().pressAt(0, 0, {});
    matrix().releaseAt(0, 0, 0, 0);
    EXPECT_TRUE(selected().empty());
    EXPECT_FALSE(settings().isVisible());
}

TEST_F(MixerMatrixTest, ADragSelectsTheRectangleFromItsAnchor) {
    // The drag runs from column 1, row 3 to column 3, row 1, so the columns rise while the rows
    // fall. The rectangle must order both axes itself to cover columns 1 to 3 and rows 1 to 3,
    // which are cells 6 to 8, 11 to 13 and 16 to 18.
    const juce::Point<int> from = centre(5 * 1 + 3), to = centre(5 * 3 + 1);
    matrix().pressAt(from.x, from.y, {});
    matrix().dragTo(to.x, to.y, from.x, from.y);
    const std::vector<int> nine = {6, 7, 8, 11, 12, 13, 16, 17, 18};
    // During the drag the settings already list the rectangle while the cells are only pending.
    // The release turns pending into selected.
    EXPECT_EQ(settings().selectedCells(), nine);
    EXPECT_TRUE(matrix().cell(12).pending);
    EXPECT_TRUE(selected().empty());
    // The highlight at 70 % while pending.
    juce::Image image(juce::Image::ARGB, 18, 14, true);
    {
        juce::Graphics g(image);
        matrix().cell(12).paint(g);
    }
    EXPECT_TRUE(matrix().cell(12).highlight.hasPicture());
    // Out of the grid keeps the rectangle; back over a cell resizes it from the anchor.
    matrix().dragTo(-50, -50, from.x, from.y);
    EXPECT_EQ(settings().selectedCells(), nine);
    // Cell 13 is column 2, row 3. With the anchor in column 1, row 3 the rectangle shrinks to one
    // row and two columns, cells 8 and 13.
    const juce::Point<int> back = centre(5 * 2 + 3);
    matrix().dragTo(back.x, back.y, from.x, from.y);
    EXPECT_EQ(settings().selectedCells(), (std::vector<int>{8, 13}));
    matrix().dragTo(to.x, to.y, from.x, from.y);
    matrix().releaseAt(to.x, to.y, from.x, from.y);
    EXPECT_EQ(selected(), nine);
    for (int n : nine) EXPECT_FALSE(matrix().cell(n).pending);
    // Ctrl adds, even on a cell already selected.
    click(12, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ(selected(), nine);
    // Cell 0 lies outside the rectangle, so Ctrl brings the nine cells to ten. Without the
    // modifier the click would replace the selection.
    click(0, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ(selected().size(), 10u);
}

TEST_F(MixerMatrixTest, MetersShowLevelAndDelayAndRefreshOnGroupNinetyTwoOnly) {
    // Levels fill the meter as (level + 60) / 66, since they run from -60 to 6 dB: 0 dB gives
    // 60/66 and 6 dB gives 1. A delay of 0 stands at half height and 0.25 s at the top. The routes
    // are cells 0, 6 and 14.
    setRoute(0, 0, -60.0f, 0.1f);
    setRoute(1, 1, 0.0f, 0.0f);
    setRoute(2, 4, 6.0f, 0.25f);
    announce(92);
    EXPECT_EQ(matrix().cell(0).levelFill, 0.0f);
    EXPECT_EQ(matrix().cell(0).delayFill, 0.0f);  // off: no delay shown
    EXPECT_NEAR(matrix().cell(6).levelFill, 60.0f / 66.0f, 1e-5f);
    EXPECT_NEAR(matrix().cell(6).delayFill, 0.5f, 1e-5f);
    EXPECT_NEAR(matrix().cell(14).levelFill, 1.0f, 1e-5f);
    EXPECT_NEAR(matrix().cell(14).delayFill, 1.0f, 1e-5f);
    // The level changes without an announcement of its own. Group 40 must leave the meter at
    // 60/66; group 67 then brings it to (-30 + 60) / 66.
    setRoute(1, 1, -30.0f, 0.0f);
    announce(40);
    EXPECT_NEAR(matrix().cell(6).levelFill, 60.0f / 66.0f, 1e-5f);
    announce(67);  // a leaf of 92
    EXPECT_NEAR(matrix().cell(6).levelFill, 30.0f / 66.0f, 1e-5f);

    // The level meter fills from the bottom: its top rows stay empty.
    MixerMatrixCell& c = matrix().cell(6);
    ASSERT_TRUE(c.levelMeter.hasPicture());
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    {
        juce::Graphics g(image);
        // Set on the cell itself, past the parameters, so the picture depends only on this fill.
        // Another announcement of group 92 would overwrite it.
        c.levelFill = 0.5f;
        c.paint(g);
    }
    juce::Image background(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    {
        juce::Graphics g(background);
        // The same cell with both meters empty is the reference: a pixel that differs from it was
        // painted by a fill.
        c.levelFill = 0.0f;
        c.delayFill = 0.0f;
        c.paint(g);
    }
    // The probed column lies three pixels inside the level meter, away from its edge. At half fill
    // the row just under the top must match the reference and the row just above the bottom must
    // not.
    const int x = c.levelMeter.anchorX + 3, top = c.levelMeter.anchorY;
    const int h = c.levelMeter.picture->getHeight();
    EXPECT_EQ(image.getPixelAt(x, top + 1), background.getPixelAt(x, top + 1));
    EXPECT_NE(image.getPixelAt(x, top + h - 2), background.getPixelAt(x, top + h - 2));
}

TEST_F(MixerMatrixTest, ConnectedOutputsShowWhatTheEngineFeeds) {
    ConnectedOutputs& outputs = window->lowerPanel().outputs();
    // There are five lamps, so 7 channels light 5 of them. Counts of 0 and -1 light two, the same
    // as a count of 2.
    for (const auto& [count, lit] : {std::pair{1, 1}, {2, 2}, {5, 5}, {7, 5}, {-1, 2}, {0, 2}}) {
        {
            const AupLock lock(world.aup(), aup_level::kAll);
            world.aup().engineSettings().hostOutputChannels = count;
        }
        announce(72);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(outputs.output(i).getState(), i < lit ? 1 : 0) << count << " " << i;
    }
    {
        const AupLock lock(world.aup(), aup_level::kAll);
        // The last round left two lamps lit. A count of 1 would put out the second one, so its
        // staying lit shows that group 92 doesn't refresh the strip.
        world.aup().engineSettings().hostOutputChannels = 1;
    }
    announce(92);
    EXPECT_EQ(outputs.output(1).getState(), 1) << "only group 72 updates";
}

TEST_F(MixerMatrixTest, OneRouteGetsParameterSlidersAndClearingDeletesThem) {
    click(5 * 1 + 1);
    ASSERT_NE(settings().levelSlider(), nullptr);
    auto* level = dynamic_cast<XUIParamSlider*>(settings().levelSlider());
    auto* delay = dynamic_cast<XUIParamSlider*>(settings().delaySlider());
    ASSERT_NE(level, nullptr);
    ASSERT_NE(delay, nullptr);
    // The path holds list indices as 4096 plus the index: cell 6 is microphone 1, output 1, so
    // both are 4097. Level and delay differ only in the third number, 95 against 96.
    EXPECT_TRUE(level->getParam() == ParamRef({88, 4097, 95, 4097}));
    EXPECT_TRUE(delay->getParam() == ParamRef({88, 4097, 96, 4097}));
    matrix().pressAt(0, 0, {});
    matrix().releaseAt(0, 0, 0, 0);
    // Clearing the selection has deleted both sliders, so the level and delay pointers taken above
    // must not be used from here on.
    EXPECT_EQ(settings().levelSlider(), nullptr);
    EXPECT_FALSE(settings().isVisible());
    // A sequence of selections rebuilds without leaks or stale listeners (sanitizer).
    for (int n : {3, 8, 3, 24}) click(n);
    announce(105);
    // The slider is fetched again after the announcement. The last click was on cell 24 = 5 * 4 +
    // 4, hence 4096 + 4 = 4100 for both indices.
    ASSERT_NE(settings().levelSlider(), nullptr);
    EXPECT_TRUE(dynamic_cast<XUIParamSlider*>(settings().levelSlider())->getParam() == ParamRef({88, 4100, 95, 4100}));
}

TEST(RelativeSliders, ScalesAndTexts) {
    test::EditorWorld world;
    // The sliders are built straight from their layout elements, so their scales can be tested
    // without opening the recording window.
    const XUIElement settings = world.manager->layout()
                                    ->getRootElement()
                                    .findSection("main", false, false)
                                    .findSection("output", false, false)
                                    .findSection("output_lower_panel", false, false)
                                    .findSection("mixer_settings", false, false);
    DecibelsRelativeSlider level(settings.findSlider("level_slider", false));
    DelayRelativeSlider delay(settings.findSlider("delay_slider", false));
    // Both scales are finer around the middle. The first half of the way out from 0 covers 6 dB
    // and the second half the other 54; for the delay it is 0.025 s and then 0.225 s. Each pair is
    // checked in both directions, so the two conversions stay inverse to each other.
    const std::pair<double, double> levels[] = {{0.5, 0.0}, {0.75, 6.0}, {0.25, -6.0}, {1.0, 60.0}, {0.0, -60.0}};
    for (const auto& [p, v] : levels) {
        EXPECT_NEAR(level.proportionToValue(p), v, 1e-9) << p;
        EXPECT_NEAR(level.valueToProportion(v), p, 1e-9) << v;
    }
    const std::pair<double, double> delays[] = {{0.5, 0.0}, {0.75, 0.025}, {0.25, -0.025}, {1.0, 0.25}, {0.0, -0.25}};
    for (const auto& [p, v] : delays) {
        EXPECT_NEAR(delay.proportionToValue(p), v, 1e-9) << p;
        EXPECT_NEAR(delay.valueToProportion(v), p, 1e-9) << v;
    }
    EXPECT_EQ(level.getValue(), 0.0);
    // Offsets carry their sign, with one decimal for decibels and four for seconds. A delay of
    // exactly 0 is written without sign or decimals.
    EXPECT_EQ(level.getTextFromValue(3.0), "+3.0 dB");
    EXPECT_EQ(level.getTextFromValue(-12.5), "-12.5 dB");
    EXPECT_EQ(delay.getTextFromValue(0.012), "+0.0120 s");
    EXPECT_EQ(delay.getTextFromValue(0.0), "0 s");
}

TEST_F(MixerMatrixTest, SeveralRoutesGetRelativeSlidersOverTheirBases) {
    setRoute(0, 0, 5.0f, 0.0f);
    setRoute(1, 1, -20.0f, 0.01f);
    announce(92);
    // The plain click starts a new selection and the Ctrl click adds to it. From the second cell
    // on, the settings swap the parameter sliders for relative ones that start at 0 and take the
    // current values as bases.
    click(0);
    click(6, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier));
    ASSERT_TRUE(settings().isRelative());
    CustomSlider* levelSlider = settings().levelSlider();
    CustomSlider* delaySlider = settings().delaySlider();
    ASSERT_NE(dynamic_cast<DecibelsRelativeSlider*>(levelSlider), nullptr);
    ASSERT_NE(dynamic_cast<DelayRelativeSlider*>(delaySlider), nullptr);
    EXPECT_EQ(levelSlider->getValue(), 0.0);
    EXPECT_EQ(delaySlider->getValue(), 0.0);

    // +3 dB: +6 (clamped) and -17; the delays rewritten as base plus the delay offset.
    delaySlider->setValue(0.002, false);
    // Level offset 3 gives 5 + 3 = 8, clamped to 6, and -20 + 3 = -17. This one call also accounts
    // for the delay offset set just before: 0.01 + 0.002 = 0.012.
    levelSlider->setValue(3.0, true);
    EXPECT_FLOAT_EQ(level(0, 0), 6.0f);
    EXPECT_FLOAT_EQ(level(1, 1), -17.0f);
    EXPECT_NEAR(delay(0, 0), 0.002f, 1e-6f);
    EXPECT_NEAR(delay(1, 1), 0.012f, 1e-6f);
    // An unchanged selection keeps the offsets and their bases.
    click(6, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier));
    // The same pointer shows that the slider wasn't rebuilt. A new one would start at 0 and take
    // the shifted levels as its bases.
    EXPECT_EQ(settings().levelSlider(), levelSlider);
    EXPECT_EQ(levelSlider->getValue(), 3.0);
    // Back to 0 restores both.
    delaySlider->setValue(0.0, false);
    levelSlider->setValue(0.0, true);
    // The offset counts from the stored base, not from the current level. Taking 3 dB off the
    // clamped 6 would give 3 instead of the original 5.
    EXPECT_FLOAT_EQ(level(0, 0), 5.0f);
    EXPECT_FLOAT_EQ(level(1, 1), -20.0f);
    EXPECT_NEAR(delay(1, 1), 0.01f, 1e-6f);

    // A change from elsewhere: the offsets go back to 0 over the new values.
    levelSlider->setValue(2.0, true);
    setRoute(0, 0, -10.0f, 0.0f);
    announce(92);
    // The foreign change makes the current levels the new bases: -10 as just written, and -20 + 2
    // = -18 from the offset before it. An offset of 1 then gives -9 and -17.
    EXPECT_EQ(levelSlider->getValue(), 0.0);
    levelSlider->setValue(1.0, true);
    EXPECT_FLOAT_EQ(level(0, 0), -9.0f);
    EXPECT_FLOAT_EQ(level(1, 1), -17.0f);
    EXPECT_EQ(levelSlider->getValue(), 1.0) << "its own announcement keeps the offset";

    // Cleared: hidden, sliders deleted; one route again gives parameter sliders.
    matrix().pressAt(0, 0, {});
    matrix().releaseAt(0, 0, 0, 0);
    // With no selection the relative sliders are gone, so levelSlider and delaySlider dangle from
    // here on and the settings must be asked again.
    EXPECT_EQ(settings().levelSlider(), nullptr);
    click(6);
    EXPECT_NE(dynamic_cast<XUIParamSlider*>(settings().levelSlider()), nullptr);
    EXPECT_FALSE(settings().isRelative());
}

}  // namespace
}  // namespace qndl
