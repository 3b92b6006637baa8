// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/note_physics.h"

#include "bas/math_utils.h"
#include "bas/notices.h"
#include "model/resonance_data.h"
#include "params/engine/engine_settings.h"
#include "params/engine/param_set.h"
#include "params/records/instrument_data.h"
#include "params/records/user_values.h"
#include "synth/room/mic_path_table.h"
#include "synth/samples/sample_set.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace qndl {
namespace {

constexpr float kPi = 3.14159265f;
constexpr const char* kAssertSource = "frrbmp";
// One decibel in natural-log units, ln(10)/20. Multiplying a level of 20 dB by it gives about
// 2.303, which is ln 10, so std::exp of the product is the linear gain 10.
constexpr float kLn10Over20 = 0.115129255f;

// Whether this bad piece of data (named by role, told apart by its
// fingerprint) is met for the first time in the process; each is reported
// once, and a role stops reporting after a few dozen different ones.
bool firstReport(const char* role, const std::string& fingerprint) {
    // The cap also bounds memory: fingerprints hold whole tables as bytes, and once a role has 32
    // of them new ones are neither stored nor reported.
    constexpr size_t kMostPerRole = 32;
    static std::mutex mutex;
    static std::map<std::string, std::set<std::string>> reported;
    // The lock is held over both the size check and the insertion, so of two threads meeting the
    // same bad data at once, one alone gets true.
    std::lock_guard<std::mutex> lock(mutex);
    std::set<std::string>& seen = reported[role];
    if (seen.size() >= kMostPerRole) return false;
    return seen.insert(fingerprint).second;
}

// Builds an exact key from the counts and the raw float bytes. The counts come first so that the
// split between the lists matters: {1, 2} with {} starts "0:2:0" while {1} with {2} starts
// "0:1:1". Comparing bytes also lets a table holding NaN match itself, which float comparison
// would not.
std::string fingerprintOf(const std::vector<float>& a, const std::vector<float>& b = {}, int extra = 0) {
    std::string f = std::to_string(extra) + ":" + std::to_string(a.size()) + ":" + std::to_string(b.size());
    f.append(reinterpret_cast<const char*>(a.data()), a.size() * sizeof(float));
    f.append(reinterpret_cast<const char*>(b.data()), b.size() * sizeof(float));
    return f;
}

// Entry key - 1 of a per-key table; `neutral`, with one warning, when the
// table does not reach the key.
float perKeyValue(const std::vector<float>& table, int key, float neutral, const char* role) {
    // Key 1 reads entry 0, and key 0 gives index -1 and falls through to the neutral value.
    const int index = key - 1;
    if (index >= 0 && index < static_cast<int>(table.size())) return table[static_cast<size_t>(index)];
    // The key is not part of the fingerprint, so a table too short for several keys warns once,
    // naming the first key that missed.
    if (firstReport(role, fingerprintOf(table)))
        warningNotice("The instrument's %s table has no entry for key %d (%zu entries); %g is used.", role, key,
                      table.size(), static_cast<double>(neutral));
    return neutral;
}

// A table over whole MIDI keys at the pitch (clamped to 0 and truncated);
// `neutral`, with one warning, when the keys and values do not make a table.
template <typename KeyType>
float keyTableAt(const std::vector<KeyType>& keys, const std::vector<float>& values, float pitch, bool holdEnds,
                 float neutral, const char* role) {
    std::vector<unsigned> unsignedKeys;
    unsignedKeys.reserve(keys.size());
    bool usable = !keys.empty() && keys.size() == values.size();
    for (KeyType k : keys) {
        const double d = static_cast<double>(k);
        // Written as a negated range test so that NaN fails it too. The range is that of a 32-bit
        // unsigned, because converting a float outside it would be undefined behaviour; once a key
        // has failed, zeros are pushed instead of converting.
        if (!(d >= 0.0 && d <= 4294967295.0)) usable = false;
        unsignedKeys.push_back(usable ? static_cast<unsigned>(d) : 0u);
        // Equal neighbouring keys pass; a descending pair makes the whole table unusable.
        if (unsignedKeys.size() > 1 && unsignedKeys[unsignedKeys.size() - 2] > unsignedKeys.back()) usable = false;
    }
    if (!usable) {
        // The original keys are fingerprinted as floats, since unsignedKeys may hold placeholder
        // zeros by now and would make different bad tables look alike.
        std::vector<float> keyValues(keys.begin(), keys.end());
        if (firstReport(role, fingerprintOf(keyValues, values)))
            warningNotice("The instrument's %s table (%zu keys, %zu values) cannot be read; %g is used.", role,
                          keys.size(), values.size(), static_cast<double>(neutral));
        return neutral;
    }
    // A pitch of 60.9 reads the table at 60. With 0.0f as the first argument, std::max also turns
    // a NaN pitch into 0, which keeps the conversion to unsigned defined.
    const unsigned x = static_cast<unsigned>(std::max(0.0f, pitch));
    return piecewiseLinear<unsigned>(unsignedKeys, values, x, holdEnds);
}

// A vector of exactly three values, or zeros with one warning.
std::vector<float> tripletOrZeros(std::vector<float> v, const char* role) {
    // Callers may index 0 to 2 of the result without a check, whatever length the curve gave.
    if (v.size() == 3) return v;
    if (firstReport(role, fingerprintOf(v)))
        warningNotice("The instrument's %s curve gives %zu values instead of 3; zeros are used.", role, v.size());
    return std::vector<float>(3, 0.0f);
}

// A user curve, or `neutral` when it cannot be evaluated (user values are
// checked on the way in; this only keeps a stray curve harmless).
float userCurveAt(const InterpolatedData& curve, float x, float neutral) {
    if (!curve.isScalarCurve()) return neutral;
    const float v = curve.evaluate(x, kCurveHoldEnds);
    return std::isfinite(v) ? v : neutral;
}

}  // namespace

