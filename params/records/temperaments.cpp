// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/records/temperaments.h"

#include "bas/notices.h"

#include <cmath>

namespace qndl {

namespace {

// The pure fifth, the Pythagorean comma and the syntonic comma, in cents.
const double kPureFifth = 1200.0 * std::log2(1.5);
// Twelve pure fifths overshoot seven octaves by this ratio, 3^12 / 2^19, about 23.46 cents.
const double kPythagoreanComma = 1200.0 * std::log2(531441.0 / 524288.0);
// Four pure fifths overshoot two octaves plus a pure major third by this ratio, about 21.51 cents.
const double kSyntonicComma = 1200.0 * std::log2(81.0 / 80.0);
// About 1.95 cents. It must stay below the two commas, since these constants are initialised in
// the order they are written.
const double kSchisma = kPythagoreanComma - kSyntonicComma;

// The eleven fifths of the chain Eb-Bb-F-C-G-D-A-E-B-F#-C#-G#, each given
// as how much it is narrowed from pure, in cents.
struct FifthChain {
    // narrowing[i] belongs to the fifth from chain entry i to entry i + 1, so index 3 is C-G. The
    // twelfth fifth, G# back to Eb, is not stored and takes what the other eleven leave over.
    double narrowing[11];
};

// Position of C in the chain, and the pitch class of each chain entry.
constexpr int kChainC = 3;
// Semitones above C, each entry 7 more than the one before, modulo 12: Eb is 3, Bb is 10, F is 17
// - 12 = 5.
constexpr int kChainPitchClass[12] = {3, 10, 5, 0, 7, 2, 9, 4, 11, 6, 1, 8};

// Only 1 to 5 have a chain; computeTemperamentCents handles both equal temperaments before calling
// this. In cases 3 to 5 the narrowings add up to one Pythagorean comma, which leaves the unstored
// G#-Eb fifth pure. A change to one entry there must be balanced by another to keep that.
FifthChain chainOf(int temperament) {
    const double p4 = kPythagoreanComma / 4.0;
    const double p6 = kPythagoreanComma / 6.0;
    const double s4 = kSyntonicComma / 4.0;
    switch (temperament) {
    case 1:  // Pythagorean: every fifth pure, the wolf between G# and Eb
        return {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    case 2:  // quarter-comma meantone
        return {{s4, s4, s4, s4, s4, s4, s4, s4, s4, s4, s4}};
    case 3:  // Werckmeister III: C-G, G-D, D-A and B-F# narrowed by 1/4 PC
        return {{0, 0, 0, p4, p4, p4, 0, 0, p4, 0, 0}};
    case 4:  // Kirnberger III: C-G-D-A-E by 1/4 SC, F#-C# by the schisma
        return {{0, 0, 0, s4, s4, s4, s4, 0, 0, kSchisma, 0}};
    case 5:  // Vallotti: F-C-G-D-A-E-B narrowed by 1/6 PC
        return {{0, 0, p6, p6, p6, p6, p6, p6, 0, 0, 0}};
    default:
        return {{}};
    }
}

// Walks the chain outwards from C in both directions, then folds each position into one octave.
// Going up, G lies at 701.96 cents with a pure fifth. Going down, F lies at -701.96, and floor
// rounds the quotient to -1, so adding 1200 gives 498.04.
void centsOfChain(const FifthChain& chain, double cents[12]) {
    double position[12];
    position[kChainC] = 0.0;
    for (int i = kChainC + 1; i < 12; ++i)
        position[i] = position[i - 1] + kPureFifth - chain.narrowing[i - 1];
    for (int i = kChainC - 1; i >= 0; --i)
        position[i] = position[i + 1] - (kPureFifth - chain.narrowing[i]);
    for (int i = 0; i < 12; ++i)
        cents[kChainPitchClass[i]] = position[i] - 1200.0 * std::floor(position[i] / 1200.0);
}

const char* const kTemperamentNames[kTemperamentCount] = {
    "Equal", "Pythagorean", "Meantone 1/4", "Werckmeister III", "Kirnberger III", "Vallotti", "Equal (flat)",
};

}  // namespace

bool temperamentExists(int temperament) {
    return temperament >= 0 && temperament < kTemperamentCount;
}

void computeTemperamentCents(int temperament, float out[12]) {
    if (!temperamentExists(temperament))
        fatalError("Temperament %d does not exist", temperament);
    double cents[12];
    if (temperament == 0 || temperament == kFlatTemperament) {
        for (int d = 0; d < 12; ++d)
            cents[d] = 100.0 * d;
    } else {
        centsOfChain(chainOf(temperament), cents);
    }
    // Degree 0 is left out, so every degree moves down one place: out[0] is one semitone step
    // above C and out[11] is the closing octave.
    for (int d = 1; d < 12; ++d)
        out[d - 1] = static_cast<float>(cents[d]);
    out[11] = 1200.0f;
}

const char* temperamentName(int temperament) {
    return temperamentExists(temperament) ? kTemperamentNames[temperament] : "";
}

KeyboardMapping::KeyboardMapping() {
    setDefault();
}

bool KeyboardMapping::operator==(const KeyboardMapping& other) const {
    return referenceFrequency == other.referenceFrequency && middleNote == other.middleNote &&
           referenceNote == other.referenceNote && formalOctaveDegree == other.formalOctaveDegree &&
           keyMap == other.keyMap && name == other.name;
}

void KeyboardMapping::setDefault() {
    referenceFrequency = 440.0f;
    middleNote = 60;
    referenceNote = 69;
    formalOctaveDegree = 12;
    keyMap.resize(12);
    for (int i = 0; i < 12; ++i)
        keyMap[static_cast<size_t>(i)] = i;
    name = "Default";
}

// The name is copied into the reference so that the full comparison cannot fail on it; the two
// accepted names are tested separately.
bool KeyboardMapping::isDefault() const {
    KeyboardMapping reference;
    reference.name = name;
    return (name == "Default" || name == "Default mapping (linear)") && *this == reference;
}

MicrotonalTuning::MicrotonalTuning() {
    setDefault();
}

bool MicrotonalTuning::operator==(const MicrotonalTuning& other) const {
    return enabled == other.enabled && scaleName == other.scaleName && steps == other.steps &&
           keyboardMapping == other.keyboardMapping;
}

void MicrotonalTuning::setDefault() {
    enabled = 0;
    scaleName = "Default";
    steps.resize(12);
    // steps[i] holds degree i + 1, as degree 0 is implied at 0 cents; the last entry is the
    // 1200-cent period.
    for (size_t i = 0; i < 12; ++i)
        steps[i] = 100.0f * static_cast<float>(i + 1);
    keyboardMapping.setDefault();
}

int MicrotonalTuning::referenceDegree() const {
    // The same answer as the default mapping gives: key 69 minus key 60.
    if (!enabled)
        return 9;
    const KeyboardMapping& m = keyboardMapping;
    const long offset = static_cast<long>(m.referenceNote) - m.middleNote;
    if (m.keyMap.empty())
        return static_cast<int>(offset);
    // Kept signed, because dividing a negative offset by a size_t would first turn it into a huge
    // unsigned number.
    const long size = static_cast<long>(m.keyMap.size());
    long period = offset / size;
    long index = offset % size;
    // Division truncates towards zero, so a reference key below the middle note needs its index
    // moved into the map and its period lowered. With the default map and reference note 57,
    // offset -3 becomes index 9 in period -1, giving 9 - 12 = -3.
    if (index < 0) {
        index += size;
        --period;
    }
    const int32_t degree = m.keyMap[static_cast<size_t>(index)];
    if (degree < 0)
        return -1;
    return static_cast<int>(degree + period * m.formalOctaveDegree);
}

bool MicrotonalTuning::tablesAreValid() const {
    if (steps.empty())
        return false;
    for (float s : steps)
        if (!std::isfinite(s))
            return false;
    const KeyboardMapping& m = keyboardMapping;
    if (!std::isfinite(m.referenceFrequency) || !(m.referenceFrequency > 0.0f))
        return false;
    // Equality with steps.size() is allowed because degrees count from 1 in steps: with 12 steps,
    // degree 12 is steps[11].
    if (m.formalOctaveDegree < 0 || static_cast<size_t>(m.formalOctaveDegree) > steps.size())
        return false;
    for (int32_t k : m.keyMap)
        if (k < -1)
            return false;
    return true;
}

}  // namespace qndl
