// SPDX-License-Identifier: GPL-3.0-or-later
// The worst-block measurement of the benchmarks that play a piece: the
// time of every host block, its percentiles against the block's deadline
// (its duration at the host rate), and for every block over a quarter of
// its deadline the time each engine stage took in it, read from the render
// profile's stopwatches (the finer stages need its detail switch, which
// this measurement turns on while it lives).
//
// Threads: the thread that renders the blocks.
//
//     const ScopedAudioPriority priority;                 // as a live host
//     BlockTimes times(frames / rate, blocks);
//     for (...) { times.begin(); render(); times.end(); }
//     times.report(state, "label");   // counters; the slow blocks' stages on stderr
//     playPaced(state, schedule, frames, rate, true, label, post, render, between);  // all of it
#pragma once

#include "bas/sample_percentiles.h"
#include "synth/render_profile.h"
#include "tests/support/test_data.h"
#include "tools/jack_midi_player/midi_schedule.h"

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace qndl::bench {

// Runs the calling thread on the real-time policy at a JACK client's usual
// priority while it lives, as a live host's audio thread, where the system
// allows it (the machine's other work then cannot preempt the blocks).
class ScopedAudioPriority {
public:
    ScopedAudioPriority() {
        pthread_getschedparam(pthread_self(), &policy_, &previous_);
        sched_param p{};
        p.sched_priority = 10;
        on_ = pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
    }
    ~ScopedAudioPriority() {
        if (on_) pthread_setschedparam(pthread_self(), policy_, &previous_);
    }
    ScopedAudioPriority(const ScopedAudioPriority&) = delete;
    ScopedAudioPriority& operator=(const ScopedAudioPriority&) = delete;
    bool on() const noexcept { return on_; }

private:
    int policy_ = SCHED_OTHER;
    sched_param previous_{};
    bool on_ = false;
};

class BlockTimes {
public:
    // The stages a block's time is split into; "other" is what no stage
    // timer saw (the processor's MIDI and controller work, the copy out,
    // the internal block's own bookkeeping, waiting for the worker).
    static constexpr int kStages = 7;
    static constexpr const char* kStageNames[kStages] = {"events", "note starts", "dampers", "voices",
                                                         "resonance", "outputs", "other"};

    BlockTimes(double deadlineSeconds, size_t blocks, bool detail = true)
        : deadline_(deadlineSeconds), detail_(detail) {
        times_.reserve(blocks);
        cpuTimes_.reserve(blocks);
        if (detail_) stages_.reserve(blocks);
        // The note starts reported are this measurement's own, not those of
        // the runs before it in the same process.
        renderProfile().noteStarts.stopwatch.reset();
        renderProfile().detailOn.store(detail, std::memory_order_relaxed);
    }
    ~BlockTimes() { renderProfile().detailOn.store(false, std::memory_order_relaxed); }
    BlockTimes(const BlockTimes&) = delete;
    BlockTimes& operator=(const BlockTimes&) = delete;

    void begin() noexcept {
        if (detail_) before_ = stageTicks();
        cpuStart_ = threadCpuSeconds();
        start_ = std::chrono::steady_clock::now();
    }
    void end() {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        times_.push_back(seconds);
        cpuTimes_.push_back(threadCpuSeconds() - cpuStart_);
        if (!detail_) return;
        const std::array<std::uint64_t, kStages> after = stageTicks();
        std::array<float, kStages> block{};
        double timed = 0.0;
        for (int s = 0; s < kStages - 1; ++s) {
            block[s] = static_cast<float>(1e-9 * static_cast<double>(after[s] - before_[s]));
            // The note starts run within the events.
            if (s != 1) timed += block[s];
        }
        block[kStages - 1] = static_cast<float>(std::max(0.0, seconds - timed));
        stages_.push_back(block);
    }

    // The counters; with the detail timers on, the stages of the blocks
    // over a quarter of the deadline and of those over three times the
    // median, on standard error.
    void report(benchmark::State& state, const std::string& label) {
        std::vector<double> sorted = times_;
        const SampleSummary s = summarise(sorted);
        const double toPercent = 100.0 / deadline_;
        state.counters["p50_us"] = s.p50 * 1e6;
        state.counters["p99_us"] = s.p99 * 1e6;
        state.counters["p999_us"] = s.p999 * 1e6;
        state.counters["worst_us"] = s.max * 1e6;
        state.counters["mean_us"] = s.mean * 1e6;
        state.counters["p999_pct"] = s.p999 * toPercent;
        state.counters["worst_pct"] = s.max * toPercent;
        state.counters["over_25pct"] = static_cast<double>(countOver(0.25 * deadline_));
        state.counters["over_3x_median"] = static_cast<double>(countOver(3.0 * s.p50));
        // The thread's own processor time: what the block cost, without the
        // time the system (or a virtual machine's host) ran something else.
        std::vector<double> cpu = cpuTimes_;
        const SampleSummary c = summarise(cpu);
        state.counters["cpu_p999_us"] = c.p999 * 1e6;
        state.counters["cpu_worst_us"] = c.max * 1e6;
        if (!detail_) return;
        std::fprintf(stderr, "%s (%zu blocks, deadline %.0f us, median %.1f us):\n", label.c_str(), s.count,
                     deadline_ * 1e6, s.p50 * 1e6);
        const Stopwatch& starts = renderProfile().noteStarts.stopwatch;
        if (starts.starts() > 0)
            std::fprintf(stderr, "  %llu note starts, %.1f us each on average, the longest %.1f us\n",
                         static_cast<unsigned long long>(starts.starts()),
                         1e-3 * static_cast<double>(starts.totalTicks()) / static_cast<double>(starts.starts()),
                         1e-3 * static_cast<double>(starts.longestTicks()));
        attribute("over 25% of the deadline", 0.25 * deadline_);
        attribute("over 3x the median", 3.0 * s.p50);
    }

private:
    static std::array<std::uint64_t, kStages> stageTicks() noexcept {
        const RenderProfile& p = renderProfile();
        return {p.eventDispatch.stopwatch.totalTicks(),
                p.noteStarts.stopwatch.totalTicks(),
                p.keyDampers.stopwatch.totalTicks(),
                p.voicePass.stopwatch.totalTicks(),
                p.resonancePass.stopwatch.totalTicks(),
                p.outputStages.stopwatch.totalTicks(),
                0};
    }

    static double threadCpuSeconds() noexcept {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    }

    size_t countOver(double seconds) const noexcept {
        size_t n = 0;
        for (double t : times_) n += t > seconds;
        return n;
    }

    // The mean time of each stage in the blocks over `seconds`, and the
    // stages of the worst of them with its time in the piece.
    void attribute(const char* what, double seconds) const {
        std::array<double, kStages> sum{};
        size_t n = 0, worst = 0;
        for (size_t b = 0; b < times_.size(); ++b) {
            if (times_[b] <= seconds) continue;
            ++n;
            for (int st = 0; st < kStages; ++st) sum[st] += stages_[b][st];
            if (times_[b] > times_[worst] || times_[worst] <= seconds) worst = b;
        }
        std::fprintf(stderr,
                     "  %zu blocks %s (%.1f us); the stages' mean there, and in the worst (at %.2f s, %.1f us of "
                     "processor time):\n",
                     n, what, seconds * 1e6, static_cast<double>(worst) * deadline_, 1e6 * cpuTimes_[worst]);
        if (n == 0) return;
        for (int st = 0; st < kStages; ++st)
            std::fprintf(stderr, "    %-12s %8.1f us  %8.1f us\n", kStageNames[st], 1e6 * sum[st] / static_cast<double>(n),
                         1e6 * stages_[worst][st]);
    }

    double deadline_;
    bool detail_;
    std::vector<double> times_;
    std::vector<double> cpuTimes_;
    std::vector<std::array<float, kStages>> stages_;
    double cpuStart_ = 0.0;
    std::chrono::steady_clock::time_point start_;
    std::array<std::uint64_t, kStages> before_{};
};

// The tests' dense piece (0: the pedalled song, 1: the four-voice fugue)
// at `rate`; false, and the benchmark skipped, when it cannot be read.
inline bool loadPiece(benchmark::State& state, int piece, double rate, MidiSchedule& schedule, std::string& name) {
    name = piece == 0 ? test::kDensePedalledSong : test::kFourVoiceFugue;
    std::string error;
    schedule = loadMidiSchedule(test::testsDataFile(name.c_str()), rate, error);
    if (!error.empty()) state.SkipWithError(error.c_str());
    return error.empty();
}

// Plays the piece and two seconds more in host blocks of `frames`, paced
// at the music's speed on the real-time policy, as live: `post(event,
// offset)` before each block for its events, `render()` timed,
// `between(block)` untimed after it; then reports under `label`.
template <typename Post, typename Render, typename Between>
void playPaced(benchmark::State& state, const MidiSchedule& schedule, int frames, double rate, bool detail,
               const std::string& label, Post post, Render render, Between between) {
    const auto blocks = static_cast<size_t>((static_cast<double>(schedule.lengthFrames) + 2 * rate) / frames);
    const auto blockDuration = std::chrono::duration<double>(frames / rate);
    for (auto _ : state) {
        const ScopedAudioPriority priority;
        state.counters["realtime"] = priority.on() ? 1.0 : 0.0;
        BlockTimes times(frames / rate, blocks, detail);
        size_t next = 0;
        auto due = std::chrono::steady_clock::now();
        for (size_t b = 0; b < blocks; ++b) {
            const std::int64_t at = static_cast<std::int64_t>(b) * frames;
            for (; next < schedule.events.size() && schedule.events[next].frame < at + frames; ++next)
                post(schedule.events[next], static_cast<int>(schedule.events[next].frame - at));
            times.begin();
            render();
            times.end();
            between(b);
            due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(blockDuration);
            std::this_thread::sleep_until(due);
        }
        times.report(state, label);
    }
}

}  // namespace qndl::bench
