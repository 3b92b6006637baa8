// SPDX-License-Identifier: GPL-3.0-or-later
// The per-note values of a parameter set.
#include "bas/notices.h"
#include "params/records/instrument_data.h"
#include "params/engine/param_set.h"
#include "params/records/user_values.h"

#include <algorithm>
#include <cmath>

namespace qndl {
namespace {

// Computes the value each model parameter takes at one note, given as a float so that curves can
// be read between keys. The Param methods fetch the instrument's description through data() and
// the user's settings through userValues(), evaluate the curve or table concerned, and combine the
// two, mostly as a product limited to a range. The helpers below replace missing or unusable data
// with a neutral value, 1 for factors and 0 for offsets, so an instrument that lacks a curve still
// gives a usable result. The methods are const and keep no result between calls, so they can be
// called in any order.
constexpr const char* kAssertSource = "marap";

// A curve at the note, holding its end values; `neutral` when it cannot be
// evaluated.
float curveAt(const InterpolatedData& curve, float note, float neutral) {
    if (!curve.isScalarCurve()) return neutral;
    // The evaluation can still yield NaN; replacing it here keeps it out of the products and sums
    // built on this value.
    const float v = curve.evaluate(note, kCurveHoldEnds);
    return std::isnan(v) ? neutral : v;
}

float factorAt(const InterpolatedData& curve, float note) { return curveAt(curve, note, 1.0f); }
float offsetAt(const InterpolatedData& curve, float note) { return curveAt(curve, note, 0.0f); }

// std::clamp would hand a NaN straight through, since both its comparisons fail, so NaN is turned
// into the lower limit first.
float clampValue(float v, float lo, float hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); }

// Halves round away from zero, so 60.5 becomes 61. The result for NaN is unspecified, which is why
// both callers test for it beforehand.
int roundedNote(float note) { return static_cast<int>(std::lround(note)); }

// A per-note table, entry note - 1. Outside the table its nearest end
// (`holdEnds`) or `neutral`; an empty table gives `neutral`.
float perNoteTable(const std::vector<float>& table, float note, float neutral, bool holdEnds) {
    if (table.empty() || std::isnan(note)) return neutral;
    // Note 1 reads entry 0. With 88 entries, note 90 gives index 89, which is past the end: the
    // last entry if holdEnds, otherwise neutral.
    const int index = roundedNote(note) - 1;
    if (index >= 0 && index < static_cast<int>(table.size())) return table[static_cast<size_t>(index)];
    if (!holdEnds) return neutral;
    return index < 0 ? table.front() : table.back();
}

// A value per string section: value k belongs to the boundary note
// sectionNotes[k]; between two boundaries it is interpolated linearly, and
// beyond the first and last it is held.
float sectionAt(const std::vector<int32_t>& sectionNotes, const std::vector<float>& values,
                float note, float neutral) {
    // Only complete pairs of boundary and value take part; surplus entries in the longer list are
    // ignored.
    const size_t n = std::min(sectionNotes.size(), values.size());
    if (values.empty()) return neutral;
    // The size test must come first, because sectionNotes may be empty here while values is not. A
    // single pair, or a NaN note, gives the first value.
    if (n < 2 || std::isnan(note) || note <= static_cast<float>(sectionNotes[0])) return values[0];
    if (note >= static_cast<float>(sectionNotes[n - 1])) return values[n - 1];
    // Finds the first boundary at or above the note. With boundaries 20, 40, 60 and values 1, 2,
    // 4, note 50 stops at k = 2, so w = (50 - 40) / 20 = 0.5 and the result is 2 + 0.5 * 2 = 3.
    size_t k = 1;
    while (k < n - 1 && note > static_cast<float>(sectionNotes[k])) ++k;
    const float x0 = static_cast<float>(sectionNotes[k - 1]);
    const float x1 = static_cast<float>(sectionNotes[k]);
    // The fallback weight avoids a division by zero if two boundaries coincide.
    const float w = x1 > x0 ? (note - x0) / (x1 - x0) : 1.0f;
    return values[k - 1] + w * (values[k] - values[k - 1]);
}

// The values of a vector curve at the note, as many as its dimension;
// empty when it has none.
std::vector<float> vectorAt(const InterpolatedData& curve, float note) {
    std::vector<float> out;
    const size_t keys = curve.keys.size();
    const int dim = curve.dimension;
    if (dim < 1 || curve.values.empty()) return out;
    // A curve without keys must hold exactly one vector; otherwise there is one vector per key, so
    // 3 keys of dimension 5 need 15 values. Any other count gives an empty result, and callers
    // have to allow for that.
    const size_t needed = static_cast<size_t>(dim) * std::max<size_t>(keys, 1);
    if (curve.values.size() != needed) return out;
    curve.evaluateVector(note, out, dim, kCurveHoldEnds);
    return out;
}

float decibelsToGain(float db) { return std::pow(10.0f, db / 20.0f); }

// dB clamped to [lo, hi]; 0 (silence) below -90 dB, else the linear gain.
float noiseGain(float db, float lo, float hi) {
    // The limits apply before the silence test. Both callers pass a lower limit under -90 dB, so a
    // NaN level ends up as silence.
    db = clampValue(db, lo, hi);
    return db < -90.0f ? 0.0f : decibelsToGain(db);
}

// clamp(instrument curve x user Fine curve x user value, lo, hi) at the note.
float scaledAt(const InterpolatedData& instrument, const InterpolatedData& fine, float value,
               float note, float lo, float hi) {
    // The limits apply to the whole product, not to each factor. Instrument 2, Fine 1.5 and user
    // value 4 make 12, which becomes 10 when hi is 10.
    return clampValue(factorAt(instrument, note) * factorAt(fine, note) * value, lo, hi);
}

constexpr float kUserFactorLow = 0.1f;
constexpr float kUserFactorHigh = 10.0f;
constexpr float kMaxInharmonicityCents = 1200.0f;
constexpr float kLn4 = 1.38629436f;

}  // namespace

