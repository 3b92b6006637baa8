// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/sample_maker/sample_models.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace qndl {

namespace {

constexpr double kPi = std::numbers::pi;

// xorshift32: the same noise on every platform and library.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

private:
    uint32_t state_;
};

class OnePole {
public:
    OnePole(double cornerHz, double rate) : a_(std::exp(-2.0 * kPi * cornerHz / rate)) {}
    double lowPass(double x) { return y_ = (1.0 - a_) * x + a_ * y_; }
    double highPass(double x) { return x - lowPass(x); }

private:
    double a_;
    double y_ = 0.0;
};

// A decaying mode: a two-pole resonator with unit peak gain.
class Mode {
public:
    Mode(double hz, double decaySeconds, double gain, double rate) {
        const double r = std::exp(-1.0 / (decaySeconds * rate));
        const double w = 2.0 * kPi * hz / rate;
        a1_ = 2.0 * r * std::cos(w);
        a2_ = -r * r;
        // |H| at the mode is about b0 / ((1 - r) 2 sin w).
        b0_ = gain * (1.0 - r) * 2.0 * std::sin(w);
    }
    double process(double x) {
        const double y = b0_ * x + a1_ * y1_ + a2_ * y2_;
        y2_ = y1_;
        y1_ = y;
        return y;
    }

private:
    double a1_ = 0.0, a2_ = 0.0, b0_ = 0.0, y1_ = 0.0, y2_ = 0.0;
};

struct ModeShape {
    double hz;
    double decay;  // s, time constant
    double gain;
};

// Soundboard and case modes of a grand: the lowest board modes near 50 to
// 200 Hz with decays of tens of milliseconds, denser and shorter above.
constexpr ModeShape kGrandBodyModes[] = {
    {52.0, 0.090, 0.55},   {96.0, 0.075, 0.85},   {137.0, 0.065, 0.80},  {184.0, 0.055, 0.70},  {243.0, 0.048, 0.65},
    {318.0, 0.040, 0.55},  {412.0, 0.032, 0.50},  {534.0, 0.026, 0.45},  {693.0, 0.021, 0.38},  {905.0, 0.016, 0.32},
    {1180.0, 0.012, 0.26}, {1545.0, 0.010, 0.20}, {2030.0, 0.008, 0.15}, {2690.0, 0.006, 0.11}, {3560.0, 0.005, 0.07},
};

// An upright's smaller, vertical board in its box of a case: the lowest
// modes higher (the plate is about two thirds of the grand's area) and
// shorter, the case's panels adding a little more in the low middle.
constexpr ModeShape kUprightBodyModes[] = {
    {64.0, 0.075, 0.45},   {112.0, 0.065, 0.80},  {158.0, 0.058, 0.85},  {212.0, 0.050, 0.75},  {280.0, 0.043, 0.70},
    {362.0, 0.036, 0.60},  {468.0, 0.029, 0.52},  {605.0, 0.023, 0.45},  {785.0, 0.018, 0.38},  {1020.0, 0.014, 0.32},
    {1330.0, 0.011, 0.26}, {1740.0, 0.009, 0.20}, {2280.0, 0.007, 0.15}, {3000.0, 0.005, 0.11}, {3950.0, 0.004, 0.07},
};

// A fortepiano's thin (4-6 mm), small board in a light wooden case: the
// lowest modes higher still and shorter, the case ringing less; the
// leather-covered hammer's knock reaches further up through it.
constexpr ModeShape kFortepianoBodyModes[] = {
    {78.0, 0.060, 0.40},   {135.0, 0.052, 0.75},  {190.0, 0.046, 0.85},  {255.0, 0.040, 0.80},  {335.0, 0.034, 0.72},
    {430.0, 0.029, 0.62},  {555.0, 0.024, 0.55},  {715.0, 0.019, 0.48},  {925.0, 0.015, 0.42},  {1200.0, 0.012, 0.36},
    {1560.0, 0.009, 0.30}, {2030.0, 0.007, 0.24}, {2650.0, 0.006, 0.18}, {3450.0, 0.004, 0.13}, {4500.0, 0.003, 0.09},
};

