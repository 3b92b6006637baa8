// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/engine_player.h"

#include "bas/thread_role.h"
#include "params/engine/engine_event.h"

#include <cmath>
#include <cstdlib>

namespace qndl::test {

// The front is given &samples_ and the status link of aup_; both members are declared before
// front_ and so outlive it. submitParams() leaves the set pending, and the next call applies it
// before the constructor returns.
EnginePlayer::EnginePlayer(const RParam& param, const SampleSet& samples) {
    front_ = makeEngineFront(&samples_, aup_.engineStatusLink());
    front_->submitParams(param, samples);
    front_->applyPendingParamsNow();
}

EnginePlayer::~EnginePlayer() { front_->shutdown(); }

bool EnginePlayer::built() const { return front_->updateState().lastGrade.load() == 3; }

float EnginePlayer::limiterGain() { return aup_.engineStatusLink().status->limiterGain; }

bool EnginePlayer::post(std::int32_t type, int key, float value) {
    EngineEvent e;
    e.type = type;
    e.value = value;
    e.note = key;
    ScopedThreadRole audio(ThreadRole::kAudio);
    return front_->postEvent(e);
}

// rate only sets the block count: 1 second at 44100 gives ceil(172.27) = 173 blocks, or 44288
// frames. host is reused, so the callback must copy what it wants to keep; it too runs under the
// audio role.
void EnginePlayer::render(double seconds, double rate, const std::function<void(const SampleChunk&)>& block) {
    ScopedThreadRole audio(ThreadRole::kAudio);
    RenderInfo info;
    info.realTime = false;
    SampleChunk host(2, kBlock);
    const int blocks = static_cast<int>(std::ceil(seconds * rate / kBlock));
    for (int b = 0; b < blocks; ++b) {
        front_->render(host, info, 0);
        block(host);
    }
}

}  // namespace qndl::test