// ----- inharmonicity -----

float Param::inharmonicityCentsAt(float note) const {
    const InstrumentData& d = data();
    // Two exponentials around a pivot note: a rise towards the bass and one
    // towards the treble, plus an optional per-note correction.
    const float x = note - d.inharmonicityCentreNote;
    float cents = d.inharmonicityLowGain * std::exp(d.inharmonicityLowRate * x) +
                  d.inharmonicityHighGain * std::exp(d.inharmonicityHighRate * x);
    cents += perNoteTable(d.inharmonicityCentsTable, note, 0.0f, false);
    // The user length factor shortens or lengthens the strings; the
    // inharmonicity falls with the square of the length.
    const UserValues& v = userValues();
    // The lower limit of 0.1 also keeps the division below away from zero. A factor of 2 divides
    // the cents by 4, so 12 cents become 3.
    const float length = clampValue(v.stringLength * factorAt(v.stringsLengthFine, note),
                                    kUserFactorLow, kUserFactorHigh);
    return clampValue(cents / (length * length), 0.0f, kMaxInharmonicityCents);
}

float Param::inharmonicityAt(float note) const {
    // ln 4 is twice ln 2, so this is twice the small-interval approximation of 2^(cents / 1200) -
    // 1. For example, 12 cents give about 0.0139.
    return inharmonicityCentsAt(note) * kLn4 / 1200.0f;
}

// Reads a separate table and applies neither the exponentials nor the user length factor; notes
// outside the table give 0.
float Param::inharmonicityTableAt(float note) const {
    return perNoteTable(data().inharmonicityTable, note, 0.0f, false);
}

// ----- strings -----

unsigned Param::stringCountAt(float note) const {
    const std::vector<int32_t>& counts = data().noteStringCounts.stringCounts;
    if (std::isnan(note)) return 0;
    // Unlike the tables read by perNoteTable, this one is indexed by the note itself, without
    // subtracting 1. Inside the table the count is at least 1, so a result of 0 means the note
    // lies outside it or is NaN.
    const int index = roundedNote(note);
    if (index < 0 || index >= static_cast<int>(counts.size())) return 0;
    return static_cast<unsigned>(std::clamp(counts[static_cast<size_t>(index)], 1, 31));
}

std::vector<float> Param::unisonDetuneAt(float note) const {
    const unsigned strings = stringCountAt(note);
    std::vector<float> detune(strings, 0.0f);
    // One string stays at zero detune; the spread formula below would divide by strings - 1 = 0.
    // With three strings and a spread of 2 the result is -2, 0, 2.
    if (strings < 2) return detune;
    const InstrumentData& d = data();
    const UserValues& v = userValues();
    const float width = scaledAt(d.unisonWidthCurve, v.unisonFine, v.unisonWidth, note, 0.0f, kUserFactorHigh);
    const float spread = sectionAt(d.sectionNotes, d.unisonDetuneSections, note, 0.0f) * width;
    // Spread evenly from -spread to +spread across the strings.
    for (unsigned s = 0; s < strings; ++s)
        detune[s] = spread * (2.0f * static_cast<float>(s) / static_cast<float>(strings - 1) - 1.0f);
    return detune;
}