float velocityGain(float v, float dynamicsDb, float dynamicsRatio, int exponentialLaw,
                   const InterpolatedData& velocityCurve) noexcept {
    float g;
    if (exponentialLaw != 0) {
        // The exponent is 0 at v = 1, so full velocity has gain 1. With 40 dB and ratio 10 the
        // factor is 4.6 / 0.9 = 5.11, and v = 0.5 gives exp(-2.56), about 0.077.
        g = std::exp(dynamicsDb * 0.115f / (1.0f - 1.0f / dynamicsRatio) * (v - 1.0f));
    } else {
        const float curveDb = velocityCurve.isScalarCurve() ? velocityCurve.evaluate(v, kCurveHoldEnds) : 0.0f;
        // With a flat curve the gain is about 0.5 at v = 0.75, whatever the dynamics, because the
        // base of the power is 1 there. For 40 dB and ratio 10 the exponent is 2, so v = 0.5 gives
        // 0.5 x 0.667^2 = 0.22 and v = 1 gives 0.89.
        g = 0.5f * std::pow(1.3333334f * v, 0.05f * dynamicsDb / std::log10(dynamicsRatio)) *
            std::pow(10.0f, 0.05f * curveDb);
    }
    // Both laws stay at or below unity; a ratio or curve that would push a
    // velocity above it is held there.
    return std::isnan(g) ? 0.0f : std::min(g, 1.0f);
}

