// SPDX-License-Identifier: GPL-3.0-or-later
// A world for processor tests and benchmarks: JUCE's message manager on the test thread,
// the preset library world (a scratch bundle whose resource store holds the
// test library and, where the build's drawn layout folder is known, the
// layout as "ui/..."), the preferences in a scratch folder, and processors
// that expect that store's digest.
//     ProcessorWorld world;
//     auto p = world.makeProcessor();  p->prepareToPlay(44100.0, 256);
//     ProcessorWorld::render(*p, buffer, midi);
#pragma once

#include "bas/md5.h"
#include "formats/bundle_paths.h"
#include "gui/message_presenter.h"
#include "plugin/processor.h"
#include "tests/support/library_fixture.h"
#include "tests/support/sample_sources.h"
#include "tests/support/synthetic_instrument.h"
#include "tests/support/test_support.h"
#include "tests/support/x_library_leaks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qndl::test {

// The first 8 bytes of the MD5 of a file.
inline std::array<uint8_t, 8> fileDigest(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Md5 md5;
    md5.update(bytes.data(), bytes.size());
    const Md5::Digest digest = md5.finish();
    std::array<uint8_t, 8> first{};
    std::copy(digest.begin(), digest.begin() + 8, first.begin());
    return first;
}

// One built-in file the engine can play: the synthetic instrument with its
// recordings (sine attacks, a mono release, stereo pedal noises) and two
// presets, "Concert Grand" and "Soft Hall".
inline std::vector<BuiltInFileSpec> playableLibrary() {
    BuiltInFileSpec file{"builtin_presets_grands.dat", {}};
    file.fileSpec.description = "grands";
    file.fileSpec.build = "test";
    InstrumentData grand = libraryInstrument("grand", "a", 0);
    grand.attackSampleKeys = {48, 72};
    file.fileSpec.instruments.push_back({"grand a", "grand-set", grand});
    file.fileSpec.presets = {presetOf("Concert Grand", grand), presetOf("Soft Hall", grand)};
    DataFileSampleSet set;
    set.name = "grand-set";
    const int rate = SyntheticInstrument::kSampleRate;
    set.perNote.push_back({48, rate, 1, sineSamples(130.81, 0.5, 1200, 1, rate), -1});
    set.perNote.push_back({72, rate, 1, sineSamples(523.25, 0.5, 800, 1, rate), -1});
    set.fixed[0] = {0, rate, 1, sineSamples(200.0, 0.1, 600, 1, rate), -1};
    set.fixed[1] = {0, rate, 2, sineSamples(90.0, 0.1, 900, 2, rate), -1};
    set.fixed[2] = {0, rate, 2, sineSamples(70.0, 0.1, 700, 2, rate), -1};
    file.fileSpec.sampleSets.push_back(std::move(set));
    return {file};
}

// Keeps the toolkit's message boxes (a missing picture of the layout) off
// the display.
class QuietPresenter : public MessagePresenter {
public:
    QuietPresenter() : previous_(setMessagePresenter(this)) {}
    ~QuietPresenter() override { setMessagePresenter(previous_); }
    void showMessage(MessageIcon, const juce::String&, const juce::String& text) override { shown.add(text); }
    juce::StringArray shown;

private:
    MessagePresenter* previous_;
};

// The build's drawn layout as store entries "ui/...", read once; none
// where the build folder is not known.
inline const std::vector<ResourceFile>& layoutResources() {
    static const std::vector<ResourceFile> files = [] {
        std::vector<ResourceFile> found;
#ifdef LUMO_UI_BUILD_DIR
        std::string error;
        (void)collectResourceFolder(std::string(LUMO_UI_BUILD_DIR) + "/ui", "ui/", found, error);
#endif
        return found;
    }();
    return files;
}

// What every processor world holds first: the X libraries kept, JUCE's
// GUI started as a program's, boxes kept off the display.
class ProcessorToolkit {
    static juce::JUCEApplicationBase* noApplication() { return nullptr; }

    // Before JUCE loads them: windows such as the sound recording window's
    // open the X libraries (see x_library_leaks).
    bool xLibrariesKept_ = (keepXLibrariesMapped(), true);
    // The test counts as a program of its own to JUCE, which then sets up
    // the X connection with error handlers: on a bare virtual display (no
    // window manager) Xlib's default handler would end the process at the
    // first window property a window manager would have defined.
    bool program_ = (juce::JUCEApplicationBase::createInstance = &noApplication, true);
    juce::ScopedJuceInitialiser_GUI juce_;
    QuietPresenter presenter_;
};

class ProcessorWorld : private ProcessorToolkit {
public:
    explicit ProcessorWorld(const std::vector<BuiltInFileSpec>& files = playableLibrary())
        : config_("XDG_CONFIG_HOME", (scratch_.path() + "/config").c_str()), library_(files, layoutResources()) {}

    std::string storePath() const {
        return library_.dir.path() + "/bundle/" + kBundleResourcesPath + "/presources.dat";
    }
    std::unique_ptr<SonavireJucePlugin> makeProcessor() const {
        ProcessorOptions options;
        options.expectedDigest = fileDigest(storePath());
        return std::make_unique<SonavireJucePlugin>(options);
    }
    std::string preferencesText() const {
        std::ifstream in(scratch_.path() + "/config/Quendal/Sonavire36 LUMO.prefs");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    const LibraryWorld& library() const { return library_; }

private:
    ScratchDir scratch_;
    ScopedEnv config_;
    LibraryWorld library_;
};

// Largest magnitude over every channel; NaN when a sample is not finite.
inline float peakOf(const juce::AudioBuffer<float>& buffer) {
    float peak = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i) {
            const float v = buffer.getSample(c, i);
            if (!std::isfinite(v)) return NAN;
            peak = std::max(peak, std::fabs(v));
        }
    return peak;
}

}  // namespace qndl::test
