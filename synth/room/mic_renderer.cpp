// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/room/mic_renderer.h"

#include "bas/notices.h"
#include "dsp/filter_design.h"
#include "synth/render_profile.h"
#include "dsp/sample_chunk.h"
#include "dsp/vector_ops.h"
#include "params/engine/engine_settings.h"
#include "params/engine/param_set.h"
#include "params/records/instrument_data.h"
#include "params/records/user_values.h"
#include "synth/room/mic_data_checks.h"
#include "synth/room/mic_path_table.h"

#include <algorithm>
#include <cmath>

namespace qndl {

namespace {

// Renders later reflections block by block through delay lines: parallel combs add into one sum,
// an optional low pass filters it, and a chain of allpass stages and an output delay follow. The
// lines carry state from block to block, so the input is written first, then the taps are rendered
// or rested, and the allpass comes last. Microphone rendering uses one such line per output, fed
// from the path table. Body rendering uses at most two, modulates their combs and rests them once
// the modulation has been silent long enough. Configuration sizes the lines and must come before
// rendering.
inline constexpr const char* kAssertSource = "foobar";
inline constexpr const char* kParamAssertSource = "marap";
constexpr int kMaxFirLength = 4096;
constexpr float kGuard = 1e-16f;
// The one-pass comb and allpass kernels may read their own output from
// this many samples back on: the kernels go forward at most eight samples
// at a time, so what they read is final by then.
constexpr unsigned kMinRecursionDistance = 8;

// Whole samples of a delay: negative and NaN count as 0, at most the
// longest delay a line holds.
unsigned delaySamples(float seconds, float rate) {
    // Rounds up: 1 ms at 44100 Hz is 44.1 samples and becomes 45. Slightly different delays can so
    // land on one count, which lets `findSharedCombs` join them.
    const double s = std::ceil(static_cast<double>(heldInRange(seconds, 0.0f, kMaxLineDelaySeconds, 0.0f)) * rate);
    return static_cast<unsigned>(s);
}

}  // namespace

void bodyAllpassLists(const InstrumentData& data, MicLineSettings& s) {
    const MicRendererSettings& body = data.micRendererSettings;
    s.allpassDelays = body.tables[2];
    s.allpassGains = body.tables[3];
    if (s.allpassDelays.size() != s.allpassGains.size()) {
        reportMicDataFault(MicDataFault::kRendererTables, data, "the body's allpass delays and gains differ in length");
        // Keeps the pairs both lists have, 3 delays and 2 gains leaving 2 stages, because
        // `MicLine::configure` asserts equal lengths.
        const size_t n = std::min(s.allpassDelays.size(), s.allpassGains.size());
        s.allpassDelays.resize(n);
        s.allpassGains.resize(n);
    }
}

void addDenormalGuard(float* block, int frames) noexcept {
    // A recursion fed with silence decays into denormal numbers, which many processors handle
    // slowly; this tiny offset keeps it above them. The sign alternates so that the offset does
    // not build up as a constant.
    if (frames > 0) vops::addAlternatingFours(block, -kGuard, kGuard, static_cast<size_t>(frames));
}

void MicLineSettings::setCombTaps(float reverbTime, float weight) {
    const size_t n = tapDelays.size();
    echoFactors.resize(n);
    tapGains.resize(n);
    if (n == 0) return;
    // Zero, negative and NaN delays count as 1 microsecond, which keeps the ratio of delays below
    // finite.
    const auto held = [](float d) { return std::isnan(d) || d < 1e-6f ? 1e-6f : d; };
    const double d0 = held(tapDelays[0]);
    for (size_t i = 0; i < n; ++i) {
        const double d = held(tapDelays[i]);
        // The comb loses 60 dB within the reverb time: a delay of 0.05 s at 1.5 s gives 10^-0.1 =
        // 0.794 per round. A very short time underflows to 0 and leaves the tap without feedback;
        // the time itself must be above 0.
        echoFactors[i] = static_cast<float>(std::pow(10.0, -3.0 * d / reverbTime));
        const float sign = i % 2 == 0 ? -1.0f : 1.0f;
        // A tap at four times the first delay gets half its gain. The signs alternate, beginning
        // with minus.
        tapGains[i] = static_cast<float>(std::sqrt(d0 / d)) * weight * sign;
    }
}

void MicLine::configure(const MicLineSettings& s) {
    QNDL_SPEC_ASSERT(kAssertSource, 101, s.allpassDelays.size() == s.allpassGains.size());
    QNDL_ASSERT(s.blockSize > 0 && s.rate > 0.0f);
    blockSize_ = s.blockSize;
    const float rate = s.rate;

    // Low pass.
    const int length = std::clamp(s.firLength, 0, kMaxFirLength);
    // Held 1 Hz below half the rate, so that h, the cutoff as a fraction of that half, stays under
    // 1: 11025 Hz at 44100 gives 0.5.
    const float c = std::min(heldInRange(s.cutoff, 0.0f, rate, 0.0f), 0.5f * rate - 1.0f);
    const float h = 2.0f * c / rate;
    if (length != firLength_ || std::fabs(h - firCutoff_) > 1e-6f) {
        firLength_ = length;
        firCutoff_ = h;
        // The length counts samples at 44100 Hz and is scaled to last as long at the engine's
        // rate: 64 becomes 128 at 88200. A result of 0 or 1 turns the filter off.
        const long n = length == 0 ? 0 : std::lround(static_cast<double>(length) * rate / 44100.0);
        if (n > 1)
            fir_.setTaps(designHammingLowpass(static_cast<unsigned>(n), h));
        else
            fir_.setTaps(nullptr, 0);  // off
    }

    // Taps.
    QNDL_SPEC_ASSERT(kAssertSource, 28,
                     s.tapDelays.size() == s.tapGains.size() && s.tapDelays.size() == s.echoFactors.size());
    taps_.resize(s.tapDelays.size());
    for (size_t i = 0; i < taps_.size(); ++i) {
        Tap& t = taps_[i];
        // At least one sample, since with 0 the comb would read the very sample it is about to
        // write.
        t.delay = std::max(delaySamples(s.tapDelays[i], rate), 1u);
        t.gain = heldInRange(s.tapGains[i], -kMaxTapGain, kMaxTapGain, 0.0f);
        t.echo = heldInRange(s.echoFactors[i], -kMaxEchoFactor, kMaxEchoFactor, 0.0f);
    }

    // Allpass stages.
    stages_.resize(s.allpassDelays.size());
    for (size_t k = 0; k < stages_.size(); ++k) {
        Stage& st = stages_[k];
        st.delay = std::max(delaySamples(s.allpassDelays[k], rate), 1u);
        st.gain = heldInRange(s.allpassGains[k], -kMaxEchoFactor, kMaxEchoFactor, 0.0f);
        st.negGain = -st.gain;
    }
    outputDelay_ = delaySamples(s.outputDelay, rate);
    // Sharing is settled first because it may copy whole lines; setting the ranges afterwards fits
    // a copied line to its new tap.
    findSharedCombs();
    updateDelayRanges();
}

// Neighbouring taps with equal delay and echo hold the same comb signal, so the first of a run
// computes it and the rest add it with their own gains. Three taps of 45 samples and one echo give
// leader 0 with 2 followers. Equal taps with a different one between them are not joined.
void MicLine::findSharedCombs() {
    sharedTaps_ = false;
    // A tap keeps its leader's index from the last configuration until
    // its own turn here; taps added since lead themselves.
    for (size_t i = 0; i < taps_.size(); ++i) {
        Tap& t = taps_[i];
        // A tap given an echo starts its comb from silence: without one its
        // line was not always written.
        if (t.echo != 0.0f && t.echoWas == 0.0f) t.line.reset();
        t.echoWas = t.echo;
        // Read before the leader is overwritten below: a tap leaving its run must still know whose
        // line to copy.
        const size_t before = t.leader < i ? t.leader : i;
        const bool follows = i > 0 && t.delay == taps_[i - 1].delay && t.echo == taps_[i - 1].echo;
        t.followers = 0;
        if (follows) {
            t.leader = taps_[i - 1].leader;
            ++taps_[t.leader].followers;
        } else {
            // Its own line from now on: while it followed, its leader's
            // line held the comb it stood for.
            if (before != i) t.line = taps_[before].line;
            t.leader = i;
        }
        // A tap without an echo sets the flag too, because its shortcut sits in the loop with the
        // checks.
        if (follows || t.echo == 0.0f) sharedTaps_ = true;
    }
}

void MicLine::addFollowers(size_t leader, const float* y, float* sum) noexcept {
    constexpr size_t kPass = 8;
    const float* sources[kPass];
    float gains[kPass];
    const size_t end = leader + 1 + taps_[leader].followers;
    // Followers stand directly behind their leader and go in passes that fit the fixed arrays: 10
    // followers make passes of 8 and 2.
    for (size_t i = leader + 1; i < end; i += kPass) {
        const size_t count = std::min(kPass, end - i);
        for (size_t k = 0; k < count; ++k) {
            sources[k] = y;
            gains[k] = taps_[i + k].gain;
        }
        vops::addScaledSources(sum, sources, gains, count, static_cast<size_t>(blockSize_));
    }
}

void MicLine::updateDelayRanges() {
    maxTapDelay_ = 1;
    for (Tap& t : taps_) {
        t.line.setDelayRange(blockSize_, t.delay);
        maxTapDelay_ = std::max(maxTapDelay_, t.delay);
    }
    input_.setDelayRange(blockSize_, maxTapDelay_);
    tapSum_.setDelayRange(blockSize_, stages_.empty() ? outputDelay_ : stages_[0].delay);
    for (size_t k = 0; k < stages_.size(); ++k) {
        // A stage's line is read by its own feedback and by whatever comes next, so it must reach
        // the longer delay. Stages of 100 and 300 samples with an output delay of 50 need 300 and
        // 300.
        const unsigned next = k + 1 < stages_.size() ? stages_[k + 1].delay : outputDelay_;
        stages_[k].line.setDelayRange(blockSize_, std::max(stages_[k].delay, next));
    }
    outputLine_.setDelayRange(blockSize_, 0);
}

void MicLine::reset() noexcept {
    for (Tap& t : taps_) t.line.reset();
    for (Stage& s : stages_) s.line.reset();
    input_.reset();
    tapSum_.reset();
    outputLine_.reset();
    fir_.clearHistory();
    frameCount_ = 0;
}

// Returns the block inside the line itself, so the caller can add the denormal guard in place
// before the taps read it.
float* MicLine::writeInput(const SampleChunk& bus, int channel) noexcept { return input_.writeChannel(bus, channel); }

float* MicLine::nextInputBlock() noexcept { return input_.nextWriteBlock(true); }

inline void MicLine::renderTapInOnePass(Tap& t, const DelayBuffer* modulation, float* y, float* sum) noexcept {
    using Span = DelayBuffer::DelayedSpan;
    const Span in = input_.delayedSpan(t.delay), fb = t.line.delayedSpan(t.delay);
    const Span m = modulation ? modulation->delayedSpan(t.delay) : Span{};
    // An echo of 0 copies the input (x + 0 y_d would turn -0 into +0).
    const bool feedback = t.echo != 0.0f;
    // `forEachPiece` cuts the block where a line wraps, so each piece can be read straight
    // through. The modulation span joins the cutting when there is one; otherwise null is passed
    // in its place.
    const auto piece = [&](unsigned n, unsigned length) {
        vops::combTapSum(y + n, sum + n, in.at(n), feedback ? fb.at(n) : nullptr, t.echo,
                         modulation ? m.at(n) : nullptr, t.gain, length);
    };
    const unsigned b = static_cast<unsigned>(blockSize_);
    if (modulation)
        DelayBuffer::forEachPiece(b, piece, in, fb, m);
    else
        DelayBuffer::forEachPiece(b, piece, in, fb);
}

void MicLine::renderTaps(DelayBuffer* modulation) noexcept {
    const int b = blockSize_;
    frameCount_ += static_cast<std::uint64_t>(b);
    float* sum = tapSum_.nextWriteBlock(true);
    // Lines with neither shared combs nor taps without an echo take the
    // loop without their checks.
    if (sharedTaps_)
        renderTapsOf<true>(modulation, sum);
    else
        renderTapsOf<false>(modulation, sum);
    // Filters the sum in place, so the allpass stages read filtered samples both now and in later
    // blocks through their delays.
    if (hasLowPass() && b >= 4) fir_.process(sum, static_cast<unsigned>(b & ~3));
}

template <bool kShared>
void MicLine::renderTapsOf(DelayBuffer* modulation, float* sum) noexcept {
    const int b = blockSize_;
    // Steps over followers, whose share is added while their leader is handled.
    for (size_t i = 0; i < taps_.size(); i += kShared ? 1 + taps_[i].followers : 1) {
        Tap& t = taps_[i];
        QNDL_SPEC_ASSERT(kAssertSource, 165, t.delay > 0);
        if constexpr (kShared) {
            if (!modulation && t.echo == 0.0f) {
                // Without an echo or modulation the tap is the input's
                // delayed block: read in place unless it wraps (its own
                // line is not needed).
                const DelayBuffer::DelayedSpan in = input_.delayedSpan(t.delay);
                if (in.contiguous(b)) {
                    vops::addScaled(sum, in.head, t.gain, static_cast<size_t>(b));
                    if (t.followers > 0) addFollowers(i, in.head, sum);
                    continue;
                }
            }
        }
        float* y = t.line.nextWriteBlock(false);
        // With a delay of 3, y[3] depends on y[0] with its modulation already applied, so each
        // sample must be finished before the next.
        if (modulation && t.delay < static_cast<unsigned>(b)) {
            // The comb reads its own modulated output inside this block.
            for (int n = 0; n < b; ++n) {
                y[n] = (input_.sampleAt(n, t.delay) + t.echo * t.line.sampleAt(n, t.delay)) *
                       modulation->sampleAt(n, t.delay);
            }
        } else if (const unsigned reach = std::min(t.delay, t.line.maxDelay());
                   reach >= static_cast<unsigned>(b) || (reach >= kMinRecursionDistance && t.echo != 0.0f)) {
            // The comb's own output a block or more back, or far enough
            // back inside this block: the comb, its modulation and its share
            // of the sum in one pass over the lines in place. (A short tap
            // without feedback is a copy and a scaled add: cheaper as it is.)
            renderTapInOnePass(t, modulation, y, sum);
            if (kShared && t.followers > 0) addFollowers(i, y, sum);
            continue;
        } else {
            // The delayed input goes in first, as it overwrites the block; the feedback is then
            // added on top.
            input_.readDelayed(t.delay, y);
            t.line.addDelayedScaled(t.delay, t.echo, y);
            if (modulation) modulation->multiplyByDelayed(t.delay, y);
        }
        vops::addScaled(sum, y, t.gain, static_cast<size_t>(b));
        if (kShared && t.followers > 0) addFollowers(i, y, sum);
    }
}

// Replaces `renderTaps` during silence: the sum still moves on by an empty block, so the allpass
// can ring out, while the tap lines stand still. Their content must have died away by then, which
// is what `tapMemory` measures.
void MicLine::restTaps() noexcept {
    frameCount_ += static_cast<std::uint64_t>(blockSize_);
    (void)tapSum_.nextWriteBlock(true);
}

// After this many samples of zero modulation nothing older can reach the sum: it adds up the
// longest comb line, the longest delayed read and the low pass's history.
unsigned MicLine::tapMemory() const noexcept {
    unsigned longest = 0;
    for (const Tap& t : taps_) longest = std::max(longest, t.line.capacity());
    return longest + maxTapDelay_ + (hasLowPass() ? fir_.length() : 0u);
}

const float* MicLine::renderAllpass() noexcept {
    const size_t b = static_cast<size_t>(blockSize_);
    DelayBuffer* prev = &tapSum_;
    for (Stage& s : stages_) {
        float* t = s.line.nextWriteBlock(false);
        if (std::min(s.delay, s.line.maxDelay()) >= kMinRecursionDistance) {
            // One pass, the stage's own output read far enough back.
            using Span = DelayBuffer::DelayedSpan;
            const Span pd = prev->delayedSpan(s.delay), td = s.line.delayedSpan(s.delay);
            const float* p = prev->currentBlock();
            const bool last = s.gain != 0.0f;  // a gain of 0 adds nothing
            DelayBuffer::forEachPiece(
                static_cast<unsigned>(b),
                [&](unsigned n, unsigned length) {
                    vops::allpassStage(t + n, pd.at(n), p + n, s.negGain, last ? td.at(n) : nullptr, s.gain, length);
                },
                pd, td);
        } else {
            prev->readDelayed(s.delay, t);
            vops::addScaled(t, prev->currentBlock(), s.negGain, b);
            s.line.addDelayedScaled(s.delay, s.gain, t);
        }
        prev = &s.line;
    }
    // The output is read in place unless its block wraps.
    const DelayBuffer::DelayedSpan out = prev->delayedSpan(outputDelay_);
    if (out.contiguous(blockSize_)) return out.head;
    float* copy = outputLine_.nextWriteBlock(false);
    prev->readDelayed(outputDelay_, copy);
    return copy;
}

// ----- microphone renderer -----

void MicRenderer::configure(const Param& set, const MicPathConfig& config) {
    const size_t n = set.outputSources().size();  // "marap" 1072 when not prepared
    // With group rendering off, the lines keep whatever configuration they had.
    if (set.engineSettings().groupRendering == 0) return;
    lines_.resize(n);
    QNDL_SPEC_ASSERT(kAssertSource, 535, n == config.paths.size());
    const InstrumentData* data = set.instrumentData();
    QNDL_ASSERT(data != nullptr);
    QNDL_SPEC_ASSERT(kParamAssertSource, 1091,
                     config.subModelIndex >= 0 && static_cast<size_t>(config.subModelIndex) < data->subModels.size());
    const InstrumentSubModel& board = data->subModels[static_cast<size_t>(config.subModelIndex)];

    MicLineSettings s;
    s.rate = set.engineSampleRate();
    s.blockSize = set.engineSettings().blockSize;
    const float lid = set.userValues().lidPosition;
    subModelTriplet(board.curve7, lid, {}, *data, s.allpassGains);
    subModelTriplet(board.curve6, lid, {}, *data, s.allpassDelays);
    // One settings object serves all outputs: the allpass lists and the rate stay, and the three
    // tap lists are replaced for each line.
    for (size_t i = 0; i < n; ++i) {
        const MicPath& p = config.paths[i];
        s.tapDelays = p.pathDelays;
        s.echoFactors = p.pathEchoFactors;
        s.tapGains = p.pathGains;
        lines_[i].configure(s);
    }
}

void MicRenderer::render(SampleChunk& outBus, const SampleChunk& sourceBus, const std::vector<float>& gains) noexcept {
    StageTiming timing(renderProfile().microphoneRenderers);
    const int n = static_cast<int>(lines_.size());
    QNDL_SPEC_ASSERT(kAssertSource, 559, outBus.channels() == n);
    QNDL_SPEC_ASSERT(kAssertSource, 560, sourceBus.channels() == 1 || sourceBus.channels() == n);
    QNDL_ASSERT(gains.size() >= lines_.size());
    for (int i = 0; i < n; ++i) {
        MicLine& line = lines_[static_cast<size_t>(i)];
        // A single source channel feeds all outputs, since i % 1 is 0; otherwise each output takes
        // the channel of its own index.
        float* in = line.writeInput(sourceBus, i % sourceBus.channels());
        addDenormalGuard(in, sourceBus.frames());
        line.renderTaps(nullptr);
        const float* out = line.renderAllpass();
        vops::addScaled(outBus.channel(i), out, gains[static_cast<size_t>(i)], static_cast<size_t>(outBus.frames()));
    }
    timing.count(static_cast<std::uint64_t>(outBus.frames()));
}

void MicRenderer::reset() noexcept {
    for (MicLine& l : lines_) l.reset();
}

// ----- body renderer -----

void BodyRenderer::configure(const Param& set) {
    const size_t outputs = set.outputSources().size();  // "marap" 1072 when not prepared
    const InstrumentData* data = set.instrumentData();
    QNDL_ASSERT(data != nullptr);
    const MicRendererSettings& body = data->micRendererSettings;
    // At most two lines, matching the two offsets below. `render` asserts that the output bus has
    // exactly this many channels.
    lines_.resize(std::min<size_t>(outputs, 2));

    MicLineSettings s;
    s.rate = set.engineSampleRate();
    s.blockSize = set.engineSettings().blockSize;
    s.cutoff = body.values[2];
    s.firLength = body.integerSetting;
    bodyAllpassLists(*data, s);
    const float t = std::max(heldInRange(body.values[0], 0.0f, 1.0e6f, 0.0f), 0.000001f);
    static constexpr float kOutputOffsets[2] = {0.1491f, 0.0305f};
    unsigned longest = 1;
    for (size_t i = 0; i < lines_.size(); ++i) {
        s.tapDelays = body.tables[i];
        // Sets the two outputs apart in time: with values[1] at 0 they lag by 1.491 ms and 0.305
        // ms, which is 66 and 14 samples at 44100 Hz.
        s.outputDelay = body.values[1] + 0.01f * kOutputOffsets[i];
        // Must follow the assignment of tapDelays, from which it derives echo factors and gains.
        s.setCombTaps(t, 1.0f);
        lines_[i].configure(s);
        longest = std::max(longest, lines_[i].maxTapDelay());
    }
    // Each tap reads the modulation at its own delay, so this history has to span the longest tap
    // of either line.
    modulation_.setDelayRange(s.blockSize, longest);
    restAfter_ = 0;
    for (const MicLine& line : lines_)
        restAfter_ = std::max<std::uint64_t>(restAfter_, line.tapMemory() + static_cast<unsigned>(s.blockSize));
    silentModulation_ = 0;
}

void BodyRenderer::render(SampleChunk& outBus, const SampleChunk& sourceBus,
                          const SampleChunk& modulationBus) noexcept {
    StageTiming timing(renderProfile().bodyRenderer);
    QNDL_SPEC_ASSERT(kAssertSource, 474, modulationBus.channels() == 1 && modulationBus.frames() == outBus.frames());
    const float* given = modulationBus.channel(0);
    const int frames = modulationBus.frames();
    // Tested on the incoming bus, because the guard added further down makes the stored copy
    // non-zero.
    const bool silent = std::all_of(given, given + frames, [](float v) { return v == 0.0f; });
    silentModulation_ = silent ? silentModulation_ + static_cast<std::uint64_t>(frames) : 0u;
    // With a limit of 5000 and blocks of 64 frames, rest begins in the 79th silent block, at 5056.
    // One non-zero sample sets the count to 0, and the combs play again in that same block.
    rested_ = restingOn_ && silentModulation_ > restAfter_;
    // Written at rest too, like the input below, so that both histories are current when the combs
    // resume.
    float* m = modulation_.writeChannel(modulationBus, 0);
    QNDL_SPEC_ASSERT(kAssertSource, 479, outBus.channels() == static_cast<int>(lines_.size()));
    QNDL_SPEC_ASSERT(kAssertSource, 480, sourceBus.channels() == 1);
    addDenormalGuard(m, modulationBus.frames());
    for (size_t i = 0; i < lines_.size(); ++i) {
        MicLine& line = lines_[i];
        float* in = line.writeInput(sourceBus, 0);
        addDenormalGuard(in, sourceBus.frames());
        if (rested_)
            line.restTaps();
        else
            line.renderTaps(&modulation_);
        const float* out = line.renderAllpass();
        vops::add(outBus.channel(static_cast<int>(i)), out, static_cast<size_t>(outBus.frames()));
    }
    timing.count(static_cast<std::uint64_t>(outBus.frames()));
}

// The rest limit is kept, as it follows from the configuration and not from the signal.
void BodyRenderer::reset() noexcept {
    for (MicLine& l : lines_) l.reset();
    modulation_.reset();
    silentModulation_ = 0;
    rested_ = false;
}

}  // namespace qndl
