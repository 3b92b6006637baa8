// SPDX-License-Identifier: GPL-3.0-or-later
// The made samples, measured: every sample of every instrument's list is sound of
// the stated rate, channels and length, audible, never clipped, starting
// and ending at silence, the same at every build; the attack recordings
// brighten up the keyboard; the list's reader refuses what it cannot make.
#include "tools/sample_maker/sample_list.h"
#include "tools/sample_maker/sample_models.h"

#include "tests/support/signal_measure.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace qndl {
namespace {

// The sample list of each built-in instrument (the build's recipe names).
std::vector<std::pair<std::string, std::vector<SampleListEntry>>> everyList() {
    std::vector<std::pair<std::string, std::vector<SampleListEntry>>> lists;
    std::istringstream names(LUMO_INSTRUMENTS);
    for (std::string name; std::getline(names, name, ',');) {
        std::vector<SampleListEntry> entries;
        std::string error;
        EXPECT_TRUE(readSampleListFile(std::string(LUMO_SAMPLE_LIST_DIR) + "/" + name + "/samples.txt", entries, error))
            << error;
        lists.emplace_back(name, std::move(entries));
    }
    return lists;
}

std::vector<float> channelOf(const std::vector<int16_t>& sound, int channels, int channel) {
    std::vector<float> out;
    for (size_t i = static_cast<size_t>(channel); i < sound.size(); i += static_cast<size_t>(channels))
        out.push_back(static_cast<float>(sound[i]) / 32768.0f);
    return out;
}

TEST(SampleMakerTest, EverySampleOfEveryInstrumentIsSoundOfTheStatedShape) {
  for (const auto& [instrument, entries] : everyList()) {
    SCOPED_TRACE(instrument);
    ASSERT_FALSE(entries.empty());
    for (int kind = 1; kind <= 3; ++kind)
        EXPECT_EQ(
            std::count_if(entries.begin(), entries.end(), [&](const SampleListEntry& e) { return e.kind == kind; }), 1)
            << "fixed sample of kind " << kind;
    for (const SampleListEntry& entry : entries) {
        SCOPED_TRACE(entry.what);
        const std::vector<int16_t> sound = makeSample(entry);
        ASSERT_EQ(sound.size(), static_cast<size_t>(entry.frames() * entry.channels));
        EXPECT_EQ(entry.frames(), static_cast<int32_t>(std::lround(entry.seconds * entry.sampleRate)));
        EXPECT_EQ(sound, makeSample(entry)) << "not deterministic";
        for (int c = 0; c < entry.channels; ++c) {
            const std::vector<float> x = channelOf(sound, entry.channels, c);
            const double peakDb = test::toDb(test::peakOf(x));
            std::printf("sample %d %3d ch %d: %5.2f s, peak %6.1f dBFS, rms %6.1f dBFS  %s\n", entry.kind, entry.index,
                        c, entry.seconds, peakDb, test::toDb(test::rmsOf(x)), entry.what.c_str());
            EXPECT_GT(peakDb, -12.0);
            EXPECT_LT(peakDb, -3.0);
            EXPECT_GT(test::toDb(test::rmsOf(x)), -45.0);
            EXPECT_LT(std::abs(x.front()), 1e-3);
            EXPECT_LT(test::peakOf(x, x.size() - 16), 1e-3);
        }
        // The engine plays the pedal noises in stereo, the others mono.
        EXPECT_EQ(entry.channels, entry.kind >= 2 ? 2 : 1);
        if (entry.channels == 2) {
            EXPECT_NE(channelOf(sound, 2, 0), channelOf(sound, 2, 1));
        }
    }
  }
}

// The body a list names colours its sounds: the upright's smaller board
// puts the same knock's low end higher than the grand's.
TEST(SampleMakerTest, TheListsBodyColoursItsSounds) {
    std::vector<SampleListEntry> entries;
    std::string error;
    ASSERT_TRUE(parseSampleList("0 36 48000 1 0.3 grand\nbody upright\n0 37 48000 1 0.3 upright\n", entries, error))
        << error;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].body, "grand");
    EXPECT_EQ(entries[1].body, "upright");
    SampleListEntry grand = entries[1];
    grand.body = "grand";
    const double rate = 48000.0;
    const double inGrand = test::energyCentroid(channelOf(makeSample(grand), 1, 0), 0, 9600, rate, 20.0, 1000.0, 10.0);
    const double inUpright =
        test::energyCentroid(channelOf(makeSample(entries[1]), 1, 0), 0, 9600, rate, 20.0, 1000.0, 10.0);
    std::printf("knock of C#2 below 1 kHz: centroid %.0f Hz through the grand's body, %.0f Hz through the upright's\n",
                inGrand, inUpright);
    EXPECT_GT(inUpright, 1.05 * inGrand);
}