// A tine piano's key frame and the harp rail that carries the tines and
// their pickups, in its wooden case: a few low case modes and the rail's
// metallic ring higher up, heard faintly through the pickups.
constexpr ModeShape kTineBodyModes[] = {
    {95.0, 0.045, 0.40},   {170.0, 0.040, 0.55},  {260.0, 0.035, 0.55},  {410.0, 0.030, 0.45},  {640.0, 0.025, 0.35},
    {980.0, 0.030, 0.30},  {1520.0, 0.035, 0.28}, {2350.0, 0.030, 0.22}, {3300.0, 0.020, 0.15}, {4700.0, 0.012, 0.10},
};

// A reed piano's reed bar and pickup comb in a light case: higher, shorter
// case modes and a drier rail.
constexpr ModeShape kReedBodyModes[] = {
    {140.0, 0.035, 0.40},  {240.0, 0.030, 0.55},  {380.0, 0.026, 0.55},  {590.0, 0.022, 0.45},  {900.0, 0.018, 0.38},
    {1380.0, 0.018, 0.30}, {2100.0, 0.016, 0.24}, {3200.0, 0.012, 0.18}, {4800.0, 0.008, 0.12},
};

// A clavinet's shallow wooden case on its legs, the strings' frame and
// the key bed: no soundboard, a few short, higher modes of the case
// panels; the pickups hear little of them.
constexpr ModeShape kClavinetBodyModes[] = {
    {165.0, 0.016, 0.35},  {290.0, 0.014, 0.60},  {430.0, 0.012, 0.70},  {610.0, 0.010, 0.65},  {840.0, 0.009, 0.55},
    {1130.0, 0.008, 0.45}, {1500.0, 0.007, 0.38}, {1980.0, 0.006, 0.30}, {2600.0, 0.005, 0.22}, {3400.0, 0.004, 0.15},
};

// A vibraphone's aluminium frame and the open tops of its resonator
// tubes: few, lightly damped metal modes high up, the tubes' air
// columns low down, nothing of a board.
constexpr ModeShape kVibraphoneBodyModes[] = {
    {175.0, 0.040, 0.35},  {262.0, 0.035, 0.40},  {392.0, 0.030, 0.40},  {587.0, 0.025, 0.35},  {880.0, 0.020, 0.30},
    {1310.0, 0.030, 0.30}, {1975.0, 0.028, 0.28}, {2640.0, 0.024, 0.25}, {3520.0, 0.020, 0.20}, {4700.0, 0.015, 0.14},
};

// A celesta's small wooden cabinet with a resonator box under each bar:
// an upright-like case, smaller, its lowest modes higher, the boxes
// adding a little in the low treble.
constexpr ModeShape kCelestaBodyModes[] = {
    {98.0, 0.060, 0.40},   {165.0, 0.052, 0.70},  {240.0, 0.046, 0.80},  {330.0, 0.040, 0.80},  {440.0, 0.034, 0.75},
    {580.0, 0.029, 0.70},  {760.0, 0.024, 0.62},  {990.0, 0.019, 0.52},  {1290.0, 0.015, 0.42}, {1680.0, 0.012, 0.34},
    {2180.0, 0.009, 0.26}, {2840.0, 0.007, 0.19}, {3700.0, 0.005, 0.13},
};

// A harpsichord's long, thin (3 mm) board in its light case: many weak
// modes and a nearly flat response from 50 Hz to 2 kHz (Savage et al.
// 1992), the case's air resonance near 40 Hz, the short modes reaching
// far up (the quill's tick is bright).
constexpr ModeShape kHarpsichordBodyModes[] = {
    {40.0, 0.080, 0.30},   {98.0, 0.055, 0.60},   {142.0, 0.050, 0.65},  {196.0, 0.045, 0.65},  {262.0, 0.040, 0.62},
    {340.0, 0.035, 0.60},  {440.0, 0.030, 0.58},  {570.0, 0.025, 0.55},  {740.0, 0.020, 0.52},  {960.0, 0.016, 0.48},
    {1250.0, 0.012, 0.44}, {1620.0, 0.010, 0.40}, {2100.0, 0.008, 0.34}, {2750.0, 0.006, 0.26}, {3600.0, 0.004, 0.18},
};

