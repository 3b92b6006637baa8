// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument-wide parts of a model: per-key inharmonicity, note
// spectrum profiles and the shared note parameters.
#include "model/instrument_checks.h"
#include "model/piano_model.h"

#include "bas/notices.h"
#include "params/engine/engine_settings.h"
#include "params/engine/param_set.h"
#include "params/records/instrument_data.h"
#include "params/records/user_values.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace qndl {

namespace {
// Brings the instrument-wide parts of a model up to date from a prepared parameter set. The
// inharmonicity and profile updates first store their inputs in change-tracking values, then renew
// their own stamp only if one of them calls for it. The profile update also depends on the model's
// tuning and note pitches, so these must be current before it runs, and it writes its results into
// the notes. The shared note parameters are copied on each call, with neutral values where
// instrument data has the wrong shape.
inline constexpr const char* kAssertSource = "frrbmp";
// Note profiles are kept within this many dB either way.
constexpr float kMaxProfileDb = 192.0f;
}  // namespace

void Inharmonicite::update(const Param& set) {
    QNDL_SPEC_ASSERT(kAssertSource, 47, inharmonicityCents.size() == kModelKeyCount);
    bool changed = false;
    for (int key = 0; key < kModelKeyCount; ++key) {
        const auto note = static_cast<float>(key);
        inharmonicityCents[key].set(set.inharmonicityCentsAt(note));
        inharmonicityCoefficient[key].set(set.inharmonicityAt(note));
        inharmonicityTable[key].set(set.inharmonicityTableAt(note));
        // The values are stored for every key, but once one change is found the short circuit
        // skips the remaining checks.
        changed = changed || needsUpdateFrom(inharmonicityCents[key]) ||
                  needsUpdateFrom(inharmonicityCoefficient[key]) || needsUpdateFrom(inharmonicityTable[key]);
    }
    if (changed) {
        // One stamp covers the whole keyboard, so a change in a single key renews it for all keys.
        renewStamp();
    }
}

void NotesProfiles::update(const Param& set, PianoModel& model) {
    const InstrumentData* data = set.instrumentData();
    QNDL_ASSERT(data != nullptr);
    const UserValues& user = set.userValues();
    // All three inputs are stored before the test below, which would otherwise compare against the
    // values of the previous call.
    instrumentProfiles.set(data->noteProfiles);
    userProfiles.set(user.profilFine);
    spectrumProfile.set(user.spectrumProfile);
    // Tuning counts as an input because the profiles are interpolated at the notes' pitches.
    if (!needsUpdateFrom(instrumentProfiles) && !needsUpdateFrom(userProfiles) && !needsUpdateFrom(spectrumProfile) &&
        !needsUpdateFrom(model.tuning)) {
        return;
    }
    renewStamp();
    std::vector<float> pitches;
    pitches.reserve(model.notes.size());
    for (const NoteModel& note : model.notes) {
        pitches.push_back(note.pitch);
    }
    std::vector<std::vector<float>> profiles(model.notes.size());
    // Both calls work on the same vectors, and profile i belongs to note i because pitches keeps
    // the order of model.notes.
    interpolateNoteProfiles(instrumentProfiles.value(), pitches, profiles);
    interpolateNoteProfiles(userProfiles.value(), pitches, profiles);
    const std::vector<float>& spectrum = spectrumProfile.value();
    for (size_t i = 0; i < profiles.size(); ++i) {
        std::vector<float>& p = profiles[i];
        // A profile of 3 values with a spectrum of 5 is padded with two entries of 0 dB before the
        // sum; a profile longer than the spectrum keeps its tail unchanged.
        if (p.size() < spectrum.size()) {
            p.resize(spectrum.size(), 0.0f);
        }
        for (size_t k = 0; k < spectrum.size(); ++k) {
            p[k] += spectrum[k];
        }
        for (float& db : p) {
            // Limits the sum, not the single parts: 150 dB plus 60 dB gives 192, not 210.
            db = std::clamp(db, -kMaxProfileDb, kMaxProfileDb);
        }
        model.notes[i].noteProfile = std::move(p);
    }
}

