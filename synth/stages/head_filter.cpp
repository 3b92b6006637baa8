// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/stages/head_filter.h"

#include "bas/notices.h"
#include "dsp/filter_design.h"
#include "dsp/sample_chunk.h"
#include "params/engine/param_set.h"
#include "params/records/instrument_data.h"
#include "params/records/user_values.h"

#include <atomic>
#include <cmath>

namespace qndl {

namespace {
// Turns the head's place relative to the board into one gain-and-shelf section per ear and runs
// those over the bus in place. HeadFilterConfig::fromParams gathers the values, headAngle supplies
// the geometry, configure makes the coefficients and process applies them. Section states carry on
// from block to block, until reset or a change of that section's coefficients clears them.
inline constexpr const char* kAssertSource = "hfltr";
inline constexpr const char* kParamAssertSource = "marap";
constexpr double kPi = 3.14159265358979323846;

// The board the head faces: the instrument's first, else (a data file
// without boards) the built-in one, with one warning in the process.
const InstrumentSubModel& headBoard(const InstrumentData& data) {
    if (!data.subModels.empty()) return data.subModels.front();
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
        warningNotice("the instrument has no board: the binaural head faces the built-in board");
    static const InstrumentSubModel builtIn = [] {
        InstrumentSubModel b;
        b.setDefaults();
        return b;
    }();
    return builtIn;
}

}  // namespace

float HeadFilter::headAngle(const Param& set) {
    const InstrumentData* data = set.instrumentData();
    QNDL_ASSERT(data != nullptr);
    const InstrumentSubModel& board = headBoard(*data);
    const double length = board.scalar2;
    const double width = board.scalar1 * set.userValues().pianoSize;
    const std::vector<float> p0 = set.outputSourcePosition(0);
    const std::vector<float> p1 = set.outputSourcePosition(1);
    // From the ears' midpoint to the board's centre: length / 2 minus the mean of the two x
    // positions, and likewise for y.
    double mx = (length - p0[0] - p1[0]) / 2.0;
    double my = (width - p0[1] - p1[1]) / 2.0;
    const double vx = p1[0] - p0[0];
    const double vy = p1[1] - p0[1];
    const double norm = std::hypot(mx, my);
    // A head at the centre has no direction to it, and dividing by the norm would break down.
    if (norm < 1e-6) return 0.0f;
    mx /= norm;
    my /= norm;
    // A zero dot product, both ears equally far from the centre, gives 0, or pi with the head
    // turned round; the angle is positive when ear 1 is the nearer one.
    return static_cast<float>(std::atan2(mx * vx + my * vy, my * vx - mx * vy));
}

HeadFilterConfig HeadFilterConfig::fromParams(const Param& set) {
    HeadFilterConfig c;
    c.active = set.userValues().outputMode == 4;
    // Other modes leave here with the defaults, before the checks on two sources.
    if (!c.active) return c;
    QNDL_SPEC_ASSERT(kParamAssertSource, 1072, set.isPrepared());
    QNDL_SPEC_ASSERT(kAssertSource, 11, set.outputSources().size() == 2);
    const HeadFilterSettings& h = set.instrumentData()->headFilterSettings;
    c.referenceAngleDeg = h.headAngle;
    c.levelFactorDb = h.levelDb;
    c.shelfFactorDb = h.geometryValue;
    c.shelfFrequency = h.cornerFrequency;
    c.angleWarp = h.angleWarp;
    c.headAngle = HeadFilter::headAngle(set);
    c.engineRate = set.engineSampleRate();
    return c;
}

void HeadFilter::configure(const HeadFilterConfig& c) {
    active_ = c.active;
    if (!active_) return;
    const double alpha = c.referenceAngleDeg * kPi / 180.0;
    const double theta0 = c.headAngle;
    const double theta = theta0 + c.angleWarp * std::sin(-2.0 * theta0);
    // With alpha 40 and theta 30 degrees the differences are -0.47 and +0.30, so a shelf factor of
    // 6 dB becomes -2.8 dB and +1.8 dB; theta 0 leaves both amounts at 0.
    const double d[2] = {std::sin(alpha - theta) - std::sin(alpha), std::sin(alpha + theta) - std::sin(alpha)};
    for (int i = 0; i < 2; ++i) {
        const FirstOrderSection shelf = designFirstOrderShelf(c.shelfFactorDb * d[i], c.shelfFrequency / c.engineRate);
        const double level = std::pow(10.0, c.levelFactorDb * d[i] * 0.05);
        Section next;
        next.b0 = static_cast<float>(shelf.b0 * level);
        next.b1 = static_cast<float>(shelf.b1 * level);
        next.a1 = static_cast<float>(shelf.a1);
        Section& s = sections_[i];
        // next holds zero states, so it is copied only on a change; otherwise the running states
        // would be wiped.
        if (next.b0 != s.b0 || next.b1 != s.b1 || next.a1 != s.a1) s = next;
    }
}

void HeadFilter::reset() noexcept {
    for (Section& s : sections_) s.x1 = s.y1 = 0.0f;
}

void HeadFilter::process(SampleChunk& bus) noexcept {
    if (!active_) return;
    for (int c = 0; c < bus.channels(); ++c) {
        Section& s = sections_[c & 1];
        float* x = bus.channel(c);
        for (int f = 0; f < bus.frames(); ++f) {
            const float y = s.b0 * x[f] + s.b1 * s.x1 - s.a1 * s.y1;
            s.x1 = x[f];
            s.y1 = y;
            x[f] = y;
        }
    }
}

}  // namespace qndl
