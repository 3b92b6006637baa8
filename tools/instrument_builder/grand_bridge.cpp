// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/instrument_builder/grand_bridge.h"

#include "tools/instrument_builder/grand_scale.h"

#include <algorithm>
#include <cmath>

namespace qndl::grand {
namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

const std::vector<int>& sectionNotes() {
    // Both sides of the changes of string count (a note's values are
    // interpolated between boundaries, and the prompt decay of N strings
    // is N times that of one), the first plain string, then one per octave.
    static const std::vector<int> notes = {kLowestKey,
                                           kFirstBichordKey - 1,
                                           kFirstBichordKey,
                                           kFirstTrichordKey - 1,
                                           kFirstTrichordKey,
                                           kFirstPlainKey,
                                           60,
                                           72,
                                           84,
                                           96,
                                           kHighestKey};
    return notes;
}

const std::vector<float>& impedanceBySection() {
    // Bridge impedance over the string's wave impedance: a board of
    // 1000-3000 kg/s (Wogram; Giordano 1998) against Z0 of about 15 kg/s
    // at A0 and 2 kg/s from C4 up, so a ratio of about 10^2 in the lowest
    // bass and 10^3 from the tenor up (Chaigne & Askenfelt's normalised
    // bridge impedance). One string decays at 2 f0 / Z, N strings moving
    // in phase at N times that (the prompt sound). The values are tuned on
    // rendered notes to a level T60 over the first 3 s of about 15 s in the
    // lowest octave, 8-9 s at C3, 7-9 s at C4, 5 s at A4 and 3 s at C7;
    // the jumps at the changes of string count keep the decay continuous.
    static const std::vector<float> z = {200.0f,  320.0f,  470.0f,  1000.0f, 1400.0f, 900.0f,
                                         1500.0f, 2000.0f, 1800.0f, 1700.0f, 3000.0f};
    return z;
}

const std::vector<float>& cutoffBySection() {
    // Above about 1.2 kHz the board turns spring-like and its impedance
    // falls (Wogram: about 6 dB per octave).
    static const std::vector<float> c(sectionNotes().size(), 1200.0f);
    return c;
}

const std::vector<float>& rollOffBySection() {
    // 2 of the engine's 10 log units per octave (a factor 1.6), 1.5 on
    // the long bass strings; the string losses add the rest of the rise.
    static const std::vector<float> q = {1.5f, 1.5f, 1.5f, 1.5f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.0f};
    return q;
}

double sectionValue(const std::vector<float>& table, int key) {
    const std::vector<int>& notes = sectionNotes();
    if (key <= notes.front()) return table.front();
    for (size_t i = 1; i < notes.size(); ++i) {
        if (key <= notes[i]) {
            const double w = static_cast<double>(key - notes[i - 1]) / (notes[i] - notes[i - 1]);
            return table[i - 1] + w * (table[i] - table[i - 1]);
        }
    }
    return table.back();
}

double stringLossDb(int key, double frequency) {
    // After Chaigne & Askenfelt: sigma = b1 + b3 w^2 with b3 6.25e-9 s.
    // Their b1 of 0.5 1/s at C4 holds part of the bridge loss, which the
    // impedance carries here, so 0.15 remains, growing as sqrt(f0) with
    // the air drag of thinner wires. Adding sigma to the bridge's own
    // 2 f0 / Z lowers Z by 1 + sigma / sigma_bridge.
    const StringScale s = stringScale(key);
    const double w = 2.0 * kPi * frequency;
    const double sigma = 0.15 * std::sqrt(s.frequency / 261.6) + 6.25e-9 * w * w;
    const double sigmaBridge = 2.0 * s.frequency / sectionValue(impedanceBySection(), key);
    return -10.0 * std::log10(1.0 + sigma / sigmaBridge);
}

double promptDecayRate(int key, double frequency) {
    const StringScale s = stringScale(key);
    const double cutoff = std::max(sectionValue(cutoffBySection(), key), s.frequency);
    const double rollOff = -sectionValue(rollOffBySection(), key) * std::log2(std::max(1.0, frequency / cutoff));
    const double z =
        sectionValue(impedanceBySection(), key) * std::pow(10.0, 0.1 * (rollOff + stringLossDb(key, frequency)));
    return s.strings * 2.0 * s.frequency / z;
}

}  // namespace qndl::grand
