// SPDX-License-Identifier: GPL-3.0-or-later
// The data-file manifest's preset values (the built-in presets are written
// with them), included manifests and build folder names.
#include "tools/data_file_writer/data_file_manifest.h"

#include "bas/archive.h"
#include "bas/mem_ustream.h"
#include "formats/instrument/instrument_data_record.h"
#include "tests/support/library_fixture.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qndl {
namespace {

// Checks how manifest text turns into a DataFileSpec, and which message comes back when a line is
// refused. SetUp stores an instrument record in a scratch folder, and head() names that record, so
// a test appends only the lines it is about. Everything goes through parse(), which resolves file
// names against the scratch folder and passes on the variables for ${...}. The refusal cases
// compare whole messages, including line numbers and the chain of included files.
class ManifestValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        DynamicMemUStream stream;
        Archive ar(stream, false);
        // head() names piano.rec, so the record has to exist before any text built on it is
        // parsed.
        writeInstrumentData(test::libraryInstrument("Piano", "", 0), ar);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a
        // half-written record.
        ASSERT_FALSE(ar.hasError()) << ar.errorText();
        test::writeFileBytes(dir_.file("piano.rec"), stream.bytes());
    }
    std::string head() const { return "instrument\tPiano\tpiano-set\tpiano.rec\npreset\tHall\tPiano\tLUMO\t\n"; }
    // Returns false on a refused line and puts the reason in error.
    bool parse(const std::string& text, DataFileSpec& fileSpec, std::string& error,
               const ManifestVariables& variables = {}) const {
        return parseDataFileManifest(text, dir_.path(), fileSpec, error, variables);
    }

    test::ScratchDir dir_;
};

TEST_F(ManifestValuesTest, ValuesSetTheirPresetByPathName) {
    DataFileSpec fileSpec;
    std::string error;
    // A value line applies to the latest preset line above it: the first three go to Hall, the
    // last one to Dry.
    ASSERT_TRUE(parse(head() + "value\tReverb Duration\t3.5\nvalue\tOutput Mode\tBinaural\n"
                               "value\tMic[1].Level[0]\t-6\npreset\tDry\tPiano\tLUMO\t\nvalue\tReverb Switch\t0\n",
                      fileSpec, error))
        << error;
    ASSERT_EQ(fileSpec.presets.size(), 2u);
    const UserValues& hall = fileSpec.presets[0].values;
    EXPECT_FLOAT_EQ(hall.reverbDuration, 3.5f);
    // The manifest gives the mode by its name, Binaural, and it is stored as a number.
    EXPECT_EQ(hall.outputMode, 4);
    EXPECT_FLOAT_EQ(hall.mics[1].levels[0], -6.0f);
    // The switch set under Dry must not reach back to Hall, just as Hall's 3.5 must not carry over
    // to Dry below.
    EXPECT_EQ(hall.reverbSwitch, UserValues().reverbSwitch);
    // Values join the instrument's defaults, which the loader completes.
    EXPECT_TRUE(hall.defaultsPending);
    EXPECT_EQ(fileSpec.presets[1].values.reverbSwitch, 0);
    EXPECT_FLOAT_EQ(fileSpec.presets[1].values.reverbDuration, UserValues().reverbDuration);
}

