// SPDX-License-Identifier: GPL-3.0-or-later
// Host blocks from internal blocks: the events are swapped, sorted and
// applied at the internal-block boundaries nearest to their offsets, and
// the rendered internal blocks are copied out with one block of latency.
#include "bas/notices.h"
#include "bas/thread_role.h"
#include "bas/timing.h"
#include "synth/event_queue.h"
#include "synth/render_profile.h"
#include "synth/synth_manager.h"
#include "synth/synth_worker.h"

#include <algorithm>
#include <limits>

namespace qndl {

namespace {
inline constexpr const char* kAssertSource = "manager";
}  // namespace

void SynthManager::renderHostBlock(SampleChunk& host, const RenderInfo& info, int mustBeZero) noexcept {
    QNDL_EXPECT_THREAD(kAudio);
    // Offline without the overload detection nothing reads the load or the
    // stage times: the block reads no clock.
    const bool timed = info.realTime || overloadDetection_;
    const ScopedRenderTiming timing(timed);
    LoadStopwatch stopwatch;
    if (timed) stopwatch.start();
    const int n = host.frames();
    hostBlocks_[hostBlockIndex_] = n;
    hostBlockIndex_ = (hostBlockIndex_ + 1) % engine_limits::kHostBlockRing;
    spreadNoteStarts_ = info.realTime;
    // Now and then the worker learns this thread's scheduling and follows it.
    if (hostBlockIndex_ == 1 && info.realTime) worker_->followAudioThread();
    if (!spreadNoteStarts_) noteStartsLeft_ = kUnlimitedNoteStarts;
    (void)queue_->swapAndSort(!info.realTime);

    if (n > 0) {
        const auto b = static_cast<std::uint32_t>(output_->frames());
        int p = 0;
        while (p < n) {
            if (readPosition_ >= b) {
                readPosition_ = 0;
                consumeEvents(p + static_cast<int>(b / 2));
                renderInternalBlock(info);
            }
            const int k = std::min(static_cast<int>(b - readPosition_), n - p);
            QNDL_SPEC_ASSERT(kAssertSource, 1975, mustBeZero == 0);
            const int sourceChannels = output_->channels();
            for (int i = 0; i < host.channels(); ++i) {
                float* to = host.channel(i) + p;
                if (sourceChannels == 0) {
                    std::fill(to, to + k, 0.0f);
                    continue;
                }
                const float* from = output_->channel(i % sourceChannels) + readPosition_;
                std::copy(from, from + k, to);
            }
            p += k;
            readPosition_ += static_cast<std::uint32_t>(k);
        }
    }
    consumeEvents(std::numeric_limits<std::int32_t>::max());

    if (timed) stopwatch.stop();
    const double elapsed = stopwatch.totalSeconds();  // 0 untimed
    renderTime_ += elapsed;
    engineClock_ += static_cast<double>(n) / hostRate_;
    setEngineClockCopy(engineClock_);
    if (n == 0) return;
    controlLoad(elapsed, static_cast<unsigned>(n), info.realTime);
}

void SynthManager::getHostBlockStats(int* minimum, int* maximum, int* mean) const noexcept {
    long sum = 0;
    int lo = std::numeric_limits<int>::max();
    int hi = std::numeric_limits<int>::min();
    for (const std::int32_t size : hostBlocks_) {
        lo = std::min(lo, size);
        hi = std::max(hi, size);
        sum += size;
    }
    *minimum = lo;
    *maximum = hi;
    *mean = static_cast<int>(sum / engine_limits::kHostBlockRing);
}

}  // namespace qndl
