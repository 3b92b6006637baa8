// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/instruments/rig/electric_measure.h"

#include "tests/instruments/rig/instrument_rig.h"
#include "tests/instruments/rig/note_measure.h"
#include "tools/instrument_builder/shared/piano_scale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace qndl::test {
namespace {

// Plays single notes, through the processor rig or through the engine alone, and reduces each to a
// few figures in dB, seconds or ratios. Most takes are first cut at their onset, so that window
// times count from the sound's start, and then probed at multiples of the key's equal-tempered
// frequency. The tremolo figure instead compares the level envelopes of the two channels frame by
// frame. A processor take that did not render is reported through gtest and gives zeros before any
// sample is read.
std::vector<float> fromOnset(const PlayerTake& t, const std::vector<float>& x) {
    return {x.begin() + static_cast<std::ptrdiff_t>(std::min(t.onset, x.size())), x.end()};
}

// Level (dB) in 10 ms frames.
std::vector<double> envelopeDb(const std::vector<float>& x, size_t from, size_t to, size_t frame) {
    std::vector<double> out;
    // Only whole frames are taken, so each level averages the same number of samples; a remainder
    // at the end is dropped. The frame must not be zero, or the loop would not advance.
    for (size_t at = from; at + frame <= to; at += frame) out.push_back(rmsDb(x, at, at + frame));
    return out;
}

// The values less their least-squares straight line.
std::vector<double> detrended(const std::vector<double>& y) {
    const double n = static_cast<double>(y.size());
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    for (size_t i = 0; i < y.size(); ++i) {
        const double x = static_cast<double>(i);
        sx += x;
        sy += y[i];
        sxx += x * x;
        sxy += x * y[i];
    }
    // The denominator is zero for a single value; the floor then gives slope 0 instead of a
    // division by zero. For levels 0, -1, -2 the sums are n 3, sx 3, sy -3, sxx 5, sxy -5, so the
    // slope is -6 / 6 = -1, the offset 0 and what remains is zero throughout.
    const double slope = (n * sxy - sx * sy) / std::max(1e-12, n * sxx - sx * sx);
    const double offset = (sy - slope * sx) / n;
    std::vector<double> out;
    for (size_t i = 0; i < y.size(); ++i) out.push_back(y[i] - offset - slope * static_cast<double>(i));
    return out;
}


// Partial 2 over partial 1 (dB) over 50-300 ms after the onset.
double twoOverOneDb(const std::vector<float>& x, double rate, int key) {
    const double f0 = instruments::equalTemperedFrequency(key);
    // Expects samples that already begin at the onset. Both partials are read over the same
    // window, so the note's overall level cancels in the difference.
    const auto from = static_cast<size_t>(0.05 * rate), to = static_cast<size_t>(0.3 * rate);
    return partialLevelDb(x, from, to, rate, 2.0 * f0) - partialLevelDb(x, from, to, rate, f0);
}

}  // namespace

double harmonicTwoOverOneDb(PlayerRig& rig, const std::string& preset, int key, int velocity) {
    const PlayerTake t = rig.playNote(preset, key, velocity, 0.5, 0.0);
    EXPECT_TRUE(t.rendered) << preset << " " << key << ": " << t.error;
    if (!t.rendered) return 0.0;
    return twoOverOneDb(fromOnset(t, t.mono()), t.rate, key);
}

double modelHarmonicTwoOverOneDb(const std::string& instrument, const std::string& preset, int key, int velocity,
                                 const PresetEdit& edit) {
    UserValues values;
    EXPECT_TRUE(builtInPreset(preset, values, instrument)) << preset;
    // The edit has to precede the rig: the setup carries the address of these values, and the
    // model is built from them in the constructor. They must also outlive that construction.
    edit(values);
    RigSetup setup;
    setup.instrument = instrument;
    setup.preset = &values;
    InstrumentRig rig(setup);
    EXPECT_TRUE(rig.built()) << instrument;
    const NoteTake t = rig.play(key, velocity, 0.5, 0.0);
    // The onset is searched for in the left channel here, while the processor version takes it
    // from the take and measures the mono mix.
    const std::vector<float> x(t.left.begin() + static_cast<std::ptrdiff_t>(firstSoundingFrame(t.left)), t.left.end());
    return twoOverOneDb(x, InstrumentRig::kRate, key);
}

