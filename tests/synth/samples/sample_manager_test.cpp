// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/samples/sample_manager.h"

#include "tests/support/sample_sources.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace qndl {
namespace {

using test::appendSample;
using test::MemoryStreamProvider;
using test::sineSamples;

// Loads small in-memory samples through a SampleManager and checks the buffers, reference counts
// and cache that result. A test appends PCM to a MemoryStreamProvider, wraps the returned
// locations in a set with this helper, acquires the set, reads references[i].buffer and releases
// the set. The helper numbers the references 0, 1, 2 in list order under kind 0, so references[i]
// belongs to the i-th location. Outside the death test, each acquired set is released before its
// manager is destroyed, because teardown with a buffer still referenced ends the process.
SampleSet setOf(float rate, std::initializer_list<SampleLocation> locations) {
    SampleSet set;
    set.engineRate = rate;
    int index = 0;
    for (const SampleLocation& loc : locations) {
        SampleReference ref;
        ref.kind = 0;
        ref.index = index++;
        ref.location = loc;
        set.references.push_back(ref);
    }
    return set;
}

// Frequency of the strongest sine by counting rising zero crossings.
double zeroCrossingFrequency(const float* samples, int frames, int stride, double rate) {
    // The first rise only marks the start, so crossings counts whole periods between first and
    // last. Rises at frames 10, 58 and 106 give 2 periods over 96 frames, which at 48000 Hz is
    // 1000 Hz.
    int first = -1, last = -1, crossings = 0;
    for (int i = 1; i < frames; ++i) {
        // Strictly below zero before and at or above zero now, so a sample of exactly 0 on the way
        // up is counted once. The stride steps over the other interleaved channels.
        if (samples[(i - 1) * stride] < 0.0f && samples[i * stride] >= 0.0f) {
            if (first < 0) {
                first = i;
            } else {
                ++crossings;
            }
            last = i;
        }
    }
    // A single rise leaves crossings at 0 with last equal to first; the test returns 0 there
    // instead of dividing by zero.
    return crossings > 0 ? crossings * rate / (last - first) : 0.0;
}

// Looks at the whole buffer, padding included, and compares exactly. An empty buffer passes, so
// callers that expect silence of some length must check the size as well.
bool allZero(const SampleBuffer& b) {
    for (unsigned i = 0; i < b.samples.size(); ++i) {
        if (b.samples[i] != 0.0f) {
            return false;
        }
    }
    return true;
}

TEST(SampleManager, SharedBuffersAreCountedPerReference) {
    MemoryStreamProvider provider("mem", {});
    const SampleLocation a = appendSample(provider, sineSamples(440, 0.5, 2000, 1, 48000), 1, 48000, true);
    SampleManager manager;
    SampleSet first = setOf(48000.0f, {a, a});
    ASSERT_TRUE(manager.acquireSampleSet(first));
    ASSERT_NE(first.references[0].buffer, nullptr);
    EXPECT_EQ(first.references[0].buffer, first.references[1].buffer);  // same provider and offset
    SampleSet second = setOf(48000.0f, {a});
    ASSERT_TRUE(manager.acquireSampleSet(second));
    // Kept apart from the sets because releasing sets their pointers to null, while the counts
    // below are still asked for by buffer.
    SampleBuffer* buffer = second.references[0].buffer;
    EXPECT_EQ(buffer, first.references[0].buffer);
    // Each reference counts, not each set: two from first and one from second. Releasing first
    // therefore takes two away and leaves 1.
    EXPECT_EQ(manager.referenceCount(buffer), 3u);
    EXPECT_EQ(provider.opened(), 1);  // decoded once
    manager.releaseSampleSet(first);
    EXPECT_EQ(first.references[0].buffer, nullptr);
    EXPECT_EQ(manager.referenceCount(buffer), 1u);
    manager.releaseSampleSet(second);
    // Asking about the buffer at count 0 relies on it staying in the cache after its last release,
    // which the next check confirms.
    EXPECT_EQ(manager.referenceCount(buffer), 0u);
    EXPECT_EQ(manager.cachedBufferCount(), 1u);  // kept within the budget
}

TEST(SampleManager, AcquiringTheSameSetTwiceCountsTwo) {
    MemoryStreamProvider provider("mem", {});
    SampleManager manager;
    SampleSet set = setOf(48000.0f, {appendSample(provider, sineSamples(440, 0.5, 500, 2, 48000), 2, 48000, true)});
    ASSERT_TRUE(manager.acquireSampleSet(set));
    // The copy already carries the buffer pointer of the first acquire. Acquiring it must still
    // add a count of its own, or releasing set would leave copy with a buffer nobody holds.
    SampleSet copy = set;
    ASSERT_TRUE(manager.acquireSampleSet(copy));
    EXPECT_EQ(copy.references[0].buffer, set.references[0].buffer);
    EXPECT_EQ(manager.referenceCount(set.references[0].buffer), 2u);
    manager.releaseSampleSet(set);
    EXPECT_EQ(manager.referenceCount(copy.references[0].buffer), 1u);
    manager.releaseSampleSet(copy);
}

TEST(SampleManager, SampleAtTheEngineRateIsDecodedExactly) {
    MemoryStreamProvider provider("mem", {});
    const std::vector<int16_t> pcm = sineSamples(1000, 0.9, 1000, 2, 48000);
    for (bool flac : {true, false}) {
        SampleManager manager;
        SampleSet set = setOf(48000.0f, {appendSample(provider, pcm, 2, 48000, flac)});
        ASSERT_TRUE(manager.acquireSampleSet(set)) << flac;
        const SampleBuffer& b = *set.references[0].buffer;
        EXPECT_EQ(b.sampleRate, 48000.0f);
        EXPECT_EQ(b.channels, 2);
        EXPECT_EQ(b.frames, 1000);
        // The length is padded to a multiple of 384 floats: 1000 stereo frames are 2000 samples,
        // which need at least 2304.
        EXPECT_EQ(b.samples.size() % 384u, 0u);
        // The two formats scale differently: a word of 32767 becomes exactly 1.0 from raw data but
        // slightly less than 1.0 from FLAC.
        const float scale = flac ? 1.0f / 32768.0f : 1.0f / 32767.0f;
        for (size_t i = 0; i < pcm.size(); ++i) {
            ASSERT_FLOAT_EQ(b.samples[static_cast<unsigned>(i)], pcm[i] * scale) << flac << " " << i;
        }
        // Everything past the decoded samples must be zero, so a reader that runs into the padding
        // hears silence.
        for (unsigned i = static_cast<unsigned>(pcm.size()); i < b.samples.size(); ++i) {
            ASSERT_EQ(b.samples[i], 0.0f);
        }
        manager.releaseSampleSet(set);
    }
}

TEST(SampleManager, RawWordsAreSignedTwosComplement) {
    MemoryStreamProvider provider("mem", {});
    const std::vector<int16_t> words = {0, 1, -1, 32767, -32768, 16384, -16384};
    SampleManager manager;
    // Source and engine rate are equal, so no resampling blurs the words and each one can be
    // compared by itself.
    SampleSet set = setOf(44100.0f, {appendSample(provider, words, 1, 44100, false)});
    ASSERT_TRUE(manager.acquireSampleSet(set));
    const SampleBuffer& b = *set.references[0].buffer;
    // The word -32768 is expected as -1.0, although -32768 / 32767 is about -1.00003. That
    // difference is larger than EXPECT_FLOAT_EQ tolerates, so the result has to be held at -1.
    const float expected[] = {0.0f, 1.0f / 32767, -1.0f / 32767, 1.0f, -1.0f, 16384.0f / 32767, -16384.0f / 32767};
    for (unsigned i = 0; i < 7; ++i) {
        EXPECT_FLOAT_EQ(b.samples[i], expected[i]) << i;
    }
    manager.releaseSampleSet(set);
}

TEST(SampleManager, ResamplesToTheEngineRateKeepingPitchAndLevel) {
    MemoryStreamProvider provider("mem", {});
    const int frames = 44100 / 4;
    SampleManager manager;
    SampleSet set = setOf(48000.0f, {appendSample(provider, sineSamples(1000, 0.5, frames, 1, 44100), 1, 44100, true)});
    ASSERT_TRUE(manager.acquireSampleSet(set));
    const SampleBuffer& b = *set.references[0].buffer;
    EXPECT_EQ(b.sampleRate, 48000.0f);
    // 11025 source frames times 48000 / 44100 make 12000, with one frame of leeway for rounding.
    EXPECT_NEAR(b.frames, frames * 48000.0 / 44100.0, 1.0);
    EXPECT_NEAR(zeroCrossingFrequency(b.samples.data(), b.frames, 1, 48000.0), 1000.0, 1.0);
    double peak = 0.0;
    // Only the middle half is searched, away from the ends where the sine starts and stops
    // abruptly. At 48 frames per period some frame lies close enough to each crest for the 0.01
    // tolerance.
    for (int i = b.frames / 4; i < 3 * b.frames / 4; ++i) {
        peak = std::max(peak, static_cast<double>(std::fabs(b.samples[static_cast<unsigned>(i)])));
    }
    EXPECT_NEAR(peak, 0.5, 0.01);
    EXPECT_EQ(b.samples.size() % 384u, 0u);
    manager.releaseSampleSet(set);
}

TEST(SampleManager, BadSamplesAreSilentFailedLoads) {
    MemoryStreamProvider provider("mem", {});
    const std::vector<int16_t> pcm = sineSamples(440, 0.5, 3000, 1, 48000);
    const SampleLocation good = appendSample(provider, pcm, 1, 48000, true);
    struct Case {
        const char* what;
        std::function<void(SampleLocation&)> spoil;
    };
    // Each entry spoils a copy of the good location, so the remaining fields stay valid and the
    // failure comes from the named fault.
    const Case cases[] = {
        {"not FLAC despite the flag",
         [&](SampleLocation& l) {
             l = appendSample(provider, pcm, 1, 48000, false);
             l.compressed = true;
             // 3000 mono frames of 16-bit words, so the byte count itself is right and only the
             // format flag lies.
             l.byteCount = 6000;
         }},
        {"truncated FLAC data", [](SampleLocation& l) { l.byteCount /= 2; }},
        {"more frames than decoded", [](SampleLocation& l) { l.frames += 10; }},
        {"fewer frames than decoded", [](SampleLocation& l) { l.frames -= 10; }},
        {"other channel count",
         [](SampleLocation& l) {
             // Halving the frames keeps the total at 3000 samples (2 times 1500), so a check of
             // the total alone would not notice the wrong channel count.
             l.channels = 2;
             l.frames /= 2;
         }},
        {"offset beyond the end", [](SampleLocation& l) { l.offset = 1 << 30; }},
        {"short raw sample",
         [](SampleLocation& l) {
             // Read as raw 16-bit words, 1 << 20 mono frames need 2 MiB, far more than the few
             // kilobytes this provider holds.
             l.compressed = false;
             l.offset = 8;
             l.frames = 1 << 20;
         }},
        {"no channels", [](SampleLocation& l) { l.channels = 0; }},
        {"negative frames", [](SampleLocation& l) { l.frames = -5; }},
        {"huge frame count", [](SampleLocation& l) { l.frames = 0x7fffffff; }},
        // 256 MiB claimed by a few dozen bytes: refused before it is allocated.
        {"more samples than its bytes hold",
         [](SampleLocation& l) {
             // 8 channels times 1 << 23 frames are 1 << 26 floats of 4 bytes each.
             l.channels = 8;
             l.frames = 1 << 23;
             l.byteCount = 60;
         }},
        {"rate out of range", [](SampleLocation& l) { l.sampleRate = 200000; }},
        {"no provider", [](SampleLocation& l) { l.provider = nullptr; }},
    };
    for (const Case& c : cases) {
        SampleLocation bad = good;
        c.spoil(bad);
        test::NoticeCapture notices;
        SampleManager manager;
        // The bad one first: a cached good buffer at the same place would serve it.
        SampleSet set = setOf(48000.0f, {bad, good});
        // One failed sample makes the whole call return false, yet the other references are still
        // loaded and all of them hold buffers.
        EXPECT_FALSE(manager.acquireSampleSet(set)) << c.what;
        ASSERT_NE(set.references[0].buffer, nullptr) << c.what;
        const SampleBuffer& silent = *set.references[0].buffer;
        EXPECT_EQ(silent.samples.size(), 384u) << c.what;
        EXPECT_TRUE(allZero(silent)) << c.what;
        EXPECT_EQ(silent.sampleRate, 48000.0f);
        EXPECT_EQ(set.references[1].buffer->frames, 3000) << c.what;  // the good one still loads
        EXPECT_EQ(manager.cachedBufferCount(), 1u) << c.what;         // the silent one is not cached
        EXPECT_EQ(manager.replacementBufferCount(), 1u);
        // The release is needed even though the acquire returned false, since the references are
        // counted all the same.
        manager.releaseSampleSet(set);
        EXPECT_EQ(manager.replacementBufferCount(), 0u) << c.what;  // freed with its reference
    }
}

TEST(SampleManager, UnreferencedBuffersBeyondTheBudgetAreEvictedLeastRecentFirst) {
    // Four 12 MiB samples: two unreferenced ones fit the 32 MiB budget, three do not.
    const int frames = 3 * 1024 * 1024;
    MemoryStreamProvider provider("mem", {});
    std::vector<SampleLocation> locations;
    const std::vector<int16_t> silence(frames, 0);
    for (int i = 0; i < 4; ++i) {
        locations.push_back(appendSample(provider, silence, 1, 48000, false));
    }
    SampleManager manager(kDefaultSampleBudgetBytes);
    std::vector<SampleSet> sets;
    for (const SampleLocation& l : locations) {
        sets.push_back(setOf(48000.0f, {l}));
        ASSERT_TRUE(manager.acquireSampleSet(sets.back()));
    }
    EXPECT_EQ(manager.cachedBufferCount(), 4u);  // referenced buffers always stay
    // Releasing in list order makes sample 0 the least recent. The third release brings the
    // unreferenced total to 36 MiB and pushes out sample 0; the fourth does the same to sample 1.
    for (SampleSet& s : sets) {
        manager.releaseSampleSet(s);
    }
    EXPECT_EQ(manager.cachedBufferCount(), 2u);
    EXPECT_LE(manager.unreferencedBytes(), kDefaultSampleBudgetBytes);
    // The two most recently used (2 and 3) stay: acquiring them opens no stream.
    const int opened = provider.opened();
    SampleSet recent = setOf(48000.0f, {locations[3], locations[2]});
    ASSERT_TRUE(manager.acquireSampleSet(recent));
    EXPECT_EQ(provider.opened(), opened);
    SampleSet old = setOf(48000.0f, {locations[0]});
    ASSERT_TRUE(manager.acquireSampleSet(old));
    // Sample 0 was evicted, so it must be read from its provider once more.
    EXPECT_EQ(provider.opened(), opened + 1);
    manager.releaseSampleSet(recent);
    manager.releaseSampleSet(old);
}

TEST(SampleManager, AnotherEngineRateLoadsAnotherBuffer) {
    MemoryStreamProvider provider("mem", {});
    const SampleLocation l = appendSample(provider, sineSamples(440, 0.5, 1000, 1, 48000), 1, 48000, true);
    SampleManager manager;
    SampleSet at48 = setOf(48000.0f, {l});
    SampleSet at96 = setOf(96000.0f, {l});
    ASSERT_TRUE(manager.acquireSampleSet(at48));
    ASSERT_TRUE(manager.acquireSampleSet(at96));
    // The engine rate is part of what identifies a cached buffer; sharing one between the two sets
    // would play one of them at the wrong pitch.
    EXPECT_NE(at48.references[0].buffer, at96.references[0].buffer);
    EXPECT_EQ(at96.references[0].buffer->sampleRate, 96000.0f);
    manager.releaseSampleSet(at48);
    manager.releaseSampleSet(at96);
}

// The set still holds its reference when the manager is deleted, so the destructor must end the
// process with a message that matches the pattern. The manager lives on the heap so that its
// teardown happens at a chosen point inside the death-test statement, while the provider and the
// set still exist.
TEST(SampleManagerDeathTest, ReferencedBufferAtTeardownIsABrokenInvariant) {
    EXPECT_DEATH(
        {
            MemoryStreamProvider provider("mem", {});
            auto* manager = new SampleManager();
            SampleSet set =
                setOf(48000.0f, {appendSample(provider, sineSamples(440, 0.5, 100, 1, 48000), 1, 48000, true)});
            (void)manager->acquireSampleSet(set);
            delete manager;
        },
        "smgr:105");
}

}  // namespace
}  // namespace qndl