float equalizerSlope(float f0, const InterpolatedData& equalizer) {
    // A zero f0 would keep x at 0 and an infinite one would make the limit infinite too; in both
    // cases the loop below would never end.
    if (f0 == 0.0f || !std::isfinite(f0) || !equalizer.isScalarCurve()) return 0.0f;
    // The second term guarantees two harmonics for a high note, the fewest that define a slope: f0
    // = 4000 gives a limit of 8001 and the points 4000 and 8000. At f0 = 440 the limit is 7000 and
    // 15 harmonics are used.
    const float top = std::max(7000.0f, 2.0f * f0 + 1.0f);
    float n = 0.0f, sx = 0.0f, sy = 0.0f, sxx = 0.0f, sxy = 0.0f;
    for (int k = 1;; ++k) {
        const float x = static_cast<float>(k) * f0;
        if (!(x <= top)) break;
        const float y = equalizer.evaluate(x, kCurveHoldEnds);
        n += 1.0f;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    // Zero when all points share one x, as with a single harmonic, so the fit needs at least two.
    // For f0 = 4000 it is 2 x 8e7 - 12000^2 = 1.6e7.
    const float denominator = n * sxx - sx * sx;
    QNDL_SPEC_ASSERT(kAssertSource, 1329, std::fabs(denominator) > 1e-8f);
    const float slope = (n * sxy - sx * sy) / denominator;
    return slope > 0.0f ? 0.5f * slope : slope;
}

AttackBracket bracketAttackRecordings(const AttackRecordings& recordings, float pitch) {
    AttackBracket b;
    if (recordings.empty()) return b;
    const size_t last = recordings.size() - 1;
    // A pitch at or below the first key takes neither branch and leaves both indices on the first
    // recording.
    size_t low = 0, high = 0;
    // Testing the last key first is what ends the search below: there the last key is above the
    // pitch, so high cannot run past the end. Since the pitch is also above the first key, high
    // ends at 1 or more and low = high - 1 is valid.
    if (pitch >= static_cast<float>(recordings[last].first)) {
        low = high = last;
    } else if (pitch > static_cast<float>(recordings[0].first)) {
        while (static_cast<float>(recordings[high].first) < pitch) ++high;
        low = high - 1;
    }
    float w = 1.0f;
    const int lowKey = recordings[low].first, highKey = recordings[high].first;
    if (low != high) {
        // In ascending order two different entries around a pitch never share a key.
        QNDL_SPEC_ASSERT(kAssertSource, 1370, highKey != lowKey);
        // The distance is cut to whole semitones. Between keys 48 and 60 a pitch of 52.7 gives t =
        // 4 and weights 0.667 and 0.333; 48.5 gives t = 0 and plays the lower recording alone. A
        // pitch exactly on the upper key gives the lower recording weight 0, yet both slots are
        // filled.
        const float t = std::trunc(pitch - static_cast<float>(lowKey));
        w = 1.0f - t / static_cast<float>(highKey - lowKey);
    }
    // The bracket stores plain pointers into the recordings, so the sample buffers must outlive
    // it.
    b.samples[0] = recordings[low].second;
    b.weights[0] = w;
    if (w != 1.0f) {
        b.samples[1] = recordings[high].second;
        b.weights[1] = 1.0f - w;
        const int lowFrames = b.samples[0] ? b.samples[0]->frames : 0;
        const int highFrames = b.samples[1] ? b.samples[1]->frames : 0;
        // Puts the longer recording first and moves each weight with its sample: with 1000 frames
        // at 0.667 below and 2000 at 0.333 above, slot 0 becomes the upper one with 0.333. A null
        // sample counts as 0 frames, and equal lengths keep their order.
        if (highFrames > lowFrames) {
            std::swap(b.samples[0], b.samples[1]);
            std::swap(b.weights[0], b.weights[1]);
        }
    }
    return b;
}

void shapeSpectrum(std::vector<float>& s, const SpectrumShape& shape) {
    const float f0 = shape.frequency;
    const size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        const float k = static_cast<float>(i + 1);
        // The natural log of the stretched partial frequency, because both curves are laid out
        // over ln Hz. Stiffness raises partial k by sqrt(1 + B k^2), so high partials are read
        // further up the curves than plain multiples of f0.
        const float x = std::log(k * f0 * std::sqrt(1.0f + shape.inharmonicity * k * k));
        const float eq = shape.logEqualizer != nullptr ? userCurveAt(*shape.logEqualizer, x, 0.0f) : 0.0f;
        const float lid = shape.lidCurve != nullptr ? instrumentCurveAt(*shape.lidCurve, x, 0.0f, "lid") : 0.0f;
        // The lid curve fades out linearly in dB as the lid opens: a value of -6 dB counts fully
        // at position 0, as -3 dB at 0.5 and not at all at 1.
        const float db = eq + lid * (1.0f - shape.lidPosition);
        s[i] *= std::pow(10.0f, 0.05f * db);
    }
    if (shape.noteProfile != nullptr) {
        // A profile shorter than the spectrum leaves the higher partials as they are; surplus
        // profile entries are ignored.
        const size_t m = std::min(n, shape.noteProfile->size());
        for (size_t i = 0; i < m; ++i) s[i] *= std::pow(10.0f, 0.05f * (*shape.noteProfile)[i]);
    }
    // The character step comes last, so it acts on amplitudes already changed by equaliser, lid
    // and profile. It divides by f0 below, which is why a zero frequency also leaves here.
    if (shape.character == 1.0f || f0 == 0.0f) return;
    const float envelope = std::log(shape.envelopeLevel);
    for (size_t i = 0; i < n; ++i) {
        const float k = static_cast<float>(i + 1);
        const float fk = k * f0 * std::sqrt(1.0f + shape.inharmonicityTable * k * k);
        // Without a width the window holds nothing.
        const float h = (fk - shape.characterCentre) / shape.characterBandwidth;
        // A bell-shaped weight, 1 at the centre and about 0.37 one bandwidth away. The cap on the
        // square keeps the exponent from growing without limit, and the width test discards the
        // quotient h that a zero bandwidth makes meaningless.
        const float w = shape.characterBandwidth > 0.0f ? std::exp(-std::min(h * h, 100.0f)) : 0.0f;
        // The reference envelope in natural-log units, a straight line falling by envelopeSlope
        // per f0 of frequency.
        const float g = envelope - shape.envelopeSlope * fk / f0;
        // Scales the partial's log distance from the envelope. With character 2 at the centre, a
        // partial at e times the envelope moves to e^2 times it; with character 0 it lands on the
        // envelope, and far from the centre it hardly moves.
        s[i] = std::exp(g + (std::log(s[i]) - g) * (1.0f + w * (shape.character - 1.0f)));
    }
}

