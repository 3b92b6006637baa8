// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/room/room_reverb.h"

#include "bas/notices.h"
#include "synth/render_profile.h"
#include "dsp/sample_chunk.h"
#include "dsp/vector_ops.h"
#include "params/engine/engine_settings.h"
#include "params/engine/param_set.h"
#include "params/records/instrument_data.h"
#include "params/records/user_values.h"
#include "synth/room/mic_data_checks.h"
#include "synth/room/mic_path_table.h"
#include "synth/room/mic_ray_model.h"

#include <algorithm>
#include <cmath>

namespace qndl {

namespace {

// Turns a parameter set and one room factor per output into gains, delays and filters, then
// applies them in place to the output bus. configure() fills the per-output vectors, which share
// one index: output i uses entry i of all of them. render() picks the dry path or the full path
// from reverbOn_. On the full path the bus is copied into a delay line as the send, its
// reflections are summed into a MicLine's input, and that block is heard as early sound and also
// drives the late sound. configure() must have run before the first block.
inline constexpr const char* kAssertSource = "foobar";
constexpr float kMaxReverbTime = 12.0f;
// Keeps 1 / distance at 100 or less and the shortest delay above zero.
constexpr float kMinDistance = 0.01f;

}  // namespace

// Computed in double, so an extreme power ends at a limit instead of overflowing a float. For
// example 2 s in a 42 m room with exponent 0.5 gives 2 x 1.414 = 2.83 s.
float ReverbRenderer::reverbTimeOf(const Param& set) {
    const UserValues& user = set.userValues();
    const InstrumentExtras& extras = set.instrumentData()->instrumentExtras;
    const float room = heldInRange(user.roomDimensions, 0.01f, kMaxGeometry, 21.0f);
    const double x = heldInRange(extras.reverbTimeExponent, -100.0f, 100.0f, 0.0f);
    const double duration = std::max(heldInRange(user.reverbDuration, 0.0f, 1.0e6f, 0.0f), 0.000001f);
    const float time =
        static_cast<float>(std::min(duration * std::pow(room / 21.0, x), static_cast<double>(kMaxReverbTime)));
    return time >= 0.000001f ? time : 0.000001f;
}

// Existing entries survive the resizes below, so a shelf can compare its new values with those its
// filter already has.
void ReverbRenderer::configure(const Param& set, const std::vector<float>& roomFactors) {
    const size_t n = set.outputSources().size();  // "marap" 1072 when not prepared
    const InstrumentData* data = set.instrumentData();
    QNDL_ASSERT(data != nullptr);
    QNDL_ASSERT(roomFactors.size() >= n);
    const UserValues& user = set.userValues();
    const InstrumentExtras& extras = data->instrumentExtras;
    const float rate = set.engineSampleRate();
    const int blockSize = set.engineSettings().blockSize;

    const float room = heldInRange(user.roomDimensions, 0.01f, kMaxGeometry, 21.0f);
    const float c = heldInRange(user.soundSpeed, 20.0f, 4000.0f, 340.0f);
    const float q = heldInRange(extras.reverbSpreadBase, -kMaxGeometry, kMaxGeometry, 0.0f);
    const float k = static_cast<float>(extras.reverbLevelConstant);
    reverbTime_ = reverbTimeOf(set);

    // Decibels to linear: 0 dB gives 1 and -20 dB gives 0.1. At -49.999 dB or less the weight is
    // exactly zero, which makes the send zero too.
    float weight = user.reverbWeight > -49.999f ? std::pow(10.0f, 0.05f * std::min(user.reverbWeight, 100.0f)) : 0.0f;
    if (user.reverbSwitch == 0) weight = 0.0f;
    const bool levelCompensation = user.outputMode == 3 && user.micLevelCompensation != 0;
    const bool sourceGroups = usesSourceGroups(set);

    send_.resize(n);
    direct_.resize(n);
    early_.resize(n);
    reflections_.resize(n);
    lines_.resize(n);
    shelves_.resize(n);

    // One settings object serves all outputs, so both branches in the loop must set the tap
    // delays, the output delay and the comb taps again, or an output would inherit those of the
    // one before it.
    MicLineSettings s;
    s.rate = rate;
    s.blockSize = blockSize;
    s.cutoff = data->micRendererSettings.values[2];
    s.firLength = data->micRendererSettings.integerSetting;
    bodyAllpassLists(*data, s);
    const float shelfCorner = data->micDistanceShelf.size() >= 2 ? data->micDistanceShelf[0] : 0.0f;
    const float shelfOffset = data->micDistanceShelf.size() >= 2 ? data->micDistanceShelf[1] : 0.0f;

    for (size_t i = 0; i < n; ++i) {
        const float w = roomFactors[i];
        QNDL_SPEC_ASSERT(kAssertSource, 256, w > 0.000001f);
        const float cw = weight * w;
        // Dividing by the root shares the level between dry and send. With k = 1 and cw = 1, b is
        // 0.707 and both gains are 0.707, so their squares add up to 1. Without level compensation
        // both are also divided by w.
        const float b = ((k * cw + 1.0f) / (cw + 1.0f)) / std::sqrt(cw * cw + 1.0f);
        direct_[i] = levelCompensation ? b : b / w;
        send_[i] = levelCompensation ? cw * b : cw * b / w;

        // Neighbouring outputs take different reflection and comb lists.
        const bool even = i % 2 == 0;
        const std::vector<float>& pattern =
            even ? extras.reverbEarlyReflectionsFirst : extras.reverbEarlyReflectionsSecond;
        const std::vector<float>& combs = even ? extras.reverbCombDelaysFirst : extras.reverbCombDelaysSecond;
        EarlyReflections& r = reflections_[i];
        // q moves the pattern towards a common distance: with q = 0.5, a pattern value of 0.2 and
        // a 10 m room, the distance is (0.1 + 0.5) x 10 = 6 m.
        std::vector<float> distances(pattern.size());
        for (size_t j = 0; j < pattern.size(); ++j)
            distances[j] =
                heldInRange(((1.0f - q) * pattern[j] + q) * room, kMinDistance, 100.0f * kMaxGeometry, kMinDistance);
        // The code below takes front() as the nearest and back() as the farthest reflection.
        std::sort(distances.begin(), distances.end());
        r.delays.resize(distances.size());
        r.gains.resize(distances.size());
        unsigned longest = 0;
        for (size_t j = 0; j < distances.size(); ++j) {
            const float seconds = std::min(distances[j] / c, kMaxLineDelaySeconds);
            // Rounding up gives at least one sample for a positive delay. 6 m at 340 m/s and 48000
            // Hz is 847.06 samples, stored as 848.
            r.delays[j] = static_cast<unsigned>(std::ceil(static_cast<double>(rate) * seconds));
            r.gains[j] = (j % 2 == 0 ? -1.0f : 1.0f) / distances[j];
            longest = std::max(longest, r.delays[j]);
        }
        // The empty delay list is also what makes renderReverb() treat this output as dry.
        if (distances.empty()) {
            reportMicDataFault(MicDataFault::kReverbLists, *data, "the room reverb has no early reflections");
            s.tapDelays.clear();
            s.outputDelay = 0.0f;
            s.setCombTaps(reverbTime_, 0.0f);
            lines_[i].configure(s);
            early_[i] = 0.0f;
        } else {
            QNDL_SPEC_ASSERT(kAssertSource, 312, longest >= 1);
            r.line.setDelayRange(blockSize, longest);
            s.tapDelays.resize(combs.size());
            for (size_t j = 0; j < combs.size(); ++j) s.tapDelays[j] = combs[j] * room / 42.0f;
            // The comb list is not sorted here, so this is the first listed delay, which need not
            // be the shortest.
            const float firstComb = s.tapDelays.empty() ? 0.0f : s.tapDelays[0];
            s.outputDelay = std::max(room * (1.2f - q) / c - firstComb, 0.0f);
            s.setCombTaps(reverbTime_, distances.front() / distances.back());
            lines_[i].configure(s);
            // Cancels the 1 / distance of the nearest tap. Distances of 6 and 12 m with an early
            // gain of 0.5 come out at -0.5 and +0.25.
            early_[i] = extras.reverbEarlyGain * distances.front();
        }

        Shelf& shelf = shelves_[i];
        shelf.enabled = false;
        if (sourceGroups && shelfCorner > 0.0f && std::isfinite(shelfCorner) && std::isfinite(shelfOffset)) {
            const float xs = 1.6f * w * w - shelfOffset;
            // The root of xs is a divisor below, so values near zero or negative leave the shelf
            // off.
            if (xs > 0.001f) {
                const float corner = shelfCorner / (std::sqrt(xs) * rate);
                const float half = 0.5f * rate / shelfCorner;
                const float gain = half * half * xs * -3.0f;
                // The stored corner and gain change only together with the filter, so they
                // describe the coefficients in use.
                if (std::fabs(corner - shelf.corner) > 0.00001f || std::fabs(gain - shelf.gainDb) > 0.00001f) {
                    shelf.corner = corner;
                    shelf.gainDb = gain;
                    shelf.filter.setLowShelf(gain, corner);
                }
                shelf.enabled = true;
            }
        }
    }
    reverbOn_ = user.reverbSwitch != 0;
}

void ReverbRenderer::render(SampleChunk& bus) noexcept {
    if (reverbOn_)
        renderReverb(bus);
    else
        renderDry(bus);
}

void ReverbRenderer::renderDry(SampleChunk& bus) noexcept {
    // Bus channels beyond the configured outputs pass through unchanged, while renderReverb()
    // demands an exact match.
    const int n = std::min(bus.channels(), static_cast<int>(direct_.size()));
    for (int i = 0; i < n; ++i) {
        float* ch = bus.channel(i);
        vops::scale(ch, direct_[static_cast<size_t>(i)], static_cast<size_t>(bus.frames()));
        Shelf& shelf = shelves_[static_cast<size_t>(i)];
        if (shelf.enabled) shelf.filter.process(ch, static_cast<unsigned>(bus.frames()));
    }
}

void ReverbRenderer::renderReverb(SampleChunk& bus) noexcept {
    StageTiming timing(renderProfile().roomReverb);
    QNDL_SPEC_ASSERT(kAssertSource, 357, bus.channels() == static_cast<int>(lines_.size()));
    const int frames = bus.frames();
    const size_t count = static_cast<size_t>(frames);
    for (size_t i = 0; i < lines_.size(); ++i) {
        float* ch = bus.channel(static_cast<int>(i));
        EarlyReflections& r = reflections_[i];
        Shelf& shelf = shelves_[i];
        if (r.delays.empty()) {
            vops::scale(ch, direct_[i], count);
            if (shelf.enabled) shelf.filter.process(ch, static_cast<unsigned>(frames));
            continue;
        }
        // The send gain is applied inside the delay line, so the bus keeps the dry sound. This
        // must precede the tap reads, which may reach into this block.
        float* sent = r.line.writeBlock(ch);
        vops::scale(sent, send_[i], count);
        addDenormalGuard(sent, frames);

        MicLine& line = lines_[i];
        // The reflections must be in the line's input before its taps and allpass stages run.
        float* q = line.nextInputBlock();
        r.line.addDelayedScaledTaps(r.delays.data(), r.gains.data(), r.delays.size(), q);
        line.renderTaps(nullptr);
        const float* out = line.renderAllpass();
        // The send was taken above, so the shelf colours the dry sound alone.
        if (shelf.enabled) shelf.filter.process(ch, static_cast<unsigned>(frames));
        // The mix below still reads q, so rendering the line must not have moved on to another
        // input block.
        QNDL_SPEC_ASSERT(kAssertSource, 390, q == line.currentInputBlock());
        const float d = direct_[i], e = early_[i];
        for (int f = 0; f < frames; ++f) ch[f] = d * ch[f] + e * q[f] + out[f];
    }
    timing.count(count);
}

void ReverbRenderer::reset() noexcept {
    // A line without capacity was never given a delay range, as happens with an empty reflection
    // list.
    for (EarlyReflections& r : reflections_)
        if (r.line.capacity() != 0) r.line.reset();
    for (MicLine& l : lines_) l.reset();
    for (Shelf& s : shelves_) s.filter.reset();
}

}  // namespace qndl
