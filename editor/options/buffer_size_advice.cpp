// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/options/buffer_size_advice.h"

#include "params/engine/rate_ratios.h"

namespace qndl {

namespace {

// Turns a host sample rate into the internal rates on offer, and host block sizes into advice on a
// better buffer size. The advice rests on quantum(), the number of host samples that match one
// engine block: wastePercent(), showsWarning() and helpText() all measure the host's blocks
// against its multiples. Nothing is stored between calls.
constexpr uint32_t kLowestRate = 11000;
constexpr uint32_t kHighestRate = 48000;

// Rounds the quotient up: 128 over 96 gives 2. The divisor must not be 0, which the callers check
// first.
uint32_t ceilDiv(uint32_t a, uint32_t b) { return (a + b - 1) / b; }

}  // namespace

const char* const kSuboptimalBufferText =
    "<b>Suboptimal buffer size</b> ! <a href='buff-help' title='more info'>more info</a>.";

uint32_t engineRateForRatio(float hostRate, int ratioIndex) {
    const float rate = hostRate * static_cast<float>(rateRatioEnginePart(ratioIndex)) /
                       static_cast<float>(rateRatioHostPart(ratioIndex));
    // Converting a negative float to an unsigned integer is undefined in C++, so such rates become
    // 0 before the cast.
    return rate > 0.0f ? static_cast<uint32_t>(rate) : 0u;
}

std::vector<InternalRateChoice> internalRateChoices(float hostRate) {
    std::vector<InternalRateChoice> choices;
    // The id is the ratio index plus 1 because JUCE combo boxes reserve item id 0 for no
    // selection.
    for (int id = rateRatioCount(); id >= 1; --id) {
        const uint32_t rate = engineRateForRatio(hostRate, id - 1);
        if (rate >= kLowestRate && rate <= kHighestRate) choices.push_back({id, rate});
    }
    return choices;
}

std::string hostBlockText(uint32_t smallest, uint32_t mean, uint32_t largest) {
    if (smallest == largest) return std::to_string(mean) + " samples";
    return std::to_string(smallest) + " ... " + std::to_string(largest) + " samples (mean: " + std::to_string(mean) +
           ")";
}

uint32_t BufferSizeAdvice::quantum() const {
    // Multiplying before dividing keeps the fraction: 64 * 3 / 2 is 96, while 64 * (3 / 2) would
    // give 64.
    return ratioEnginePart == 0 ? 0u : engineBlockSize * ratioHostPart / ratioEnginePart;
}

uint32_t BufferSizeAdvice::wastePercent() const {
    const uint32_t u = quantum(), m = meanHostBlock;
    if (u == 0 || m == 0) return 0;
    // A mean of 128 with a quantum of 96 needs 2 quanta, 192 samples; 12800 / 192 is 66, so 34
    // percent is wasted.
    return 100 - (100 * m) / (u * ceilDiv(m, u));
}

bool BufferSizeAdvice::showsWarning() const {
    const uint32_t u = quantum(), m = meanHostBlock;
    if (u == 0 || m == 0 || m > 5 * u) return false;
    if (wastePercent() <= 9) return false;
    // Compares the first multiple at or above the smallest block with the last one at or below the
    // largest. With a quantum of 96, blocks of 90 to 100 give 96 and 96, so there is no warning; a
    // constant 128 gives 192 and 96, so there is one.
    return u * ceilDiv(minHostBlock, u) > u * (maxHostBlock / u);
}

std::string BufferSizeAdvice::helpText() const {
    const uint32_t u = quantum(), m = meanHostBlock;
    if (u == 0 || m == 0) return {};
    const uint32_t lower = u * (m / u), upper = u * ceilDiv(m, u);
    std::string text = "You should aim for a buffer size of ";
    // A mean below one quantum has no usable lower multiple: 64 with a quantum of 96 suggests 96
    // alone.
    if (lower != 0) text += "<b>" + std::to_string(lower) + "</b> or ";
    text += "<b>" + std::to_string(upper) + "</b>";
    text += " samples (or any other multiple of " + std::to_string(u) + ") for optimal resources usage.";
    text += "<br/><br/>This quantity depends on the ratio between the internal sample rate and the host sample rate.";
    text += "<br/><br/>If you keep the current buffer size, you will potentially underuse <b>" +
            std::to_string(wastePercent()) + "%</b> of CPU power.\n";
    text += "<br/><br/>You can generally change this buffer size in the audio configuration of your host application.\n";
    return text;
}

}  // namespace qndl