struct NamedBody {
    const char* name;
    const ModeShape* modes;
    size_t count;
};

constexpr NamedBody kBodies[] = {
    {"grand", kGrandBodyModes, std::size(kGrandBodyModes)},
    {"upright", kUprightBodyModes, std::size(kUprightBodyModes)},
    {"fortepiano", kFortepianoBodyModes, std::size(kFortepianoBodyModes)},
    {"tine", kTineBodyModes, std::size(kTineBodyModes)},
    {"reed", kReedBodyModes, std::size(kReedBodyModes)},
    {"clavinet", kClavinetBodyModes, std::size(kClavinetBodyModes)},
    {"vibraphone", kVibraphoneBodyModes, std::size(kVibraphoneBodyModes)},
    {"celesta", kCelestaBodyModes, std::size(kCelestaBodyModes)},
    {"harpsichord", kHarpsichordBodyModes, std::size(kHarpsichordBodyModes)},
};

const NamedBody& bodyNamed(const std::string& name) {
    for (const NamedBody& b : kBodies)
        if (name == b.name) return b;
    return kBodies[0];
}

// The body: a direct part and the sum of the modes, excited by x.
class Body {
public:
    Body(const NamedBody& shape, double rate, double direct, double detune) : direct_(direct) {
        for (size_t i = 0; i < shape.count; ++i) {
            const ModeShape& m = shape.modes[i];
            modes_.emplace_back(m.hz * detune, m.decay, m.gain, rate);
        }
    }
    double process(double x) {
        double y = direct_ * x;
        for (Mode& m : modes_) y += m.process(x);
        return y;
    }

private:
    double direct_;
    std::vector<Mode> modes_;
};

// A raised-cosine pulse of the given width starting at `start` (s).
double pulse(double t, double start, double width) {
    const double u = (t - start) / width;
    if (u < 0.0 || u > 1.0) return 0.0;
    return 0.5 - 0.5 * std::cos(2.0 * kPi * u);
}

// An envelope that rises over `attack` and decays with time constant
// `decay` after it, starting at `start` (s).
double swell(double t, double start, double attack, double decay) {
    const double u = t - start;
    if (u < 0.0) return 0.0;
    if (u < attack) return 0.5 - 0.5 * std::cos(kPi * u / attack);
    return std::exp(-(u - attack) / decay);
}

// The excitation of one channel at frame n, and what the model of each
// kind adds through the body.
struct Excitation {
    double body = 0.0;    // goes through the body modes
    double direct = 0.0;  // heard without them (airborne clicks)
};

// Hammer felt against the string and shank, then the key on the keybed.
// The felt is harder and the contact shorter up the keyboard. What a
// player hears of it is low: the knock is a short impulse into the board,
// heard through its modes (most of them below 1 kHz), the key-bottom
// thump reaches the board through the key frame and keybed, mostly below
// about 1 kHz, for tens of milliseconds; only a little of the knock's
// click is heard in the air, more in the treble, where the hammers are
// small and hard (Askenfelt 1993).
class AttackModel {
public:
    AttackModel(int key, double rate, uint32_t seed)
        : p_(std::clamp((key - 21) / 87.0, 0.0, 1.0)),
          noise_(seed),
          clickHp_(700.0 + 900.0 * p_, rate),
          clickLp_(2500.0 + 1500.0 * p_, rate),
          bedLp_(300.0, rate),
          bedLp2_(600.0, rate) {}
    Excitation at(double t) {
        const double contact = 0.0042 * (1.0 - p_) + 0.0007 * p_;  // felt contact time, s
        const double knock = pulse(t, 0.0002, contact);
        const double click =
            clickLp_.lowPass(clickHp_.highPass(noise_.next())) * swell(t, 0.0002, 0.0003, 0.0015 + 0.001 * (1.0 - p_));
        const double keybed = bedLp2_.lowPass(bedLp_.lowPass(noise_.next() * swell(t, 0.009, 0.002, 0.012))) * 6.0 +
                              pulse(t, 0.009, 0.008) * 0.35;
        // Up the keyboard the hammer is small and hard: less thump, more knock.
        return {knock * (1.0 - 0.5 * p_) + keybed * (0.5 - 0.25 * p_), click * (0.04 + 0.2 * p_)};
    }

private:
    double p_;
    Noise noise_;
    OnePole clickHp_;
    OnePole clickLp_;
    OnePole bedLp_;
    OnePole bedLp2_;
};