TEST_F(ManifestValuesTest, CurvesSetTheirPresetPointByPoint) {
    DataFileSpec fileSpec;
    std::string error;
    // Each tab-separated field is one point, a key and a value. The second point has two spaces
    // between them, which is accepted.
    ASSERT_TRUE(parse(head() + "curve\tDetune\t21 -22\t34.5  -6.25\t48 0\n", fileSpec, error)) << error;
    const InterpolatedData& detune = fileSpec.presets[0].values.detune;
    EXPECT_EQ(detune.keys, (std::vector<float>{21.0f, 34.5f, 48.0f}));
    EXPECT_EQ(detune.values, (std::vector<float>{-22.0f, -6.25f, 0.0f}));
    // Points are numbered from 1 in the order they are given.
    EXPECT_EQ(detune.ids, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_TRUE(detune.isScalarCurve());
    // 27.75 lies halfway between the keys 21 and 34.5, so the result is halfway between -22 and
    // -6.25, which is -14.125.
    EXPECT_FLOAT_EQ(detune.evaluate(27.75f), -14.125f);
}

TEST_F(ManifestValuesTest, IncludedManifestsAndBuildFolders) {
    std::filesystem::create_directories(dir_.file("made"));
    // Two 16-bit samples, low byte first: 01 00 is 1 and FF FF is -1.
    test::writeFileBytes(dir_.file("made/a.raw"), {0x01, 0x00, 0xFF, 0xFF});
    // a.raw has no folder here and lies only in made, so names in an included manifest are
    // resolved against that manifest's own folder.
    const std::string part = "sample\tset\t1\t0\t22050\t1\ta.raw\n";
    test::writeFileBytes(dir_.file("made/part.manifest"), std::vector<unsigned char>(part.begin(), part.end()));
    DataFileSpec fileSpec;
    std::string error;
    // The variable supplies the folder, so the main manifest need not spell out where the included
    // one lies.
    ASSERT_TRUE(parse("include\t${made}/part.manifest\n", fileSpec, error, {{"made", dir_.file("made")}})) << error;
    ASSERT_EQ(fileSpec.sampleSets.size(), 1u);
    EXPECT_EQ(fileSpec.sampleSets[0].fixed[0].sampleRate, 22050);
    EXPECT_EQ(fileSpec.sampleSets[0].fixed[0].interleaved, (std::vector<int16_t>{1, -1}));
}

TEST_F(ManifestValuesTest, RefusedLinesSayWhy) {
    // Includes itself, so only the limit on nesting ends the parse.
    const std::string self = "include\tself.manifest\n";
    test::writeFileBytes(dir_.file("self.manifest"), std::vector<unsigned char>(self.begin(), self.end()));
    const std::string bad = "\nvalue\tVolume\tloud\n";
    test::writeFileBytes(dir_.file("bad.manifest"), std::vector<unsigned char>(bad.begin(), bad.end()));
    // Errors inside an included file are prefixed with the including line and the file's name,
    // once for each level. In the last case the name appears eight times: eight nested files are
    // read, and the include in the eighth is refused.
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"value\tVolume\t-3\n", "line 1: value Volume follows no preset"},
        {head() + "value\tLoudness\t1\n", "line 3: no parameter Loudness"},
        {head() + "value\tVolume\tloud\n", "line 3: Volume: loud is no value of it"},
        {head() + "value\tRoom Dimensions\t80\n", "line 3: Room Dimensions: 80 is outside its range"},
        {head() + "value\tEqualizer\t1\n", "line 3: Equalizer is not a single value"},
        {head() + "value\tTemperament\t2.5\n", "line 3: Temperament: cannot set 2.5"},
        {"curve\tDetune\t21 -22\n", "line 1: curve Detune follows no preset"},
        {head() + "curve\tTune\t21 -22\n", "line 3: no parameter Tune"},
        {head() + "curve\tVolume\t21 -22\n", "line 3: Volume is not a curve"},
        {head() + "curve\tDetune\t21\n", "line 3: Detune: 21 is no key and value"},
        {head() + "curve\tDetune\t21 -22 0\n", "line 3: Detune: 21 -22 0 is no key and value"},
        {head() + "curve\tDetune\t21 flat\n", "line 3: Detune: flat is no value of it"},
        {head() + "curve\tDetune\t130 0\n", "line 3: Detune: 130 is outside its range"},
        {head() + "curve\tDetune\t21 -220\n", "line 3: Detune: -220 is outside its range"},
        {head() + "curve\tDetune\t48 0\t21 -22\n", "line 3: Detune: key 21 comes after a higher one"},
        {head() + "curve\tDetune\n", "line 3: unknown item or wrong field count: curve"},
        {"blob\ta\t${nowhere}/a.png\n", "line 1: no value for ${nowhere}"},
        {"include\tmissing.manifest\n", "line 1: cannot read missing.manifest"},
        {head() + "include\tbad.manifest\n", "line 3: bad.manifest, line 2: Volume: loud is no value of it"},
        {"include\tself.manifest\n",
         "line 1: self.manifest, line 1: self.manifest, line 1: self.manifest, line 1: "
         "self.manifest, line 1: self.manifest, line 1: self.manifest, line 1: "
         "self.manifest, line 1: self.manifest, line 1: includes nested too deeply"},
    };
    for (const auto& c : cases) {
        // A fresh spec and error for each case, so nothing is left over from the one before.
        DataFileSpec fileSpec;
        std::string error;
        EXPECT_FALSE(parse(c.text, fileSpec, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
}  // namespace qndl
