// SPDX-License-Identifier: GPL-3.0-or-later
// What a user gets from the build: the LV2 bundle's manifest lists the
// programs by their names, and `cmake --install` into a staging prefix
// (DESTDIR) lays out the products where hosts and shells look for them,
// each finding its resource store where it was installed: the installed
// lumo-render, started through PATH, renders a MIDI file, and the installed
// VST3 plays through JUCE's hosting.
#include "tests/plugin/plugin_host.h"
#include "tests/plugin/render_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace qndl {
namespace {

bool exists(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0;
}

// Runs a program (found through PATH) in `folder` with extra environment
// entries; its exit status, or -1 when it did not exit.
int run(const std::vector<std::string>& args, const std::string& folder,
        const std::vector<std::pair<std::string, std::string>>& env) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The labels of the manifest's presets, in order.
std::vector<std::string> presetLabels(const std::string& manifest) {
    std::vector<std::string> labels;
    std::istringstream lines(manifest);
    bool inPreset = false;
    const std::string label = "rdfs:label \"";
    for (std::string line; std::getline(lines, line);) {
        if (line.find("a pset:Preset") != std::string::npos) inPreset = true;
        const size_t at = line.find(label);
        if (inPreset && at != std::string::npos) {
            const size_t from = at + label.size();
            labels.push_back(line.substr(from, line.rfind('"') - from));
            inPreset = false;
        }
    }
    return labels;
}

TEST(BuiltLv2Bundle, TheManifestListsTheProgramsByTheirNames) {
    if (!test::builtStoreHasPresets()) GTEST_SKIP() << "the built resource store holds no built-in presets yet";
    const std::vector<std::string> labels = presetLabels(test::readTextFile(std::string(LUMO_BUILT_LV2) + "/manifest.ttl"));
    ASSERT_EQ(labels.size(), 32u);
    // The same names as the programs a host sees through the VST3.
    test::PluginHost host;
    auto plugin = host.load(test::PluginFormat::kVst3, 44100.0, 256);
    ASSERT_TRUE(plugin != nullptr);
    ASSERT_EQ(plugin->getNumPrograms(), 32);
    EXPECT_EQ(labels.front(), "Concert");
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(labels[static_cast<size_t>(i)], plugin->getProgramName(i).toStdString()) << i;
        EXPECT_FALSE(labels[static_cast<size_t>(i)].empty()) << i;
    }
}

// The shipped library holds more presets than the host's 32 programs, so
// no program repeats the live preset's name (the slots a smaller library
// leaves keep copies of it); and the names JUCE writes into the manifest
// unescaped hold nothing a Turtle string would have to escape.
TEST(BuiltLv2Bundle, TheManifestsProgramNamesAreDistinctAndNeedNoEscaping) {
    if (!test::builtStoreHasPresets()) GTEST_SKIP() << "the built resource store holds no built-in presets yet";
    const std::vector<std::string> labels = presetLabels(test::readTextFile(std::string(LUMO_BUILT_LV2) + "/manifest.ttl"));
    ASSERT_EQ(labels.size(), 32u);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(std::count(labels.begin(), labels.end(), labels[i]), 1) << labels[i];
        EXPECT_EQ(labels[i].find_first_of("\"\\\n\r"), std::string::npos) << labels[i];
    }
}

TEST(InstalledProducts, EachFindsItsStoreWhereItWasInstalled) {
    const test::ScratchDir stage;
    ASSERT_EQ(run({LUMO_CMAKE_COMMAND, "--install", LUMO_BUILD_DIR, "--prefix", "/usr/local"}, stage.path(),
                  {{"DESTDIR", stage.path()}}),
              0);
    const std::string prefix = stage.path() + "/usr/local";
    for (const char* file : {"/lib/vst3/Sonavire LUMO.vst3/Contents/Resources/presources.dat",
                             "/lib/lv2/Sonavire LUMO.lv2/manifest.ttl",
                             "/lib/lv2/Sonavire LUMO.lv2/Contents/Resources/presources.dat", "/bin/lumo-render",
                             "/bin/sonavire-lumo", "/share/sonavire-lumo/presources.dat"})
        EXPECT_TRUE(exists(prefix + file)) << file;
    if (!test::builtStoreHasPresets()) GTEST_SKIP() << "the built resource store holds no built-in presets yet";

    // lumo-render as a shell starts it: a bare name found through PATH,
    // from another folder, with no bundle folder named.
    const test::ScratchDir work;
    test::writeTwoNoteFile(work.file("song.mid"));
    EXPECT_EQ(run({"lumo-render", "--quiet", "--tail", "0.5", "song.mid", "song.wav"}, work.path(),
                  {{"PATH", prefix + "/bin:/usr/bin:/bin"}, {"LUMO_BUNDLE_FOLDER", ""}}),
              0);
    const test::AudioFileContents song = test::readAudioFile(work.file("song.wav"));
    ASSERT_TRUE(song.read);
    EXPECT_GT(song.samples.getMagnitude(0, song.samples.getNumSamples()), 1e-3f);

    // The installed VST3 plays with the store it carries.
    test::PluginHost host;
    auto plugin = host.load(test::PluginFormat::kVst3, 44100.0, 512, prefix + "/lib/vst3/Sonavire LUMO.vst3");
    ASSERT_TRUE(plugin != nullptr);
    EXPECT_GT(test::playHostedNote(*plugin, 44100.0, 512, 0.3), 1e-4f);
}

}  // namespace
}  // namespace qndl