// A struck cantilever (a tine or a reed) as its pickup hears the blow: the
// vibrator's own higher modes (a cantilever's 17.55 and 34.39 times its
// fundamental), rung for a few milliseconds by the short contact, and the
// key bottoming on its rail. A tine's neoprene tip is hard and short; a
// reed's felt hammer softer and longer, its reed's modes damped sooner.
class CantileverStrikeModel {
public:
    CantileverStrikeModel(int key, bool tine, double rate, uint32_t seed)
        : f0_(440.0 * std::pow(2.0, (key - 69) / 12.0)),
          tine_(tine),
          rate_(rate),
          noise_(seed),
          clickHp_(tine ? 1500.0 : 900.0, rate),
          bedLp_(260.0, rate) {}
    Excitation at(double t) {
        const double contact = tine_ ? 0.0009 : 0.0018;
        const double ring = tine_ ? 0.012 : 0.006;
        double modes = 0.0;
        const double nyquist = 0.45 * rate_;
        for (double ratio : {17.55, 34.39}) {
            const double f = ratio * f0_;
            if (f >= nyquist || t < 0.0) continue;
            modes += std::sin(2.0 * kPi * f * t) * std::exp(-t / ring) / (ratio / 17.55);
        }
        const double strike = pulse(t, 0.0, contact);
        const double click = clickHp_.highPass(noise_.next()) * swell(t, 0.0, 0.0002, 0.0008);
        const double bed = bedLp_.lowPass(noise_.next() * swell(t, 0.008, 0.002, 0.010)) * 4.0;
        return {0.6 * strike + 0.4 * bed, 0.5 * modes * swell(t, 0.0, contact, ring) + 0.15 * click};
    }

private:
    double f0_;
    bool tine_;
    double rate_;
    Noise noise_;
    OnePole clickHp_;
    OnePole bedLp_;
};

// A clavinet's tangent: the key drives a rubber-tipped tangent onto the
// string and presses it against the anvil; the key then stops on its
// rail. A sharp, short tick of the tip meeting the string and the anvil
// (contact about 0.3 ms, rubber on steel: bright, but duller than metal),
// a small knock into the case and, 6 ms later, the key's dull stop. Up
// the keyboard the keys are lighter and the tick brighter.
class TangentModel {
public:
    TangentModel(int key, double rate, uint32_t seed)
        : p_(std::clamp((key - 29) / 59.0, 0.0, 1.0)),
          noise_(seed),
          tickHp_(900.0 + 600.0 * p_, rate),
          tickLp_(4000.0 + 2000.0 * p_, rate),
          stopLp_(450.0, rate) {}
    Excitation at(double t) {
        const double tip = pulse(t, 0.0002, 0.0003);
        const double tick =
            tickLp_.lowPass(tickHp_.highPass(noise_.next())) * swell(t, 0.0002, 0.0002, 0.0008 + 0.0004 * (1.0 - p_));
        const double stop = stopLp_.lowPass(noise_.next() * swell(t, 0.006, 0.0015, 0.004)) * 4.0 +
                            pulse(t, 0.006, 0.004) * 0.25;
        return {0.6 * tip + stop * (0.5 - 0.2 * p_), tick * (0.3 + 0.2 * p_)};
    }

private:
    double p_;
    Noise noise_;
    OnePole tickHp_;
    OnePole tickLp_;
    OnePole stopLp_;
};

