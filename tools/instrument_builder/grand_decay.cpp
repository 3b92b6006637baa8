// SPDX-License-Identifier: GPL-3.0-or-later
// Bridge and soundboard impedance, string losses, dampers, action noises
// and the sympathetic resonance of the open strings.
#include "tools/instrument_builder/grand_curves.h"
#include "tools/instrument_builder/grand_instrument.h"
#include "tools/instrument_builder/grand_scale.h"

#include <algorithm>
#include <cmath>

namespace qndl::grand {
namespace {

constexpr double kPi = 3.14159265358979323846;

// String losses of Chaigne & Askenfelt (sigma = b1 + b3 w^2, b1 0.5 1/s,
// b3 6.25e-9 s at C4), as a loss in dB of the bridge impedance a note
// sees: the engine's decay is 2 f0 Re(1 / Z), so adding the string's
// sigma to the bridge's sigma_b lowers Z by 1 + sigma / sigma_b.
float stringLossDb(int key, double frequency, double bridgeRatio) {
    const StringScale s = stringScale(key);
    const double w = 2.0 * kPi * frequency;
    const double sigma = 0.5 * std::sqrt(s.frequency / 261.6) + 6.25e-9 * w * w;
    const double sigmaBridge = 2.0 * s.frequency / bridgeRatio;
    return static_cast<float>(-10.0 * std::log10(1.0 + sigma / sigmaBridge));
}

}  // namespace

void setBridgeAndDecay(InstrumentData& d) {
    // Bridge impedance over the string's wave impedance, per section: a
    // board of 1000-3000 kg/s (Wogram; Giordano 1998) against Z0 of about
    // 15 kg/s at A0 and 2 kg/s from C4 up. The single string decays at
    // 2 f0 / Z, N strings moving in phase at N times that (the prompt
    // sound); the ratios give a prompt T60 of about 15 s at A0, 10 s at
    // the break, 5 s at C5 and 1.5 s at C8.
    d.impedanceSections = {120.0f, 350.0f, 800.0f, 960.0f, 2050.0f, 5500.0f};
    // Above about 1.2 kHz the board is spring-like and its impedance falls
    // by 6 dB per octave (a factor 2: 3 in the engine's 10 log units).
    d.cutoffSections = {1200.0f, 1200.0f, 1200.0f, 1200.0f, 1200.0f, 1200.0f};
    d.qFactorSections = {2.0f, 2.5f, 3.0f, 3.0f, 3.0f, 3.0f};
    // The note's send into the string resonance.
    d.noteResonanceSections = {0.3f, 0.3f, 0.3f, 0.3f, 0.25f, 0.2f};

    // String losses as loss curves over frequency, one per anchor key.
    InstrumentCurveSet& cs = d.instrumentCurveSet;
    cs.a = 1.0f;
    cs.surface.keys.clear();
    cs.surface.curves.clear();
    const std::vector<float> frequencies = {20, 100, 300, 1000, 2000, 4000, 8000, 12000, 16000, 24000};
    for (int key : {21, 30, 42, 47, 60, 72, 84, 96, 108}) {
        // The section value at the key (the same interpolation the engine uses).
        double z = d.impedanceSections.front();
        for (size_t i = 1; i < d.sectionNotes.size(); ++i) {
            if (key <= d.sectionNotes[i]) {
                const double k0 = d.sectionNotes[i - 1], k1 = d.sectionNotes[i];
                const double w = (key - k0) / (k1 - k0);
                z = d.impedanceSections[i - 1] + w * (d.impedanceSections[i] - d.impedanceSections[i - 1]);
                break;
            }
        }
        cs.surface.keys.push_back(static_cast<float>(key));
        cs.surface.curves.push_back(sampledCurve(frequencies, [&](float f) { return stringLossDb(key, f, z); }));
    }
    // Bridge phase: resistive at low frequencies, turning spring-like
    // (towards -90 degrees) above 1 kHz; kept mild so that the board
    // still takes the energy it should.
    cs.curves5to8[0] = pointCurve({100.0f, 1000.0f, 5000.0f}, {0.0f, -20.0f, -45.0f});
    // Board modes: plate-like resonances below 1.1 kHz (Ege & Boutillon),
    // each a dip of the impedance (more energy taken by the board).
    cs.vector1 = {105.0f, 180.0f, 265.0f, 370.0f, 510.0f, 690.0f, 930.0f};
    cs.vector2 = {-3.0f, -4.0f, -3.0f, -3.5f, -2.5f, -2.0f, -1.5f};

    // Two-stage decay: the modes after the prompt one (the strings moving
    // against each other, the horizontal polarisation) decay at least
    // four times slower, and start 15 dB (bass) to 20 dB (treble) below.
    d.slowModeDecayRatio = 4.0f;
    d.directSoundCurve = pointCurve({21.0f, 60.0f, 108.0f}, {14.0f, 16.0f, 20.0f});
    d.couplingRandomDepth = 0.05f;
    d.decayIncreaseCurve = constantCurve(0.0f);
}

void setDampersAndNoises(InstrumentData& d) {
    InstrumentExtras& e = d.instrumentExtras;
    // Dampers cover A0 to E6; the top 20 notes are undamped.
    e.lastDamperNote = 88.0f;
    // 90 dB of damping in 1.6 s in the bass (a residue rings on for about
    // a second), 0.35 s in the middle, 0.25 s at the last damper.
    d.dampingDurationTable = perKeyTable([](int key) {
        const double t = key <= 48 ? 1.6 - (key - 21) * (1.0 / 27.0) : 0.6 - (key - 48) * (0.35 / 40.0);
        return static_cast<float>(std::max(0.25, t));
    });
    // The felt lands about an eighth of the string from its end.
    e.damperPositionCurve = constantCurve(0.12f);
    e.releaseDampingCutoffCurve = pointCurve({21.0f, 108.0f}, {3000.0f, 8000.0f});
    e.releaseDampingScaleCurve = constantCurve(1.0f);
    // Release time grows as the damper only touches the string (half
    // pedal): seconds over the damper level to the fourth power.
    e.releaseTimePolynomial = {0.0f, 0.3f, 0.0f, 1.5f};
    d.damperNoiseCurve = constantCurve(1.0f);
    d.releaseSoundFrequencyScale = 1.0f;
    d.releaseSoundTime = 0.2f;
    d.releaseSoundExtra = 1.0f;

    // Hammer knock and key-bottom thump (the attack recordings): barely
    // there in the bass and middle at p, plainly present at f in the top
    // two octaves (Askenfelt 1993).
    d.hammerNoiseCurve = constantCurve(1.0f);
    d.hammerNoiseTable = perKeyTable([](int key) { return static_cast<float>(0.35 + 0.65 * (key - 21) / 87.0); });
    for (int key : attackRecordingKeys()) d.attackSampleKeys.push_back(key);
    // The key's return and the damper landing (the shared recording).
    d.keyReleaseNoiseLevel = 0.4f;
    // Pedal mechanism: the dampers lifting (kind 2) and falling (kind 3).
    e.pedalNoiseLevels = {1.0f, 0.8f};
    e.pedalNoiseTime = 0.002f;
    e.pedalSmoothingTime = 0.01f;
    e.muteFactor = 1.0f;
    e.member1 = 15.0f;
    // Felt noise of the hammer: a shelf above 8 kHz.
    e.feltNoiseShelfGainCurve = constantCurve(-6.0f);
    e.feltNoiseShelfCornerCurve = constantCurve(8000.0f);
    e.feltNoiseKneeCurve = constantCurve(0.0f);
    e.directSplitCurve = constantCurve(0.5f);  // a factor of 1
    e.pitchGlideAmountCurve = constantCurve(0.0f);
    e.pitchGlideTimeCurve = constantCurve(1.0f);
    e.releasePitchRatioCurve = constantCurve(1.0f);
}

void setSympatheticResonance(InstrumentData& d) {
    InstrumentExtras& e = d.instrumentExtras;
    // The first six partials of every string answer the others: above
    // them the coinciding partials are rare and weak.
    e.resonancePartials = {1, 2, 3, 4, 5, 6};
    e.resonanceUpperFrequency = 5000.0f;
    e.resonanceGainNorm = 0.1f;
    d.resonanceDecayFactors = {1.0f, 1.0f};
    // Duplex scale: the free lengths behind the treble bridge sound about
    // an octave above the speaking lengths (US patent 126,848), decaying
    // twice as fast, from B5 (about 990 Hz) up.
    e.duplexThresholdFrequency = 987.767f;
    e.duplexFrequencyFactor = 2.0f;
    e.duplexDecayFactor = 2.0f;
    e.duplexInputGain = 0.3f;
    e.sympatheticKeys = {21, 60, 108};
    e.sympatheticValues = {1.0f, 1.0f, 0.8f};
    // Limiter shelf 0 dB of order 2; resonance amount and send by the
    // user's values; no extra detune or slew; three voices per key.
    d.sevenValueBlock = {0.0f, 2.0f, 0.0f, 1.0f, 0.0f, 0.0f, 3.0f};
}

}  // namespace qndl::grand