// The list's exciter makes the sound: a harpsichord's quill ticks as it
// slips off the string, far brighter than a felt hammer's knock through
// the same body, and its jack falls back with a thump.
TEST(SampleMakerTest, TheListsExciterMakesItsSounds) {
    std::vector<SampleListEntry> entries;
    std::string error;
    ASSERT_TRUE(parseSampleList("body harpsichord\n0 60 48000 1 0.2 hammer\nexciter plectrum\n0 61 48000 1 0.2 quill\n"
                                "1 0 48000 1 0.2 jack falling\n",
                                entries, error))
        << error;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].exciter, "hammer");
    EXPECT_EQ(entries[1].exciter, "plectrum");
    SampleListEntry hammer = entries[1];
    hammer.exciter = "hammer";
    const auto centroid = [](const SampleListEntry& e) {
        return test::energyCentroid(channelOf(makeSample(e), 1, 0), 0, 960, 48000.0, 50.0, 12000.0, 50.0);
    };
    std::printf("C#4 through the harpsichord's body, first 20 ms: hammer %.0f Hz, quill %.0f Hz\n", centroid(hammer),
                centroid(entries[1]));
    EXPECT_GT(centroid(entries[1]), 1.3 * centroid(hammer));
    SampleListEntry damper = entries[2];
    damper.exciter = "hammer";
    EXPECT_NE(makeSample(entries[2]), makeSample(damper));
}

// A mallet on a bar is a clean blow: no key bottoming on a keybed 9 ms
// later, so its sound is over (20 dB down) well before a hammer's; and the
// damper bar's sounds follow their exciter, not the piano's trapwork.
TEST(SampleMakerTest, MalletsAndTheDamperBarHaveTheirOwnSounds) {
    const auto tenthOfPeakAfter = [](const std::vector<float>& x) {
        const double peak = test::peakOf(x);
        size_t last = 0;
        for (size_t n = 0; n < x.size(); ++n)
            if (std::abs(x[n]) > 0.1 * peak) last = n;
        return static_cast<double>(last) / 48000.0;
    };
    SampleListEntry hammer{0, 65, 48000, 1, 0.15, ""};
    hammer.body = "vibraphone";
    SampleListEntry mallet = hammer;
    mallet.exciter = "mallet";
    const double hammerEnd = tenthOfPeakAfter(channelOf(makeSample(hammer), 1, 0));
    const double malletEnd = tenthOfPeakAfter(channelOf(makeSample(mallet), 1, 0));
    std::printf("F4 through the vibraphone's frame: -20 dB after %.1f ms (mallet), %.1f ms (hammer and key)\n",
                1e3 * malletEnd, 1e3 * hammerEnd);
    EXPECT_LT(malletEnd, 0.7 * hammerEnd);
    for (int kind = 1; kind <= 3; ++kind) {
        SampleListEntry piano{kind, 0, 48000, kind >= 2 ? 2 : 1, 0.25, ""};
        piano.body = "vibraphone";
        SampleListEntry bar = piano;
        bar.exciter = "damper-bar";
        EXPECT_NE(makeSample(piano), makeSample(bar)) << kind;
    }
}

// The exciter a list names makes its attack recordings: a clavinet's
// tangent ticks and stops within a few milliseconds, where the felt
// hammer's key-bottom thump still sounds; the list's exciter reaches the
// entries after it.
TEST(SampleMakerTest, TheTangentsAttackIsShorterThanTheHammers) {
    std::vector<SampleListEntry> entries;
    std::string error;
    ASSERT_TRUE(parseSampleList("0 60 48000 1 0.1 hammer\nexciter tangent\n0 61 48000 1 0.1 tangent\n", entries, error))
        << error;
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].exciter, "hammer");
    EXPECT_EQ(entries[1].exciter, "tangent");
    SampleListEntry hammer = entries[1];
    hammer.exciter = "hammer";
    // The share of the sound's energy after its first 15 ms.
    const auto lateShare = [](const std::vector<float>& x) {
        double early = 0.0, late = 0.0;
        for (size_t i = 0; i < x.size(); ++i) (i < 720 ? early : late) += static_cast<double>(x[i]) * x[i];
        return late / (early + late);
    };
    const double tangent = lateShare(channelOf(makeSample(entries[1]), 1, 0));
    const double felt = lateShare(channelOf(makeSample(hammer), 1, 0));
    std::printf("energy after the first 15 ms: tangent %.2f, hammer %.2f\n", tangent, felt);
    EXPECT_LT(tangent, 0.5 * felt);
}

