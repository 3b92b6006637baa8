// SPDX-License-Identifier: GPL-3.0-or-later
// player_figures: the concert grand's figures as a player hears them,
// rendered through the plug-in's processor with the shipped store and
// presets (player_rig.h): per preset, key and velocity the attack's
// centroid, the treble left at half a second, the attack sounds' level,
// the early level and the peak; the decay of every key of the lowest two
// octaves and of the registers; the inharmonicity, the stretch and the
// onset and release steps; what the sustain pedal adds to a held note and
// does to its decay.
//   player_figures [strikes|peaks|decay|model|pedal] ...   (all of them without one)
#include "tests/instruments/rig/note_measure.h"
#include "tests/instruments/rig/instrument_rig.h"
#include "tests/instruments/rig/pedal_measure.h"
#include "tests/instruments/rig/player_measure.h"
#include "tests/instruments/rig/player_rig.h"
#include "tools/instrument_builder/grand/grand_instrument.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <set>
#include <string>

namespace {

using namespace qndl;
using test::PlayerRig;
using test::PlayerTake;

const char* const kPresets[] = {"Concert", "Bright", "Mellow", "Close mic"};
// LUMO_FIGURES_PRESET names one of them to print alone.
bool presetWanted(const char* preset) {
    // Unset, every preset is wanted; set, the name must match exactly. strikes and pedal ask this,
    // while peaks, decay, model and pedalPartials print whatever it says.
    const char* only = std::getenv("LUMO_FIGURES_PRESET");
    return only == nullptr || std::string(only) == preset;
}
const int kKeys[] = {36, 48, 60, 69, 72, 84};
const int kVelocities[] = {32, 64, 96, 127};

void strikes(PlayerRig& rig) {
    for (const char* preset : kPresets) {
        if (!presetWanted(preset)) continue;
        test::AttackSoundsRig attack(preset);
        std::printf("\n%s: centroid of the first 50 ms (Hz), above 4 kHz at 0.5 s against the whole (dB), RMS of\n"
                    "the first 100 ms (dB), peak (dBFS); the attack sounds alone (engine): their RMS over 100 ms\n"
                    "against the tone's (dB), their level above 4 kHz against below 1 kHz in 30 ms (dB)\n",
                    preset);
        std::printf("key  vel  centroid  treble@0.5  rms100   peak   knock-tone  knockHF-LF\n");
        for (int key : kKeys)
            for (int v : kVelocities) {
                const test::StrikeFigures f = test::measureStrike(rig, preset, key, v);
                const test::AttackSoundFigures k = attack.measure(key, v);
                // k.level - k.tone is a difference of two levels: -62 dB against -40 dB prints as
                // -22, the attack sounds 22 dB under the tone.
                std::printf("%3d  %3d  %8.0f  %10.1f  %6.1f  %5.1f  %10.1f  %10.1f\n", key, v, f.attackCentroid,
                            f.trebleAtHalfSecond, f.early, f.peakDb, k.level - k.tone, k.trebleOverBass);
            }
    }
}

void peaks(PlayerRig& rig) {
    std::printf("\npeak of C4 (dBFS) at velocity 30 and 127, by preset\n");
    for (const std::string& preset : rig.presetNames()) {
        // The 1e-30 keeps the logarithm finite: a silent take reads -600 dB instead of minus
        // infinity.
        const double soft = 20.0 * std::log10(rig.playNote(preset, 60, 30, 0.5, 0.0).peak() + 1e-30);
        const double hard = 20.0 * std::log10(rig.playNote(preset, 60, 127, 0.5, 0.0).peak() + 1e-30);
        std::printf("%-18s %6.1f %6.1f  %+5.1f dB\n", preset.c_str(), soft, hard, hard - soft);
    }
}

void decay(PlayerRig& rig) {
    std::printf("\ndecay through the processor (Concert, velocity 80, held 6 s): level T60 over 0.05-3 s, the\n"
                "first second, 2-3 s and 3-6 s\n");
    std::printf("key   T60 0-3s  T60 0-1s  T60 2-3s  T60 3-6s\n");
    for (int key = instruments::grand::kLowestKey; key <= 108; ++key) {
        // Each key up to 45 is kept, and above it just 48, 60, 69 and 96 stand for the registers.
        if (key > 45 && key != 48 && key != 60 && key != 69 && key != 96) continue;
        // Held 6 s with no tail, so the last span ends where the take does. The spans count from
        // the start of the take, where the key is struck, not from t.onset; starting at 0.05 s
        // leaves the first of the attack out of the slope.
        const PlayerTake t = rig.playNote("Concert", key, 80, 6.0, 0.0);
        const std::vector<float> x = t.mono();
        std::printf("%3d %9.2f %9.2f %9.2f %9.2f\n", key, test::levelDecayT60(x, t.rate, 0.05, 3.0),
                    test::levelDecayT60(x, t.rate, 0.05, 1.0), test::levelDecayT60(x, t.rate, 2.0, 3.0),
                    test::levelDecayT60(x, t.rate, 3.0, 6.0));
    }
}

void model(PlayerRig& rig) {
    // The model's own frequencies (the engine rig with Concert's values)
    // guide the fits of the rendered partials.
    UserValues concertValues;
    // setup keeps a pointer to concertValues, which therefore has to be filled before the rig is
    // built; without the preset the whole part prints nothing.
    if (!test::builtInPreset("Concert", concertValues)) return;
    test::RigSetup setup;
    setup.preset = &concertValues;
    test::InstrumentRig concert(setup);
    std::printf("\nthrough the processor (Concert, velocity 80): B fitted from the partials over 0.2-1.2 s,\n"
                "the rendered fundamental in cents from equal temperament\n");
    std::printf("key   B design   B fitted (n)  rendered cents\n");
    for (int key : {21, 33, 36, 45, 48, 60, 69, 72, 93, 96, 108}) {
        const NoteModel* note = concert.note(key);
        if (note == nullptr) continue;
        const double f0 = note->frequency.value();
        const double b = instruments::grand::stringScale(key).inharmonicity;
        const PlayerTake t = rig.playNote("Concert", key, 80, 1.4, 0.0);
        // As many partials as fit under 8 kHz (20 kHz from key 96 up), held between 4 and 40: at
        // 261.6 Hz the quotient 30.6 truncates to 30, at 27.5 Hz 290 is cut to 40, and at 1760 Hz
        // 4.5 truncates to 4.
        const int partials = std::max(4, std::min(40, static_cast<int>((key < 96 ? 8000.0 : 20000.0) / f0)));
        const test::InharmonicityFit fit =
            test::fitInharmonicity(t.left, t.onset + t.frames(0.2), t.onset + t.frames(1.2), t.rate, f0, b, partials);
        // 1200 cents to the octave: 441 Hz where 440 is nominal prints 3.93. With fewer than 3
        // partials fundamental() falls back on the peak of partial 1, so the cents can stand
        // beside a B that was not fitted.
        std::printf("%3d %10.2e %10.2e (%2d) %8.2f\n", key, b, fit.b, fit.partials,
                    1200.0 * std::log2(fit.fundamental() / instruments::equalTemperedFrequency(key)));
    }
    std::printf("\nonset and release (velocity 127, left channel): largest step in the first ms over the next 20 ms;\n"
                "in the 5 ms after the release over the 20 ms before\n");
    for (int key : {21, 48, 60, 72, 84}) {
        const PlayerTake t = rig.playNote("Concert", key, 127, 0.5, 0.5);
        // playNote strikes at 0 and releases at 0.5 s, so the release is counted from the start of
        // the take, while the onset is the first frame that sounds.
        const size_t first = t.onset, release = t.frames(0.5);
        // Dividing by the waveform's own largest step just afterwards takes the loudness out: 0.02
        // against 0.05 prints 0.40, and a click at the onset pushes the ratio up, past 1 when it
        // exceeds that step.
        const double onset = test::largestStep(t.left, first, first + t.frames(0.001)) /
                             test::largestStep(t.left, first + t.frames(0.001), first + t.frames(0.021));
        // The same ratio at the release, this time against the 20 ms before it, which the release
        // cannot have touched.
        const double off = test::largestStep(t.left, release, release + t.frames(0.005)) /
                           test::largestStep(t.left, release - t.frames(0.02), release);
        std::printf("%3d onset %.2f release %.2f\n", key, onset, off);
    }
    std::printf("\nloudness (RMS of the first 100 ms, dB) by velocity at C4, Concert\n");
    for (int v : {16, 24, 32, 48, 64, 80, 96, 112, 127}) {
        const PlayerTake t = rig.playNote("Concert", 60, v, 0.2, 0.0);
        std::printf("v%3d %6.1f\n", v, test::rmsDb(t.mono(), t.onset, t.onset + t.frames(0.1)));
    }
}

void pedal(PlayerRig& rig) {
    std::printf("\nthe sustain pedal, down a second before the key (held 4 s): the level it adds (dB) over\n"
                "0-0.1, 0-0.2, 0.5-1, 1-1.5 and 3-3.5 s; T60 of the whole note and of partial 1 over 0.5-3 s,\n"
                "without / with the pedal (s)\n");
    std::printf("preset             key  vel   0-0.1  0-0.2  0.5-1  1-1.5  3-3.5   note T60      partial 1 T60\n");
    for (const char* preset : {"Concert", "Sustain resonance", "Close mic"}) {
        if (!presetWanted(preset)) continue;
        for (int key : {36, 60, 84, 96})
            for (int v : {40, 80, 120}) {
                // Key 96 is measured at velocity 80 alone, so a preset prints at most 10 rows:
                // three keys at three velocities and this one.
                if (key == 96 && v != 80) continue;
                const test::PedalFigures f = test::measurePedal(rig, preset, key, v);
                if (!f.rendered) continue;
                // Equal temperament will do as a guess because partialT60 looks 2 % either side of
                // it, about 34 cents.
                const double f0 = instruments::equalTemperedFrequency(key);
                std::printf("%-18s %3d  %3d  %6.1f %6.1f %6.1f %6.1f %6.1f  %5.2f / %5.2f  %5.2f / %5.2f\n", preset, key,
                            v, f.added(0.0, 0.1), f.added(0.0, 0.2), f.added(0.5, 1.0), f.added(1.0, 1.5),
                            f.added(3.0, 3.5), f.noteT60(false, 0.5, 3.0), f.noteT60(true, 0.5, 3.0),
                            f.partialT60(false, f0, 0.5, 3.0), f.partialT60(true, f0, 0.5, 3.0));
            }
    }
}

// Which partials the pedal lengthens and which it shortens: the open
// strings' answer adds to each partial with its own phase, so the whole
// note's figure above hides the partials pulling either way.
void pedalPartials(PlayerRig& rig) {
    std::printf("\nthe sustain pedal per partial, Concert: T60 over 0.5-3 s of partials 1-6 without / with the pedal (s)\n");
    std::printf("key  vel   partial 1      partial 2      partial 3      partial 4      partial 5      partial 6\n");
    for (int key : {36, 60, 84})
        for (int v : {40, 120}) {
            const test::PedalFigures f = test::measurePedal(rig, "Concert", key, v);
            if (!f.rendered) continue;
            const double f0 = instruments::equalTemperedFrequency(key);
            std::printf("%3d  %3d ", key, v);
            // k * f0 ignores the stretch of a stiff string, which the 2 % search has to cover. The
            // stretch is roughly sqrt(1 + B k^2), so at partial 6 there is room for B up to about
            // 1.1e-3 when the tuning itself is exact.
            for (int k = 1; k <= 6; ++k)
                std::printf("  %5.2f / %5.2f", f.partialT60(false, k * f0, 0.5, 3.0), f.partialT60(true, k * f0, 0.5, 3.0));
            std::printf("\n");
        }
}

}  // namespace

int main(int argc, char** argv) {
    // argv[0] is the program's name, so the set holds just the words after it; repeated words
    // count once, and the parts run in the order below whatever order they were given in.
    std::set<std::string> parts(argv + 1, argv + argc);
    // No words at all means every part; a word that names no part is ignored.
    const auto wanted = [&](const char* p) { return parts.empty() || parts.count(p) > 0; };
    PlayerRig rig;
    if (wanted("strikes")) strikes(rig);
    if (wanted("peaks")) peaks(rig);
    if (wanted("decay")) decay(rig);
    if (wanted("model")) model(rig);
    if (wanted("pedal")) pedal(rig);
    if (wanted("pedal-partials")) pedalPartials(rig);
    return 0;
}