void applyPickupPair(std::vector<float>& s, float f0, float a, float b, float c, float d, float e, float f) {
    // With the first level near zero the second is kept at 0.001 or more, so two levels of 0 do
    // not make every numerator below zero.
    if (e < 0.001f) f = std::max(f, 0.001f);
    // The denominator floor rises with the level difference: levels 1 and 0 with c = 0.2 give
    // 0.101, while equal levels leave 0.001. With equal levels of 1, a partial whose |p + q| is
    // above the floor keeps a pickup factor of 1.
    const float m = 0.001f + std::fabs(e - f) * c * 0.5f;
    const float t = std::fabs(e) - std::fabs(f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float k = static_cast<float>(i + 1);
        const float p = std::sin(kPi * a * k);
        const float q = std::sin(kPi * b * k);
        float r = p + q;
        // Near a cancellation p + q would blow up the quotient. Replacing a small negative sum by
        // the positive floor is harmless to the sign, since the absolute value is taken next.
        if (std::fabs(r) < m) r = m;
        // The tilt grows with the partial number: k = 10, t = 1, f0 = 200 and d = 50 give an
        // exponent of 0.05 x 10 x 0.1 x 10 = 0.5, a gain of about 3.16. Equal absolute levels give
        // no tilt.
        s[i] *= std::fabs((p * e + q * f) / r) * std::pow(10.0f, 5e-6f * k * t * f0 * d);
    }
}