// The key returning: a short click of the key against its rail, then the
// damper felt landing on the string.
class KeyReleaseModel {
public:
    KeyReleaseModel(double rate, uint32_t seed)
        : noise_(seed), clickHp_(1200.0, rate), clickLp_(3000.0, rate), feltLp_(320.0, rate) {}
    Excitation at(double t) {
        // A soft, low thud with a faint tick of the key (the action resetting).
        const double click = clickLp_.lowPass(clickHp_.highPass(noise_.next())) * swell(t, 0.0005, 0.0003, 0.0012);
        const double felt = feltLp_.lowPass(noise_.next()) * swell(t, 0.014, 0.008, 0.030) * 3.0;
        return {felt + 0.15 * pulse(t, 0.014, 0.010), 0.06 * click};
    }

private:
    Noise noise_;
    OnePole clickHp_;
    OnePole clickLp_;
    OnePole feltLp_;
};

// The sustain pedal: the trapwork's thud and the dampers leaving (down) or
// landing on (up) every string at once; the lifted dampers let the strings
// ring faintly, heard as a soft wash.
class PedalModel {
public:
    PedalModel(bool down, double rate, uint32_t seed)
        : down_(down), noise_(seed), scrapeHp_(280.0, rate), scrapeLp_(2600.0, rate), feltLp_(750.0, rate) {}
    Excitation at(double t) {
        if (down_) {
            const double thud = pulse(t, 0.0005, 0.012);
            const double scrape = scrapeLp_.lowPass(scrapeHp_.highPass(noise_.next())) * swell(t, 0.010, 0.045, 0.26);
            return {0.9 * thud + 0.55 * scrape, 0.08 * scrape};
        }
        const double felt = feltLp_.lowPass(noise_.next()) * swell(t, 0.002, 0.006, 0.085) * 2.5;
        const double knock = pulse(t, 0.032, 0.006);
        return {felt + 0.5 * knock, 0.05 * felt};
    }

private:
    bool down_;
    Noise noise_;
    OnePole scrapeHp_;
    OnePole scrapeLp_;
    OnePole feltLp_;
};

// A yarn-wound mallet on a bar: a rounded blow of about a millisecond
// (shorter up the bars, where the mallet meets a smaller, stiffer bar),
// felt by the frame through the bar's cords; the yarn's faint brush in
// the air; no key, no keybed.
class MalletModel {
public:
    MalletModel(int key, double rate, uint32_t seed)
        : p_(std::clamp((key - 53) / 48.0, 0.0, 1.0)), noise_(seed), yarnHp_(1500.0, rate), yarnLp_(5000.0, rate) {}
    Excitation at(double t) {
        const double contact = 0.0016 * (1.0 - p_) + 0.0007 * p_;
        const double blow = pulse(t, 0.0002, contact);
        const double yarn = yarnLp_.lowPass(yarnHp_.highPass(noise_.next())) * swell(t, 0.0002, 0.0004, 0.002);
        return {blow, yarn * (0.05 + 0.1 * p_)};
    }

private:
    double p_;
    Noise noise_;
    OnePole yarnHp_;
    OnePole yarnLp_;
};

// The felt damper bar: kind 1, its felt touching a sounding bar as the
// player lets a key go (a soft, short swish); kind 2, the pedal pressed,
// the bar leaving every bar at once (the rod's click, the felt's brush);
// kind 3, the pedal released, the bar springing back onto them (a felt
// thud and the spring's knock).
class DamperBarModel {
public:
    DamperBarModel(int kind, double rate, uint32_t seed)
        : kind_(kind), noise_(seed), feltLp_(600.0, rate), clickHp_(2000.0, rate), clickLp_(6000.0, rate) {}
    Excitation at(double t) {
        const double felt = feltLp_.lowPass(noise_.next());
        const double click = clickLp_.lowPass(clickHp_.highPass(noise_.next()));
        switch (kind_) {
        case 1:
            return {felt * swell(t, 0.002, 0.006, 0.030) * 2.5, 0.03 * click * swell(t, 0.002, 0.001, 0.004)};
        case 2:
            return {0.6 * pulse(t, 0.0005, 0.006) + felt * swell(t, 0.004, 0.010, 0.060) * 1.5,
                    0.12 * click * swell(t, 0.0005, 0.0003, 0.002)};
        default:
            return {felt * swell(t, 0.003, 0.005, 0.050) * 2.5 + 0.7 * pulse(t, 0.004, 0.008),
                    0.08 * click * swell(t, 0.004, 0.0003, 0.002)};
        }
    }

private:
    int kind_;
    Noise noise_;
    OnePole feltLp_;
    OnePole clickHp_;
    OnePole clickLp_;
};

