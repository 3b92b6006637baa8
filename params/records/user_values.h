// SPDX-License-Identifier: GPL-3.0-or-later
// Every user-set sound parameter of a preset: scalars, per-note curves,
// profiles, the tuning, the microphones and the values the archive does not
// store (the second random range, the control notes, the velocity law).
#pragma once

#include "params/records/auto_randomize_range.h"
#include "params/sync/guard_word.h"
#include "params/records/instrument_id.h"
#include "params/records/interpolated_data.h"
#include "params/records/mic_settings.h"
#include "params/records/note_profile.h"
#include "params/records/temperaments.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qndl {

struct InstrumentData;

// Markers of values that only the instrument can supply.
constexpr float kStrikePointUnset = -100000.0f;
constexpr float kDuplexScaleResonanceUnset = -1.0f;
constexpr float kDamperPositionFromInstrument = 0.0f;
// The strike point a completed preset gets; its Fine curve then carries the
// instrument's strike point curve divided by it.
constexpr float kCompletedStrikePoint = 0.125f;
constexpr size_t kSpectrumProfileSize = 8;

// UserValues::validate codes (0: consistent).
enum : int {
    kUserValuesOk = 0,
    kUserValuesBadSpectrumProfile = 20001,  // Profile (id 23) not exactly 8 values
    kUserValuesBadGuard = 20002,
    kUserValuesBadDiapason = 20003,         // outside (1, 1000) Hz
    kUserValuesBadTemperament = 20004,      // outside 0..6
    kUserValuesBadMicrotonalTables = 20005,
    kUserValuesBadSoundSpeed = 20006,       // outside 20..4000 m/s
    kUserValuesBadOutputMode = 20007,       // outside 1..4
    kUserValuesBadCurve = 20008,            // a curve that cannot be evaluated
    kUserValuesBadMicList = 20009,          // not 5 mics of 3 coordinates, 5 levels, 5 delays
    kUserValuesBadHead = 20010,             // head position not 3 values
    kUserValuesBadNoteProfiles = 20011,     // a Profil Fine spectrum that cannot be evaluated
    kUserValuesBadRandomRange = 20012,      // strike range not multiplicative, sample range not additive
    kUserValuesBadNumber = 20013,           // a value that is not a finite number
};

struct UserValues {
    GuardWord<0x75736572u, 0x2d757372u> firstGuard;

    InstrumentId instrument;

    float volume;                          // 6, dB
    InterpolatedData volumeFine;           // 7, dB offset per note
    int32_t levelOffsetIndex;              // selects the instrument's output-level offset
    int32_t actionNoisesSwitch;            // 55
    float damperNoise;                     // 56, dB
    float damperPosition;                  // 58, 0 = the instrument's curve
    InterpolatedData damperPositionFine;   // 59
    float lastDamper;                      // 60, -1 = the instrument's default
    float mute;                            // 61
    InterpolatedData muteFine;             // 62
    float pedalNoise;                      // 63, dB
    float keyReleaseNoise;                 // 64, dB
    float dampingDuration;                 // 66
    InterpolatedData feltDamperNoiseFine;  // 57, dB offset
    InterpolatedData keyReleaseNoiseFine;  // 65, dB offset
    InterpolatedData dampingDurationFine;  // 67
    float diapason;                        // 8, Hz
    int32_t temperament;                   // 9, 0..6
    MicrotonalTuning microtonalTuning;     // 10 (enabled) and the tables
    InterpolatedData detune;               // 11, cents over key
    float octaveStretching;                // 12
    float sympatheticResonance;            // 46
    InterpolatedData noteResonance;        // 47
    float character;                       // 29
    InterpolatedData characterFine;        // 30
    float pickupSymmetry;                  // 31
    InterpolatedData pickupSymmetryFine;   // 32
    float pickupDistance;                  // 33
    InterpolatedData pickupDistanceFine;   // 34
    float dynamics;                        // 51, dB
    float quadraticEffect;                 // 49
    InterpolatedData quadraticEffectFine;  // 50
    InterpolatedData equalizer;            // 100, dB over Hz
    InterpolatedData velocity;             // 101
    InterpolatedData noteOffVelocity;      // 102
    InterpolatedData sustainVelocity;      // 103
    float stringLength;                    // 44
    InterpolatedData stringsLengthFine;    // 45
    float pianoSize;                       // 52
    int32_t reverbSwitch;                  // 68
    float reverbDuration;                  // 69, s
    float reverbWeight;                    // 70, dB
    float roomDimensions;                  // 71, m
    float soundSpeed;                      // 53, m/s
    float duplexScaleResonance;            // 48, -1 = from the instrument
    float lidPosition;                     // 54, 0 closed .. 1 open

