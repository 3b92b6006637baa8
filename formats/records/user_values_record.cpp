// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/records/user_values_record.h"

#include "formats/records/hammer_record.h"
#include "formats/records/microtonal_tuning_record.h"
#include "formats/records/output_record.h"
#include "formats/records/record_io.h"
#include "formats/records/string_record.h"
#include "formats/records/unison_record.h"
#include "formats/records/user_values_fields.h"
#include "formats/records/user_values_old_layout.h"
#include "presets/instrument_identity.h"

namespace qndl {

namespace {

// Record versions at which fields first appear in the current layout (the
// layout itself begins at 12).
enum : uint32_t {
    // The oldest version transferCurrentLayout handles, and also the one version that stores a
    // float and a curve after the fine volume, which transferNoiseFields skips.
    kCurrentLayoutFirst = 12,
    kDetuneFrom = 13,
    // Gates more than the dampers: the note-off and sustain curves, the fine string length and
    // Duplex Scale Resonance depend on it too, so both transfer functions change with it.
    kDamperFieldsFrom = 14,
    kResonanceFineFrom = 15,
    kMuteFrom = 16,
    kWahFrom = 17,
    kWahPedalFrom = 18,
    kMuteFineFrom = 19,
};

// Fields 2 to 20: identity, volume, noises and dampers.
void transferNoiseFields(RecordFields& f, UserValues& u) {
    // One call serves both directions, so the order of the calls is the order of the stored
    // fields. Moving a line changes what is written and misreads the records already stored.
    f.field(u.instrument.name);
    f.field(u.instrument.variant);
    f.field(u.instrument.label);
    if (f.reading()) {
        convertLegacyName(u.instrument);
    }
    f.field(u.volume);
    f.field(u.volumeFine);
    // Version 12 alone holds two more values here. They are read and dropped, because otherwise
    // levelOffsetIndex and everything after it would be read from the wrong place.
    if (f.reading() && f.version() == kCurrentLayoutFirst) {
        f.skipFloat();
        f.skipCurve();
    }
    f.field(u.levelOffsetIndex);
    f.field(u.actionNoisesSwitch);
    if (f.has(kDamperFieldsFrom)) {
        f.field(u.damperNoise);
        f.field(u.damperPosition);
        f.field(u.damperPositionFine);
    } else {
        // Reached only when reading versions 12 and 13, since writing uses version 19. Those
        // records hold one gain where later ones hold three damper fields; the noise comes from
        // that gain and the position from the instrument, whose identity is already read and
        // converted above.
        float gain = 0.0f;
        f.field(gain);
        u.damperNoise = damperGainToDecibels(gain);
        setDamperPositionFromInstrument(u);
    }
    f.field(u.lastDamper);
    f.field(u.mute, kMuteFrom, 0.0f);
    f.field(u.muteFine, kMuteFineFrom, 0.0f);
    f.field(u.pedalNoise);
    f.field(u.keyReleaseNoise);
    f.field(u.dampingDuration);
    f.field(u.feltDamperNoiseFine, kDamperFieldsFrom, 0.0f);
    f.field(u.keyReleaseNoiseFine, kDamperFieldsFrom, 0.0f);
    f.field(u.dampingDurationFine, kDamperFieldsFrom, 1.0f);
}

// Fields 22 to 50: tuning, tone, response curves, room.
void transferToneFields(RecordFields& f, UserValues& u) {
    f.field(u.temperament);
    serializeMicrotonalTuningRecord(u.microtonalTuning, f.archive());
    f.field(u.detune, kDetuneFrom, 0.0f);
    f.field(u.octaveStretching);
    f.field(u.sympatheticResonance);
    f.field(u.noteResonance, kResonanceFineFrom, 1.0f);
    f.field(u.character);
    f.field(u.characterFine);
    f.field(u.pickupSymmetry);
    f.field(u.pickupSymmetryFine);
    f.field(u.pickupDistance);
    f.field(u.pickupDistanceFine, kDetuneFrom, 1.0f);
    f.field(u.dynamics);
    f.field(u.quadraticEffect);
    f.field(u.quadraticEffectFine);
    f.field(u.equalizer);
    f.field(u.velocity);
    // The clamp is kept to reading so that writing stores the keys just as the record holds them.
    if (f.reading()) {
        clampEqualizerKeys(u.equalizer);
    }
    if (f.has(kDamperFieldsFrom)) {
        f.field(u.noteOffVelocity);
        f.field(u.sustainVelocity);
    } else {
        setOldVelocityCurves(u);
    }
    f.field(u.stringLength);
    f.field(u.stringsLengthFine, kDamperFieldsFrom, 1.0f);
    f.field(u.pianoSize);
    f.field(u.reverbSwitch);
    f.field(u.reverbDuration);
    f.field(u.reverbWeight);
    f.field(u.roomDimensions);
    f.field(u.soundSpeed);
    if (f.has(kDamperFieldsFrom)) {
        f.field(u.duplexScaleResonance);
    } else {
        // The old float is consumed only to keep the position. The raised flag survives because
        // serializeUserValuesRecord clears it before the fields, not after.
        f.skipFloat();
        u.duplexScaleResonance = kDuplexScaleResonanceUnset;
        u.defaultsPending = true;
    }
    f.field(u.lidPosition);
}

// Fields 54 to 68: tremolo, limiter, wah. False when a limiter check failed.
bool transferEffectFields(RecordFields& f, UserValues& u) {
    f.field(u.tremoloSwitch);
    f.field(u.tremoloRate);
    f.field(u.tremoloDepth);
    f.field(u.tremoloMonoSwitch);
    f.field(u.tremoloSync);
    f.field(u.limiterSwitch);
    // The || chain follows the stored order and stops at the first failure: with a sharpness of
    // 11, threshold and gain are not transferred at all.
    if (!f.checkedField(u.limiterSharpness, isValidLimiterSharpness, kLimiterSharpnessCheck) ||
        !f.checkedField(u.limiterThreshold, isValidLimiterThreshold, kLimiterThresholdCheck) ||
        !f.checkedField(u.limiterGain, isValidLimiterGain, kLimiterGainCheck)) {
        return false;
    }
    f.field(u.wahSwitch, kWahFrom, 0);
    // Version 17 alone has an int32 between the switch and the threshold. Such a record keeps its
    // own switch and threshold, while pedal, mix, rate and depth take 0, 1, 2 and 0.8.
    if (f.reading() && f.version() == kWahFrom) {
        f.skipInt32();
    }
    f.field(u.wahThreshold, kWahFrom, -15.0f);
    f.field(u.wahPedal, kWahPedalFrom, 0.0f);
    f.field(u.wahMix, kWahPedalFrom, 1.0f);
    f.field(u.wahRate, kWahPedalFrom, 2.0f);
    f.field(u.wahDepth, kWahPedalFrom, 0.8f);
    return true;
}

// The current layout after the version word; false when a check stopped it.
bool transferCurrentLayout(UserValues& u, Archive& ar, uint32_t version) {
    // The field helper and the nested record functions work on the same archive in turn, so the
    // call order below is part of the format.
    RecordFields f(ar, version);
    transferNoiseFields(f, u);
    if (!f.checkedField(u.diapason, isValidDiapason, kDiapasonCheck)) {
        return false;
    }
    transferToneFields(f, u);
    serializeUnisonRecord(ar, u);
    serializeStringRecord(ar, u);
    serializeHammerRecord(ar, u);
    if (!transferEffectFields(f, u)) {
        return false;
    }
    serializeOutputRecord(ar, u);
    return true;
}

}  // namespace

void serializeUserValuesRecord(UserValues& values, Archive& ar) {
    if (!ar.isReading()) {
        ar.writeUInt32(kUserValuesRecordVersion);
        // With version 19 each from-version test holds, so the branches that make up values for
        // older records are not taken when writing.
        transferCurrentLayout(values, ar, kUserValuesRecordVersion);
        return;
    }
    const uint32_t version = ar.readUInt32();
    // A version word that could not be read keeps its own error and gets no version error on top.
    if (!ar.hasError() && version > kUserValuesRecordVersion) {
        raiseVersionError(ar);
    }
    // Cleared first, so that a reused record does not carry the flag over from its earlier
    // content; the layouts can then raise it.
    values.defaultsPending = false;
    if (version == 10 || version == 11) {
        ar.setError(kSettingsNotLoadedText);
        return;
    }
    const bool complete = version <= kLastOldLayoutVersion ? readOldUserValuesLayout(values, ar, version)
                                                            : transferCurrentLayout(values, ar, version);
    // A stopped record mixes new fields with ones it held before, so nothing is concluded from it.
    if (complete) {
        finishDefaultsPending(values, ar);
    }
}

void readUserValuesRecord(UserValues& values, Archive& ar) {
    // The shared function takes its direction from the archive; without this check a writing
    // archive would write the record here.
    requireReadingArchive(ar);
    serializeUserValuesRecord(values, ar);
}

}  // namespace qndl
