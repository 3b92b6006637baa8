// SPDX-License-Identifier: GPL-3.0-or-later
// The harpsichord's string scale, bridge, dampers and pluck, from public
// harpsichord acoustics (Fletcher 1977; Savage et al. 1992; O'Brien's
// Flemish scalings; Perng, Smith & Rossing 2010) and the stiff-string
// formulas (keyboard-family acoustics, harpsichord).
#include "tools/instrument_builder/harpsichord/harpsichord_instrument.h"

namespace qndl::instruments::harpsichord {
namespace {

PianoScale makeScale(Registration r) {
    // One string a note for each 8' choir drawn: two from the lowest key
    // with both 8's, one otherwise (the 4' is carried by the even
    // partials, harpsichord_instrument.h). No wound string.
    const int firstBichord = r == Registration::kTwoEights ? kLowestKey : kHighestKey + 1;
    PianoScale s = PianoScale::withBreaks({kLowestKey, kHighestKey}, firstBichord, kHighestKey + 2, kLowestKey);
    // Speaking lengths (m): a Flemish iron scaling of about 355 mm at c''
    // (key 72), doubling per octave down to the tenor, foreshortened in
    // the brass bass (1.6 m at C2, 1.75 m at F1).
    s.lengths = {
        {29, 1.75}, {36, 1.60}, {48, 1.25}, {60, 0.71}, {72, 0.355}, {84, 0.178}, {89, 0.133},
    };
    // Inharmonicity B = pi^2 E d^2 / (64 rho L^4 f0^2): iron at c'' of
    // 0.35 m and 0.25 mm gives about 6e-5; brass at C2 of 1.6 m and
    // 0.6 mm about 2e-5; the thin, long tenor strings least; the short
    // top strings most.
    s.inharmonicity = {
        {29, 4.0e-5}, {36, 2.2e-5}, {48, 1.6e-5}, {60, 2.4e-5}, {72, 6.0e-5}, {84, 1.5e-4}, {89, 2.2e-4},
    };
    // Tension per string (N): 40-80 N over the compass.
    s.tensions = {
        {29, 55}, {48, 65}, {60, 70}, {72, 62}, {89, 45},
    };
    return s;
}

PianoBridge makeBridge(const PianoScale& scale) {
    PianoBridge b;
    b.sectionNotes = {29, 36, 48, 60, 72, 84, 89};
    // A thin (3 mm), light board takes the strings' energy quickly: the
    // impedance ratio is set so that partial 1 of the front 8' rings
    // about 10 s at F1, 3 s at c' and 1 s at f''' (an owner's 2.7 s at
    // c', measured through the processor), falling smoothly from key to
    // key. Two choirs share the bridge: each string's ratio halves with
    // the second one, as the prompt decay doubles.
    const double strings = scale.at(60).strings;
    const std::vector<float> one = {220.0f, 222.0f, 222.0f, 225.0f, 290.0f, 380.0f, 420.0f};
    for (float z : one) b.impedance.push_back(static_cast<float>(z * strings));
    b.cutoff.assign(b.sectionNotes.size(), 1500.0f);
    b.rollOff.assign(b.sectionNotes.size(), 1.5f);
    b.noteResonance.assign(b.sectionNotes.size(), 0.3f);
    // The two 8' choirs tuned as closely as a harpsichordist tunes them.
    b.unisonDetune.assign(b.sectionNotes.size(), 0.10f);
    return b;
}

PianoDesign makeDesign(Registration r) {
    PianoDesign p;
    p.scale = makeScale(r);
    p.bridge = makeBridge(p.scale);
    p.longestBass = 20.0f;
    p.longestTop = 4.0f;
    // The hammer's members are replaced by the pluck's (plucked_strings.h).
    // A harpsichord has no soft pedal: the shift would move the jacks off
    // the strings; nothing changes.
    p.softAttackGain = 1.0f;
    p.softPartialLevels = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    p.softThirdString = {1.0f, 0.0f};
    // Board modes: dense and weak (36 below 600 Hz on a Flemish copy, a
    // nearly flat response over 50-2000 Hz): none stands out to take more
    // of one note's energy than its neighbours' (dips of 0.6 dB made
    // partial 1's T60 rise by 2.5 % from C3 to C#3).
    p.boardModes = {95.0f, 160.0f, 240.0f, 330.0f, 450.0f, 600.0f, 800.0f};
    p.boardModeDips = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // A single string has no unison's after-sound: the slow modes (the
    // second polarisation) lie well under the prompt ones.
    p.directSoundKeys = {29.0f, 60.0f, 89.0f};
    p.directSoundDb = {24.0f, 24.0f, 24.0f};
    // Felt flags on every jack stop a note at once.
    p.lastDamperNote = static_cast<float>(kHighestKey);
    p.dampingBass = 0.35;
    p.dampingBassSlope = 0.15 / 19.0;
    p.dampingMiddle = 0.2;
    p.dampingTrebleSlope = 0.08 / 40.0;
    p.dampingShortest = 0.12;
    // The jack's and the quill's sounds (the attack recordings) are part
    // of the harpsichord's attack, plainly heard over the whole compass.
    p.hammerNoiseBass = 0.35;
    p.hammerNoiseRise = 0.2;
    p.attackKeys = PianoDesign::everyFewKeys(p.scale.keys, 8);
    return p;
}

}  // namespace

const PianoDesign& harpsichordDesign(Registration r) {
    static const PianoDesign eight = makeDesign(Registration::kEight);
    static const PianoDesign twoEights = makeDesign(Registration::kTwoEights);
    return r == Registration::kTwoEights ? twoEights : eight;
}

PluckDesign harpsichordPluck(Registration r) {
    PluckDesign q;
    // The plucking point: about 9 % of the length in the bass (15 cm of
    // 1.75 m), 14 % at c', 20 % at c'' and 30 % at the top (4 cm of
    // 13 cm): its distance from the nut grows toward the bass while its
    // fraction falls.
    q.pluckPoint = {{29, 0.085}, {48, 0.11}, {60, 0.14}, {72, 0.2}, {84, 0.27}, {89, 0.3}};
    // The 4' choir, plucked as hard as the 8', raises the even partials.
    if (r == Registration::kEightFour) q.octaveChoirLevel = 2.2;
    return q;
}

const char* registrationVariant(Registration r) {
    switch (r) {
    case Registration::kEight:
        return "8'";
    case Registration::kTwoEights:
        return "8'+8'";
    case Registration::kEightFour:
        return "8'+4'";
    }
    return "8'";
}

}  // namespace qndl::instruments::harpsichord