// Needs a set with instrument data. The recording is kept by pointer and not copied, so it must
// stay alive as long as these parameters use it.
void SharedNoteParams::update(const Param& set, const SampleBuffer* recording) {
    const InstrumentData* dp = set.instrumentData();
    QNDL_ASSERT(dp != nullptr);
    const InstrumentData& d = *dp;
    const InstrumentExtras& e = d.instrumentExtras;
    const UserValues& user = set.userValues();
    const auto entry = [&](const std::vector<float>& v, size_t i, InstrumentFault fault, const char* what) {
        return instrumentEntry(v, i, 0.0f, fault, d, what);
    };

    isModelTypeOne = d.modelMode == 1;
    isModelTypeThree = d.modelMode == 3;
    attackGainVelocityWeight = d.attackGainVelocityWeight;
    dynamicsDb = user.dynamics;
    decayVelocityFactor = d.decayVelocityFactor;
    lossCurves.set(d.instrumentCurveSet.surface);
    maxPartialFrequency = d.maxModeFrequency;
    phantomFrequencyLimit = d.phantomFrequencyLimit;
    amplitudeNorm = d.amplitudeNorm;
    unisonDetuneVelocityFactor = d.unisonDetuneVelocityFactor;
    dynamicsRatio = d.dynamicsRatio;
    // The size must be exactly 4: a longer polynomial is replaced too, unlike the vectors read
    // through entry, where extra values do no harm.
    if (e.releaseTimePolynomial.size() == 4) {
        releaseTimePolynomial = e.releaseTimePolynomial;
    } else {
        reportInstrumentFault(InstrumentFault::kReleaseTimePolynomial, d,
                              "the release-time polynomial does not hold 4 values");
        releaseTimePolynomial.assign(4, 0.0f);
    }
    // A soft level of 0 leaves the gain at 1, 0.5 gives 0.6 and 1 gives 0.2.
    softPedalGainFactor = 1.0f - 0.8f * user.softLevel;
    filterFactor = d.filterFactor;
    cutoffFactor = d.cutoffFactor;
    secondShelfCorner = d.secondShelfCorner;
    strikePointWeights = d.strikePointWeights;
    const std::complex<float> coefficient(d.complexCoefficient[0], d.complexCoefficient[1]);
    // The stored pair is a real and an imaginary part, split here into magnitude and angle in
    // radians: (0, 0.5) gives a gain of 0.5 and a phase of pi/2.
    softPedalThirdStringGain = std::abs(coefficient);
    softPedalThirdStringPhase = std::arg(coefficient);
    softPedalAttackGain = d.softPedalAttackGain;
    softPedalPartialLevels = d.softPedalPartialLevels;
    lowPassFactor = d.lowPassFactor;
    const char* resonanceFault = "a resonance vector holds fewer than 2 values";
    // Index 1 is the second value of each vector. All three share one fault kind, so several short
    // vectors give a single warning, and each missing value becomes 0.
    softPedalResonanceGainDb = entry(d.resonanceGainsDb, 1, InstrumentFault::kResonanceVectors, resonanceFault);
    softPedalResonanceFrequency = entry(d.resonanceFrequencies, 1, InstrumentFault::kResonanceVectors, resonanceFault);
    softPedalResonanceWidth = entry(d.resonanceWidths, 1, InstrumentFault::kResonanceVectors, resonanceFault);
    exponentialVelocityLaw = user.velocityLaw;
    restrikeFadeDepth = d.restrikeFadeDepth;
    restrikeInfluence = d.restrikeInfluence;
    releaseSoundFrequencyScale = d.releaseSoundFrequencyScale;
    releaseSoundTime = d.releaseSoundTime;
    releaseSoundExtra = d.releaseSoundExtra;
    const char* pairFault = "the nonlinearity pair holds fewer than 2 values";
    // Drops any fraction towards zero, so 1.7 becomes 1; a missing entry gives 0.
    nonlinearityMode = std::trunc(entry(d.nonlinearityPair, 0, InstrumentFault::kNonlinearityPair, pairFault));
    waveshaperRatio = entry(d.nonlinearityPair, 1, InstrumentFault::kNonlinearityPair, pairFault);
    velocityCurve = d.velocityCurve;
    pickupNonlinearityScale = d.pickupNonlinearityScale;
    mainBankLevel = 1.0f;
    if (isModelTypeThree) {
        const float h = user.clavinetHighMic;
        const float l = user.clavinetLowMic;
        // Root mean square of the two microphone levels: 1 and 1 give 1, 1 and 0 give about 0.707,
        // and two zeros silence the level. Other model types keep the 1 set above.
        mainBankLevel = std::sqrt((h * h + l * l) * 0.5f);
    }
    randomDetuneAmount = d.randomDetuneAmount;
    // The scalar counts only when its flag is set; otherwise the phase amount is 0 whatever the
    // scalar holds.
    randomPhaseAmount = d.noteStringCounts.useScalar3 != 0 ? d.noteStringCounts.scalar3 : 0.0f;
    strikePointRandomRange = user.strikePointRandomRange;
    sampleGainRandomRange = user.sampleGainRandomRange;
    engineBlockLength = set.engineSettings().blockSize;
    sharedRecording = recording;
}

}  // namespace qndl