TEST(SampleMakerTest, AttacksBrightenUpTheKeyboard) {
    std::vector<double> centroids;
    for (int key : {21, 60, 108}) {
        const SampleListEntry entry{0, key, 44100, 1, 0.2, ""};
        centroids.push_back(test::energyCentroid(channelOf(makeSample(entry), 1, 0), 0, 882, 44100.0, 50.0, 12000.0,
                                                 50.0));  // first 20 ms
    }
    std::printf("attack centroids over the first 20 ms: A0 %.0f Hz, C4 %.0f Hz, C8 %.0f Hz\n", centroids[0],
                centroids[1], centroids[2]);
    EXPECT_LT(centroids[0] * 1.3, centroids[1]);
    EXPECT_LT(centroids[1] * 1.3, centroids[2]);
}

// A struck tine or reed rings its own higher modes (17.55 and 34.39 times
// its fundamental) for a few milliseconds: its attack is brighter than a
// felt hammer's knock at the same key, the tine's hard tip the brightest.
TEST(SampleMakerTest, ACantileversStrikeRingsItsOwnModes) {
    std::vector<SampleListEntry> entries;
    std::string error;
    ASSERT_TRUE(parseSampleList("0 48 48000 1 0.1 hammer\nexciter reed\n0 49 48000 1 0.1 reed\n"
                                "exciter tine\n0 50 48000 1 0.1 tine\n",
                                entries, error))
        << error;
    ASSERT_EQ(entries.size(), 3u);
    std::vector<double> centroids;
    for (SampleListEntry e : entries) {
        EXPECT_EQ(e.exciter, e.what);
        e.index = 48;
        centroids.push_back(test::energyCentroid(channelOf(makeSample(e), 1, 0), 0, 960, 48000.0, 50.0, 12000.0, 50.0));
    }
    std::printf("C3 attack centroids over the first 20 ms: hammer %.0f Hz, reed %.0f Hz, tine %.0f Hz\n", centroids[0],
                centroids[1], centroids[2]);
    EXPECT_GT(centroids[1], 1.3 * centroids[0]);
    EXPECT_GT(centroids[2], centroids[1]);
}

TEST(SampleListTest, RefusedLinesSayWhy) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"# attacks\n0 60 44100 1\n", "line 2: needs kind, index, rate, channels and length"},
        {"4 0 44100 1 1 x\n", "line 1: kind must be 0..3"},
        {"0 128 44100 1 1 x\n", "line 1: an attack recording's index is a MIDI key 0..127"},
        {"2 1 44100 2 1 x\n", "line 1: a fixed sample has index 0"},
        {"1 0 400 1 1 x\n", "line 1: rate must be 8000..192000 Hz"},
        {"1 0 44100 3 1 x\n", "line 1: channels must be 1 or 2"},
        {"1 0 44100 1 0 x\n", "line 1: length must be above 0 and at most 60 s"},
        {"0 60 44100 1 1 a\n\n0 60 48000 1 1 b\n", "line 3: sample listed twice"},
        {"body spinet\n", "line 1: \"body\" takes the name of a known body"},
        {"body\n", "line 1: \"body\" takes the name of a known body"},
        {"exciter quill\n", "line 1: \"exciter\" takes the name of a known exciter"},
        {"exciter tine reed\n", "line 1: \"exciter\" takes the name of a known exciter"},
        {"exciter tangent hammer\n", "line 1: \"exciter\" takes the name of a known exciter"},
        {"exciter mallet\n1 0 48000 1 0.2 x\n", "line 2: a mallet makes attack recordings only"},
        {"exciter damper-bar\n0 60 48000 1 0.2 x\n", "line 2: a damper bar makes the fixed samples only"},
    };
    for (const auto& c : cases) {
        std::vector<SampleListEntry> entries;
        std::string error;
        EXPECT_FALSE(parseSampleList(c.text, entries, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    std::vector<SampleListEntry> entries;
    std::string error;
    ASSERT_TRUE(parseSampleList("0 60 48000 1 0.25 hammer of C4\r\n", entries, error)) << error;
    EXPECT_EQ(entries[0].what, "hammer of C4");
    EXPECT_EQ(entries[0].frames(), 12000);
}

}  // namespace
}  // namespace qndl