namespace {

// A string-section table scaled by clamp(user value x Fine, 0.1, 10).
float sectionScaledAt(const InstrumentData& d, const std::vector<float>& sections,
                      const InterpolatedData& fine, float value, float note) {
    // The empty curve fills the instrument slot of scaledAt, so the limits act on the user side
    // alone. The section value is multiplied in afterwards and is not limited: 3000 with a user
    // value of 20 gives 3000 * 10.
    static const InterpolatedData kNoCurve;
    return sectionAt(d.sectionNotes, sections, note, 1.0f) *
           scaledAt(kNoCurve, fine, value, note, kUserFactorLow, kUserFactorHigh);
}

}  // namespace

float Param::impedanceAt(float note) const {
    const UserValues& v = userValues();
    return sectionScaledAt(data(), data().impedanceSections, v.impedanceFine, v.impedance, note);
}

float Param::cutoffFrequencyAt(float note) const {
    const UserValues& v = userValues();
    return sectionScaledAt(data(), data().cutoffSections, v.cutoffFreqFine, v.cutoff, note);
}

float Param::qFactorAt(float note) const {
    const UserValues& v = userValues();
    return sectionScaledAt(data(), data().qFactorSections, v.qFactorFine, v.qFactor, note);
}

// Takes no user factor, and a missing table gives 0 rather than the 1 used by the other section
// values.
float Param::baseNoteResonanceAt(float note) const {
    const InstrumentData& d = data();
    return sectionAt(d.sectionNotes, d.noteResonanceSections, note, 0.0f);
}

// ----- hammer -----

void Param::hammerHardnessAt(float note, std::vector<float>& velocities,
                             std::vector<float>& hardness) const {
    const InstrumentData& d = data();
    const UserValues& v = userValues();
    std::vector<float> instrument = vectorAt(d.hammerHardnessCurve, note);
    // The loop below reads five entries, so a vector of any other size, including the empty one
    // from vectorAt, is replaced by neutral factors.
    if (instrument.size() != 5) instrument.assign(5, 1.0f);
    const float piano = v.hammerHardnessPiano * factorAt(v.hammerHardnessPianoFine, note);
    const float mezzo = v.hammerHardnessMezzo * factorAt(v.hammerHardnessMezzoFine, note);
    const float forte = v.hammerHardnessForte * factorAt(v.hammerHardnessForteFine, note);
    // Piano at the softest point, mezzo in the middle, forte at the hardest,
    // and their means in between.
    const float user[5] = {piano, (piano + mezzo) / 2, mezzo, (mezzo + forte) / 2, forte};
    velocities = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    hardness.resize(5);
    for (size_t i = 0; i < 5; ++i) hardness[i] = clampValue(instrument[i] * user[i], 0.0f, 2.0f);
}

float Param::hammerNoiseAt(float note) const {
    const InstrumentData& d = data();
    const UserValues& v = userValues();
    const float user = scaledAt(d.hammerNoiseCurve, v.hammerNoiseFine, v.hammerNoise, note,
                                kUserFactorLow, kUserFactorHigh);
    // Notes beyond the table keep its end values. The limits cover only the user product, so the
    // table can take the result outside 0.1 to 10.
    return perNoteTable(d.hammerNoiseTable, note, 1.0f, true) * user;
}

// ----- voicing -----

float Param::characterAt(float note) const {
    const InstrumentData& d = data();
    const UserValues& v = userValues();
    return scaledAt(d.characterCurve, v.characterFine, v.character, note, kUserFactorLow,
                    kUserFactorHigh);
}

float Param::characterCentreFrequencyAt(float note) const {
    // A missing curve gives 0, and negative curve values are raised to 0.
    return std::max(0.0f, offsetAt(data().characterCentreFrequencyCurve, note));
}

float Param::characterBandwidthAt(float note) const {
    return std::max(0.0f, offsetAt(data().characterBandwidthCurve, note));
}

float Param::pickupSymmetryAt(float note) const {
    const UserValues& v = userValues();
    return scaledAt(data().pickupSymmetryCurve, v.pickupSymmetryFine, v.pickupSymmetry, note, 0.0f,
                    1.0f);
}

float Param::pickupDistanceAt(float note) const {
    const UserValues& v = userValues();
    return scaledAt(data().pickupDistanceCurve, v.pickupDistanceFine, v.pickupDistance, note, 0.2f,
                    2.0f);
}

float Param::quadraticEffectAt(float note) const {
    const UserValues& v = userValues();
    return scaledAt(data().quadraticEffectCurve, v.quadraticEffectFine, v.quadraticEffect, note,
                    0.0f, 10.0f);
}

std::vector<float> Param::quadraticEffectCurveSetAt(float note) const {
    return vectorAt(data().quadraticEffectCurves[0], note);
}