float instrumentCurveAt(const InterpolatedData& curve, float x, float neutral, const char* role) {
    if (curve.isScalarCurve()) {
        const float v = curve.evaluate(x, kCurveHoldEnds);
        if (std::isfinite(v)) return v;
    }
    // A curve without values is an instrument without that curve, as for
    // the parameter set's getters: neutral, nothing to report.
    if (curve.values.empty()) return neutral;
    // Reached both by a curve of the wrong dimension and by one whose value at x is not finite.
    // The fingerprint leaves x out, so the same curve failing at many pitches warns once.
    if (firstReport(role, fingerprintOf(curve.keys, curve.values, curve.dimension)))
        warningNotice("The instrument's %s curve cannot be evaluated (dimension %d, %zu values); its neutral value "
                      "%g is used.",
                      role, static_cast<int>(curve.dimension), curve.values.size(), static_cast<double>(neutral));
    return neutral;
}

float instrumentListEntry(const std::vector<float>& list, size_t index, float neutral, const char* role) {
    if (index < list.size()) return list[index];
    // The index is part of the fingerprint, so each missing entry of one list gets its own
    // warning.
    if (firstReport(role, fingerprintOf(list, {}, static_cast<int>(index))))
        warningNotice("The instrument's %s list has no entry %zu (%zu entries); %g is used.", role, index,
                      list.size(), static_cast<double>(neutral));
    return neutral;
}

const std::vector<float>* instrumentKeyEntry(const std::vector<std::vector<float>>& table, int key,
                                             const char* role) {
    const int index = key - 1;
    // The pointer refers into the caller's table and stays valid only while that table is neither
    // changed nor destroyed.
    if (index >= 0 && index < static_cast<int>(table.size())) return &table[static_cast<size_t>(index)];
    if (firstReport(role, std::to_string(table.size())))
        warningNotice("The instrument's %s table has no entry for key %d (%zu entries).", role, key, table.size());
    return nullptr;
}

// ----- the note record -----

float SharedNoteParams::velocityGain(float v) const noexcept {
    // The qndl:: prefix is needed: inside the class the plain name would find this member instead
    // of the free function.
    return qndl::velocityGain(v, dynamicsDb, dynamicsRatio, exponentialVelocityLaw, velocityCurve);
}

void NoteModel::computeEqualizerSlope(const Param& set) {
    equalizerSlope = qndl::equalizerSlope(frequency.value(), set.userValues().equalizer);
}

// Builds the note's amplitudes on a local copy of the instrument's spectrum, shapes them and
// publishes the result if it differs. It reads the frequency, inharmonicity, profile and envelope
// fields of the note, so these must be current before the call.
void ModeleEPTrans::update(const Param& set, const NoteModel& note) {
    const InstrumentData& d = *set.instrumentData();
    const UserValues& user = set.userValues();
    std::vector<float> shaped;
    // A missing entry leaves the copy empty, and the shaping steps then do nothing: the note gets
    // no partials here.
    if (const std::vector<float>* spectrum = instrumentKeyEntry(d.partialSpectra, note.key, "partial spectrum"))
        shaped = *spectrum;
    const float pitch = note.pitch;

    SpectrumShape shape;
    shape.frequency = note.frequency.value();
    shape.inharmonicity = note.inharmonicity.value();
    shape.inharmonicityTable = note.inharmonicityTableValue.value();
    shape.logEqualizer = &set.logEqualizer();
    shape.lidCurve = &d.lidCurve;
    shape.lidPosition = user.lidPosition;
    shape.noteProfile = &note.noteProfile;
    shape.character = set.characterAt(pitch);
    shape.characterCentre = set.characterCentreFrequencyAt(pitch);
    shape.characterBandwidth = set.characterBandwidthAt(pitch);
    shape.envelopeLevel = note.envelopeLevel.value();
    shape.envelopeSlope = note.envelopeSlope.value();
    shapeSpectrum(shaped, shape);

    // The pickup pair is applied to the shaped spectrum, in this model mode alone, with the two
    // user microphone levels as e and f.
    if (d.modelMode == 3) {
        const auto& c = d.instrumentCurveSet.curves1to4;
        applyPickupPair(shaped, shape.frequency, instrumentCurveAt(c[0], pitch, 0.0f, "first pickup position"),
                        instrumentCurveAt(c[1], pitch, 0.0f, "second pickup position"),
                        instrumentCurveAt(c[2], pitch, 0.0f, "pickup floor"),
                        instrumentCurveAt(c[3], pitch, 0.0f, "pickup tilt"), user.clavinetLowMic,
                        user.clavinetHighMic);
    }
    // The stamp is renewed when the amplitudes differ, so an unchanged spectrum keeps its stamp.
    // The test for 0 covers the first update, where an empty result would equal the initial empty
    // amplitudes and go unstamped.
    if (shaped != amplitudes || stamp_ == 0) {
        amplitudes = std::move(shaped);
        renewStamp();
    }
}

