// SPDX-License-Identifier: GPL-3.0-or-later
// Instrument model records: the model of one instrument (`PianoModel`),
// its notes (`NoteModel`), the instrument-wide note parameters
// (`SharedNoteParams`) and the stamped model parts (`Inharmonicite`,
// `FrequencesInharmonicite`, `NotesProfiles`, `ModeleLoiTable`,
// `ModeleEPTrans`, `ModeleFDP`).
//
// Units: frequencies in Hz, decay rates in 1/s, phases in radians, times in
// seconds, pitches and keys as (fractional) MIDI notes, cents where named.
//
// Threads: model-update; audio (no lock, no allocation)
// A model is written only while it is the spare one; the audio thread reads
// the current model after the swap.
//
// The model builder fills a model from a parameter set; parts recompute
// only what changed since their last build (model/time_stamped.h):
//   PianoModel model;                       // no notes, every stamp 0
//   model.inharmonicityTables.update(set);  // ... the builder's steps
//   for (const NoteModel& n : model.notes) play(n.frequency.value());
#pragma once

#include "model/time_stamped.h"
#include "params/records/auto_randomize_range.h"
#include "params/records/interpolated_data.h"
#include "synth/room/mic_path_table.h"

#include <array>
#include <complex>
#include <string>
#include <utility>
#include <vector>

namespace qndl {

class Param;
class PianoModel;
struct NoteModel;
struct SampleBuffer;

// MIDI notes addressed by the per-key tables.
inline constexpr int kModelKeyCount = 128;

// The attack recordings of a sample set as (MIDI key, buffer), ascending.
using AttackRecordings = std::vector<std::pair<int, const SampleBuffer*>>;

// A dense matrix of floats: one row per unison string, one column per
// partial, row-major (values[row * columns + column]).
struct ModeMatrix {
    std::vector<float> values;
    int columns = 0;
    int rows = 0;

    void resize(int newRows, int newColumns) {
        rows = newRows;
        columns = newColumns;
        values.assign(static_cast<size_t>(newRows) * static_cast<size_t>(newColumns), 0.0f);
    }
    bool empty() const noexcept { return values.empty(); }
    float& at(int row, int column) noexcept { return values[static_cast<size_t>(row) * columns + column]; }
    float at(int row, int column) const noexcept { return values[static_cast<size_t>(row) * columns + column]; }
};

// Per-key inharmonicity: cents, the coefficient B and the instrument's
// table value, 128 stamped values each, indexed by MIDI note. Construction
// stores 0 into every value, note by note (cents, coefficient, table).
class Inharmonicite : public AbstractTimeStamped {
public:
    Inharmonicite();

    // Stores the three tables from the parameter set and recomputes when
    // one value changed.
    void update(const Param& set);

    std::vector<StampedFloat> inharmonicityCents;
    std::vector<StampedFloat> inharmonicityCoefficient;
    std::vector<StampedFloat> inharmonicityTable;
};

// The tuning part: tuning inputs, the fitted tuning curve and the
// temperament tables. Its update also lays out the note list.
class FrequencesInharmonicite : public AbstractTimeStamped {
public:
    FrequencesInharmonicite();

    // Stores the tuning inputs, refits the curve when needed and lays out
    // the model's notes with their frequencies.
    void update(const Param& set, PianoModel& model);

    StampedFloat referenceFrequency;
    StampedFloat instrumentReferenceFrequency;
    StampedFloat octaveStretching;
    StampedFloat tuningPartial;
    StampedUnsigned temperament;
    StampedInt lowestNote;
    StampedInt highestNote;
    StampedBool microtonal;
    StampedFloats scaleSteps;
    StampedInt referenceDegree;
    StampedCurve detune;
    StampedBool customMapping;
    // Fitted fundamental per MIDI note (128 entries after the first fit),
    // anchored at 440 Hz at note 69.
    std::vector<float> fittedFrequencies;
    // Cents of degrees 1..11 above the first degree, then 1200, per temperament.
    std::array<std::vector<float>, 7> temperamentTables;
};

// Note spectrum profiles: the instrument's and the user's, and the
// instrument-wide spectrum profile (dB).
class NotesProfiles : public AbstractTimeStamped {
public:
    // Stores the profiles and writes every note's noteProfile when needed.
    void update(const Param& set, PianoModel& model);

