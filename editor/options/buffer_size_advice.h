// SPDX-License-Identifier: GPL-3.0-or-later
// The rules behind the sample-rate block of the performance page: which
// internal rates the host rate allows (one per host:engine ratio, 11000 to
// 48000 Hz, rising), the rate a ratio gives, the text of the host-block
// statistics, and the buffer-size advice (when a host block size wastes
// engine blocks, and the help text that says which sizes fit).
// Rates in Hz, block sizes in samples; integer arithmetic throughout, as
// the engine counts.
// Threads: any (pure functions)
//     for (const InternalRateChoice& c : internalRateChoices(44100.0f)) combo.addItem(..., c.id);
//     BufferSizeAdvice advice{64, 3, 2, 128, 128, 128};
//     if (advice.showsWarning()) ... advice.helpText();
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qndl {

struct InternalRateChoice {
    int id = 0;          // ratio index + 1
    uint32_t rate = 0;   // Hz
};

// The rate the ratio of that index gives at the host rate (single
// precision, negative taken as 0, truncated).
uint32_t engineRateForRatio(float hostRate, int ratioIndex);
// The internal rates offered at the host rate, in rising order.
std::vector<InternalRateChoice> internalRateChoices(float hostRate);
// "512 samples" when the smallest and the largest block agree, else
// "480 ... 512 samples (mean: 500)".
std::string hostBlockText(uint32_t smallest, uint32_t mean, uint32_t largest);

struct BufferSizeAdvice {
    uint32_t engineBlockSize = 0;  // engine samples per internal block
    uint32_t ratioHostPart = 1;
    uint32_t ratioEnginePart = 1;
    uint32_t minHostBlock = 0;
    uint32_t maxHostBlock = 0;
    uint32_t meanHostBlock = 0;

    // Host samples one internal engine block stands for (0 with an engine
    // part of 0).
    uint32_t quantum() const;
    // Percent of the processor a mean block leaves unused (0 when the
    // quantum or the mean is 0).
    uint32_t wastePercent() const;
    // A quantum and a mean, the mean at most five quanta, at least 10 %
    // wasted, and no multiple of the quantum between the smallest and the
    // largest block.
    bool showsWarning() const;
    // The balloon's text; empty when the quantum or the mean is 0.
    std::string helpText() const;
};

// The warning line with its "buff-help" link.
extern const char* const kSuboptimalBufferText;

}  // namespace qndl
