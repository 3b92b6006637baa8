// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/voice/voices_bag.h"

#include "bas/notices.h"

#include <utility>

namespace qndl {

VoicesBag::VoicesBag() { voices_.reserve(32); }

VoicesBag::~VoicesBag() {
    for (AbstractVoice*& voice : voices_) {
        delete voice;
        voice = nullptr;
    }
}

void VoicesBag::add(AbstractVoice* voice) {
    QNDL_SPEC_ASSERT(kVoicesBagAssertSource, 46, !voice->inUse());
    voice->bagIndex_ = static_cast<int>(voices_.size());
    voices_.push_back(voice);
}

AbstractVoice* VoicesBag::acquire() noexcept {
    if (inUseCount_ == voices_.size()) return nullptr;
    // The prefix holds the voices in use, so the slot at the old count is the first free one and
    // no search is needed.
    AbstractVoice* voice = voices_[inUseCount_++];
    voice->inUse_.store(true, std::memory_order_relaxed);
    return voice;
}

void VoicesBag::release(AbstractVoice* voice) noexcept {
    unsigned i = 0;
    while (i < inUseCount_ && voices_[i] != voice) ++i;
    const bool found = i < inUseCount_;
    QNDL_SPEC_ASSERT(kVoicesBagAssertSource, 38, found);
    std::swap(voices_[i], voices_[inUseCount_ - 1]);
    voice->inUse_.store(false, std::memory_order_relaxed);
    --inUseCount_;
}

// The front voice is found at once, so no release has to search; the list order may change.
void VoicesBag::releaseAll() noexcept {
    while (inUseCount_ > 0) release(voices_[0]);
}

}  // namespace qndl
