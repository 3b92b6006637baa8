// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/samples/sample_set.h"

#include "bas/ustream.h"

#include <gtest/gtest.h>

#include <functional>

namespace qndl {
namespace {

// Checks how a SampleSet finds a buffer by kind and index, and how it compares itself with another
// set, using references filled in by hand. Nothing is loaded: buffers are plain locals whose
// addresses are stored in the references. This provider therefore only has to be distinguishable,
// and its equality is identity, so two instances count as different sources.
struct NullProvider : UStreamProvider {
    NullProvider() : UStreamProvider("null") {}
    std::unique_ptr<UStream> openStream() const override { return nullptr; }
    bool equals(const UStreamProvider* other) const override { return other == this; }
};

SampleSet twoSampleSet(const UStreamProvider* provider) {
    SampleSet set;
    set.engineRate = 48000.0f;
    SampleReference a;
    a.kind = 0;
    a.index = 3;
    // In order: provider, offset, compressed, byteCount, channels, frames and sampleRate. The
    // change cases below each move one of these away from its value here.
    a.location = {provider, 100, true, 50, 1, 1000, 44100};
    SampleReference b = a;
    b.kind = 2;
    b.index = 0;
    b.location.offset = 200;
    set.references = {a, b};
    return set;
}

TEST(SampleSet, FindBufferTakesTheFirstMatchingReference) {
    NullProvider provider;
    SampleSet set = twoSampleSet(&provider);
    SampleBuffer first, second;
    set.references[1].buffer = &first;
    // Makes a second reference with the same kind and index but another buffer, so the result
    // shows which of the two wins.
    set.references.push_back(set.references[1]);
    set.references[2].buffer = &second;
    EXPECT_EQ(set.findBuffer(2, 0), &first);
    EXPECT_EQ(set.findBuffer(0, 3), nullptr);  // not acquired
    EXPECT_EQ(set.findBuffer(1, 0), nullptr);
}

TEST(SampleSet, DiffersFromComparesEverythingButTheBuffers) {
    NullProvider provider, otherProvider;
    const SampleSet base = twoSampleSet(&provider);
    struct Case {
        const char* what;
        std::function<void(SampleSet&)> change;
        bool differs;
    };
    SampleBuffer buffer;
    // Each case changes at most one thing, so a field left out of the comparison fails under its
    // own name.
    const Case cases[] = {
        {"nothing", [](SampleSet&) {}, false},
        {"buffer", [&](SampleSet& s) { s.references[0].buffer = &buffer; }, false},
        {"rate", [](SampleSet& s) { s.engineRate = 44100.0f; }, true},
        {"count", [](SampleSet& s) { s.references.pop_back(); }, true},
        {"kind", [](SampleSet& s) { s.references[0].kind = 1; }, true},
        {"index", [](SampleSet& s) { s.references[0].index = 4; }, true},
        {"provider", [&](SampleSet& s) { s.references[0].location.provider = &otherProvider; }, true},
        {"offset", [](SampleSet& s) { s.references[0].location.offset = 101; }, true},
        {"format", [](SampleSet& s) { s.references[0].location.compressed = false; }, true},
        {"length", [](SampleSet& s) { s.references[0].location.byteCount = 51; }, true},
        {"channels", [](SampleSet& s) { s.references[0].location.channels = 2; }, true},
        {"frames", [](SampleSet& s) { s.references[0].location.frames = 999; }, true},
        {"source rate", [](SampleSet& s) { s.references[0].location.sampleRate = 48000; }, true},
    };
    for (const Case& c : cases) {
        SampleSet changed = base;
        c.change(changed);
        // Asked in both directions because the answer must be symmetric; in the count case one
        // side is shorter, so a loop over only one list could miss the difference or run past the
        // end.
        EXPECT_EQ(changed.differsFrom(base), c.differs) << c.what;
        EXPECT_EQ(base.differsFrom(changed), c.differs) << c.what;
    }
}

}  // namespace
}  // namespace qndl
