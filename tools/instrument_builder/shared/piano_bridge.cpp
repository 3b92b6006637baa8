// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/instrument_builder/shared/piano_bridge.h"

#include <algorithm>
#include <cmath>

namespace qndl::instruments {
namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

double PianoBridge::sectionValue(const std::vector<float>& table, int key) const {
    const std::vector<int>& notes = sectionNotes;
    if (key <= notes.front()) return table.front();
    for (size_t i = 1; i < notes.size(); ++i) {
        if (key <= notes[i]) {
            const double w = static_cast<double>(key - notes[i - 1]) / (notes[i] - notes[i - 1]);
            return table[i - 1] + w * (table[i] - table[i - 1]);
        }
    }
    return table.back();
}

std::vector<int> PianoBridge::usualSections(const PianoScale& scale) {
    return {scale.keys.lowest,          scale.firstBichordKey - 1, scale.firstBichordKey, scale.firstTrichordKey - 1,
            scale.firstTrichordKey,     scale.firstPlainKey,       60,                    72,
            84,                         96,                        scale.keys.highest};
}

double stringLossDb(const PianoDesign& p, int key, double frequency) {
    // After Chaigne & Askenfelt: sigma = b1 + b3 w^2 with b3 6.25e-9 s.
    // Their b1 of 0.5 1/s at C4 holds part of the bridge loss, which the
    // impedance carries here, so 0.15 remains, growing as sqrt(f0) with
    // the air drag of thinner wires. Adding sigma to the bridge's own
    // 2 f0 / Z lowers Z by 1 + sigma / sigma_bridge.
    const StringScale s = p.scale.at(key);
    const double w = 2.0 * kPi * frequency;
    const double sigma = 0.15 * std::sqrt(s.frequency / 261.6) + 6.25e-9 * w * w;
    const double sigmaBridge = 2.0 * s.frequency / p.bridge.sectionValue(p.bridge.impedance, key);
    return -10.0 * std::log10(1.0 + sigma / sigmaBridge);
}

double promptDecayRate(const PianoDesign& p, int key, double frequency) {
    const StringScale s = p.scale.at(key);
    const double cutoff = std::max(p.bridge.sectionValue(p.bridge.cutoff, key), s.frequency);
    const double rollOff = -p.bridge.sectionValue(p.bridge.rollOff, key) * std::log2(std::max(1.0, frequency / cutoff));
    const double z = p.bridge.sectionValue(p.bridge.impedance, key) *
                     std::pow(10.0, 0.1 * (rollOff + stringLossDb(p, key, frequency)));
    return s.strings * 2.0 * s.frequency / z;
}

}  // namespace qndl::instruments
