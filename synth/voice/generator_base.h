// SPDX-License-Identifier: GPL-3.0-or-later
// The synthesis manager's view of a pooled voice (`GeneratorBase`) and the
// record it hands a voice at note on (`NoteStart`).
//
// GeneratorBase holds the state the manager reads and its own bookkeeping
// (the key's voice list link and the start delay), and declares the voice
// operations the manager calls. The note generator implements them; the
// manager never knows which voice kind its pool holds.
//
// Threads: audio (no lock, no allocation); worker
// renderAhead runs on the synthesis worker under the voice's own lock; the
// worker also reads finished() (an atomic, written by the audio thread
// alone) to pass over a voice that is done.
//     voice->start(noteStart);                       // at note on
//     while (!voice->finished()) voice->render(main, second, mix, false);
//     voice->kill();                                 // before it goes back to the bag
#pragma once

#include "dsp/zeroed_pages.h"
#include "bas/random_stream.h"
#include "synth/engine_limits.h"
#include "synth/voice/voices_bag.h"

#include <atomic>
#include <cstdint>

namespace qndl {

class BankBatch;
class GeneratorBase;
class SampleChunk;
struct NoteModel;
struct TauswortheState;
struct VoiceSendBuses;

// The seed of a key's note-start stream. The engine restarts every key's
// stream from it when it comes to rest or is reset, so the same music from
// rest draws the same detunes and phases.
inline std::uint64_t noteStartSeed(int key) noexcept {
    return RandomStream::seedFor(RandomStream::inSeedSet(0x6c756d6f6e6f7466ull), static_cast<std::uint64_t>(key));
}

struct NoteStart {
    const NoteModel* model = nullptr;   // its shared parameters are set
    TauswortheState* random = nullptr;  // the manager's random-draw state
    // The key's own stream for the note start's detunes and phases; null:
    // a stream fresh from the key's seed.
    RandomStream* keyRandom = nullptr;
    float velocity = 0.0f;              // 0..1
    float softPedal = 0.0f;             // 0..1
    bool restrike = false;              // the key still sounds on this channel
    float restrikeAmount = 0.0f;        // 0..1
    float timeSincePrevious = 0.0f;     // s, > 0 for a re-strike
    float previousVelocity = 0.0f;
    float pitchCents = 0.0f;   // the channel's pitch bend
    float strikePoint = 0.0f;  // [0.001, 0.5]
    int channel = 0;
    // The key's newest voice on this channel while it still sounds: the
    // string struck again keeps its tuning.
    const GeneratorBase* sounding = nullptr;
};

class GeneratorBase : public AbstractVoice {
public:
    GeneratorBase() = default;
    ~GeneratorBase() override = default;

    // Prepares the voice for a new note.
    virtual void start(const NoteStart& noteStart) noexcept = 0;
    // Renders one internal block into three mono chunks of equal frames,
    // writing every sample of each (what they held before does not count);
    // false only when nonBlocking and the worker holds the voice.
    [[nodiscard]] virtual bool render(SampleChunk& main, SampleChunk& second, SampleChunk& mix,
                                      bool nonBlocking) noexcept = 0;
    // Alone (renderAlone), before the block's renders: starts the main
    // output's block into `main` (frames as render's) and queues its bank
    // render on the batch; after the batch has run, the render that
    // follows takes the block from `main`, as if it had computed it then
    // (`main` may then hold the render's old main samples, or trade its
    // storage with the render's main where both chunks own theirs); a
    // render given `main` itself as its main output finishes it in place.
    // False: nothing queued, the render computes its block itself.
    virtual bool queueMainBank(SampleChunk& /*main*/, BankBatch& /*batch*/) noexcept { return false; }
    // Worker side: computes one block ahead when there is room; whether it did.
    [[nodiscard]] virtual bool renderAhead(unsigned frames, int threadIndex) noexcept = 0;
    virtual void setDamper(bool engaged, bool keyHeld, float level) noexcept = 0;
    virtual void noteOff(float releaseValue) noexcept = 0;
    virtual void beginRestrikeFade() noexcept = 0;
    virtual void beginFinalDecay() noexcept = 0;
    // The final decay, 50 times faster: a stolen voice.
    virtual void beginFastDecay() noexcept = 0;
    // Stops the voice at once; it is released to the bag right after.
    virtual void kill() noexcept = 0;
    virtual bool isInFinalDecay() const noexcept = 0;
    // Brings the voice's storage into memory ahead of real-time use, present
    // and writable (message thread; with kMayWrite while the voice is idle,
    // see populatePages); nothing to do for most voices.
    virtual void populateMemory(PopulateMode) noexcept {}
    // The random detune factors of the note's table entries (count set),
    // or null: a voice struck again on the same string takes them over.
    virtual const float* detuneFactors(unsigned& count) const noexcept {
        count = 0;
        return nullptr;
    }
    // Takes over the string vibration of an older voice of the same key
    // and channel where it is exactly the sum of the two (see
    // NoteGenerator::absorb); whether anything moved. Both voices are at
    // the same sample of the music, between blocks, on the audio thread.
    virtual bool absorb(GeneratorBase& /*older*/) noexcept { return false; }
    // The worker renders no block ahead that would start at or after this
    // many samples of the voice (0: no limit), so that the audio thread
    // finds the voice exactly there.
    virtual void holdAheadAt(unsigned /*samples*/) noexcept {}