// A harpsichord's jack rising: the quill meets the string and bends it
// (a faint scrape), slips off with a bright tick (the pluck itself is the
// string's), the jack's top strikes the felt of the jack rail and the
// key lands on its cloth. Shorter strings up the compass have lighter
// jacks and stiffer, shorter quills: a quicker, brighter tick and less
// thump.
class PlectrumAttackModel {
public:
    PlectrumAttackModel(int key, double rate, uint32_t seed)
        : p_(std::clamp((key - 29) / 60.0, 0.0, 1.0)),
          noise_(seed),
          scrapeHp_(1500.0, rate),
          tickHp_(2000.0 + 1500.0 * p_, rate),
          tickLp_(7000.0, rate),
          railLp_(450.0, rate),
          keyLp_(350.0, rate) {}
    Excitation at(double t) {
        const double release = 0.004 - 0.0015 * p_;  // the quill slips off, s
        const double scrape = scrapeHp_.highPass(noise_.next()) * (t >= 0.0 && t < release ? t / release : 0.0);
        const double tickNoise = tickLp_.lowPass(tickHp_.highPass(noise_.next()));
        const double tick = tickNoise * swell(t, release, 0.0001, 0.0006) + 0.6 * pulse(t, release, 0.0004);
        const double rail = railLp_.lowPass(noise_.next() * swell(t, release + 0.006, 0.001, 0.008)) * 4.0 +
                            0.25 * pulse(t, release + 0.006, 0.003);
        const double keyDown = keyLp_.lowPass(noise_.next() * swell(t, release + 0.012, 0.002, 0.010)) * 3.0;
        return {0.5 * tick + 0.15 * scrape + (rail + keyDown) * (0.6 - 0.3 * p_), 0.25 * tick + 0.05 * scrape};
    }

private:
    double p_;
    Noise noise_;
    OnePole scrapeHp_;
    OnePole tickHp_;
    OnePole tickLp_;
    OnePole railLp_;
    OnePole keyLp_;
};

// The jack falling back: the quill's tongue tips as it passes the string
// (a soft brush), the felt flag lands on the string and the jack on the
// key: the harpsichord's plainly heard release thump.
class PlectrumReleaseModel {
public:
    PlectrumReleaseModel(double rate, uint32_t seed)
        : noise_(seed), brushHp_(1800.0, rate), brushLp_(5000.0, rate), flagLp_(400.0, rate), jackLp_(600.0, rate) {}
    Excitation at(double t) {
        const double brush = brushLp_.lowPass(brushHp_.highPass(noise_.next())) * swell(t, 0.002, 0.001, 0.003);
        const double flag = flagLp_.lowPass(noise_.next()) * swell(t, 0.010, 0.003, 0.015) * 3.0;
        const double jack = jackLp_.lowPass(noise_.next() * swell(t, 0.016, 0.001, 0.006)) * 3.0 +
                            0.3 * pulse(t, 0.016, 0.003);
        return {flag + jack + 0.3 * brush, 0.15 * brush};
    }

private:
    Noise noise_;
    OnePole brushHp_;
    OnePole brushLp_;
    OnePole flagLp_;
    OnePole jackLp_;
};

// Peak level each kind is normalised to (dBFS).
double peakDb(int kind) {
    switch (kind) {
    case 0:
        return -6.0;
    case 1:
        return -9.0;
    default:
        return -8.0;
    }
}

