// SPDX-License-Identifier: GPL-3.0-or-later
// The note-generator pool (`NoteGeneratorPool`): the engine's 320 voices,
// built once, kept in a voices bag, and listed in creation order for the
// synthesis worker. The manager's voice allocation, stealing and voice
// rendering (synth/voice_allocator.cpp) work on it.
//
// Threads: message; audio (no lock, no allocation); worker
// Construction and destruction on the message thread; the audio thread
// moves voices through the bag; the worker only reads the list of all voices.
// A factory that gives no voice is a broken invariant.
//     NoteGeneratorPool pool(makeVoice);           // 320 free voices
//     auto* v = static_cast<GeneratorBase*>(pool.bag().acquire());
//     pool.bag().release(v);
#pragma once

#include "synth/engine_limits.h"
#include "synth/voice/generator_base.h"
#include "synth/voice/voices_bag.h"

#include <functional>
#include <memory>
#include <vector>

namespace qndl {

// Makes the voice of one pool index (0..319), initialised for the pool.
using VoiceFactory = std::function<std::unique_ptr<GeneratorBase>(int voiceIndex)>;

class NoteGeneratorPool {
public:
    explicit NoteGeneratorPool(const VoiceFactory& factory, int voiceCount = engine_limits::kVoiceCount);
    NoteGeneratorPool(const NoteGeneratorPool&) = delete;
    NoteGeneratorPool& operator=(const NoteGeneratorPool&) = delete;

    VoicesBag& bag() noexcept { return bag_; }
    const VoicesBag& bag() const noexcept { return bag_; }
    // Every voice, in creation order.
    const std::vector<GeneratorBase*>& allVoices() const noexcept { return all_; }
    GeneratorBase* inUse(unsigned i) const noexcept { return static_cast<GeneratorBase*>(bag_.at(i)); }
    unsigned inUseCount() const noexcept { return bag_.inUseCount(); }

private:
    VoicesBag bag_;
    std::vector<GeneratorBase*> all_;
};

}  // namespace qndl