    // Unison group.
    float unisonWidth;                     // 13
    float unisonExtra;                     // group 7, no parameter id
    float directSoundDuration;             // 15
    InterpolatedData unisonFine;           // 14
    InterpolatedData directSoundFine;      // 16

    // String group.
    float impedance;                       // 38
    float cutoff;                          // 40
    float qFactor;                         // 42
    InterpolatedData impedanceFine;        // 39
    InterpolatedData cutoffFreqFine;       // 41
    InterpolatedData qFactorFine;          // 43
    float clavinetLowMic;                  // 35
    float clavinetHighMic;                 // 36

    // Hammer group.
    float hammerNoise;                     // 25
    float hammerHardnessPiano;             // 17
    float hammerHardnessMezzo;             // 19
    float hammerHardnessForte;             // 21
    float softLevel;                       // 37
    std::vector<float> spectrumProfile;    // 23, exactly 8 values, dB
    InterpolatedData hammerNoiseFine;          // 26
    InterpolatedData hammerHardnessPianoFine;  // 18
    InterpolatedData hammerHardnessMezzoFine;  // 20
    InterpolatedData hammerHardnessForteFine;  // 22
    ProfilData profilFine;                 // 24
    float strikePoint;                     // 27, kStrikePointUnset until completed
    InterpolatedData strikePointFine;      // 28
    AutoRandomizeRange strikePointRandomRange;  // multiplicative

    // Effects.
    int32_t tremoloSwitch;                 // 72
    float tremoloRate;                     // 74
    float tremoloDepth;                    // 73, dB
    int32_t tremoloMonoSwitch;             // 75
    int32_t tremoloSync;                   // 76, 0..24
    int32_t limiterSwitch;                 // 83
    float limiterSharpness;                // 84
    float limiterThreshold;                // 85
    float limiterGain;                     // 86
    int32_t wahSwitch;                     // 77
    float wahThreshold;                    // 80, dB, 0 = off
    float wahPedal;                        // 79
    float wahMix;                          // 78
    float wahRate;                         // 81
    float wahDepth;                        // 82

    // Output.
    int32_t outputMode;                    // 87: 1 stereo, 2 mono, 3 microphones, 4 binaural
    std::vector<MicSettings> mics;         // 88, five microphones
    int32_t micLevelCompensation;          // 89
    int32_t micDelayCompensation;          // 90
    std::vector<float> head;               // 97, x, y, z
    float headDiameter;                    // 98, cm
    float headAngle;                       // 99, degrees

    // Not stored in preset files.
    AutoRandomizeRange sampleGainRandomRange;  // additive
    std::vector<float> controlNotes;       // note keys shared by the note-edit pairs
    int32_t velocityLaw;                   // not 0: exponential velocity law

    bool defaultsPending;                  // instrument defaults still to fill in

    GuardWord<0x76616c73u, 0x2d76616cu> lastGuard;

    // A new record: no instrument, the default of every value, the unset
    // markers in the values the instrument supplies, defaultsPending set.
    UserValues();
    UserValues(const UserValues&) = default;
    // Copies every value, curve, vector and list; the guard words stay.
    UserValues& operator=(const UserValues&) = default;

    // Resets every field to the new-record state (guard words untouched).
    void setDefaults();

    // 0 when the values are consistent, else one of the codes above.
    static int validate(const UserValues& values);
    // Validates and reports a non-zero code as a warning naming the source.
    static void check(const UserValues& values, const char* sourceName);
    // While defaultsPending is set, fills the unset values from the
    // instrument and clears the flag. A record without pending defaults, or
    // a null instrument, is left alone.
    static void applyInstrumentDefaults(UserValues& values, const InstrumentData* data);

    // The field of parameter id, null when id is not of that storage.
    // floatSlot: the float values; intSlot: ints and switches (id 10 is the
    // tuning's enabled word); curveSlot: the per-note and response curves;
    // floatVectorSlot: 23 (Profile) and 97 (Head).
    float* floatSlot(unsigned id);
    int32_t* intSlot(unsigned id);
    InterpolatedData* curveSlot(unsigned id);
    std::vector<float>* floatVectorSlot(unsigned id);
    const float* floatSlot(unsigned id) const;
    const int32_t* intSlot(unsigned id) const;
    const InterpolatedData* curveSlot(unsigned id) const;
    const std::vector<float>* floatVectorSlot(unsigned id) const;
};

}  // namespace qndl