    // ----- state the manager reads -----
    bool finished() const noexcept { return finished_.load(std::memory_order_relaxed); }
    int modelIndex() const noexcept { return modelIndex_; }
    int key() const noexcept { return key_; }
    int channel() const noexcept { return channel_; }
    unsigned samplesRendered() const noexcept { return samplesRendered_; }
    float velocity() const noexcept { return velocity_; }
    float velocityGain() const noexcept { return velocityGain_; }
    float rms() const noexcept { return rms_; }
    float damperLevel() const noexcept { return damperLevel_; }
    float releaseProgress() const noexcept { return releaseProgress_; }
    float resonanceSend() const noexcept { return resonanceSend_; }
    float sympatheticSend() const noexcept { return sympatheticSend_; }
    float rawSendWeight(int i) const noexcept { return rawSendWeights_[i]; }
    float sendWeight(int i) const noexcept { return sendWeights_[i]; }
    // All kSendWeights of each.
    const float* rawSendWeights() const noexcept { return rawSendWeights_; }
    const float* sendWeights() const noexcept { return sendWeights_; }
    float pitchCents() const noexcept { return pitchCents_; }
    // The last block rendered left the second output silent (every sample
    // zero): the manager need not mix it anywhere.
    bool secondSilent() const noexcept { return secondSilent_; }
    // The manager rewrites the pitch bend when its channel's bend changes.
    void setPitchCents(float cents) noexcept { pitchCents_ = cents; }

    // ----- the manager's bookkeeping; the voice never reads it -----
    GeneratorBase* nextVoice = nullptr;  // the key's voice list, newest first
    unsigned startDelay = 0;             // samples before the voice renders
    // Set by the manager before each render: no worker thread exists, so
    // nothing else renders the voice or fills its ring meanwhile.
    bool renderAlone = false;
    // Set by the manager before each render (null: none): where the
    // render's output pass may add the shaped main output and mix itself,
    // at the voice's send weight 0 and raw weight 0, its resonance send and
    // (where not 0) its sympathetic send (see
    // VoiceOutputMix::rampGainShapeAndSend). Where it did, the render sets
    // sendsTaken and leaves mix unwritten; the manager clears it first.
    const VoiceSendBuses* sendBuses = nullptr;
    bool sendsTaken = false;
    // A restrike's fold (see SynthManager::foldRestrikes): the older voice
    // this one takes over at its sample foldAt, and the older voice's own
    // sample count then; holdAsOlder, the sample at which a newer voice
    // takes this one over (0: none).
    GeneratorBase* foldFrom = nullptr;
    unsigned foldAt = 0;
    unsigned foldFromAt = 0;
    unsigned holdAsOlder = 0;

protected:
    void setFinished(bool finished) noexcept { finished_.store(finished, std::memory_order_relaxed); }

private:
    std::atomic<bool> finished_{false};

protected:
    int modelIndex_ = -1;
    int key_ = -1;
    int channel_ = 0;
    unsigned samplesRendered_ = 0;
    float velocity_ = 0.0f;
    float velocityGain_ = 0.0f;
    float rms_ = 0.0f;
    float damperLevel_ = 1.0f;
    float releaseProgress_ = 0.0f;
    float resonanceSend_ = 0.0f;
    float sympatheticSend_ = 0.0f;
    float rawSendWeights_[engine_limits::kSendWeights] = {};
    float sendWeights_[engine_limits::kSendWeights] = {};
    float pitchCents_ = 0.0f;
    bool secondSilent_ = false;
};

}  // namespace qndl