BellFigures measureBell(PlayerRig& rig, const std::string& preset, int key, int velocity) {
    BellFigures b;
    const PlayerTake t = rig.playNote(preset, key, velocity, 0.5, 0.0);
    EXPECT_TRUE(t.rendered) << preset << " " << key << ": " << t.error;
    if (!t.rendered) return b;
    const std::vector<float> x = fromOnset(t, t.mono());
    const double f0 = instruments::equalTemperedFrequency(key);
    const size_t span = t.frames(0.04);
    // Starts below any real level, so the first probe sets the ratio. Of equally loud probes the
    // lowest ratio stays, because only a strictly louder one replaces it.
    double best = -1e9;
    for (double r = 6.0; r <= 9.0; r += 0.01) {
        const double db = partialLevelDb(x, 0, span, t.rate, r * f0);
        if (db > best) {
            best = db;
            b.ratio = r;
        }
    }
    b.offHarmonic = std::fabs(b.ratio - std::round(b.ratio));
    // A peak at 7.15 is compared with harmonics 7 and 8 and lies 0.15 off the nearest whole ratio.
    // Taking the louder neighbour makes the margin hold against both. At an exactly whole ratio
    // both neighbours are the peak itself and the margin is 0 dB.
    const double below = partialLevelDb(x, 0, span, t.rate, std::floor(b.ratio) * f0);
    const double above = partialLevelDb(x, 0, span, t.rate, std::ceil(b.ratio) * f0);
    b.overNeighboursDb = best - std::max(below, above);
    b.overFundamentalDb = best - partialLevelDb(x, 0, span, t.rate, f0);
    std::vector<double> seconds, db;
    for (double at = 0.01; at <= 0.15; at += 0.01) {
        const size_t from = t.frames(at);
        // The level belongs to the middle of its 40 ms window, hence half a span is added to the
        // start.
        seconds.push_back(at + 0.02);
        db.push_back(partialLevelDb(x, from, from + span, t.rate, b.ratio * f0));
    }
    // The regression gives the time for 60 dB; a straight decay in dB scales, so a T60 of 0.3 s
    // becomes 0.2 s for 40 dB.
    b.fortyDbSeconds = t60OfLevels(seconds, db) * 40.0 / 60.0;
    return b;
}

double heldPartialT60(PlayerRig& rig, const std::string& preset, int key, const PresetEdit& edit) {
    const PlayerTake t = rig.playNote(preset, key, 80, 3.0, 0.0, edit);
    EXPECT_TRUE(t.rendered) << preset << " " << key << ": " << t.error;
    if (!t.rendered) return 0.0;
    return partialT60(fromOnset(t, t.mono()), t.rate, instruments::equalTemperedFrequency(key), 0.3, 3.0);
}

double tremoloChannelCorrelation(PlayerRig& rig, const std::string& preset, int key, const PresetEdit& edit) {
    const PlayerTake t = rig.playNote(preset, key, 80, 2.0, 0.0, edit);
    EXPECT_TRUE(t.rendered) << preset << " " << key << ": " << t.error;
    if (!t.rendered) return 0.0;
    const size_t from = t.onset + t.frames(0.2), to = t.onset + t.frames(2.0), frame = t.frames(0.01);
    // Both channels share the same bounds and frame, so equal indices are the same moment. Without
    // removing the line, the decay common to both channels would push the correlation towards 1
    // even for a tremolo in antiphase.
    const std::vector<double> l = detrended(envelopeDb(t.left, from, to, frame));
    const std::vector<double> r = detrended(envelopeDb(t.right, from, to, frame));
    double lr = 0.0, ll = 0.0, rr = 0.0;
    for (size_t i = 0; i < l.size() && i < r.size(); ++i) {
        lr += l[i] * r[i];
        ll += l[i] * l[i];
        rr += r[i] * r[i];
    }
    // The least-squares line also took out the mean, so these plain sums already form a
    // correlation coefficient. The floor makes two perfectly straight envelopes give 0 rather than
    // 0/0.
    return lr / std::sqrt(std::max(1e-30, ll * rr));
}

}  // namespace qndl::test
