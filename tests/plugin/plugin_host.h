// SPDX-License-Identifier: GPL-3.0-or-later
// A host of the built plug-ins for the tests: JUCE's own VST3 and LV2
// hosting with a scratch home (JUCE's LV2 host finds bundles only in ~/.lv2,
// where the built bundle is linked; the plug-in keeps its preferences
// there), and a note played through a loaded instance.
// Threads: message (the test's thread, JUCE's GUI started by the host).
//
//     test::PluginHost host;
//     auto plugin = host.load(test::PluginFormat::kVst3, 44100.0, 512);
//     float peak = test::playHostedNote(*plugin, 44100.0, 512, 0.3);
#pragma once

#include "formats/store/resource_store.h"
#include "presets/preset_library.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace qndl::test {

enum class PluginFormat { kVst3, kLv2 };

inline const char* formatName(PluginFormat f) { return f == PluginFormat::kVst3 ? "VST3" : "LV2"; }

// The URI the LV2 product declares.
inline constexpr const char* kLv2Uri = "https://www.quendal.example/sonavire/lumo";

// A text file whole (the LV2 bundle's descriptions); empty when unreadable.
inline std::string readTextFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether a resource store holds the built-in presets, so that the plug-in
// has a sound to play (otherwise it loads disabled and silent).
inline bool storeHasPresets(const std::string& path) {
    PResources store(std::make_unique<PResourcesFileMapper>(path));
    if (!store.isValid()) return false;
    for (const std::string& name : kBuiltInPresetFiles)
        if (!store.contains(name)) return false;
    return true;
}
inline bool builtStoreHasPresets() {
    return storeHasPresets(std::string(LUMO_BUILT_VST3) + "/Contents/Resources/presources.dat");
}

class PluginHost {
public:
    PluginHost() : home_("HOME", home().c_str()), config_("XDG_CONFIG_HOME", nullptr) {
        manager_.addFormat(new juce::VST3PluginFormat());
        manager_.addFormat(new juce::LV2PluginFormat());
    }

    // The built product of the format; a VST3 bundle elsewhere by its path.
    std::unique_ptr<juce::AudioPluginInstance> load(PluginFormat format, double rate, int block,
                                                    const std::string& vst3 = LUMO_BUILT_VST3) {
        juce::OwnedArray<juce::PluginDescription> found;
        juce::AudioPluginFormat* f = manager_.getFormat(format == PluginFormat::kVst3 ? 0 : 1);
        f->findAllTypesForFile(found, format == PluginFormat::kVst3 ? juce::String(vst3) : juce::String(kLv2Uri));
        if (found.isEmpty()) return nullptr;
        juce::String error;
        auto instance = manager_.createPluginInstance(*found[0], rate, block, error);
        EXPECT_TRUE(instance != nullptr) << error;
        return instance;
    }

private:
    // One home for the whole run: the loaded LV2 module stays loaded from
    // the path it was first found at.
    static const std::string& home() {
        static const ScratchDir dir;
        static const bool linked = [] {
            const std::string lv2 = dir.path() + "/.lv2";
            return ::mkdir(lv2.c_str(), 0755) == 0 &&
                   ::symlink(LUMO_BUILT_LV2, (lv2 + "/Sonavire LUMO.lv2").c_str()) == 0;
        }();
        EXPECT_TRUE(linked);
        return dir.path();
    }

    ScopedEnv home_;
    ScopedEnv config_;
    juce::ScopedJuceInitialiser_GUI juce_;
    juce::AudioPluginFormatManager manager_;
};

// Peak over a take of `seconds`, a note held from the start; NaN when any
// sample is not finite.
inline float playHostedNote(juce::AudioPluginInstance& plugin, double rate, int block, double seconds) {
    plugin.setPlayConfigDetails(0, 2, rate, block);
    plugin.prepareToPlay(rate, block);
    juce::AudioBuffer<float> buffer(2, block);
    float peak = 0.0f;
    const int blocks = static_cast<int>(std::ceil(seconds * rate / block));
    for (int b = 0; b < blocks; ++b) {
        juce::MidiBuffer midi;
        if (b == 0) midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(110)), 0);
        buffer.clear();
        plugin.processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i) {
                const float v = buffer.getSample(c, i);
                if (!std::isfinite(v)) return NAN;
                peak = std::max(peak, std::fabs(v));
            }
    }
    plugin.releaseResources();
    return peak;
}

}  // namespace qndl::test
