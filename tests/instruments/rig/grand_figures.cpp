// SPDX-License-Identifier: GPL-3.0-or-later
// grand_figures: renders single notes of the concert grand and prints the
// acceptance figures along the keyboard (inharmonicity, decay, the stretch
// of the Concert preset's tuning, brightness and loudness by velocity,
// onset and release steps).
//   grand_figures
#include "tests/instruments/rig/grand_measure.h"
#include "tests/instruments/rig/grand_rig.h"
#include "tools/instrument_builder/grand_scale.h"

#include <cmath>
#include <cstdio>

// Builds the grand twice, once with the instrument's own values and once with those of the Concert
// preset, and prints tables measured on notes rendered from them. The Concert rig serves only the
// two stretch columns of the first table; the mode count, decay, brightness, loudness and step
// figures come from the plain one. A preset that cannot be read or a model that did not build ends
// the program with 1 before the first table. The figures themselves are printed without being
// judged, so a finished run returns 0.
int main() {
    using namespace qndl;
    using test::GrandRig;
    GrandRig grand;
    // The tuning as the user gets it: the Concert preset's values.
    UserValues concertValues;
    if (!test::builtInGrandPreset("Concert", concertValues)) {
        std::fprintf(stderr, "grand_figures: the Concert preset cannot be read\n");
        return 1;
    }
    test::GrandSetup concertSetup;
    // The setup keeps only a pointer, so the values must be filled in before the rig is
    // constructed and stay alive while it is.
    concertSetup.preset = &concertValues;
    GrandRig concert(concertSetup);
    if (!grand.built() || !concert.built()) {
        std::fprintf(stderr, "grand_figures: the model did not build\n");
        return 1;
    }
    const double rate = GrandRig::kRate;
    const auto at = [&](double s) { return static_cast<size_t>(s * rate); };

    size_t modes = 0;
    // Keys for which the model has no note are passed over; for the others the size of the
    // frequency matrix, rows times columns, is the count.
    for (int key = grand::kLowestKey; key <= grand::kHighestKey; ++key)
        if (const NoteModel* note = grand.note(key))
            modes += static_cast<size_t>(note->modes.frequencies.rows) * note->modes.frequencies.columns;
    std::printf("modes of all keys %zu, resonators %zu\n\n", modes,
                grand.model().resonanceData.resonatorFrequencies.size());
    // An octave is 1200 cents and equal temperament is 0: 442 Hz at A4 gives 1200 * log2(442 /
    // 440), about 7.9.
    const auto cents = [](double f, int key) { return 1200.0 * std::log2(f / grand::equalTemperedFrequency(key)); };
    const auto maxPartial = [](int key, double f0) {
        // Middle C at about 261.6 Hz gets 30 partials, and the lowest A is capped at 40. From key
        // 96 the limit rises to 20 kHz: at about 2093 Hz that allows 9 partials, where 8 kHz would
        // leave 3 and fall back on the minimum of 4.
        return std::max(4, std::min(40, static_cast<int>((key < 96 ? 8000.0 : 20000.0) / f0)));
    };
    std::printf("stretch: Concert's tuning in cents from equal temperament, the model's and the fundamental\n");
    std::printf("fitted from the rendered partials; the rest with the instrument's own values\n");
    std::printf("key  f0(Hz) stretch rendered  B design  B fitted (n)   T60 0-3s  T60 0.1-1s  T60 2-3s  peak(dB)\n");
    for (int key : {21, 24, 28, 33, 36, 41, 45, 48, 55, 60, 64, 69, 72, 76, 84, 88, 93, 96, 100, 104, 108}) {
        const NoteModel* note = grand.note(key);
        const NoteModel* tuned = concert.note(key);
        if (note == nullptr || tuned == nullptr) continue;
        const double f0 = note->frequency.value();
        const double bDesign = grand::stringScale(key).inharmonicity;
        // Held 3.2 s so that the latest decay window, 2 to 3 s, ends before the release. The
        // Concert note below needs only the fit's 1.2 s and is held 1.4 s.
        const test::GrandTake t = grand.play(key, 80, 3.2, 0.1);
        const test::InharmonicityFit fit =
            test::fitInharmonicity(t.left, at(0.2), at(1.2), rate, f0, bDesign, maxPartial(key, f0));
        const double concertF0 = tuned->frequency.value();
        const test::GrandTake ct = concert.play(key, 80, 1.4, 0.0);
        const test::InharmonicityFit concertFit =
            test::fitInharmonicity(ct.left, at(0.2), at(1.2), rate, concertF0, bDesign, maxPartial(key, concertF0));
        // The first stretch column is the frequency set in the model, the second the one fitted
        // from the sound, so a gap between them is a tuning the rendering does not follow. The
        // early and late decay windows show separately whether a note falls fast at first and
        // slowly afterwards.
        std::printf("%3d %8.2f %7.2f %8.2f %10.2e %10.2e (%2d) %9.2f %10.2f %9.2f %9.1f\n", key, f0,
                    cents(concertF0, key), cents(concertFit.fundamental(), key), bDesign, fit.b, fit.partials,
                    test::levelDecayT60(t.left, rate, 0.05, 3.0), test::levelDecayT60(t.left, rate, 0.05, 1.0),
                    test::levelDecayT60(t.left, rate, 2.0, 3.0), test::rmsDb(t.left, at(0.0), at(0.1)));
    }

    std::printf("\nbrightness: centroid of the first 50 ms, velocity 110 over 64\n");
    for (int key : {36, 48, 55, 60, 67, 72, 79, 84}) {
        // The hold slightly exceeds the 50 ms analysed, so the release stays out of the centroid.
        const test::GrandTake soft = grand.play(key, 64, 0.06, 0.0);
        const test::GrandTake hard = grand.play(key, 110, 0.06, 0.0);
        const double c64 = test::spectralCentroid(soft.left, 0, at(0.05), rate);
        const double c110 = test::spectralCentroid(hard.left, 0, at(0.05), rate);
        std::printf("%3d  %7.0f Hz  %7.0f Hz  ratio %.2f\n", key, c64, c110, c110 / c64);
    }

    std::printf("\nloudness (RMS of the first 100 ms, dB) by velocity at C4\n");
    // Steps of 17 from 8 give eight velocities and land exactly on 127.
    for (int v = 8; v <= 127; v += 17) {
        const test::GrandTake t = grand.play(60, v, 0.1, 0.0);
        std::printf("v%3d %6.1f\n", v, test::rmsDb(t.left, 0, at(0.1)));
    }

    std::printf(
        "\nonset and release: largest step in the first ms over the next 20 ms; after the release over before\n");
    for (int key : {21, 48, 60, 72, 84}) {
        const test::GrandTake t = grand.play(key, 127, 0.5, 0.5);
        // Counting from the first sounding frame keeps leading silence out of the 1 ms window,
        // which could otherwise miss the attack.
        const size_t first = test::firstSoundingFrame(t.left);
        const double onset = test::largestStep(t.left, first, first + at(0.001)) /
                             test::largestStep(t.left, first + at(0.001), first + at(0.021));
        // The steps of the 5 ms after the note off are set against the note's own in the 20 ms
        // before, so a ratio well above 1 points to a click. The half-second hold keeps the
        // unsigned subtraction from going below zero.
        const double release = test::largestStep(t.left, t.releaseAt, t.releaseAt + at(0.005)) /
                               test::largestStep(t.left, t.releaseAt - at(0.02), t.releaseAt);
        std::printf("%3d onset %.2f release %.2f\n", key, onset, release);
    }
    return 0;
}