std::vector<float> Param::quadraticEffectTripletAt(float note) const {
    return vectorAt(data().quadraticEffectCurves[1], note);
}

namespace {

void curveSetAt(const std::vector<float>& values, const std::array<InterpolatedData, 2>& curves,
                float note, std::vector<float>& frequencies, std::vector<float>& first,
                std::vector<float>& second) {
    // The frequency list does not depend on the note and is copied whole. Either level vector can
    // come back empty while frequencies is filled.
    frequencies = values;
    first = vectorAt(curves[0], note);
    second = vectorAt(curves[1], note);
}

}  // namespace

void Param::curveSetAAt(float note, std::vector<float>& frequencies, std::vector<float>& firstLevels,
                        std::vector<float>& secondLevels) const {
    const InstrumentData& d = data();
    curveSetAt(d.curveSetAValues, d.curveSetACurves, note, frequencies, firstLevels, secondLevels);
}

void Param::curveSetBAt(float note, std::vector<float>& frequencies, std::vector<float>& firstLevels,
                        std::vector<float>& secondLevels) const {
    const InstrumentData& d = data();
    curveSetAt(d.curveSetBValues, d.curveSetBCurves, note, frequencies, firstLevels, secondLevels);
}

float Param::subModelCurveAt(unsigned subModel, float note) const {
    const InstrumentData& d = data();
    // The caller must pass an index below the number of sub-models, as it is used directly to
    // address the list.
    QNDL_SPEC_ASSERT(kAssertSource, 1091, subModel < d.subModels.size());
    return offsetAt(d.subModels[subModel].curve1, note);
}

// ----- action and levels -----

float Param::damperPositionAt(float note) const {
    const UserValues& v = userValues();
    // This special setting selects the instrument's own curve and skips the Fine curve. With any
    // other setting the instrument curve plays no part.
    if (v.damperPosition == kDamperPositionFromInstrument)
        return offsetAt(data().instrumentExtras.damperPositionCurve, note);
    return v.damperPosition * factorAt(v.damperPositionFine, note);
}

float Param::dampingDurationAt(float note) const {
    const UserValues& v = userValues();
    // With action noises switched off the user setting drops out, and the table value alone
    // counts. Limits apply twice: a table value of 10 with a user factor of 20 gives 10 * 15 =
    // 150, then 50.
    const float user = v.actionNoisesSwitch
                           ? clampValue(v.dampingDuration * factorAt(v.dampingDurationFine, note),
                                        0.01f, 15.0f)
                           : 1.0f;
    return clampValue(perNoteTable(data().dampingDurationTable, note, 1.0f, true) * user, 0.005f,
                      50.0f);
}

float Param::directSoundDurationAt(float note) const {
    const UserValues& v = userValues();
    return scaledAt(data().directSoundCurve, v.directSoundFine, v.directSoundDuration, note, 0.0f, 100.0f);
}

float Param::damperNoiseGainAt(float note) const {
    const InstrumentData& d = data();
    const UserValues& v = userValues();
    // A negative user setting means that the instrument decides which note has the last damper.
    const float lastDamper = v.lastDamper < 0.0f ? d.instrumentExtras.lastDamperNote : v.lastDamper;
    // Written as a negated <= so that a NaN note also returns silence.
    if (!v.actionNoisesSwitch || !(note <= lastDamper)) return 0.0f;
    // The Fine curve is an offset in dB, added before conversion, while the instrument curve
    // scales the linear gain afterwards.
    const float gain = noiseGain(v.damperNoise + offsetAt(v.feltDamperNoiseFine, note), -100.0f, 24.0f);
    return gain * factorAt(d.damperNoiseCurve, note);
}

float Param::keyReleaseNoiseGainAt(float note) const {
    const UserValues& v = userValues();
    if (!v.actionNoisesSwitch) return 0.0f;
    return noiseGain(v.keyReleaseNoise + offsetAt(v.keyReleaseNoiseFine, note), -96.0f, 32.0f) *
           data().keyReleaseNoiseLevel;
}

float Param::noteVolumeGainAt(float note) const {
    const UserValues& v = userValues();
    const float db = offsetAt(data().volumeCurve, note) + offsetAt(v.volumeFine, note);
    // The limits keep the gain between about 0.003 and 10, so this value alone never mutes a note.
    // With both curves missing, 0 dB gives a gain of 1.
    return decibelsToGain(clampValue(db, -50.0f, 20.0f));
}

float Param::noteModelCurveAt(float note) const { return offsetAt(data().decayIncreaseCurve, note); }

}  // namespace qndl