// Fills the note record from the parameter set in dependency order: scalar curves and envelope
// first, then the bridge, then spectrum and modes, and finally the level profiles over the mode
// frequencies. Key, pitch, frequency, inharmonicity and sharedParams are read here and must be set
// beforehand.
void NoteModel::update(const Param& set, const AttackRecordings& recordings) {
    QNDL_SPEC_ASSERT(kAssertSource, 1388, key >= 12 && key <= 108);
    QNDL_ASSERT(set.instrumentData() != nullptr && sharedParams != nullptr);
    const InstrumentData& d = *set.instrumentData();
    const InstrumentExtras& extras = d.instrumentExtras;
    const UserValues& user = set.userValues();

    stringCount.set(set.stringCountAt(pitch));
    unisonDetune.set(set.unisonDetuneAt(pitch));
    unisonInharmonicitySpread.set(instrumentCurveAt(d.unisonSpreadCurve, pitch, 0.0f, "unison spread"));
    decayIncreasePercent.set(set.noteModelCurveAt(pitch));
    // Envelope level and slope must be set before partialSpectrum.update below, which reads both.
    envelopeLevel.set(perKeyValue(d.envelopeLevels, key, 1.0f, "envelope level"));
    envelopeSlope.set(perKeyValue(d.envelopeSlopes, key, 0.0f, "envelope slope"));
    volumeGain.set(set.noteVolumeGainAt(pitch));
    engineRate.set(set.engineSampleRate());

    modelStrikePoint = instrumentCurveAt(d.strikePointCurve, pitch, 0.125f, "strike point");
    strikePointFine = userCurveAt(user.strikePointFine, pitch, 1.0f);

    const AttackBracket bracket = bracketAttackRecordings(recordings, pitch);
    attackSamples = bracket.samples;
    attackSampleWeights = bracket.weights;

    attackSampleGain = set.hammerNoiseAt(pitch);
    directSplitExponent = instrumentCurveAt(extras.directSplitCurve, pitch, 0.5f, "direct split");
    set.hammerHardnessAt(pitch, hardnessVelocities, hardnessValues);
    dampingDuration = set.dampingDurationAt(pitch);

    const float first = d.noteStringCounts.scalar1, last = d.noteStringCounts.scalar2;
    // A straight line from scalar1 at pitch 21 to scalar2 at pitch 108, the factor being 1/87.
    // With 30 and 5, pitch 64.5 gives 17.5; pitches outside that span are extrapolated, not held.
    maxNoteDuration = first + (pitch - 21.0f) * (last - first) * 0.0114942528f;

    // A user value of exactly -1 means no choice was made, and the instrument's own last damped
    // note applies. A pitch equal to the limit still has a damper.
    const float lastDamped = user.lastDamper == -1.0f ? extras.lastDamperNote : user.lastDamper;
    hasDamper = lastDamped >= pitch;

    releaseDampingScale = instrumentCurveAt(extras.releaseDampingScaleCurve, pitch, 1.0f, "release damping scale");
    damperPosition = set.damperPositionAt(pitch);
    releaseDampingCutoff = instrumentCurveAt(extras.releaseDampingCutoffCurve, pitch, 0.0f, "release damping cutoff");
    damperNoiseGain = set.damperNoiseGainAt(pitch);
    feltNoiseKnee = instrumentCurveAt(extras.feltNoiseKneeCurve, pitch, 0.0f, "felt noise knee");
    feltNoiseShelfGain = instrumentCurveAt(extras.feltNoiseShelfGainCurve, pitch, 0.0f, "felt noise shelf gain");
    feltNoiseShelfCorner = instrumentCurveAt(extras.feltNoiseShelfCornerCurve, pitch, 0.0f, "felt noise shelf corner");
    pitchGlideAmount = instrumentCurveAt(extras.pitchGlideAmountCurve, pitch, 0.0f, "pitch glide amount");
    pitchGlideTime = instrumentCurveAt(extras.pitchGlideTimeCurve, pitch, 0.0f, "pitch glide time");
    releasePitchRatio = instrumentCurveAt(extras.releasePitchRatioCurve, pitch, 1.0f, "release pitch ratio");

    // The leading factors are ln(10)/20, turning the table's dB value into natural-log units.
    hammerSlopeFloor = 0.05f * 2.30258509f *
                       keyTableAt(d.hammerSlopeFloorKeys, d.hammerSlopeFloorDb, pitch, true, 0.0f, "hammer slope floor");
    fadeInPeriodsSoft = keyTableAt(d.fadeInKeys, d.fadeInSoft, pitch, false, 0.0f, "soft fade-in");
    fadeInPeriodsHard = keyTableAt(d.fadeInKeys, d.fadeInHard, pitch, true, 0.0f, "hard fade-in");

    quadraticEffect = set.quadraticEffectAt(pitch);
    outputFilterCorners.set(tripletOrZeros(set.quadraticEffectTripletAt(pitch), "output filter corner"));
    hammerSpectrumOffsets.set(tripletOrZeros(set.quadraticEffectCurveSetAt(pitch), "hammer spectrum offset"));

    // One send per radiating board when the output mode places the sound.
    outputSendWeights.assign(usesSourceGroups(set) ? d.subModels.size() : 1, 0.0f);
    // Without group rendering the weights keep the zeros just assigned. The loop checks both sizes
    // because the list has a single entry when the output mode uses no source groups.
    if (set.engineSettings().groupRendering != 0) {
        for (size_t i = 0; i < outputSendWeights.size() && i < d.subModels.size(); ++i)
            outputSendWeights[i] =
                instrumentCurveAt(d.subModels[i].curve1, user.lidPosition, 0.0f, "board excitation") *
                set.subModelCurveAt(static_cast<unsigned>(i), static_cast<float>(key));
    }

    const float noteResonance = userCurveAt(user.noteResonance, pitch, 1.0f);
    // The user's note resonance scales this send and the sympathetic one below, and each product
    // is clamped separately: a base of 8 with a user factor of 1.5 is held at 10.
    const float r1 = std::clamp(set.baseNoteResonanceAt(pitch) * noteResonance, 0.0f, 10.0f);
    resonanceSendGain = r1 * d.instrumentCurveSet.a / set.engineSampleRate();
    const float sympathetic = keyTableAt(extras.sympatheticKeys, extras.sympatheticValues, pitch, false, 0.0f,
                                         "sympathetic send");
    const float r2 = std::clamp(sympathetic * noteResonance, 0.0f, 10.0f);
    sympatheticSendGain = r2 * sympatheticCoupling(user.sympatheticResonance);

    hasModelTypeOne.set(d.modelMode == 1);
    pickupSymmetry.set(set.pickupSymmetryAt(pitch));

    // The bridge is read at the whole key, not at the fractional pitch, so a pitch offset on a key
    // does not move these values.
    const float keyPitch = static_cast<float>(key);
    bridge.impedance.set(set.impedanceAt(keyPitch));
    bridge.cutoffFrequency.set(set.cutoffFrequencyAt(keyPitch));
    bridge.qFactor.set(set.qFactorAt(keyPitch));
    bridge.phaseCurve.set(d.instrumentCurveSet.curves5to8[0]);
    bridge.resonanceFrequencies.set(d.instrumentCurveSet.vector1);
    bridge.resonanceGains.set(d.instrumentCurveSet.vector2);
    // Checked after all six inputs are set, so several changes in one update renew the bridge
    // stamp once. This also comes before the spectrum and mode updates, which receive this note
    // with its bridge already current.
    if (bridge.needsUpdateFrom(bridge.impedance) || bridge.needsUpdateFrom(bridge.cutoffFrequency) ||
        bridge.needsUpdateFrom(bridge.qFactor) || bridge.needsUpdateFrom(bridge.phaseCurve) ||
        bridge.needsUpdateFrom(bridge.resonanceFrequencies) || bridge.needsUpdateFrom(bridge.resonanceGains))
        bridge.renewStamp();

    partialSpectrum.update(set, *this);
    modes.update(set, *this);

    // Level profiles over the partials of the first string.
    std::vector<float> levelFrequencies, soft, hard;
    set.curveSetBAt(pitch, levelFrequencies, soft, hard);
    set.curveSetAAt(pitch, extraPartialRatios, extraPartialLevelsSoft, extraPartialLevelsHard);
    // Converts all four level lists from dB to natural-log units in place, so the interpolation
    // below runs on log amplitudes.
    for (std::vector<float>* levels : {&soft, &hard, &extraPartialLevelsSoft, &extraPartialLevelsHard})
        for (float& v : *levels) v *= kLn10Over20;
    // Taken after modes.update, which determines how many partials there are and at which
    // frequencies the profiles are read.
    const int partials = modes.frequencies.columns;
    // Zero is unity gain in these units, so the profiles are neutral if the data below proves
    // unusable.
    partialLevelsSoft.assign(static_cast<size_t>(partials), 0.0f);
    partialLevelsHard.assign(static_cast<size_t>(partials), 0.0f);
    bool ascending = true;
    for (float& f : levelFrequencies) f = std::log(f);
    for (size_t i = 1; i < levelFrequencies.size(); ++i)
        if (!(levelFrequencies[i - 1] <= levelFrequencies[i])) ascending = false;
    const bool usable = !levelFrequencies.empty() && ascending && soft.size() == levelFrequencies.size() &&
                        hard.size() == levelFrequencies.size();
    if (usable) {
        for (int i = 0; i < partials; ++i) {
            // Interpolation is linear over log frequency: between 100 Hz at level 0 and 400 Hz at
            // level 1, a partial at 200 Hz gets 0.5.
            const float x = std::log(modes.frequencies.at(0, i));
            partialLevelsSoft[static_cast<size_t>(i)] = piecewiseLinear<float>(levelFrequencies, soft, x, true);
            partialLevelsHard[static_cast<size_t>(i)] = piecewiseLinear<float>(levelFrequencies, hard, x, true);
        }
    } else if (partials > 0 && !(levelFrequencies.empty() && soft.empty() && hard.empty()) &&
               firstReport("partial level profile", fingerprintOf(levelFrequencies, soft))) {
        // A profile with all three lists empty counts as absent and stays silent; a partly filled
        // or unordered one is reported.
        warningNotice("The instrument's partial level profile (%zu frequencies, %zu and %zu levels) cannot be read; "
                      "0 dB is used.",
                      levelFrequencies.size(), soft.size(), hard.size());
    }

    pickupDistance = set.pickupDistanceAt(pitch);
    // The velocity law is evaluated at a fixed velocity, so this gain follows the dynamics
    // settings but not how hard the note is played.
    keyReleaseSampleGain = set.keyReleaseNoiseGainAt(pitch) * sharedParams->velocityGain(0.2519685f) *
                           9.5602294455066925f;
    computeEqualizerSlope(set);
}

}  // namespace qndl
