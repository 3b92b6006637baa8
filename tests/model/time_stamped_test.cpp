// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/time_stamped.h"

#include <gtest/gtest.h>

#include <sstream>

namespace qndl {
namespace {

// Every test may run in a process of its own: take the process's first stamp
// (0, which counts as never stamped) before any value is stored.
[[maybe_unused]] const ModelStamp kFirstStampTaken = nextModelStamp();

// A part with one input that counts its recomputations.
struct CountingPart : AbstractTimeStamped {
    // Public so that the tests can ask needsUpdateFrom about this input directly.
    StampedFloat input;
    int computations = 0;
    void update(float v) {
        // The store must come before the check. set takes a new stamp only on a first store or a
        // changed value, so an equal value leaves the input older than the part and the check
        // below stays false.
        input.set(v);
        if (needsUpdateFrom(input)) {
            ++computations;
            // Gives the part a stamp later than its input's. Without it the part would stay out of
            // date and recompute on every call.
            renewStamp();
        }
    }
};

TEST(TimeStamped, TakingAStampReturnsTheCounterThenIncrementsIt) {
    const ModelStamp a = nextModelStamp();
    const ModelStamp b = nextModelStamp();
    EXPECT_EQ(b, a + 1);
}

TEST(TimeStamped, FirstStoreStampsEvenTheDefaultValueAndEqualStoresKeepTheStamp) {
    StampedFloat v;
    EXPECT_EQ(v.stamp(), 0u);
    // The value equals the default 0.0f, so comparing values alone would skip it. The stamp of 0
    // marks the object as never stored, which makes this store count as a change.
    EXPECT_TRUE(v.set(0.0f));
    const ModelStamp first = v.stamp();
    EXPECT_GT(first, 0u);
    EXPECT_FALSE(v.set(0.0f));
    EXPECT_EQ(v.stamp(), first);
    EXPECT_TRUE(v.set(1.0f));
    EXPECT_GT(v.stamp(), first);
}

TEST(TimeStamped, ValueTypesCompareByTheirOwnEquality) {
    StampedFloats vec;
    vec.set({1.0f, 2.0f});
    const ModelStamp s = vec.stamp();
    vec.set({1.0f, 2.0f});
    EXPECT_EQ(vec.stamp(), s);
    vec.set({1.0f, 2.0f, 3.0f});
    EXPECT_GT(vec.stamp(), s);

    StampedCurve curve;
    InterpolatedData c;
    c.setLine(0.0f, 1.0f, 2.0f, 3.0f);
    curve.set(c);
    const ModelStamp cs = curve.stamp();
    c.dimension = 7;  // not compared
    curve.set(c);
    EXPECT_EQ(curve.stamp(), cs);
    // setLine gave the values 2 and 3. This turns the 3 into 4, a field that equality does look
    // at.
    c.valueAt(1) = 4.0f;
    curve.set(c);
    EXPECT_GT(curve.stamp(), cs);

    StampedProfiles profiles;
    ProfilData p(1);
    p[0].noteKey = 60.0f;
    p[0].spectrum.setConstant(2.0f);
    profiles.set(p);
    const ModelStamp ps = profiles.stamp();
    profiles.set(p);
    EXPECT_EQ(profiles.stamp(), ps);
}

TEST(TimeStamped, PartRecomputesOnlyAfterAChangedInput) {
    CountingPart part;
    EXPECT_TRUE(part.needsUpdateFrom(part.input));  // both 0: fresh part is out of date
    part.update(1.0f);
    EXPECT_EQ(part.computations, 1);
    const ModelStamp computed = part.stamp();
    part.update(1.0f);
    EXPECT_EQ(part.computations, 1);
    EXPECT_EQ(part.stamp(), computed);
    part.update(2.0f);
    EXPECT_EQ(part.computations, 2);
}

TEST(TimeStamped, InputStoredBeforeTheComputationDoesNotOutdateIt) {
    CountingPart part;
    StampedFloat other;
    // Takes its stamp before the part computes. The part never reads this object, so the answers
    // below rest on the order of stamps alone.
    other.set(5.0f);
    part.update(1.0f);
    EXPECT_FALSE(part.needsUpdateFrom(other));
    other.set(6.0f);
    EXPECT_TRUE(part.needsUpdateFrom(other));
}

TEST(TimeStamped, CopiesKeepTheSourceStamp) {
    StampedFloat source;
    source.set(3.0f);
    CountingPart reader;
    // The reader computes after source was stored, so its stamp is the later one. If copying took
    // a fresh stamp, the copy would wrongly look newer than the reader.
    reader.update(0.0f);
    StampedFloat copy = source;
    EXPECT_EQ(copy.stamp(), source.stamp());
    EXPECT_EQ(copy.value(), 3.0f);
    EXPECT_FALSE(reader.needsUpdateFrom(copy));
    source.set(4.0f);
    // The store of 4 took a stamp later than the reader's, and assignment carries that stamp over
    // along with the value.
    copy = source;
    EXPECT_TRUE(reader.needsUpdateFrom(copy));
}

TEST(TimeStamped, PrintWritesTheFixedText) {
    std::ostringstream out;
    StampedInt v;
    v.print(out);
    EXPECT_EQ(out.str(), "not writable!");
}

}  // namespace
}  // namespace qndl
