// SPDX-License-Identifier: GPL-3.0-or-later
// The voices bag (`VoicesBag`): a fixed pool of voice objects whose voices
// in use always form a prefix of its list, and `AbstractVoice`, the base of
// every pooled voice.
//
// Threads: message; audio (no lock, no allocation); worker (inUse only)
// add() and the destructor run at set-up and teardown, the rest on the
// audio thread once the bag is filled. The synthesis worker reads inUse()
// as a hint (an atomic): the voice's own render lock decides.
// Broken invariants (adding a voice in use, releasing a free one, reading
// past the end) are assertions; acquire() on a full bag returns null.
//     VoicesBag bag;  bag.add(new MyVoice);        // set-up, all free
//     AbstractVoice* v = bag.acquire();           // null when all are busy
//     bag.release(v);                             // the last in-use voice takes its place
#pragma once

#include "bas/notices.h"

#include <atomic>
#include <vector>

namespace qndl {

// The source the bag's assertions name.
inline constexpr const char* kVoicesBagAssertSource = "voices_bag";

class AbstractVoice {
public:
    AbstractVoice() = default;
    virtual ~AbstractVoice() = default;
    AbstractVoice(const AbstractVoice&) = delete;
    AbstractVoice& operator=(const AbstractVoice&) = delete;

    bool inUse() const noexcept { return inUse_.load(std::memory_order_relaxed); }
    // The list position the voice was added at; later swaps leave it.
    int bagIndex() const noexcept { return bagIndex_; }

private:
    friend class VoicesBag;
    std::atomic<bool> inUse_{false};
    int bagIndex_ = -1;
};

class VoicesBag {
public:
    VoicesBag();
    // Deletes every voice.
    ~VoicesBag();
    VoicesBag(const VoicesBag&) = delete;
    VoicesBag& operator=(const VoicesBag&) = delete;

    // Takes ownership of a free voice and appends it; it stays free.
    void add(AbstractVoice* voice);
    // The first free voice, now in use; null when every voice is in use.
    AbstractVoice* acquire() noexcept;
    // The voice must be in use; the last voice in use takes its position.
    void release(AbstractVoice* voice) noexcept;
    void releaseAll() noexcept;

    unsigned inUseCount() const noexcept { return inUseCount_; }
    unsigned size() const noexcept { return static_cast<unsigned>(voices_.size()); }
    // Inline: the block's voice walk asks once per voice.
    AbstractVoice* at(unsigned i) const noexcept {
        QNDL_SPEC_ASSERT(kVoicesBagAssertSource, 36, i < voices_.size());
        return voices_[i];
    }

private:
    std::vector<AbstractVoice*> voices_;
    unsigned inUseCount_ = 0;
};

}  // namespace qndl
