// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/formats/user_values_bytes.h"

#include "tests/formats/archive_fixture.h"
#include "formats/records/user_values_record.h"

namespace qndl::test {

// Fills the fields by parameter id, so a parameter that gains a slot in this id range is covered
// without a change here. Ids without a slot of the asked kind give null and are skipped.
UserValues dirtyUserValues() {
    UserValues u;
    for (unsigned id = 6; id <= 103; ++id) {
        if (float* f = u.floatSlot(id)) *f = kDirtyValue;
        if (int32_t* i = u.intSlot(id)) *i = kDirtyInt;
        if (InterpolatedData* c = u.curveSlot(id)) *c = constantCurve(kDirtyValue);
    }
    u.instrument = {"grand", "dark", "Grand (dark)"};
    // Two microphones differ from the five that the output record and the old-layout defaults
    // give, so a list left unread shows by its size.
    u.mics.resize(2);
    u.head = {9, 9, 9};
    u.controlNotes = {1.0f, 2.0f};
    u.sampleGainRandomRange.low = 0.33f;
    // Starts as false so that a reader that sets it can be seen doing so.
    u.defaultsPending = false;
    return u;
}

ReadResult readUserValues(UserValues& u, const RecordBytes& b) {
    return readRecord(b.bytes, [&](Archive& ar) { readUserValuesRecord(u, ar); });
}

std::vector<unsigned char> writtenUserValuesRecord(const UserValues& values) {
    // Serializes a local copy, which keeps the caller's const values out of the serializer's
    // reach.
    UserValues u = values;
    return writeRecord([&](Archive& ar) { serializeUserValuesRecord(u, ar); }).bytes;
}

void appendString(RecordBytes& b, const std::string& text) {
    // No terminator is stored; an empty text is four zero bytes and nothing else.
    b.u32(static_cast<uint32_t>(text.size()));
    b.bytes.insert(b.bytes.end(), text.begin(), text.end());
}

void appendUnisonRecord(RecordBytes& b) {
    b.u32(2).f32(1.1f).f32(0.3f).f32(0.9f).constant(1.2f).constant(0.8f);
}

void appendStringRecord(RecordBytes& b) {
    b.u32(3).f32(1.4f).f32(1.5f).f32(1.6f).constant(1.7f).constant(1.8f).constant(1.9f).f32(0.4f).f32(0.6f);
}

void appendHammerRecord(RecordBytes& b, uint32_t version, float strikePoint) {
    b.u32(version).f32(1.5f).f32(0.6f).f32(0.7f).f32(0.8f).f32(version >= 3 ? 1.1f : 0.2f);
    b.floats({1, 2, 3, 4, 5, 6, 7, 8});
    // The version gates add up: version 2 ends after the empty list, while version 5 passes all
    // three gates. A version 2 record therefore holds no strike point, and the argument is
    // ignored.
    if (version >= 2) {
        b.constant(2).constant(3).constant(4).constant(5);
        b.u32(1).u32(0);  // Profil Fine: empty list
    }
    if (version >= 3) {
        b.f32(strikePoint).constant(6);
    }
    if (version >= 5) {
        b.u32(1).i32(1).i32(1).f32(0.9f).f32(1.1f);
    }
}

void appendOutputRecord(RecordBytes& b) {
    b.u32(1).i32(3);          // output mode: sound recording
    b.u32(1).u32(5);          // microphone list of five
    for (int i = 0; i < 5; ++i) {
        // Only the last microphone is switched on and the first coordinate grows by 0.1 with the
        // index, so a shifted or reordered list can be told apart.
        b.u32(1).i32(i == 4 ? 1 : 0).floats({0.1f * static_cast<float>(i), 0.2f, 1.0f});
        b.floats({-1, -2, -3, -4, -5}).floats({0, 0.001f, 0, 0, 0});
    }
    b.i32(0).i32(1);          // level and delay compensation
    b.u32(1).floats({0.5f, -0.8f, 1.5f}).f32(18.0f).f32(15.0f);  // head
}

// The marker takes the place of the enabled flag and ends the record after 8 bytes; no names or
// tables may follow it.
void appendDefaultTuning(RecordBytes& b) { b.u32(1).i32(999999); }

void appendTuning(RecordBytes& b, uint32_t version) {
    // The version is a parameter so that a test can ask for a too-new record whose body is still
    // present.
    b.u32(version).i32(1);
    appendString(b, "pythagorean");
    // Twelve steps ending on 1200, matching the twelve entries of the key map below.
    b.floats({90, 204, 294, 408, 498, 612, 702, 792, 906, 996, 1110, 1200});
    b.u32(1).f32(432.0f).i32(62).i32(69).i32(12).ints({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1});
    appendString(b, "shifted");
}

// The half keeps each constant apart from its neighbours and from the fallback curves 0 and 1:
// field 6 holds 6.5 and field 11 holds 11.5, so curves read in the wrong order do not match.
float fieldCurveConstant(int field) { return static_cast<float>(field) + 0.5f; }

namespace {

void curveField(RecordBytes& b, int field) { b.constant(fieldCurveConstant(field)); }

void tuningField(RecordBytes& b, const StoredValues& s) {
    if (s.defaultTuning) {
        appendDefaultTuning(b);
    } else {
        appendTuning(b);
    }
}

}  // namespace

// The order of the calls is the byte order of the record, and each version test stands where its
// field sits. Moving a line or changing a gate changes the layout that the readers and the writer
// are checked against.
RecordBytes currentLayoutRecord(uint32_t v, const StoredValues& s) {
    RecordBytes b;
    b.u32(v);
    appendString(b, s.name);
    appendString(b, s.variant);
    appendString(b, s.label);
    b.f32(s.volume);
    curveField(b, 6);
    // An equality, not a minimum: version 12 alone carries this float and curve, and version 13
    // goes straight on to the level offset.
    if (v == 12) {
        b.f32(99.0f).constant(99.0f);  // read and dropped
    }
    b.i32(s.levelOffsetIndex).i32(s.actionNoisesSwitch);
    // Version 14 replaces the single linear gain with a level, a position and a curve, so the two
    // branches differ in length as well as meaning.
    if (v >= 14) {
        b.f32(s.damperNoise).f32(s.damperPosition);
        curveField(b, 11);
    } else {
        b.f32(s.damperGain);
    }
    b.f32(s.lastDamper);
    if (v >= 16) b.f32(s.mute);
    if (v >= 19) curveField(b, 14);
    b.f32(s.pedalNoise).f32(s.keyReleaseNoise).f32(s.dampingDuration);
    if (v >= 14) {
        curveField(b, 18);
        curveField(b, 19);
        curveField(b, 20);
    }
    b.f32(s.diapason).i32(s.temperament);
    tuningField(b, s);
    if (v >= 13) curveField(b, 24);
    b.f32(s.octaveStretching).f32(s.sympatheticResonance);
    if (v >= 15) curveField(b, 27);
    b.f32(s.character);
    curveField(b, 29);
    b.f32(s.pickupSymmetry);
    curveField(b, 31);
    b.f32(s.pickupDistance);
    if (v >= 13) curveField(b, 33);
    b.f32(s.dynamics).f32(s.quadraticEffect);
    curveField(b, 36);
    b.curve(3, {s.eqLowKey, s.eqHighKey}, {2.0f, -2.0f});     // 37 equalizer
    b.curve(3, {0.0f, 1.0f}, {0.1f, 0.9f});                   // 38 velocity
    if (v >= 14) {
        b.curve(3, {0.0f, 1.0f}, {0.5f, 0.75f});              // 39 note-off velocity
        b.curve(3, {0.0f, 0.5f, 1.0f}, {0.0f, 0.4f, 1.0f});   // 40 sustain velocity
    }
    b.f32(s.stringLength);
    if (v >= 14) curveField(b, 42);
    b.f32(s.pianoSize).i32(s.reverbSwitch).f32(s.reverbDuration).f32(s.reverbWeight);
    b.f32(s.roomDimensions).f32(s.soundSpeed);
    // The slot exists in each version of this layout. Before 14 it holds 77, a value the reader
    // must not hand on.
    b.f32(v >= 14 ? s.duplexScaleResonance : 77.0f);  // dropped before 14
    b.f32(s.lidPosition);
    appendUnisonRecord(b);
    appendStringRecord(b);
    // The hammer version is chosen apart from the outer version, so an old sub-record can sit
    // inside a new record.
    appendHammerRecord(b, s.hammerVersion, s.strikePoint);
    b.i32(s.tremoloSwitch).f32(s.tremoloRate).f32(s.tremoloDepth).i32(s.tremoloMonoSwitch).i32(s.tremoloSync);
    b.i32(s.limiterSwitch).f32(s.limiterSharpness).f32(s.limiterThreshold).f32(s.limiterGain);
    if (v >= 17) {
        b.i32(s.wahSwitch);
        // Only version 17 has this integer between switch and threshold. If it were not skipped,
        // the threshold would be read from its bytes and the rest would slip by four.
        if (v == 17) b.i32(55);  // read and dropped
        b.f32(s.wahThreshold);
    }
    if (v >= 18) b.f32(s.wahPedal).f32(s.wahMix).f32(s.wahRate).f32(s.wahDepth);
    appendOutputRecord(b);
    return b;
}

RecordBytes oldLayoutRecord(uint32_t v, const StoredValues& s) {
    return oldLayoutRecord(v, s, {s.eqLowKey, s.eqHighKey}, {2.0f, -2.0f});
}

RecordBytes oldLayoutRecord(uint32_t v, const StoredValues& s, std::initializer_list<float> eqKeys,
                            std::initializer_list<float> eqValues) {
    RecordBytes b;
    // The old layout has no identity strings; the volume follows the version directly.
    b.u32(v).f32(s.volume).i32(s.levelOffsetIndex);
    if (v >= 4) b.f32(s.pedalNoise).f32(s.keyReleaseNoise);
    if (v >= 9) b.f32(s.dampingDuration);
    b.f32(s.diapason).i32(s.temperament);
    if (v >= 8) tuningField(b, s);
    b.f32(s.octaveStretching).f32(s.sympatheticResonance).f32(s.character);
    b.f32(s.dynamics).f32(s.quadraticEffect);
    // Keys and values are separate vectors here, so their counts can disagree, which a test uses.
    b.floats(eqKeys).floats(eqValues);
    b.f32(s.stringLength);
    b.f32(s.reverbDuration).f32(s.reverbWeight).f32(s.roomDimensions);
    if (v >= 7) b.f32(88.0f);  // dropped, in place of Sound Speed
    // Unlike the 88 above, which starts at version 7, this dropped float is in each old version.
    // The reader has to step over it even where the lid position is absent.
    b.f32(77.0f);              // dropped, in place of Duplex Scale Resonance
    if (v >= 6) b.f32(s.lidPosition);
    appendUnisonRecord(b);
    appendStringRecord(b);
    appendHammerRecord(b, s.hammerVersion, s.strikePoint);
    return b;
}

}  // namespace qndl::test
