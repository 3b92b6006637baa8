// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/instrument_builder/shared/piano_scale.h"

#include <cmath>

namespace qndl::instruments {

double logInterpolate(const std::vector<KeyAnchor>& anchors, double key) {
    if (key <= anchors[0].key) return anchors[0].value;
    for (size_t i = 1; i < anchors.size(); ++i) {
        if (key <= anchors[i].key) {
            const double w = (key - anchors[i - 1].key) / (anchors[i].key - anchors[i - 1].key);
            return std::exp((1.0 - w) * std::log(anchors[i - 1].value) + w * std::log(anchors[i].value));
        }
    }
    return anchors.back().value;
}

double equalTemperedFrequency(double key) { return 440.0 * std::pow(2.0, (key - 69.0) / 12.0); }

PianoScale PianoScale::withBreaks(const KeyRange& keys, int firstBichordKey, int firstTrichordKey, int firstPlainKey) {
    PianoScale s;
    s.keys = keys;
    s.firstBichordKey = firstBichordKey;
    s.firstTrichordKey = firstTrichordKey;
    s.firstPlainKey = firstPlainKey;
    return s;
}

StringScale PianoScale::at(int key) const {
    key = keys.clamp(key);
    StringScale s;
    s.key = key;
    s.frequency = equalTemperedFrequency(key);
    s.length = logInterpolate(lengths, key);
    s.strings = key < firstBichordKey ? 1 : (key < firstTrichordKey ? 2 : 3);
    s.wound = key < firstPlainKey;
    s.inharmonicity = logInterpolate(inharmonicity, key);
    s.tension = logInterpolate(tensions, key);
    // T = 4 L^2 f0^2 mu gives the mass per metre, and Z0 = sqrt(T mu) =
    // T / (2 L f0): about 15 kg/s at A0, 4 at C2 and 2 at C4 on a grand.
    s.waveImpedance = s.tension / (2.0 * s.length * s.frequency);
    return s;
}

}  // namespace qndl::instruments
