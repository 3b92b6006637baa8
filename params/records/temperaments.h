// SPDX-License-Identifier: GPL-3.0-or-later
// Tuning records: the seven built-in temperaments, the keyboard mapping
// (`KeyboardMapping`) and the microtonal scale (`MicrotonalTuning`) of a preset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qndl {

constexpr int kTemperamentCount = 7;
// Temperament 6: equal temperament without the instrument's fitted octave
// stretch (the tuning builder's flat path).
constexpr int kFlatTemperament = 6;

bool temperamentExists(int temperament);

// The cents of degrees 1 to 11 above the first degree, then 1200, into
// out[0..11]. Temperaments 0 and 6 are equal temperament. A temperament
// outside 0..6 is fatal ("Temperament %d does not exist"): values from
// files and the editor are validated before they reach this.
void computeTemperamentCents(int temperament, float out[12]);

// Display name of a temperament ("" outside 0..6).
const char* temperamentName(int temperament);

// Maps the keys of the keyboard onto scale degrees (the layout of a Scala
// keyboard-mapping file).
struct KeyboardMapping {
    float referenceFrequency = 440.0f;
    int32_t middleNote = 60;          // the key at which the key map starts
    int32_t referenceNote = 69;       // the key that sounds referenceFrequency
    int32_t formalOctaveDegree = 12;  // scale degree that closes a period
    std::vector<int32_t> keyMap;      // degree per key of a period, -1 unmapped
    std::string name = "Default";

    KeyboardMapping();
    bool operator==(const KeyboardMapping& other) const;
    bool operator!=(const KeyboardMapping& other) const { return !(*this == other); }

    // 440 Hz, middle note 60, reference note 69, 12 keys per period, key
    // map 0..11, name "Default".
    void setDefault();
    // Equal to the default apart from the name, which is "Default" or
    // "Default mapping (linear)".
    bool isDefault() const;
};

// A microtonal scale (steps in cents above degree 0, the last one closing
// the period) played through a keyboard mapping.
struct MicrotonalTuning {
    int32_t enabled = 0;  // Microtonal Switch
    std::string scaleName = "Default";
    std::vector<float> steps;
    KeyboardMapping keyboardMapping;

    MicrotonalTuning();
    bool operator==(const MicrotonalTuning& other) const;
    bool operator!=(const MicrotonalTuning& other) const { return !(*this == other); }

    // Off, scale "Default", 12 steps of 100 to 1200 cents, default mapping.
    void setDefault();

    // The scale degree of the mapping's reference note, counted across
    // periods from degree 0 at the middle note; 9 when the tuning is off.
    // An unmapped reference key gives -1; an empty key map maps linearly.
    int referenceDegree() const;

    // The tables can be played: at least one step, every step finite, a
    // finite positive reference frequency, a formal-octave degree in
    // 0..steps and key-map entries of -1 or more.
    bool tablesAreValid() const;
};

}  // namespace qndl
