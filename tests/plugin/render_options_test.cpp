// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/render_cli/render_options.h"

#include <gtest/gtest.h>

#include <functional>

namespace qndl {
namespace {

// Holds two tables of command lines for parseRenderOptions, one it must take and one it must
// refuse. An accepted row has to parse without error before its check function looks at the
// resulting options. A refused row has to leave an error that contains the row's fragment. The
// rows thus pin the defaults, the limits of the values and the wording users see.
struct AcceptedCase {
    const char* label;
    std::vector<std::string> args;
    std::function<void(const RenderOptions&)> check;
};

TEST(RenderOptionsTest, CommandLinesThatCanBeUsed) {
    const AcceptedCase cases[] = {
        {"defaults", {"in.mid", "out.wav"},
         [](const RenderOptions& o) {
             // The defaults row gives the two file names alone, so every other value here comes
             // from the parser itself.
             EXPECT_EQ(o.inputPath, "in.mid");
             EXPECT_EQ(o.outputPath, "out.wav");
             EXPECT_EQ(o.sampleRate, 44100);
             EXPECT_EQ(o.blockSize, 256);
             EXPECT_EQ(o.channels, 2);
             EXPECT_EQ(o.sampleFormat, SampleFormat::kInt24);
             EXPECT_EQ(o.fileKind, AudioFileKind::kWav);
             EXPECT_DOUBLE_EQ(o.maxTailSeconds, 8.0);
             // The preset name and the fxp path are optionals, so this tests that neither was
             // given, not that they are empty strings.
             EXPECT_FALSE(o.presetName || o.fxpPath || o.quiet || o.listPresets || o.help);
         }},
        {"every value, both spellings",
         {"--rate=48000", "--block", "512", "--channels", "5", "--bits=32f", "--tail", "2.5", "--quiet", "a.mid",
          "b.WAV"},
         [](const RenderOptions& o) {
             // Rate and bits are joined to their values by an equals sign, block, channels and
             // tail take the next argument. Both forms must end in the same kind of value.
             EXPECT_EQ(o.sampleRate, 48000);
             EXPECT_EQ(o.blockSize, 512);
             EXPECT_EQ(o.channels, 5);
             EXPECT_EQ(o.sampleFormat, SampleFormat::kFloat32);
             EXPECT_DOUBLE_EQ(o.maxTailSeconds, 2.5);
             EXPECT_TRUE(o.quiet);
             // The output is named b.WAV, so the file kind has to be found whatever the case of
             // the ending.
             EXPECT_EQ(o.fileKind, AudioFileKind::kWav);
         }},
        {"preset and FLAC", {"in.mid", "--preset", "Soft Pad", "out.flac", "--bits", "16", "--tail", "0"},
         [](const RenderOptions& o) {
             // An absent name becomes an empty string and fails the comparison, rather than
             // reading an empty optional. The options here also stand between and after the file
             // names.
             EXPECT_EQ(o.presetName.value_or(""), "Soft Pad");
             EXPECT_EQ(o.fileKind, AudioFileKind::kFlac);
             EXPECT_EQ(o.sampleFormat, SampleFormat::kInt16);
             // Zero is a valid tail, while the refused table turns -1 away.
             EXPECT_DOUBLE_EQ(o.maxTailSeconds, 0.0);
         }},
        {"fxp", {"--fxp", "my.fxp", "in.mid", "out.wav"},
         [](const RenderOptions& o) { EXPECT_EQ(o.fxpPath.value_or(""), "my.fxp"); }},
        {"list", {"--list-presets"}, [](const RenderOptions& o) { EXPECT_TRUE(o.listPresets); }},
        {"help needs no files", {"--help"}, [](const RenderOptions& o) { EXPECT_TRUE(o.help); }},
        {"files after --", {"--", "-take1.mid", "-take1.flac"},
         [](const RenderOptions& o) {
             // After the bare double dash a leading dash no longer marks an option, so both
             // arguments are file names.
             EXPECT_EQ(o.inputPath, "-take1.mid");
             EXPECT_EQ(o.fileKind, AudioFileKind::kFlac);
         }},
    };
    for (const AcceptedCase& c : cases) {
        SCOPED_TRACE(c.label);
        const ParsedRenderOptions parsed = parseRenderOptions(c.args);
        // A refused row ends the whole test here, so no check runs on the options of a failed
        // parse.
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        c.check(parsed.options);
    }
}

struct RefusedCase {
    std::vector<std::string> args;
    const char* errorPart;
};

TEST(RenderOptionsTest, CommandLinesThatCannotBeUsedSayWhy) {
    // Each row has a single fault, so the expected message does not depend on which check the
    // parser makes first. In the --tail row, -1 must be read as the option's value and not as
    // another option. The name .wav is refused although it has the right ending, as nothing stands
    // before it.
    const RefusedCase cases[] = {
        {{}, "needs a MIDI file and an output file"},
        {{"a.mid"}, "needs a MIDI file and an output file"},
        {{"a.mid", "b.wav", "c.wav"}, "takes one MIDI file and one output file"},
        {{"--loud", "a.mid", "b.wav"}, "unknown option --loud"},
        {{"--rate", "fast", "a.mid", "b.wav"}, "--rate takes a whole number of Hz from 8000 to 384000, not \"fast\""},
        {{"--rate", "1000", "a.mid", "b.wav"}, "--rate takes"},
        {{"--rate", "44100.5", "a.mid", "b.wav"}, "--rate takes"},
        {{"--block", "0", "a.mid", "b.wav"}, "--block takes"},
        {{"--block", "65537", "a.mid", "b.wav"}, "--block takes"},
        {{"--channels", "3", "a.mid", "b.wav"}, "--channels takes 2 or 5, not \"3\""},
        {{"--bits", "32", "a.mid", "b.wav"}, "--bits takes 16, 24 or 32f, not \"32\""},
        {{"--tail", "-1", "a.mid", "b.wav"}, "--tail takes seconds"},
        {{"--tail", "nan", "a.mid", "b.wav"}, "--tail takes seconds"},
        {{"--tail", "3601", "a.mid", "b.wav"}, "--tail takes seconds"},
        {{"a.mid", "b.mp3"}, "the output file must end in .wav or .flac: \"b.mp3\""},
        {{"a.mid", ".wav"}, "must end in .wav or .flac"},
        {{"--bits", "32f", "a.mid", "b.flac"}, "FLAC holds 16 or 24 bits, not 32f"},
        {{"--preset", "Warm", "--fxp", "w.fxp", "a.mid", "b.wav"}, "give --preset or --fxp, not both"},
        {{"a.mid", "b.wav", "--rate"}, "--rate needs a value"},
        {{"--preset=", "a.mid", "b.wav"}, "--preset needs a name"},
        {{"--quiet=yes", "a.mid", "b.wav"}, "--quiet takes no value"},
        {{"--list-presets", "a.mid"}, "--list-presets takes no files"},
    };
    for (const RefusedCase& c : cases) {
        const ParsedRenderOptions parsed = parseRenderOptions(c.args);
        // An accepted command line fails here too, since an empty error contains none of the
        // fragments. The check does not stop the loop, so one run reports every row that differs.
        EXPECT_NE(parsed.error.find(c.errorPart), std::string::npos)
            << "args " << testing::PrintToString(c.args) << " gave \"" << parsed.error << "\"";
    }
}

}  // namespace
}  // namespace qndl
