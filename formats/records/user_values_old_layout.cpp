// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/records/user_values_old_layout.h"

#include "formats/records/hammer_record.h"
#include "formats/records/microtonal_tuning_record.h"
#include "formats/records/record_io.h"
#include "formats/records/string_record.h"
#include "formats/records/unison_record.h"
#include "formats/records/user_values_fields.h"
#include "params/records/mic_settings.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qndl {

namespace {

// Reads the old layout of the user values in stream order and gives fixed values to settings it
// does not store. The entry point at the end wraps the archive and version in a RecordFields,
// which the helpers use to decide what is present. A failed range or equalizer check ends the
// reading, with the fields assigned so far left in place. Effect and output settings consume no
// bytes and are filled in last, once the nested records have been read.
enum : uint32_t {
    kLinearReverbWeightUpTo = 2,
    kNoisesFrom = 4,
    kLidFrom = 6,
    kSoundSpeedItemFrom = 7,
    kTuningFrom = 8,
    kDampingDurationFrom = 9,
};

// Above 0 and finite (NaN and infinity fail): it becomes 20 log10(w).
bool isLinearWeight(float w) { return w > 0.0f && std::isfinite(w); }

// True for an empty vector, which is why readEqualizer tests for emptiness separately.
bool allFinite(const std::vector<float>& v) {
    return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}

// Items 2 to 6: volume, level offset, dampers and noises.
void readNoiseFields(RecordFields& f, UserValues& u) {
    f.field(u.volume);
    u.volumeFine.setConstant(0.0f);
    u.instrument.clearNameAndVariant();
    f.field(u.levelOffsetIndex);
    u.actionNoisesSwitch = 1;
    u.damperNoise = 0.0f;
    setDamperPositionFromInstrument(u);
    u.lastDamper = -1.0f;
    u.mute = 0.0f;
    u.muteFine.setConstant(0.0f);
    // Version 3 stores none of these three, so the noises become 0 and the duration 1. Versions 4
    // to 8 store both noises but not the duration; version 9 stores all three.
    f.field(u.pedalNoise, kNoisesFrom, 0.0f);
    f.field(u.keyReleaseNoise, kNoisesFrom, 0.0f);
    f.field(u.dampingDuration, kDampingDurationFrom, 1.0f);
    u.feltDamperNoiseFine.setConstant(0.0f);
    u.keyReleaseNoiseFine.setConstant(0.0f);
    u.dampingDurationFine.setConstant(1.0f);
}

// Items 8 to 11.
void readToneFields(RecordFields& f, UserValues& u) {
    // Below version 8 the stream goes straight on to octave stretching, so nothing may be read in
    // the other branch.
    if (f.has(kTuningFrom)) {
        readMicrotonalTuningRecord(u.microtonalTuning, f.archive());
    } else {
        u.microtonalTuning.setDefault();
    }
    u.detune.setConstant(0.0f);
    // Only the f.field calls consume bytes here, so their order is the stream order and must not
    // change. The constants set between them may move freely.
    f.field(u.octaveStretching);
    f.field(u.sympatheticResonance);
    u.noteResonance.setConstant(1.0f);
    f.field(u.character);
    u.characterFine.setConstant(1.0f);
    u.pickupSymmetry = 0.0f;
    u.pickupSymmetryFine.setConstant(1.0f);
    u.pickupDistance = 1.0f;
    u.pickupDistanceFine.setConstant(1.0f);
    f.field(u.dynamics);
    f.field(u.quadraticEffect);
    u.quadraticEffectFine.setConstant(1.0f);
}

// Item 12: the equalizer as two value vectors. Vectors that cannot form a
// curve (empty, of other lengths, or holding NaN or infinity) are refused.
bool readEqualizer(Archive& ar, UserValues& u) {
    // Both vectors go into locals, so a refused pair leaves the present equalizer as it was. Three
    // keys with two values, for example, are refused.
    std::vector<float> keys;
    std::vector<float> values;
    ar.readFloatVector(keys);
    ar.readFloatVector(values);
    const bool usable = !keys.empty() && keys.size() == values.size() && allFinite(keys) && allFinite(values);
    if (!checkSubRecordValue(ar, usable, kOldEqualizerCheck)) {
        return false;
    }
    u.equalizer.setAscendingPoints(keys, values);
    u.velocity.setLine(0.0f, 1.0f, 0.0f, 1.0f);
    // Has to follow setAscendingPoints, because it works on the keys already held by the curve.
    clampEqualizerKeys(u.equalizer);
    setOldVelocityCurves(u);
    return true;
}

// Items 14 to 18.
bool readRoomFields(RecordFields& f, UserValues& u) {
    f.field(u.stringLength);
    u.stringsLengthFine.setConstant(1.0f);
    u.reverbSwitch = 1;
    // Copies the length just read, so it must stay after that read.
    u.pianoSize = u.stringLength;
    f.field(u.reverbDuration);
    // Versions up to 2 store a linear weight, later ones a value used as it stands. The check
    // comes before the logarithm, since a weight of 0 would give minus infinity; 0.5 becomes about
    // -6.02 dB and 1 becomes 0 dB. A refused weight stays in the field unconverted.
    if (f.version() <= kLinearReverbWeightUpTo) {
        if (!f.checkedField(u.reverbWeight, isLinearWeight, kOldReverbWeightCheck)) {
            return false;
        }
        u.reverbWeight = 20.0f * std::log10(u.reverbWeight);
    } else {
        f.field(u.reverbWeight);
    }
    f.field(u.roomDimensions);
    // From version 7 two floats in a row are dropped, before that only one. Skipping the wrong
    // number would shift the lid position and the nested records after it. The sound speed is
    // fixed at 340 either way.
    if (f.has(kSoundSpeedItemFrom)) {
        f.skipFloat();
    }
    u.soundSpeed = 340.0f;
    f.skipFloat();
    u.duplexScaleResonance = kDuplexScaleResonanceUnset;
    u.defaultsPending = true;
    f.field(u.lidPosition, kLidFrom, 1.0f);
    return true;
}

// Item 20: effects the old layout does not store.
void setOldEffectValues(UserValues& u) {
    u.tremoloSwitch = 0;
    u.tremoloMonoSwitch = 0;
    u.tremoloSync = 0;
    u.tremoloRate = 2.5f;
    u.tremoloDepth = 5.0f;
    u.limiterSwitch = 1;
    // About 0.602. These limiter constants are assigned without a check, yet they meet the ranges
    // that the shared validators set for sharpness, threshold and gain.
    u.limiterSharpness = std::log10(4.0f);
    u.limiterThreshold = -6.0f;
    u.limiterGain = 0.0f;
    u.wahSwitch = 0;
    u.wahThreshold = -15.0f;
    u.wahPedal = 0.0f;
    u.wahMix = 1.0f;
    u.wahRate = 2.0f;
    u.wahDepth = 0.8f;
}

// Item 21: five microphones, the first two on, at the default positions.
void setOldOutputValues(UserValues& u) {
    u.outputMode = 1;
    // Sizing the list first makes each slot below valid to index, and drops any surplus
    // microphones from earlier contents.
    u.mics.resize(static_cast<size_t>(kMicCount));
    for (unsigned slot = 0; slot < static_cast<unsigned>(kMicCount); ++slot) {
        MicSettings& mic = u.mics[slot];
        // The legacy default comes first so that the switch and position assigned next replace
        // whatever it put there. Slots 0 and 1 end up enabled, the others off.
        MicSettings::setLegacyDefault(mic, slot);
        mic.enabled = slot < 2 ? 1 : 0;
        float position[3];
        defaultMicPosition(slot, position);
        // Exactly three coordinates, the size that serializeMicrophone requires when this list is
        // later written.
        mic.position.assign(position, position + 3);
    }
    u.micLevelCompensation = 1;
    u.micDelayCompensation = 0;
    u.head = {0.44f, -0.9f, 1.4f};
    u.headDiameter = 17.0f;
    u.headAngle = 0.0f;
}

}  // namespace

// The first read is the volume, so the caller must already have consumed the version it passes in.
// False means a value check failed. True does not mean the archive is free of errors: a version
// error in a nested record stays in the archive, and the caller has to look for it there.
bool readOldUserValuesLayout(UserValues& values, Archive& ar, uint32_t version) {
    requireReadingArchive(ar);
    RecordFields f(ar, version);
    readNoiseFields(f, values);
    if (!f.checkedField(values.diapason, isValidDiapason, kDiapasonCheck)) {
        return false;
    }
    f.field(values.temperament);
    readToneFields(f, values);
    // The order of the operands matters: the room fields follow the equalizer in the stream and
    // are not read once it has been refused.
    if (!readEqualizer(ar, values) || !readRoomFields(f, values)) {
        return false;
    }
    // The unison and string records each read a version of their own, so the outer version has no
    // say in which of their curves are present.
    readUnisonRecord(ar, values);
    readStringRecord(ar, values);
    readHammerRecord(ar, values);
    setOldEffectValues(values);
    setOldOutputValues(values);
    return true;
}

}  // namespace qndl
