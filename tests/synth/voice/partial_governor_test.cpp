// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/voice/partial_governor.h"

#include "dsp/sample_chunk.h"
#include "model/piano_model.h"
#include "synth/voice/partial_table.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace qndl {
namespace {

constexpr float kRate = 44100.0f;
constexpr int kBlock = 64;

struct Partial {
    float frequency, decay, amplitude, phase;
};

// A note model of one string whose modes are the given partials.
struct GovernedNote {
    SharedNoteParams shared;
    NoteModel model;
    PartialTable table;
    SynthGeneratorGovernor governor;
    SynthStats stats;

    explicit GovernedNote(const std::vector<Partial>& partials, float cents = 0.0f) {
        shared.engineBlockLength = kBlock;
        shared.releaseTimePolynomial = {0.0f, 0.0f, 0.0f, 0.0f};
        model.sharedParams = &shared;
        (void)model.engineRate.set(kRate);
        (void)model.frequency.set(partials.empty() ? 100.0f : partials[0].frequency);
        model.dampingDuration = 0.5f;
        model.releaseDampingScale = 0.0f;
        model.releaseDampingCutoff = 5000.0f;
        model.releasePitchRatio = 1.0f;
        const int n = static_cast<int>(partials.size());
        for (ModeMatrix* m : {&model.modes.frequencies, &model.modes.decays, &model.modes.amplitudes,
                              &model.modes.phases})
            m->resize(1, n);
        for (int p = 0; p < n; ++p) {
            model.modes.frequencies.at(0, p) = partials[p].frequency;
            model.modes.decays.at(0, p) = partials[p].decay;
            model.modes.amplitudes.at(0, p) = partials[p].amplitude;
            model.modes.phases.at(0, p) = partials[p].phase;
        }
        table.resizeCapacity(2048);
        EXPECT_TRUE(table.loadFromModel(model));
        governor.setCapacity(2048);
        governor.setTargetPitch(cents);
        governor.setDamper(1.0f, false, true);
        governor.setDamperPosition(0.1f);
        governor.setup(model, 1.0f, 0.0f, table);
    }

