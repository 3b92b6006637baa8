// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/tuning_fit.h"

#include "bas/math_utils.h"
#include "bas/notices.h"
#include "model/instrument_checks.h"
#include "model/model_matrix.h"
#include "model/note_list.h"
#include "model/piano_model.h"
#include "params/engine/param_set.h"
#include "params/records/instrument_data.h"
#include "params/records/temperaments.h"
#include "params/records/user_values.h"

#include <cmath>

namespace qndl {

namespace {

inline constexpr const char* kAssertSource = "frrbmp";
// Bound on the norm of L x - b. Interval rows are in octaves, so 1e-6 there is 0.0012 cents.
constexpr double kMaxResidual = 1e-6;
// Entry a - 1 is 12 x log2(a) rounded: partial 3 lies 19.02 semitones up and gives 19.
constexpr int kSemitonesByPartial[12] = {0, 12, 19, 24, 28, 31, 34, 36, 38, 40, 42, 43};

}  // namespace

int tuningIntervalSemitones(int partial) {
    QNDL_ASSERT(partial >= 1 && partial <= 12);
    return kSemitonesByPartial[partial - 1];
}

// Minimises the roughness of log2(frequency) over the 99 notes under exact linear constraints,
// using one Lagrange multiplier per constraint. The unknowns are ordered as notes, anchor
// multiplier, then one multiplier per interval pair.
void fitTuningCurve(FrequencesInharmonicite& tuning, const Inharmonicite& inharmonicity) {
    // A partial the fit cannot use (a = 1 gives no constraint and a singular
    // system) fits octaves; the instrument data are at fault.
    int a = std::isfinite(tuning.tuningPartial.value()) ? static_cast<int>(tuning.tuningPartial.value()) : 0;
    if (a < 2 || a > 12) {
        a = 2;
    }
    const int k = tuningIntervalSemitones(a);
    // Equals (a * a - 1) / 1200, which turns inharmonicity cents into the octaves by which partial
    // a runs sharp of the first partial: 0.0025 for a = 2.
    const float w = 1.0f / (1200.0f / static_cast<float>(a * a - 1));
    constexpr int n99 = kFitNoteCount;

    ModelMatrix d2(n99 - 2, n99), d3(n99 - 3, n99), tmp(n99, n99), A(n99, n99);
    // A row is zero when three neighbouring notes are evenly spaced in log frequency; the third
    // differences below are zero on any quadratic.
    for (int i = 0; i < n99 - 2; ++i) {
        d2(i, i) = -1.0;
        d2(i, i + 1) = 2.0;
        d2(i, i + 2) = -1.0;
    }
    for (int i = 0; i < n99 - 3; ++i) {
        d3(i, i) = 1.0;
        d3(i, i + 1) = -3.0;
        d3(i, i + 2) = 3.0;
        d3(i, i + 3) = -1.0;
    }
    checkMatrixFinite(tmp, "tmp-0");
    checkMatrixFinite(A, "A-0");
    checkMatrixFinite(d2, "A1");
    checkMatrixFinite(d3, "A2");
    gramMatrix(d2, tmp);
    checkMatrixFinite(tmp, "tmp-1");
    // tmp is reused for the second Gram product, so the first must be in A before then.
    gmm::copy(gmm::scaled(tmp, 1.0), A);
    checkMatrixFinite(A, "A-1");
    gramMatrix(d3, tmp);
    checkMatrixFinite(d3, "A2-1");
    gmm::add(gmm::scaled(tmp, kThirdDifferenceWeight), A);
    checkMatrixFinite(A, "A-2");

    // For octaves k = 12, giving 87 pairs and 99 + 1 + 87 = 187 rows.
    const int pairs = n99 - k;
    const int size = n99 + 1 + pairs;
    ModelMatrix L(size, size);
    for (int r = 0; r < n99; ++r) {
        for (int c = 0; c < n99; ++c) {
            L(r, c) = A(r, c);
        }
    }
    const int anchor = kFitAnchorNote - kFitFirstNote;
    // Pins x[58], MIDI note 69, to log2(440). The other rows see only differences between notes,
    // so without this one any constant could be added to x and the system would be singular.
    L(anchor, n99) = L(n99, anchor) = 1.0;
    std::vector<double> b(size, 0.0), x(size, 0.0), lx(size, 0.0);
    b[n99] = std::log2(440.0);
    const double stretch = tuning.octaveStretching.value();
    // Each pair demands x[m + k] - x[m] = log2(a) + stretch x cents x w. With a = 2, stretching 1
    // and 0.4 cents at the lower note, the interval is 1.001 octaves.
    for (int m = 0; m < pairs; ++m) {
        L(m, n99 + 1 + m) = L(n99 + 1 + m, m) = -1.0;
        L(m + k, n99 + 1 + m) = L(n99 + 1 + m, m + k) = 1.0;
        b[n99 + 1 + m] = std::log2(static_cast<double>(a)) +
                         inharmonicity.inharmonicityCents[kFitFirstNote + m].value() * stretch * w;
    }
    runMatrixAlgebra([&] {
        gmm::lu_solve(L, x, b);
        gmm::mult(L, x, lx);
    });
    QNDL_SPEC_ASSERT(kAssertSource, 236, euclideanDistance(lx, b) <= kMaxResidual);

    tuning.fittedFrequencies.assign(kModelKeyCount, 0.0f);
    for (int i = 0; i < n99; ++i) {
        tuning.fittedFrequencies[kFitFirstNote + i] = static_cast<float>(std::exp2(x[i]));
    }
}

// Stores all inputs of a stage before testing their stamps, and renews this part's own stamp last.
// The inharmonicity tables must already be up to date for this build.
void FrequencesInharmonicite::update(const Param& set, PianoModel& model) {
    const InstrumentData* data = set.instrumentData();
    QNDL_ASSERT(data != nullptr);
    const UserValues& user = set.userValues();
    const MicrotonalTuning& micro = user.microtonalTuning;
    const bool mapped = micro.enabled != 0 && !micro.keyboardMapping.isDefault();

    referenceFrequency.set(mapped ? micro.keyboardMapping.referenceFrequency : user.diapason);
    float instrumentReference = data->referenceFrequency;
    // The negated test also catches NaN.
    if (!(std::isfinite(instrumentReference) && instrumentReference > 0.0f)) {
        reportInstrumentFault(InstrumentFault::kReferenceFrequency, *data, "the reference frequency is not positive");
        instrumentReference = 440.0f;
    }
    instrumentReferenceFrequency.set(instrumentReference);
    octaveStretching.set(user.octaveStretching);
    // The upper bound is 13 because the fit truncates: 12.9 counts as partial 12.
    if (const float a = data->tuningPartial; !(a >= 2.0f && a < 13.0f)) {
        reportInstrumentFault(InstrumentFault::kTuningPartial, *data, "the tuning partial is outside 2..12");
    }
    tuningPartial.set(data->tuningPartial);
    lowestNote.set(set.lowestNote());
    highestNote.set(set.highestNote());
    const bool fit = needsUpdateFrom(model.inharmonicityTables) || needsUpdateFrom(referenceFrequency) ||
                     needsUpdateFrom(instrumentReferenceFrequency) || needsUpdateFrom(octaveStretching) ||
                     needsUpdateFrom(tuningPartial) || needsUpdateFrom(lowestNote) || needsUpdateFrom(highestNote);
    if (fit) {
        fitTuningCurve(*this, model.inharmonicityTables);
    }
    referenceDegree.set(micro.referenceDegree());
    temperament.set(static_cast<unsigned>(user.temperament));
    microtonal.set(micro.enabled != 0);
    scaleSteps.set(micro.steps);
    detune.set(user.detune);
    customMapping.set(mapped);
    // Must precede computeNoteTuning; a negative number turned unsigned is huge and is rejected
    // too.
    if (temperament.value() >= static_cast<unsigned>(kTemperamentCount)) {
        fatalError("Temperament %d does not exist", static_cast<int>(temperament.value()));
    }
    computeNoteTuning(*this, model);
    // A new fit counts as a change even when the inputs of the second group kept their values.
    if (fit || needsUpdateFrom(referenceDegree) || needsUpdateFrom(temperament) || needsUpdateFrom(microtonal) ||
        needsUpdateFrom(scaleSteps) || needsUpdateFrom(detune) || needsUpdateFrom(customMapping)) {
        renewStamp();
    }
}

}  // namespace qndl
