// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/sound_randomiser.h"

#include "editor/freeze_filter.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"

#include <algorithm>
#include <cstdint>

namespace qndl {
namespace {

// Moves sound parameters to random unit values in a window around their current ones, reading and
// writing them through ParamRef keys. randomizeSoundParams copies the user values before the first
// write, draws for every key in list order, orders the hammer hardnesses and finally copies the
// frozen groups back. The restore has to come last, because both earlier steps write without
// asking the freeze filter.
constexpr std::uint16_t kHammerHardnessPiano = 17;
constexpr std::uint16_t kHammerHardnessMezzo = 19;
constexpr std::uint16_t kHammerHardnessForte = 21;
constexpr std::uint16_t kSpectrumProfile = 23;
constexpr std::uint16_t kFirstListElement = 4096;
constexpr int kSpectrumValues = 8;

// Octave stretching, unison width, direct sound duration, impedance,
// cutoff, Q factor, string length, sympathetic resonance, duplex scale,
// quadratic effect, hammer noise and the three hammer hardnesses.
constexpr std::uint16_t kCommonIds[] = {12, 13, 15, 38, 40, 42, 44, 46, 48, 49, 25,
                                        kHammerHardnessPiano, kHammerHardnessMezzo, kHammerHardnessForte};

float unitValue(Aup& aup, const ParamRef& ref) {
    float u = 0.0f;
    if (!ParamRef::getUnitValue(ref, &aup, &u)) return 0.0f;
    return u;
}

void writeUnitValue(Aup& aup, const ParamRef& ref, float v) {
    (void)ParamRef::setUnitValue(ref, &aup, std::clamp(v, 0.0f, 1.0f));
}

}  // namespace

float randomizedUnitValue(float u, float amount, float r) {
    float low = u - amount / 2.0f;
    float high = u + amount / 2.0f;
    // A window that sticks out is shifted, not cut, so that its width stays `amount`: u 0.1 with
    // amount 0.4 gives -0.1..0.3, then 0..0.4. At the upper end, u 0.9 gives 0.7..1.1, then
    // 0.6..1, and a draw of 0.5 returns 0.8.
    if (low < 0.0f) {
        high -= low;
        low = 0.0f;
    }
    if (high > 1.0f) {
        low += 1.0f - high;
        high = 1.0f;
    }
    // The clamp catches rounding, and amounts above 1, whose window is wider than the scale.
    return std::clamp(low + (high - low) * r, 0.0f, 1.0f);
}

std::vector<ParamRef> soundRandomiserKeys(const juce::String& themeName) {
    std::vector<ParamRef> keys;
    for (std::uint16_t id : kCommonIds) keys.emplace_back(id);
    if (themeName == "electric") {
        keys.emplace_back(std::uint16_t{31});  // pickup symmetry
        keys.emplace_back(std::uint16_t{33});  // pickup distance
    } else if (themeName == "clavinet") {
        keys.emplace_back(std::uint16_t{36});  // high microphone
        keys.emplace_back(std::uint16_t{35});  // low microphone
    } else {
        keys.emplace_back(std::uint16_t{27});  // strike point
        keys.emplace_back(std::uint16_t{37});  // soft level
    }
    // The eight values are list elements of one parameter, addressed as elements 4096 to 4103.
    for (int i = 0; i < kSpectrumValues; ++i)
        keys.push_back(ParamRef{kSpectrumProfile, static_cast<std::uint16_t>(kFirstListElement + i)});
    return keys;
}

void randomizeParam(Aup& aup, const ParamRef& ref, float amount, float (*draw)()) {
    writeUnitValue(aup, ref, randomizedUnitValue(unitValue(aup, ref), amount, draw()));
}

void randomizeSoundParams(Aup& aup, const juce::String& themeName, float amount, const FreezeFilter* freeze,
                          float (*draw)()) {
    const UserValues kept = aup.userValues();
    for (const ParamRef& ref : soundRandomiserKeys(themeName)) randomizeParam(aup, ref, amount, draw);
    if (amount > 0.5f) {
        const ParamRef piano(kHammerHardnessPiano), mezzo(kHammerHardnessMezzo), forte(kHammerHardnessForte);
        // The mezzo value just drawn is the pivot: piano is redrawn in 0..m and forte in m..1.
        // With m at 0.6 and both draws at 0.5, piano becomes 0.3 and forte 0.8.
        const float m = unitValue(aup, mezzo);
        writeUnitValue(aup, piano, draw() * m);
        writeUnitValue(aup, forte, m + (1.0f - m) * draw());
    }
    ParamGroupMask frozen;
    if (freeze != nullptr) freeze->applyToMask(frozen);
    frozen.copyUserValues(kept, aup);
}

}  // namespace qndl