    std::vector<double> render(int blocks) {
        std::vector<double> out;
        SampleChunk block(1, kBlock);
        for (int b = 0; b < blocks; ++b) {
            block.clear();
            governor.processBlock(block, stats);
            for (int n = 0; n < kBlock; ++n) out.push_back(block.at(0, n));
        }
        return out;
    }
};

// Frequency from interpolated rising zero crossings over [begin, end).
double zeroCrossingFrequency(const std::vector<double>& x, size_t begin, size_t end) {
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (size_t n = begin + 1; n < end; ++n) {
        if (x[n - 1] < 0.0 && x[n] >= 0.0) {
            const double t = (n - 1) + x[n - 1] / (x[n - 1] - x[n]);
            if (first < 0.0) first = t;
            else ++crossings;
            last = t;
        }
    }
    return crossings * kRate / (last - first);
}

// Decay rate (1/s) from fitted amplitudes of two windows.
double measuredDecay(const std::vector<double>& x, double frequency, double t1, double t2) {
    const size_t w = 2048, a = static_cast<size_t>(t1 * kRate), b = static_cast<size_t>(t2 * kRate);
    const double f = frequency / kRate;
    return std::log(test::fitSine(x, a, a + w, f).amplitude / test::fitSine(x, b, b + w, f).amplitude) / (t2 - t1);
}

struct ToneCase {
    const char* name;
    float frequency, decay, cents;
};

class GovernedToneTest : public ::testing::TestWithParam<ToneCase> {};

TEST_P(GovernedToneTest, FrequencyAndDecayFollowThePartial) {
    const ToneCase& c = GetParam();
    GovernedNote note({{c.frequency, c.decay, 0.5f, 0.3f}}, c.cents);
    const std::vector<double> x = note.render(static_cast<int>(kRate) / kBlock);
    const double expected = c.frequency * std::exp2(c.cents / 1200.0);
    // The float coefficient 2 r cos w near 2 has a grid of 2.4e-7: low
    // partials land on a frequency grid of 2.4e-7 / (2 sin w) rad per
    // sample (0.1 Hz at 55 Hz, 0.013 Hz at 440 Hz); allow one and a half steps.
    const double w = 2.0 * M_PI * expected / kRate;
    const double grid = 2.4e-7 / (2.0 * std::sin(w)) * kRate / (2.0 * M_PI);
    EXPECT_NEAR(zeroCrossingFrequency(x, 4000, x.size()), expected, expected * 2e-5 + 1.5 * grid);
    EXPECT_NEAR(measuredDecay(x, expected, 0.1, 0.8), c.decay, 0.01 * c.decay + 0.01);
    for (double v : x) ASSERT_TRUE(std::isfinite(v));
}

INSTANTIATE_TEST_SUITE_P(Tones, GovernedToneTest,
                         ::testing::Values(ToneCase{"a440", 440.0f, 2.0f, 0.0f}, ToneCase{"bass", 55.0f, 0.7f, 0.0f},
                                           ToneCase{"high", 5000.0f, 12.0f, 0.0f},
                                           ToneCase{"bentUp", 440.0f, 2.0f, 200.0f},
                                           ToneCase{"bentDown", 440.0f, 2.0f, -700.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PruneCase {
    const char* name;
    Partial partial;
    int kept;
};

class LoadPruningTest : public ::testing::TestWithParam<PruneCase> {};

TEST_P(LoadPruningTest, InaudiblePartialsAreDroppedAtLoad) {
    const PruneCase& c = GetParam();
    GovernedNote note({{440.0f, 1.0f, 1.0f, 0.0f}, c.partial});
    EXPECT_EQ(note.governor.partialCount(), c.kept);
}

// 0.485 R = 21388.5 Hz. A partial of amplitude 1 (exponent 0) that takes
// more than 64 samples for 19 halvings: R ln2 / d x 19 > 64, d < 9075 /s.
INSTANTIATE_TEST_SUITE_P(
    Rules, LoadPruningTest,
    ::testing::Values(PruneCase{"belowTheLimit", {21000.0f, 1.0f, 1.0f, 0.0f}, 2},
                      PruneCase{"aboveTheLimit", {21400.0f, 1.0f, 1.0f, 0.0f}, 1},
                      PruneCase{"slowEnough", {1000.0f, 9000.0f, 1.0f, 0.0f}, 2},
                      PruneCase{"goneIn64Samples", {1000.0f, 9100.0f, 1.0f, 0.0f}, 1},
                      PruneCase{"tooQuietToDecay", {1000.0f, 1.0f, 1e-6f, 0.0f}, 1},
                      PruneCase{"undampedSilence", {1000.0f, 0.0f, 0.0f, 0.0f}, 2},
                      PruneCase{"undampedWithAmplitude", {1000.0f, 0.0f, 1.0f, 0.0f}, 1},
                      PruneCase{"negativeDecay", {1000.0f, -1.0f, 1.0f, 0.0f}, 1},
                      PruneCase{"notFinite", {NAN, 1.0f, 1.0f, 0.0f}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PartialGovernor, EveryPartialInaudibleLoadsNothing) {
    GovernedNote note({{22000.0f, 1.0f, 1.0f, 0.0f}, {500.0f, 20000.0f, 1.0f, 0.0f}});
    EXPECT_EQ(note.governor.partialCount(), 0);
    const std::vector<double> x = note.render(2);
    for (double v : x) EXPECT_EQ(v, 0.0);
}

TEST(PartialGovernor, PartialsFallingBelowTheEnergyFloorArePruned) {
    // Energy A^2 e^(-2 d t) reaches 1e-12 after ln(1e12) / (2 d) = 0.69 s at d = 20.
    GovernedNote note({{440.0f, 0.5f, 0.5f, 0.0f}, {880.0f, 20.0f, 1.0f, 0.0f}});
    EXPECT_EQ(note.governor.partialCount(), 2);
    note.render(static_cast<int>(0.65f * kRate) / kBlock);
    EXPECT_EQ(note.governor.partialCount(), 2);
    note.render(static_cast<int>(0.1f * kRate) / kBlock);
    EXPECT_EQ(note.governor.partialCount(), 1);
    EXPECT_FLOAT_EQ(note.governor.frequency(0), 440.0f);
}

TEST(PartialGovernor, PitchBendSlewsAtMost13781CentsPerSecond) {
    GovernedNote note({{440.0f, 0.5f, 0.5f, 0.0f}});
    note.render(1);
    note.governor.setTargetPitch(100.0f);
    const float step = 13781.0f * kBlock / kRate;  // about 20 cents
    float previous = note.governor.currentCents();
    for (int b = 0; b < 4; ++b) {
        note.render(1);
        EXPECT_NEAR(note.governor.currentCents() - previous, step, 1e-3f);
        previous = note.governor.currentCents();
    }
    note.render(2);
    EXPECT_FLOAT_EQ(note.governor.currentCents(), 100.0f);
}

TEST(PartialGovernor, FirstBlockTakesTheTargetAndRecomputes) {
    GovernedNote note({{440.0f, 0.5f, 0.5f, 0.0f}}, 300.0f);
    EXPECT_TRUE(note.governor.update());
    EXPECT_FLOAT_EQ(note.governor.currentCents(), 300.0f);
}

TEST(PartialGovernor, PartialsNearNyquistAfterABendAreDampedHard) {
    // 19000 Hz is 0.86 pi at 44100 Hz; 100 cents up it passes 0.9 pi.
    GovernedNote note({{440.0f, 0.5f, 0.5f, 0.0f}, {19000.0f, 1.0f, 0.1f, 0.0f}});
    note.render(1);
    EXPECT_FLOAT_EQ(note.governor.decayRate(1), 1.0f);
    note.governor.setTargetPitch(100.0f);
    note.render(6);
    EXPECT_FLOAT_EQ(note.governor.decayRate(1), 1036.1633f);
}

TEST(PartialGovernor, DamperReleaseAndLift) {
    GovernedNote note({{440.0f, 0.5f, 0.5f, 0.0f}, {880.0f, 0.5f, 0.5f, 0.0f}});
    note.model.releaseDampingScale = 0.0f;
    note.render(1);
    EXPECT_FALSE(note.governor.update());
    // Damper down: extra damping, recomputed every block while releasing.
    note.governor.setDamper(0.0f, true, false);
    EXPECT_TRUE(note.governor.update());
    EXPECT_GT(note.governor.releaseDamping(), 0.0f);
    note.governor.computeCoefficients();
    // Lifted again: the release terms return to 0, recomputed once.
    note.governor.setDamper(1.0f, false, true);
    EXPECT_TRUE(note.governor.update());
    EXPECT_EQ(note.governor.releaseDamping(), 0.0f);
    EXPECT_EQ(note.governor.releaseTime(), 0.0f);
    note.governor.computeCoefficients();
    note.render(1);
    EXPECT_FALSE(note.governor.update());
}

// Blocks that ask nothing new of the bank pass update() by: the bytes of
// the form where every block takes it, through bends, dampers, a release
// and the pitch glides of both model kinds.
TEST(PartialGovernor, SteadyBlocksGiveThePlainFormsBytes) {
    struct Case {
        const char* name;
        float glide;     // the note's pitch glide amount
        bool altModel;   // the third model kind (its own glide and release pitch)
        float releaseScale;  // the damper's shaping (0: a damped block moves no release amount)
    };
    for (const Case c : {Case{"plain", 0.0f, false, 2.0f}, Case{"unshaped release", 0.0f, false, 0.0f},
                         Case{"glide", 0.02f, false, 2.0f}, Case{"alt glide", 0.01f, true, 2.0f}}) {
        std::vector<double> out[2];
        for (int steady = 0; steady < 2; ++steady) {
            GovernedNote note({{440.0f, 0.5f, 0.5f, 0.0f}, {1330.0f, 2.0f, 0.3f, 1.0f}, {2210.0f, 4.0f, 0.2f, 2.0f}});
            note.model.pitchGlideAmount = c.glide;
            note.model.pitchGlideTime = 8.0f;
            note.model.releasePitchRatio = 0.999f;
            note.model.releaseDampingScale = c.releaseScale;
            note.shared.isModelTypeThree = c.altModel;
            note.governor.setup(note.model, 1.0f, 0.0f, note.table);
            note.governor.setSteadyBlocks(steady == 1);
            auto take = [&](int blocks) {
                const std::vector<double> x = note.render(blocks);
                out[steady].insert(out[steady].end(), x.begin(), x.end());
            };
            take(20);
            note.governor.setTargetPitch(60.0f);  // a bend, slewed over blocks
            take(20);
            note.governor.setDamper(0.3f, true, false);  // the damper falls part way
            take(10);
            note.governor.setDamper(1.0f, false, true);  // lifted again
            take(10);
            note.governor.setDamperPosition(0.2f);
            note.governor.setTargetPitch(-30.0f);
            take(20);
            note.governor.setDamper(0.0f, true, false);  // released for good
            take(30);
        }
        ASSERT_EQ(out[0].size(), out[1].size());
        EXPECT_EQ(std::memcmp(out[0].data(), out[1].data(), out[0].size() * sizeof(double)), 0) << c.name;
    }
}

TEST(PartialGovernor, DamperDownDecaysTheToneFaster) {
    GovernedNote free({{440.0f, 0.5f, 0.5f, 0.0f}});
    GovernedNote damped({{440.0f, 0.5f, 0.5f, 0.0f}});
    damped.governor.setDamper(0.0f, true, false);
    const std::vector<double> a = free.render(400), b = damped.render(400);
    // releaseDb = 90 - 8.69 x 1 x 0.5 dB over the damping time of 0.5 s.
    const double extra = (90.0 - 8.685889 * 1.0 * 0.5) * 0.1151292546497023 / 0.5;
    EXPECT_NEAR(measuredDecay(b, 440.0, 0.05, 0.25), 0.5 + extra, 0.02 * extra);
    EXPECT_NEAR(measuredDecay(a, 440.0, 0.05, 0.25), 0.5, 0.02);
}

// A sounding note's partials at one sample: the bank's state, energy and
// 2 cos w of every slot (a float's grid of frequencies, shared by both forms).
struct BankSnapshot {
    std::vector<double> x0, x1, energy, twoCos, frequency, decay;

    explicit BankSnapshot(SynthGeneratorGovernor& gov) {
        for (int i = 0; i < gov.partialCount(); ++i) {
            float a, b;
            gov.bank()->stateAt(i, a, b);
            x0.push_back(a);
            x1.push_back(b);
            energy.push_back(gov.energy(i));
            twoCos.push_back(gov.twoCos(i));
            frequency.push_back(gov.frequency(i));
            decay.push_back(gov.decayRate(i));
        }
    }
};

// The damped note in double precision from that sample on, with the
// governor's release values: the decays with the damper's shape and the
// energy correction, then each partial's recurrence, block by block.
std::vector<double> dampedReference(BankSnapshot p, const SynthGeneratorGovernor& gov, int blocks) {
    const double dt = 1.0 / kRate, T = kBlock * dt;
    const size_t n = p.x0.size();
    const double k = 2.0 * M_PI * (0.1 / p.frequency[0]);
    std::vector<double> shape(n), decay(n), out;
    for (size_t i = 0; i < n; ++i) shape[i] = -std::cos(k * p.frequency[i]) * std::exp(-p.frequency[i] / 5000.0);
    const double amount = gov.releaseAmount();
    for (int b = 0; b < blocks; ++b) {
        double sum1 = 0.0, sum2 = 0.0;
        for (size_t i = 0; i < n; ++i) {
            decay[i] = p.decay[i] + gov.releaseDamping();
            sum1 += p.energy[i] * std::exp(-2.0 * T * decay[i]);
            sum2 += p.energy[i] * std::exp(-2.0 * T * (decay[i] + amount * shape[i]));
        }
        const double correction = std::log(sum1 / sum2) / (2.0 * T);
        out.resize(out.size() + kBlock, 0.0);
        double* o = out.data() + out.size() - kBlock;
        for (size_t i = 0; i < n; ++i) {
            if (p.energy[i] == 0.0) continue;
            decay[i] += amount * shape[i] - correction;
            const double r = std::exp(-decay[i] * dt);
            for (int s = 0; s < kBlock; ++s) {
                o[s] += p.x0[i];
                const double x2 = p.twoCos[i] * r * p.x1[i] - r * r * p.x0[i];
                p.x0[i] = p.x1[i];
                p.x1[i] = x2;
            }
            // Below the governor's energy floor a partial goes, as there.
            p.energy[i] *= std::exp(-2.0 * T * decay[i]);
            if (p.energy[i] < 1e-12) p.energy[i] = 0.0;
        }
    }
    return out;
}

struct DampedCase {
    const char* name;
    float fundamental;
    int partials;
    float damperLevel;  // 0 damped, between: half pedal
};

class DampedReleaseTest : public ::testing::TestWithParam<DampedCase> {};

// The release scales its coefficient rows by the correction's factor each
// block instead of taking the exponentials again: against the note in
// double precision it must stay within about twice the plain form's error,
// and decay as the plain form does.
TEST_P(DampedReleaseTest, ScaledRowsStayAsCloseToTheExactNoteAsThePlainForm) {
    const DampedCase& c = GetParam();
    std::vector<Partial> partials;
    for (int p = 1; p <= c.partials; ++p) {
        const float f = c.fundamental * p * std::sqrt(1.0f + 4e-4f * p * p);
        partials.push_back({f, 0.4f + 2e-3f * f, 0.3f / p, 0.7f * p});
    }
    const int freeBlocks = static_cast<int>(0.25f * kRate) / kBlock, blocks = static_cast<int>(1.0f * kRate) / kBlock;
    std::vector<double> out[2], exact;
    for (int scaled = 0; scaled < 2; ++scaled) {
        GovernedNote note(partials);
        note.model.releaseDampingScale = 30.0f;
        note.governor.setScaledRelease(scaled == 1);
        note.governor.setup(note.model, 1.0f, 0.0f, note.table);
        note.render(freeBlocks);
        const BankSnapshot atDamper(note.governor);
        ASSERT_EQ(atDamper.x0.size(), partials.size());
        note.governor.setDamper(c.damperLevel, true, false);
        out[scaled] = note.render(blocks);
        ASSERT_GT(note.governor.releaseAmount(), 0.0f);
        if (scaled == 0) exact = dampedReference(atDamper, note.governor, blocks);
    }
    double error[2] = {0.0, 0.0};
    for (size_t i = 0; i < exact.size(); ++i)
        for (int f = 0; f < 2; ++f) error[f] += (out[f][i] - exact[i]) * (out[f][i] - exact[i]);
    for (double& e : error) e = std::sqrt(e / static_cast<double>(exact.size()));
    // Below 1e-6 (-120 dBFS, where a voice ends) an error is no matter.
    EXPECT_LE(error[1], 2.0 * error[0] + 1e-6) << "plain form's RMS error " << error[0];
    // The fundamental's decay over the first tenth of a second after the
    // damper falls, within 0.1 dB/s (0.0115 /s) of the plain form's.
    const double f = partials[0].frequency;
    EXPECT_NEAR(measuredDecay(out[1], f, 0.0, 0.1), measuredDecay(out[0], f, 0.0, 0.1), 0.0115);
}

INSTANTIATE_TEST_SUITE_P(Notes, DampedReleaseTest,
                         ::testing::Values(DampedCase{"bassDamped", 55.0f, 40, 0.0f},
                                           DampedCase{"bassHalfPedal", 55.0f, 40, 0.5f},
                                           DampedCase{"middleDamped", 262.0f, 16, 0.0f},
                                           DampedCase{"middleHalfPedal", 262.0f, 16, 0.5f},
                                           DampedCase{"trebleDamped", 1760.0f, 5, 0.0f},
                                           DampedCase{"trebleHalfPedal", 1760.0f, 5, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PartialGovernor, ReleaseProgressFollowsTheShorterOfReleaseAndFiveDamperTimes) {
    GovernedNote note({{440.0f, 0.5f, 0.5f, 0.0f}});
    // releaseTime = p0 q + T with q = level^4 = 1: 4.5 + 0.5 = 5 s; 5 T = 2.5 s.
    note.shared.releaseTimePolynomial = {4.5f, 0.0f, 0.0f, 0.0f};
    note.governor.setDamperPosition(0.1f);
    note.governor.setup(note.model, 1.0f, 0.0f, note.table);
    note.render(1);
    note.governor.setDamper(1.0f - 1e-7f, true, false);
    note.render(1);
    EXPECT_NEAR(note.governor.releaseTime(), 5.0f, 1e-4f);
    EXPECT_NEAR(note.governor.releaseProgress(), kBlock / kRate / 2.5f, 1e-6f);
}

TEST(PartialGovernor, FadeInIsAQuarterSineOverTheGivenPeriods) {
    // Two periods of 441 Hz: L = 44100 x 2 / 441 = 200 samples.
    GovernedNote note({{441.0f, 0.0f, 0.0f, 0.0f}});
    SharedNoteParams& shared = note.shared;
    (void)shared;
    PartialTable& table = note.table;
    note.model.modes.amplitudes.at(0, 0) = 1.0f;
    note.model.modes.decays.at(0, 0) = 1e-16f;  // an undamped tone
    note.model.modes.phases.at(0, 0) = static_cast<float>(M_PI / 2);
    ASSERT_TRUE(table.loadFromModel(note.model));
    note.governor.setup(note.model, 1.0f, 2.0f, table);
    const std::vector<double> x = note.render(4);
    for (int n = 0; n < 256; ++n) {
        const double fade = n < 200 ? std::sin(n * M_PI / 400.0) : 1.0;
        EXPECT_NEAR(x[n], fade * std::cos(2 * M_PI * 441.0 * n / kRate), 1e-4) << n;
    }
}

TEST(PartialGovernor, NoteStartAndBlocksAllocateNothing) {
    GovernedNote note({{440.0f, 0.5f, 0.5f, 0.0f}, {880.0f, 30.0f, 0.5f, 0.0f}, {19000.0f, 1.0f, 0.1f, 0.0f}});
    SampleChunk block(1, kBlock);
    const long before = test::allocationCount();
    ASSERT_TRUE(note.table.loadFromModel(note.model));
    note.governor.setup(note.model, 1.0f, 1.0f, note.table);
    for (int b = 0; b < 200; ++b) {
        if (b == 20) note.governor.setTargetPitch(150.0f);
        if (b == 60) note.governor.setDamper(0.3f, true, false);
        block.clear();
        note.governor.processBlock(block, note.stats);
    }
    EXPECT_EQ(test::allocationCount(), before);
    for (int n = 0; n < kBlock; ++n) EXPECT_TRUE(std::isfinite(block.at(0, n)));
}

}  // namespace
}  // namespace qndl