    StampedProfiles instrumentProfiles;
    StampedProfiles userProfiles;
    StampedFloats spectrumProfile;
};

// The bridge of a note's string.
class ModeleLoiTable : public AbstractTimeStamped {
public:
    // The complex impedance at partial frequency f of a note of frequency
    // f0 and base frequency f1 with string loss L (dB); false when the
    // bridge cannot be evaluated (model/modal_solver.h).
    [[nodiscard]] bool bridgeImpedance(double f0, double f1, double f, double lossDb,
                                       std::complex<double>& z) const;

    StampedFloat impedance;
    StampedFloat cutoffFrequency;
    StampedFloat qFactor;
    StampedCurve phaseCurve;
    StampedFloats resonanceFrequencies;
    StampedFloats resonanceGains;
};

// Linear amplitude per partial of a note.
class ModeleEPTrans : public AbstractTimeStamped {
public:
    // The instrument's spectrum for the note's key, shaped by equaliser,
    // lid, note profile and character (and the pickups of model type 3);
    // a new stamp when it changed.
    void update(const Param& set, const NoteModel& note);

    std::vector<float> amplitudes;
};

// Modal data of a note's unison strings: frequency (Hz), decay (1/s),
// amplitude (linear) and phase (radians) per string and partial, and the
// stamped inputs of the modal computation.
class ModeleFDP : public AbstractTimeStamped {
public:
    // Stores the instrument's modal inputs and recomputes the matrices when
    // an input of the note changed. A note whose modes cannot be computed
    // keeps its rows and no partial, with a warning.
    void update(const Param& set, NoteModel& note);

    ModeMatrix frequencies;
    ModeMatrix decays;
    ModeMatrix amplitudes;
    ModeMatrix phases;
    StampedFloat maxModeFrequency;
    StampedFloat slowModeDecayRatio;
    StampedFloat couplingRandomDepth;
    StampedBool randomPhaseMode;
    StampedFloat directSoundDuration;
    StampedFloat detuneExponent;
    StampedFloat bumpFrequency;
    StampedFloat bumpBandwidth;
    StampedFloat bumpGainDb;
    StampedFloats partialRatios;
};

// Instrument-wide values that every note of the model reads.
struct SharedNoteParams {
    // The amplitude gain of velocity v (0..1), at most 1.
    float velocityGain(float v) const noexcept;

    // Fills every field from the parameter set; the recording of kind 1 (or
    // null) becomes sharedRecording.
    void update(const Param& set, const SampleBuffer* recording);

    bool isModelTypeOne = false;
    bool isModelTypeThree = false;
    float attackGainVelocityWeight = 0.0f;
    float dynamicsDb = 0.0f;
    float decayVelocityFactor = 0.0f;
    StampedSurface lossCurves;
    float maxPartialFrequency = 0.0f;
    float phantomFrequencyLimit = 0.0f;
    float amplitudeNorm = 0.0f;
    float unisonDetuneVelocityFactor = 0.0f;
    float dynamicsRatio = 0.0f;
    std::vector<float> releaseTimePolynomial = std::vector<float>(4, 0.0f);
    float softPedalGainFactor = 0.0f;
    float filterFactor = 0.0f;
    float cutoffFactor = 0.0f;
    float secondShelfCorner = 0.0f;
    std::vector<float> strikePointWeights;
    float softPedalThirdStringGain = 0.0f;
    float softPedalThirdStringPhase = 0.0f;
    float softPedalAttackGain = 0.0f;
    std::vector<float> softPedalPartialLevels;
    float lowPassFactor = 0.0f;
    float softPedalResonanceGainDb = 0.0f;
    float softPedalResonanceFrequency = 0.0f;
    float softPedalResonanceWidth = 0.0f;
    int exponentialVelocityLaw = 0;
    float restrikeFadeDepth = 0.0f;
    float restrikeInfluence = 0.0f;
    float releaseSoundFrequencyScale = 0.0f;
    float releaseSoundTime = 0.0f;
    float releaseSoundExtra = 0.0f;
    float nonlinearityMode = 0.0f;
    float waveshaperRatio = 0.0f;
    InterpolatedData velocityCurve;
    float pickupNonlinearityScale = 0.0f;
    float mainBankLevel = 0.0f;
    float randomDetuneAmount = 0.0f;
    float randomPhaseAmount = 0.0f;
    AutoRandomizeRange strikePointRandomRange;
    AutoRandomizeRange sampleGainRandomRange;
    float meanMicDistance = 0.0f;
    int engineBlockLength = 0;
    const SampleBuffer* sharedRecording = nullptr;
};

// One playable note. Plain numbers are set by the first update; stamped
// values start with stamp 0.
struct NoteModel {
    // Fills the note's physical data and its modes from the parameter set;
    // the note's key must lie in 12..108 and its tuning and profile be set.
    void update(const Param& set, const AttackRecordings& recordings);
    // The slope of the user equaliser over the note's harmonics (dB/Hz).
    void computeEqualizerSlope(const Param& set);

