// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/records/note_profile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qndl {
namespace {

NoteProfile profile(float note, std::vector<float> keys, std::vector<float> values) {
    NoteProfile p;
    p.noteKey = note;
    p.spectrum.setFloatPoints(keys, values);
    return p;
}

TEST(NoteProfile, EqualityOfLists) {
    const ProfilData a = {profile(36, {0, 1}, {1, 2}), profile(84, {0, 1}, {3, 4})};
    ProfilData b = a;
    EXPECT_TRUE(equalNoteProfiles(a, b));
    b[1].noteKey = 85;
    EXPECT_FALSE(equalNoteProfiles(a, b));
    b = a;
    b[0].spectrum.values[1] = 2.5f;
    EXPECT_FALSE(equalNoteProfiles(a, b));
    b.pop_back();
    EXPECT_FALSE(equalNoteProfiles(a, b));

    // Constant spectra compare by value only.
    NoteProfile c1;
    NoteProfile c2;
    c1.spectrum.setConstant(0.0f);
    c2.spectrum.setConstant(0.0f);
    c2.spectrum.logKeys = true;
    EXPECT_TRUE(equalNoteProfiles({c1}, {c2}));
    c2.spectrum.setConstant(1.0f);
    EXPECT_FALSE(equalNoteProfiles({c1}, {c2}));
    clearNoteProfiles(b);
    EXPECT_TRUE(b.empty());
}

TEST(NoteProfile, InterpolatesBetweenAndHoldsBeyondProfiles) {
    // Stored out of note order on purpose.
    const ProfilData profiles = {profile(80, {0, 1, 2}, {10, 20, 30}), profile(40, {0, 1}, {0, 0})};
    std::vector<std::vector<float>> out = {{}, {1.0f, 1.0f, 1.0f, 1.0f}, {}, {}};
    interpolateNoteProfiles(profiles, {60, 50, 20, 100}, out);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], (std::vector<float>{5, 10, 15}));  // halfway; partial 2 only in one profile
    // Added to what was there, and the vector is not shrunk.
    EXPECT_EQ(out[1], (std::vector<float>{1 + 2.5f, 1 + 5, 1 + 7.5f, 1}));
    EXPECT_EQ(out[2], (std::vector<float>{0, 0}));
    EXPECT_EQ(out[3], (std::vector<float>{10, 20, 30}));

    // Fractional keys: samples at 0 .. floor(last key).
    std::vector<std::vector<float>> one;
    interpolateNoteProfiles({profile(60, {0, 2.5f}, {0, 5})}, {60}, one);
    EXPECT_EQ(one[0], (std::vector<float>{0, 2, 4}));
}

TEST(NoteProfile, EmptyListAndKeylessSpectraAddNothing) {
    std::vector<std::vector<float>> out = {{3.0f}};
    interpolateNoteProfiles({}, {60, 61}, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], (std::vector<float>{3.0f}));
    EXPECT_TRUE(out[1].empty());

    NoteProfile constant;
    constant.spectrum.setConstant(6.0f);
    std::vector<std::vector<float>> out2;
    interpolateNoteProfiles({constant}, {60}, out2);
    EXPECT_TRUE(out2[0].empty());
}

// Stored profiles come from files: a huge partial key must not size the
// samples, and a profile without a finite note belongs to no note.
TEST(NoteProfile, StoredKeysCannotSizeOrDisorderTheBlend) {
    std::vector<std::vector<float>> out;
    interpolateNoteProfiles({profile(60, {0, 3e9f}, {1, 1})}, {60}, out);
    ASSERT_EQ(out[0].size(), kMaxProfilePartials);
    EXPECT_EQ(out[0].back(), 1.0f);

    const ProfilData withNan = {profile(NAN, {0}, {50}), profile(40, {0}, {2}), profile(80, {0}, {4})};
    out.clear();
    interpolateNoteProfiles(withNan, {60, 100}, out);
    EXPECT_EQ(out[0], (std::vector<float>{3}));
    EXPECT_EQ(out[1], (std::vector<float>{4}));
    out.clear();
    interpolateNoteProfiles({profile(INFINITY, {0}, {1})}, {60}, out);
    EXPECT_TRUE(out[0].empty());
}

}  // namespace
}  // namespace qndl
