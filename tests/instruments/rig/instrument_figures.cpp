// SPDX-License-Identifier: GPL-3.0-or-later
// instrument_figures: renders single notes of a built-in instrument and
// prints the acceptance figures along its keyboard (inharmonicity, decay,
// the stretch of its first preset's tuning, brightness and loudness by
// velocity, onset and release steps).
//   instrument_figures [recipe name, default grand]
#include "tests/instruments/rig/instrument_rig.h"
#include "tests/instruments/rig/note_measure.h"
#include "tools/instrument_builder/shared/piano_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

// Two rigs of one instrument are built: `grand` with the instrument's own defaults and `concert`
// with the first preset's values. Only the stretch columns read `concert`. Each play ends in a
// reset, so no note rings into the next measurement. Errors go to stderr with exit code 1, the
// tables to stdout.
int main(int argc, char** argv) {
    using namespace qndl;
    using test::InstrumentRig;
    const std::string name = argc > 1 ? argv[1] : "grand";
    test::RigSetup plainSetup;
    plainSetup.instrument = name;
    InstrumentRig grand(plainSetup);
    // The tuning as the user gets it: the first preset's values.
    const std::vector<std::string> presets = test::builtInPresetNames(name);
    UserValues concertValues;
    if (presets.empty() || !test::builtInPreset(presets.front(), concertValues, name)) {
        std::fprintf(stderr, "instrument_figures: the first preset of %s cannot be read\n", name.c_str());
        return 1;
    }
    test::RigSetup concertSetup = plainSetup;
    // The rig's constructor copies these values into its own user record, so the pointer has to be
    // valid only while `concert` is being constructed.
    concertSetup.preset = &concertValues;
    InstrumentRig concert(concertSetup);
    if (!grand.built() || !concert.built()) {
        std::fprintf(stderr, "instrument_figures: the model of %s did not build\n", name.c_str());
        return 1;
    }
    const int lowest = grand.data.noteRange[0];
    const int highest = grand.data.noteRange[1];
    // An instrument may have a narrower range than the fixed key lists below, so each list is
    // filtered through this test before a key is played.
    const auto inRange = [&](int key) { return key >= lowest && key <= highest; };
    const double rate = InstrumentRig::kRate;
    // Seconds to a frame index, cut down to a whole frame: 0.5 s is frame 24000 at 48 kHz.
    const auto at = [&](double s) { return static_cast<size_t>(s * rate); };

    size_t modes = 0;
    for (int key = lowest; key <= highest; ++key)
        if (const NoteModel* note = grand.note(key))
            modes += static_cast<size_t>(note->modes.frequencies.rows) * note->modes.frequencies.columns;
    std::printf("modes of all keys %zu, resonators %zu\n\n", modes,
                grand.model().resonanceData.resonatorFrequencies.size());
    // Distance from equal temperament, 1200 cents to the octave: 442 Hz at key 69, where 440 Hz is
    // expected, gives about +7.9.
    const auto cents = [](double f, int key) { return 1200.0 * std::log2(f / instruments::equalTemperedFrequency(key)); };
    // Partials are sought up to 8 kHz, or 20 kHz from key 96 up, where 8 kHz would leave too few.
    // At 440 Hz that is 18 partials; 27.5 Hz would give 290 and is held to 40. The lower limit of
    // 4 stays above the three points the fit needs.
    const auto maxPartial = [](int key, double f0) {
        return std::max(4, std::min(40, static_cast<int>((key < 96 ? 8000.0 : 20000.0) / f0)));
    };
    std::printf("stretch: the first preset's (%s) tuning in cents", presets.front().c_str());
    std::printf(" from equal temperament, the model's and the fundamental\n");
    std::printf("fitted from the rendered partials; the rest with the instrument's own values\n");
    std::printf("key  f0(Hz) stretch rendered  B design  B fitted (n)   T60 0-3s  T60 0.1-1s  T60 2-3s  peak(dB)\n");
    for (int key : {21, 24, 28, 33, 36, 41, 45, 48, 55, 60, 64, 69, 72, 76, 84, 88, 93, 96, 100, 104, 108}) {
        if (!inRange(key)) continue;
        const NoteModel* note = grand.note(key);
        const NoteModel* tuned = concert.note(key);
        if (note == nullptr || tuned == nullptr) continue;
        const double f0 = note->frequency.value();
        // The table starts at key 1, so key 21 reads entry 20.
        const double bDesign = grand.data.inharmonicityTable[static_cast<size_t>(key - 1)];
        // The hold of 3.2 s keeps the release outside the longest decay span, which ends at 3.0 s.
        const test::NoteTake t = grand.play(key, 80, 3.2, 0.1);
        const test::InharmonicityFit fit =
            test::fitInharmonicity(t.left, at(0.2), at(1.2), rate, f0, bDesign, maxPartial(key, f0));
        const double concertF0 = tuned->frequency.value();
        // Only the span from 0.2 to 1.2 s is fitted here, so a shorter hold without a tail is
        // enough.
        const test::NoteTake ct = concert.play(key, 80, 1.4, 0.0);
        const test::InharmonicityFit concertFit =
            test::fitInharmonicity(ct.left, at(0.2), at(1.2), rate, concertF0, bDesign, maxPartial(key, concertF0));
        std::printf("%3d %8.2f %7.2f %8.2f %10.2e %10.2e (%2d) %9.2f %10.2f %9.2f %9.1f\n", key, f0,
                    cents(concertF0, key), cents(concertFit.fundamental(), key), bDesign, fit.b, fit.partials,
                    test::levelDecayT60(t.left, rate, 0.05, 3.0), test::levelDecayT60(t.left, rate, 0.05, 1.0),
                    test::levelDecayT60(t.left, rate, 2.0, 3.0), test::rmsDb(t.left, at(0.0), at(0.1)));
    }

    std::printf("\nT60 of partial 1 (0.3-3 s, velocity 80) by key, the median of five neighbouring keys and its\n"
                "step from the key below\n");
    const std::vector<double> t60 = test::partialT60ByKey(grand, 80);
    const std::vector<double> smooth = test::medianOfFive(t60);
    // The vector has an entry for each key of the range, even one without a note, so index i is
    // key lowest + i. The step compares smoothed values: 8.0 s followed by 7.6 s prints -5.0 %.
    // The first key has no lower neighbour and prints 0.
    for (size_t i = 0; i < t60.size(); ++i)
        std::printf("%3d %7.2f s %7.2f s %+6.1f %%\n", lowest + static_cast<int>(i), t60[i], smooth[i],
                    i > 0 ? 100.0 * (smooth[i] / smooth[i - 1] - 1.0) : 0.0);

    std::printf("\nbrightness: centroid of the first 50 ms, velocity 110 over 64\n");
    for (int key : {36, 48, 55, 60, 67, 72, 79, 84}) {
        if (!inRange(key)) continue;
        const test::NoteTake soft = grand.play(key, 64, 0.06, 0.0);
        const test::NoteTake hard = grand.play(key, 110, 0.06, 0.0);
        const double c64 = test::spectralCentroid(soft.left, 0, at(0.05), rate);
        const double c110 = test::spectralCentroid(hard.left, 0, at(0.05), rate);
        // A ratio above 1 means that the harder strike is the brighter one.
        std::printf("%3d  %7.0f Hz  %7.0f Hz  ratio %.2f\n", key, c64, c110, c110 / c64);
    }

    std::printf("\nloudness (RMS of the first 100 ms, dB) by velocity at C4 (or the nearest key)\n");
    // The steps of 17 land exactly on the top velocity: 8, 25, 42 and so on to 110 and 127.
    for (int v = 8; v <= 127; v += 17) {
        const test::NoteTake t = grand.play(std::clamp(60, lowest, highest), v, 0.1, 0.0);
        std::printf("v%3d %6.1f\n", v, test::rmsDb(t.left, 0, at(0.1)));
    }

    std::printf(
        "\nonset and release: largest step in the first ms over the next 20 ms; after the release over before\n");
    for (int key : {21, 48, 60, 72, 84}) {
        if (!inRange(key)) continue;
        const test::NoteTake t = grand.play(key, 127, 0.5, 0.5);
        const size_t first = test::firstSoundingFrame(t.left);
        // Both ratios compare sample-to-sample jumps. A click at the onset makes the first
        // millisecond's largest jump stand out against the sound that follows, so the ratio rises
        // well above 1; a smooth start stays low.
        const double onset = test::largestStep(t.left, first, first + at(0.001)) /
                             test::largestStep(t.left, first + at(0.001), first + at(0.021));
        // Here the reference is the 20 ms before the note off, so a discontinuity made by the
        // release shows as a ratio above 1.
        const double release = test::largestStep(t.left, t.releaseAt, t.releaseAt + at(0.005)) /
                               test::largestStep(t.left, t.releaseAt - at(0.02), t.releaseAt);
        std::printf("%3d onset %.2f release %.2f\n", key, onset, release);
    }
    return 0;
}
