// Accumulating timers on the monotonic clock, the process-wide render
// profiling record and the coarse process clock.
#pragma once

#include <atomic>
#include <cstdint>

namespace qndl {

// A counter written by one thread and read by others without a lock.
class ProfileCounter {
public:
    void add(std::uint64_t amount) {
        value_.store(value_.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
    }
    std::uint64_t value() const { return value_.load(std::memory_order_relaxed); }
    void set(std::uint64_t value) { value_.store(value, std::memory_order_relaxed); }
    void reset() { set(0); }

private:
    std::atomic<std::uint64_t> value_{0};
};

// The monotonic clock in ticks (nanoseconds) from an arbitrary origin.
std::uint64_t clockTicks();

// An accumulating timer. start() records the start tick, counts one start
// and marks it running; stop() adds the elapsed ticks to the total and keeps
// the longest interval (nothing when not running). One thread writes a
// stopwatch; others may read its values at any time (relaxed atomics, so a
// reader sees a recent value, never a torn one).
class Stopwatch {
public:
    void start();
    void stop();
    void reset();

    bool isRunning() const { return running_.load(std::memory_order_relaxed); }
    std::uint64_t totalTicks() const { return total_.value(); }
    std::uint64_t lastTicks() const { return last_.value(); }
    std::uint64_t longestTicks() const { return longest_.value(); }
    std::uint64_t starts() const { return starts_.value(); }
    double totalSeconds() const { return static_cast<double>(totalTicks()) * secondsPerTick(); }

    static double secondsPerTick() { return 1e-9; }

private:
    ProfileCounter startTick_;
    ProfileCounter total_;
    ProfileCounter last_;
    ProfileCounter longest_;
    ProfileCounter starts_;
    std::atomic<bool> running_{false};
};

// Times its own life on a stopwatch; a null stopwatch times nothing.
class StopwatchScope {
public:
    explicit StopwatchScope(Stopwatch* stopwatch) : stopwatch_(stopwatch) {
        if (stopwatch_) stopwatch_->start();
    }
    ~StopwatchScope() {
        if (stopwatch_) stopwatch_->stop();
    }
    StopwatchScope(const StopwatchScope&) = delete;
    StopwatchScope& operator=(const StopwatchScope&) = delete;

private:
    Stopwatch* stopwatch_;
};

// The timer the host-block renderer keeps for its load measurement.
class LoadStopwatch : public Stopwatch {};

// One timed stage of the renderer: its stopwatch and its operation or
// frame count.
struct SynthStats {
    Stopwatch stopwatch;
    ProfileCounter operations;
};

// The process-wide render profiling record, shared by every engine in the
// process. Only the audio and worker threads write it; displays read it.
struct RenderProfile {
    static constexpr int kWorkerThreads = 4;

    SynthStats voicesAudioThread;
    SynthStats voicesWorker[kWorkerThreads];
    SynthStats resonanceBank;        // sample processing of the resonance bank
    SynthStats resonanceBankUpdate;  // resonator updates of its implementation
    SynthStats outputMeter;
    SynthStats bodyRenderer;
    SynthStats roomReverb;
    SynthStats microphoneRenderers;
    SynthStats pedalNoise;
    ProfileCounter voiceBlocksOnAudioThread;
};

RenderProfile& renderProfile();

// The engine clock (seconds) published after every host block for readers
// on other threads.
double engineClockCopy();
void setEngineClockCopy(double seconds);

// Elapsed real time in seconds from the process clock ticks (0.01 s per
// tick when the system gives no tick rate), from an arbitrary origin.
double coarseClockSeconds();

}  // namespace qndl
