// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/records/user_values.h"

#include "bas/math_utils.h"
#include "bas/notices.h"
#include "params/records/instrument_data.h"

#include <cmath>

namespace qndl {

namespace {

// Fills, checks and completes the user values of a preset, and reaches them by parameter id.
// setDefaults leaves some fields at unset markers and raises defaultsPending;
// applyInstrumentDefaults later replaces markers, partly from the instrument's data, and lowers
// the flag, so a repeated call changes nothing. validate reports the first broken rule without
// altering the record, and check turns that code into a warning. Validation finds curves and most
// single numbers through the same id slots that callers use, so the slot switches and the
// validation helpers must be kept in step.
void setVelocityDefaults(UserValues& v) {
    v.velocity.setLine(0.0f, 1.0f, 0.0f, 1.0f);
    v.noteOffVelocity.setFloatPoints({0.0f, 1.0f}, {1.0f, 1.0f});
    v.sustainVelocity.setFloatPoints({0.0f, 25.0f / 127.0f, 95.0f / 127.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f});
}

// Every curve of the record that the engine or the editors evaluate.
template <typename Values, typename F>
void forEachCurve(Values& v, F&& f) {
    // Each id listed here needs a case in curveSlot, since the returned pointer is dereferenced
    // without a test. In the other direction, a curve that has a slot but is left out of this list
    // is not validated.
    static constexpr unsigned kCurveIds[] = {7,  11, 14, 16, 18, 20, 22,  26,  28,  30,  32,  34, 39, 41,
                                             43, 45, 47, 50, 57, 59, 62, 65, 67, 100, 101, 102, 103};
    for (unsigned id : kCurveIds)
        f(*v.curveSlot(id));
}

bool isPlayableCurve(const InterpolatedData& c) {
    return c.isValid() && c.isScalarCurve();
}

// Both bounds are excluded, and NaN fails because each comparison with it is false.
bool inOpenRange(float v, float lo, float hi) {
    return v > lo && v < hi;
}

// The size test must come first: it keeps the three index accesses within the vector.
bool isPosition(const std::vector<float>& p) {
    return p.size() == 3 && std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Checks the shape of the list and the positions only. Whether levels and delays are finite is
// tested later, in numbersAreFinite, which reports a different code.
bool micListIsValid(const std::vector<MicSettings>& mics) {
    if (mics.size() != static_cast<size_t>(kMicCount))
        return false;
    for (const MicSettings& m : mics)
        if (!isPosition(m.position) || m.levels.size() != static_cast<size_t>(kMicOutputCount) ||
            m.delays.size() != static_cast<size_t>(kMicOutputCount))
            return false;
    return true;
}

bool rangeIsFinite(const AutoRandomizeRange& r) {
    return std::isfinite(r.low) && std::isfinite(r.high);
}

// Every number the engine reads is finite. The one exception is an unset
// Strike Point, which older files store as NaN: it waits for the
// instrument's value while defaults are pending.
bool numbersAreFinite(const UserValues& v) {
    // Runs over the whole id range and lets floatSlot return null for ids of other kinds. A float
    // given an id above 103 would need this bound raised to be checked.
    for (unsigned id = 1; id <= 103; ++id) {
        const float* f = v.floatSlot(id);
        // The field is recognised by its address, so the exception holds for the Strike Point
        // alone. An infinite Strike Point is refused even while defaults are pending.
        if (f && !std::isfinite(*f) && !(f == &v.strikePoint && v.defaultsPending && std::isnan(*f)))
            return false;
    }
    // These fields have no case in floatSlot and are therefore named one by one; a new number
    // without a float slot has to be added here by hand.
    if (!std::isfinite(v.unisonExtra) || !allFinite(v.spectrumProfile) || !allFinite(v.controlNotes) ||
        !rangeIsFinite(v.strikePointRandomRange) || !rangeIsFinite(v.sampleGainRandomRange))
        return false;
    for (const MicSettings& m : v.mics)
        if (!allFinite(m.levels) || !allFinite(m.delays))
            return false;
    return true;
}

// A profile with an empty spectrum is accepted as long as isValid agrees, matching sampleSpectrum,
// which gives no samples for a spectrum without keys. An empty list passes too.
bool noteProfilesAreValid(const ProfilData& profiles) {
    for (const NoteProfile& p : profiles)
        if (!std::isfinite(p.noteKey) || !p.spectrum.isValid() ||
            (!p.spectrum.values.empty() && !p.spectrum.isScalarCurve()))
            return false;
    return true;
}

bool curvesAreValid(const UserValues& values) {
    // forEachCurve cannot stop early, so the result is gathered in ok; after the first failure the
    // short-circuit skips the remaining curve tests.
    bool ok = true;
    forEachCurve(values, [&](const InterpolatedData& c) { ok = ok && isPlayableCurve(c); });
    // The equaliser is also looked up by the logarithm of its keys.
    for (float k : values.equalizer.keys)
        ok = ok && k > 0.0f;
    return ok;
}

// The Fine curve that carries the instrument's strike point once the
// preset's own strike point is the completed 0.125.
void completeStrikePoint(UserValues& values, const InstrumentData& data) {
    // The scalar and the curve are set as a pair whose product is the instrument's value. An
    // instrument value of 0.1 is stored as 0.1 / 0.125 = 0.8 in the curve, and 0.125 * 0.8 gives
    // 0.1 again.
    values.strikePoint = kCompletedStrikePoint;
    values.strikePointFine = data.strikePointCurve;
    // Without a playable instrument curve, a flat 1 is stored and the scalar stands alone.
    // Returning here matters: the division below would otherwise turn that 1 into 8.
    if (!isPlayableCurve(values.strikePointFine)) {
        values.strikePointFine.setConstant(1.0f);
        return;
    }
    for (float& v : values.strikePointFine.values)
        v /= kCompletedStrikePoint;
}

}  // namespace

UserValues::UserValues() {
    setDefaults();
}

// Restores the starting values of a new preset and serves the constructor as well. The damper
// position, duplex scale resonance and strike point receive unset markers that wait for
// applyInstrumentDefaults. The two guards are not touched, so calling this does not repair a
// record that validate refuses with kUserValuesBadGuard.
void UserValues::setDefaults() {
    instrument = InstrumentId();
    volume = 0.0f;
    volumeFine.setConstant(0.0f);
    levelOffsetIndex = 0;
    actionNoisesSwitch = 1;
    damperNoise = 0.0f;
    // A marker that is compared exactly in applyInstrumentDefaults. Any other number counts as the
    // preset's own choice and is kept.
    damperPosition = kDamperPositionFromInstrument;
    damperPositionFine.setConstant(1.0f);
    lastDamper = -1.0f;
    mute = 0.0f;
    muteFine.setConstant(0.0f);
    pedalNoise = 0.0f;
    keyReleaseNoise = 0.0f;
    dampingDuration = 1.0f;
    feltDamperNoiseFine.setConstant(0.0f);
    keyReleaseNoiseFine.setConstant(0.0f);
    dampingDurationFine.setConstant(1.0f);
    diapason = 440.0f;
    temperament = 0;
    microtonalTuning.setDefault();
    detune.setConstant(0.0f);
    octaveStretching = 1.0f;
    sympatheticResonance = 1.0f;
    noteResonance.setConstant(1.0f);
    character = 1.0f;
    characterFine.setConstant(1.0f);
    pickupSymmetry = 1.0f;
    pickupSymmetryFine.setConstant(1.0f);
    pickupDistance = 1.0f;
    pickupDistanceFine.setConstant(1.0f);
    dynamics = 40.0f;
    quadraticEffect = 1.0f;
    quadraticEffectFine.setConstant(1.0f);
    // The keys must be above 0, because curvesAreValid refuses an equaliser key whose logarithm
    // does not exist.
    equalizer.setLine(60.0f, 14000.0f, 0.0f, 0.0f);
    setVelocityDefaults(*this);
    stringLength = 1.0f;
    stringsLengthFine.setConstant(1.0f);
    pianoSize = 1.0f;
    reverbSwitch = 1;
    reverbDuration = 2.0f;
    reverbWeight = 0.0f;
    roomDimensions = 25.0f;
    soundSpeed = 340.0f;
    duplexScaleResonance = kDuplexScaleResonanceUnset;
    lidPosition = 1.0f;

    unisonWidth = 1.0f;
    unisonExtra = 0.0f;
    directSoundDuration = 1.0f;
    unisonFine.setConstant(1.0f);
    directSoundFine.setConstant(1.0f);

    impedance = 1.0f;
    cutoff = 1.0f;
    qFactor = 1.0f;
    impedanceFine.setConstant(1.0f);
    cutoffFreqFine.setConstant(1.0f);
    qFactorFine.setConstant(1.0f);
    clavinetLowMic = 1.0f;
    clavinetHighMic = 1.0f;

    hammerNoise = 1.0f;
    hammerHardnessPiano = 1.0f;
    hammerHardnessMezzo = 1.0f;
    hammerHardnessForte = 1.0f;
    softLevel = 1.0f;
    // validate requires exactly this length, so the profile is filled with zeros and not left
    // empty.
    spectrumProfile.assign(kSpectrumProfileSize, 0.0f);
    hammerNoiseFine.setConstant(1.0f);
    hammerHardnessPianoFine.setConstant(1.0f);
    hammerHardnessMezzoFine.setConstant(1.0f);
    hammerHardnessForteFine.setConstant(1.0f);
    clearNoteProfiles(profilFine);
    strikePoint = kStrikePointUnset;
    strikePointFine.setConstant(1.0f);
    strikePointRandomRange = AutoRandomizeRange();

    tremoloSwitch = 0;
    tremoloRate = 2.5f;
    tremoloDepth = 5.0f;
    tremoloMonoSwitch = 0;
    tremoloSync = 0;
    limiterSwitch = 1;
    // Stored as a base-ten logarithm: a sharpness of 4 becomes about 0.602.
    limiterSharpness = std::log10(4.0f);
    limiterThreshold = -6.0f;
    limiterGain = 0.0f;
    wahSwitch = 0;
    wahThreshold = -15.0f;
    wahPedal = 0.0f;
    wahMix = 1.0f;
    wahRate = 2.0f;
    wahDepth = 0.8f;

    outputMode = 1;
    // Supplies the five complete microphones that micListIsValid demands; an empty list would make
    // a new preset fail validation.
    mics = defaultMicList();
    micLevelCompensation = 1;
    micDelayCompensation = 0;
    head = {0.44f, -0.9f, 1.4f};
    headDiameter = 17.0f;
    headAngle = 0.0f;

    sampleGainRandomRange = AutoRandomizeRange();
    // The mode has to be set after the reset above, since validate accepts only the additive mode
    // for this range and only the multiplicative one for the strike point. With both limits at 0
    // the range has no width.
    sampleGainRandomRange.mode = AutoRandomizeRange::kAdditive;
    sampleGainRandomRange.low = 0.0f;
    sampleGainRandomRange.high = 0.0f;
    controlNotes = {36.0f, 60.0f, 84.0f};
    velocityLaw = 0;

    // Tells applyInstrumentDefaults that the markers set above still have to be resolved; without
    // it that call returns at once and they would remain.
    defaultsPending = true;
}

// The tests run in a fixed order and the first failure decides the code, so a record with several
// faults reports just one. The guards come first, before any other field is read. The shapes of
// lists and curves are tested before the final sweep for finite numbers.
int UserValues::validate(const UserValues& v) {
    if (!v.firstGuard.intact() || !v.lastGuard.intact())
        return kUserValuesBadGuard;
    if (!inOpenRange(v.diapason, 1.0f, 1000.0f))
        return kUserValuesBadDiapason;
    if (!temperamentExists(v.temperament))
        return kUserValuesBadTemperament;
    if (!v.microtonalTuning.tablesAreValid())
        return kUserValuesBadMicrotonalTables;
    if (v.spectrumProfile.size() != kSpectrumProfileSize)
        return kUserValuesBadSpectrumProfile;
    // Both ends are allowed here, unlike the diapason, where exactly 1 and exactly 1000 are
    // refused. The negated form makes NaN fail.
    if (!(v.soundSpeed >= 20.0f && v.soundSpeed <= 4000.0f))
        return kUserValuesBadSoundSpeed;
    if (v.outputMode < 1 || v.outputMode > 4)
        return kUserValuesBadOutputMode;
    if (!curvesAreValid(v))
        return kUserValuesBadCurve;
    if (!micListIsValid(v.mics))
        return kUserValuesBadMicList;
    if (!isPosition(v.head))
        return kUserValuesBadHead;
    if (!noteProfilesAreValid(v.profilFine))
        return kUserValuesBadNoteProfiles;
    if (v.strikePointRandomRange.mode != AutoRandomizeRange::kMultiplicative ||
        v.sampleGainRandomRange.mode != AutoRandomizeRange::kAdditive)
        return kUserValuesBadRandomRange;
    if (!numbersAreFinite(v))
        return kUserValuesBadNumber;
    return kUserValuesOk;
}

// Only warns: the values stay as they are and the caller learns nothing from the call. A caller
// that must refuse bad values has to use validate and look at its code. A null source name is
// printed as "?", since %s needs a real string.
void UserValues::check(const UserValues& values, const char* sourceName) {
    const int code = validate(values);
    if (code != kUserValuesOk)
        warningNotice("inconsistent user values from %s (code %d)", sourceName ? sourceName : "?", code);
}

void UserValues::applyInstrumentDefaults(UserValues& values, const InstrumentData* data) {
    // With null data the flag stays raised, so a later call that has the instrument's data can
    // still complete the values.
    if (!values.defaultsPending || data == nullptr)
        return;
    if (values.damperPosition == kDamperPositionFromInstrument &&
        isPlayableCurve(data->instrumentExtras.damperPositionCurve)) {
        // The instrument's curve is copied undivided and paired with a scalar of 1, whereas
        // completeStrikePoint divides its curve by the scalar it sets.
        values.damperPosition = 1.0f;
        values.damperPositionFine = data->instrumentExtras.damperPositionCurve;
    }
    if (values.duplexScaleResonance == kDuplexScaleResonanceUnset)
        values.duplexScaleResonance = 1.0f;
    // NaN needs its own test because it compares unequal to everything, itself included. It is the
    // form in which older files store an unset strike point.
    if (values.strikePoint == kStrikePointUnset || std::isnan(values.strikePoint))
        completeStrikePoint(values, *data);
    // From here on a NaN Strike Point no longer passes numbersAreFinite, so the flag may drop only
    // after the strike point has been completed.
    values.defaultsPending = false;
}

// Each id has a case in at most one of the four slot functions, so a caller can try them in turn
// and use the one that is not null. The pointer leads into this record itself: writing through it
// changes the preset directly, without a range check, and it must not outlive the record.
float* UserValues::floatSlot(unsigned id) {
    switch (id) {
    case 6: return &volume;
    case 8: return &diapason;
    case 12: return &octaveStretching;
    case 13: return &unisonWidth;
    case 15: return &directSoundDuration;
    case 17: return &hammerHardnessPiano;
    case 19: return &hammerHardnessMezzo;
    case 21: return &hammerHardnessForte;
    case 25: return &hammerNoise;
    case 27: return &strikePoint;
    case 29: return &character;
    case 31: return &pickupSymmetry;
    case 33: return &pickupDistance;
    case 35: return &clavinetLowMic;
    case 36: return &clavinetHighMic;
    case 37: return &softLevel;
    case 38: return &impedance;
    case 40: return &cutoff;
    case 42: return &qFactor;
    case 44: return &stringLength;
    case 46: return &sympatheticResonance;
    case 48: return &duplexScaleResonance;
    case 49: return &quadraticEffect;
    case 51: return &dynamics;
    case 52: return &pianoSize;
    case 53: return &soundSpeed;
    case 54: return &lidPosition;
    case 56: return &damperNoise;
    case 58: return &damperPosition;
    case 60: return &lastDamper;
    case 61: return &mute;
    case 63: return &pedalNoise;
    case 64: return &keyReleaseNoise;
    case 66: return &dampingDuration;
    case 69: return &reverbDuration;
    case 70: return &reverbWeight;
    case 71: return &roomDimensions;
    case 73: return &tremoloDepth;
    case 74: return &tremoloRate;
    case 78: return &wahMix;
    case 79: return &wahPedal;
    case 80: return &wahThreshold;
    case 81: return &wahRate;
    case 82: return &wahDepth;
    case 84: return &limiterSharpness;
    case 85: return &limiterThreshold;
    case 86: return &limiterGain;
    case 98: return &headDiameter;
    case 99: return &headAngle;
    default: return nullptr;
    }
}

int32_t* UserValues::intSlot(unsigned id) {
    switch (id) {
    case 9: return &temperament;
    // This switch lies inside the nested tuning record, so writing through id 10 also changes what
    // referenceDegree returns.
    case 10: return &microtonalTuning.enabled;
    case 55: return &actionNoisesSwitch;
    case 68: return &reverbSwitch;
    case 72: return &tremoloSwitch;
    case 75: return &tremoloMonoSwitch;
    case 76: return &tremoloSync;
    case 77: return &wahSwitch;
    case 83: return &limiterSwitch;
    case 87: return &outputMode;
    case 89: return &micLevelCompensation;
    case 90: return &micDelayCompensation;
    default: return nullptr;
    }
}

// Every case here is also listed in kCurveIds. Removing a case without removing its id there would
// make forEachCurve dereference null.
InterpolatedData* UserValues::curveSlot(unsigned id) {
    switch (id) {
    case 7: return &volumeFine;
    case 11: return &detune;
    case 14: return &unisonFine;
    case 16: return &directSoundFine;
    case 18: return &hammerHardnessPianoFine;
    case 20: return &hammerHardnessMezzoFine;
    case 22: return &hammerHardnessForteFine;
    case 26: return &hammerNoiseFine;
    case 28: return &strikePointFine;
    case 30: return &characterFine;
    case 32: return &pickupSymmetryFine;
    case 34: return &pickupDistanceFine;
    case 39: return &impedanceFine;
    case 41: return &cutoffFreqFine;
    case 43: return &qFactorFine;
    case 45: return &stringsLengthFine;
    case 47: return &noteResonance;
    case 50: return &quadraticEffectFine;
    case 57: return &feltDamperNoiseFine;
    case 59: return &damperPositionFine;
    case 62: return &muteFine;
    case 65: return &keyReleaseNoiseFine;
    case 67: return &dampingDurationFine;
    case 100: return &equalizer;
    case 101: return &velocity;
    case 102: return &noteOffVelocity;
    case 103: return &sustainVelocity;
    default: return nullptr;
    }
}

// The whole vector is handed out, so a caller can change its length too. validate later insists on
// kSpectrumProfileSize entries for id 23 and three finite coordinates for id 97.
std::vector<float>* UserValues::floatVectorSlot(unsigned id) {
    switch (id) {
    case 23: return &spectrumProfile;
    case 97: return &head;
    default: return nullptr;
    }
}

// Casting away const lets one switch serve both forms. It holds as long as the non-const version
// only takes addresses and writes nothing; the result is const again for the caller. The three
// functions below rely on the same rule.
const float* UserValues::floatSlot(unsigned id) const {
    return const_cast<UserValues*>(this)->floatSlot(id);
}

const int32_t* UserValues::intSlot(unsigned id) const {
    return const_cast<UserValues*>(this)->intSlot(id);
}

const InterpolatedData* UserValues::curveSlot(unsigned id) const {
    return const_cast<UserValues*>(this)->curveSlot(id);
}

const std::vector<float>* UserValues::floatVectorSlot(unsigned id) const {
    return const_cast<UserValues*>(this)->floatVectorSlot(id);
}

}  // namespace qndl