    int index = -1;
    int key = -1;
    float scalePosition = 0.0f;
    float pitch = 0.0f;
    StampedFloat inharmonicity;
    StampedFloat inharmonicityTableValue;
    float baseFrequency = 0.0f;
    StampedFloat frequency;
    StampedFloat engineRate;
    float modelStrikePoint = 0.0f;
    float strikePointFine = 0.0f;
    StampedFloat envelopeLevel;
    StampedFloat envelopeSlope;
    StampedUnsigned stringCount;
    StampedFloats unisonDetune;
    StampedFloat unisonInharmonicitySpread;
    StampedFloat decayIncreasePercent;
    StampedFloat volumeGain;
    StampedFloats hammerSpectrumOffsets;
    StampedFloats outputFilterCorners;
    float equalizerSlope = 0.0f;
    std::vector<float> partialLevelsSoft;
    std::vector<float> partialLevelsHard;
    std::vector<float> extraPartialRatios;
    std::vector<float> extraPartialLevelsSoft;
    std::vector<float> extraPartialLevelsHard;
    float pickupDistance = 0.0f;
    StampedBool hasModelTypeOne;
    StampedFloat pickupSymmetry;
    ModeleLoiTable bridge;
    ModeleEPTrans partialSpectrum;
    ModeleFDP modes;
    std::vector<float> noteProfile;
    std::array<float, 2> attackSampleWeights{};
    std::array<const SampleBuffer*, 2> attackSamples{};
    float attackSampleGain = 0.0f;
    float directSplitExponent = 0.0f;
    std::vector<float> hardnessVelocities;
    std::vector<float> hardnessValues;
    float dampingDuration = 0.0f;
    float maxNoteDuration = 0.0f;
    float releaseDampingScale = 0.0f;
    float damperPosition = 0.0f;
    float releaseDampingCutoff = 0.0f;
    float damperNoiseGain = 0.0f;
    float feltNoiseKnee = 0.0f;
    float feltNoiseShelfGain = 0.0f;
    float feltNoiseShelfCorner = 0.0f;
    float pitchGlideAmount = 0.0f;
    float pitchGlideTime = 0.0f;
    float releasePitchRatio = 0.0f;
    float hammerSlopeFloor = 0.0f;
    float fadeInPeriodsSoft = 0.0f;
    float fadeInPeriodsHard = 0.0f;
    float quadraticEffect = 0.0f;
    std::vector<float> outputSendWeights;
    float resonanceSendGain = 0.0f;
    float sympatheticSendGain = 0.0f;
    float keyReleaseSampleGain = 0.0f;
    bool hasDamper = false;
    // The model's shared record for notes inside the parameter set's note
    // range, else null.
    const SharedNoteParams* sharedParams = nullptr;
};

// The resonators of the sympathetic-resonance bank.
struct ResonanceData {
    std::vector<float> resonatorFrequencies;  // Hz
    std::vector<float> resonatorInputGains;
    std::vector<float> resonatorDampedDecays;           // 1/s, damper down
    std::vector<float> resonatorFreeDecays;             // 1/s, string free
    std::vector<std::vector<unsigned>> noteResonators;  // per note record
    std::vector<unsigned> resonatorNoteCounts;
    // Resonators from this index on are duplex resonators.
    unsigned firstAlwaysFreeResonator = 0;
};

// One instrument model. The engine front keeps two: the current one, read
// by the engine, and the spare one, being built.
class PianoModel {
public:
    PianoModel() = default;
    PianoModel(const PianoModel&) = delete;
    PianoModel& operator=(const PianoModel&) = delete;

    std::vector<NoteModel> notes;  // ascending pitch
    SharedNoteParams shared;
    Inharmonicite inharmonicityTables;
    FrequencesInharmonicite tuning;
    NotesProfiles profiles;
    ResonanceData resonanceData;
    int scaleSize = 0;       // scale degrees per period
    int notesBelowBase = 0;  // notes of the list below scale degree 0
    MicPathTable micPaths;
    std::string instrumentName;
    int instrumentCode = -1;  // the instrument data's category code
};

}  // namespace qndl