template <class Model>
std::vector<double> renderChannel(Model model, const SampleListEntry& entry, double bodyDetune, double delay) {
    const double rate = entry.sampleRate;
    // The direct share of the body is small: what passes it is heard as
    // broadband as the excitation.
    Body body(bodyNamed(entry.body), rate, 0.08, bodyDetune);
    std::vector<double> out(static_cast<size_t>(entry.frames()));
    for (size_t n = 0; n < out.size(); ++n) {
        const double t = static_cast<double>(n) / rate - delay;
        const Excitation e = model.at(t);
        out[n] = body.process(e.body) + e.direct;
    }
    return out;
}

std::vector<double> renderChannel(const SampleListEntry& entry, int channel) {
    const uint32_t seed =
        0x5EED0000u ^ static_cast<uint32_t>(entry.kind * 1000003 + entry.index * 7919 + channel * 104729);
    // The second channel hears the body from a little further off: its
    // modes slightly shifted, the sound a fraction of a millisecond later.
    const double detune = channel == 0 ? 1.0 : 1.013;
    const double delay = channel == 0 ? 0.0 : 0.00035;
    if (entry.exciter == "mallet") return renderChannel(MalletModel(entry.index, entry.sampleRate, seed), entry, detune, delay);
    if (entry.exciter == "damper-bar")
        return renderChannel(DamperBarModel(entry.kind, entry.sampleRate, seed), entry, detune, delay);
    switch (entry.kind) {
    case 0:
        if (entry.exciter == "tine" || entry.exciter == "reed")
            return renderChannel(CantileverStrikeModel(entry.index, entry.exciter == "tine", entry.sampleRate, seed),
                                 entry, detune, delay);
        if (entry.exciter == "tangent")
            return renderChannel(TangentModel(entry.index, entry.sampleRate, seed), entry, detune, delay);
        if (entry.exciter == "plectrum")
            return renderChannel(PlectrumAttackModel(entry.index, entry.sampleRate, seed), entry, detune, delay);
        return renderChannel(AttackModel(entry.index, entry.sampleRate, seed), entry, detune, delay);
    case 1:
        if (entry.exciter == "plectrum")
            return renderChannel(PlectrumReleaseModel(entry.sampleRate, seed), entry, detune, delay);
        return renderChannel(KeyReleaseModel(entry.sampleRate, seed), entry, detune, delay);
    default:
        return renderChannel(PedalModel(entry.kind == 2, entry.sampleRate, seed), entry, detune, delay);
    }
}

constexpr const char* kExciters[] = {"hammer", "tangent", "mallet", "damper-bar", "tine", "reed", "plectrum"};

}  // namespace

bool isKnownExciter(const std::string& name) {
    return std::any_of(std::begin(kExciters), std::end(kExciters), [&](const char* e) { return name == e; });
}

bool isKnownBody(const std::string& name) {
    return std::any_of(std::begin(kBodies), std::end(kBodies), [&](const NamedBody& b) { return name == b.name; });
}

std::vector<int16_t> makeSample(const SampleListEntry& entry) {
    const size_t frames = static_cast<size_t>(std::max(0, entry.frames()));
    const size_t channels = static_cast<size_t>(entry.channels);
    std::vector<std::vector<double>> sound;
    double peak = 0.0;
    for (size_t c = 0; c < channels; ++c) {
        sound.push_back(renderChannel(entry, static_cast<int>(c)));
        for (double x : sound.back()) peak = std::max(peak, std::abs(x));
    }
    // The last fifth fades out so that the sound ends at silence whatever
    // the length.
    const size_t fade = std::max<size_t>(1, frames / 5);
    const double scale = peak > 0.0 ? std::pow(10.0, peakDb(entry.kind) / 20.0) * 32767.0 / peak : 0.0;
    std::vector<int16_t> out(frames * channels);
    for (size_t n = 0; n < frames; ++n) {
        const size_t left = frames - 1 - n;
        const double gain =
            left < fade ? 0.5 - 0.5 * std::cos(kPi * static_cast<double>(left) / static_cast<double>(fade)) : 1.0;
        for (size_t c = 0; c < channels; ++c) {
            const double v = std::clamp(std::round(sound[c][n] * scale * gain), -32767.0, 32767.0);
            out[n * channels + c] = static_cast<int16_t>(v);
        }
    }
    return out;
}

}  // namespace qndl
