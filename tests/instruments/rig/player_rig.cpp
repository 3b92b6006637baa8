// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/instruments/rig/player_rig.h"

#include "bas/archive.h"
#include "bas/mem_ustream.h"
#include "formats/preset/preset_archive.h"
#include "params/records/preset.h"
#include "plugin/processor.h"
#include "plugin/render_cli/midi_file_events.h"
#include "plugin/render_cli/offline_host.h"
#include "plugin/render_cli/program_choice.h"

#include <algorithm>
#include <cmath>

namespace qndl::test {
namespace {

// The chosen program's values changed by `edit`, given back to the
// processor as its current program (the way an FXP file is loaded).
bool editCurrentProgram(juce::AudioProcessor& from, juce::AudioProcessor& processor, const PresetEdit& edit,
                        std::string& error) {
    // The edit goes through the program's own chunk: out of `from`, into a Preset, changed, and
    // written again as a chunk for `processor`, which is left alone if either the read or the
    // write fails.
    juce::MemoryBlock state;
    from.getCurrentProgramStateInformation(state);
    MemUStream in(static_cast<const uint8_t*>(state.getData()), state.getSize(), "program chunk");
    Archive reader(in, true);
    Preset preset;
    readPresetArchive(preset, reader, true);
    if (reader.hasError()) {
        error = "the program's chunk does not read: " + reader.errorText();
        return false;
    }
    edit(preset.values);
    // A program that names a reference preset takes that preset's values
    // back when it is read; the edited one stands on its own values.
    preset.info.referenceName.clear();
    DynamicMemUStream out("program chunk");
    Archive writer(out, false);
    serializePresetArchive(preset, writer, true);
    if (writer.hasError()) {
        error = "the edited program does not write: " + writer.errorText();
        return false;
    }
    processor.setCurrentProgramStateInformation(out.bytes().data(), static_cast<int>(out.bytes().size()));
    return true;
}

}  // namespace

std::vector<float> PlayerTake::mono() const {
    std::vector<float> m(left.size());
    // The mean of the channels, so equal channels keep their level and opposite ones cancel: 0.4
    // and 0.2 give 0.3. `right` has to be as long as `left`, which render sees to.
    for (size_t i = 0; i < m.size(); ++i) m[i] = 0.5f * (left[i] + right[i]);
    return m;
}

double PlayerTake::peak() const {
    float p = 0.0f;
    // The larger channel counts, not the mono sum: a sample of 0.8 on the left and 0 on the right
    // peaks at 0.8, where mono() has 0.4.
    for (size_t i = 0; i < left.size(); ++i) p = std::max({p, std::fabs(left[i]), std::fabs(right[i])});
    return p;
}

// data_ and config_ take their paths from scratch_, so scratch_ has to be declared before them:
// members are set up in the order of their declaration, not of this list.
PlayerRig::PlayerRig()
    : juce_(std::make_unique<juce::ScopedJuceInitialiser_GUI>()),
      bundle_("LUMO_BUNDLE_FOLDER", LUMO_BUILT_BUNDLE_FOLDER),
      data_("XDG_DATA_HOME", (scratch_.path() + "/data").c_str()),
      config_("XDG_CONFIG_HOME", (scratch_.path() + "/config").c_str()) {
}

PlayerRig::~PlayerRig() = default;

// Programs first, in their own order, then the library's presets whose names are not there yet, so
// a name shared by both appears once.
std::vector<std::string> PlayerRig::presetNames() {
    std::vector<std::string> names;
    const std::unique_ptr<juce::AudioProcessor> processor = createLumoProcessor();
    for (const std::string& name : programNames(*processor))
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    for (const Preset* preset : libraryPresets(*processor))
        if (std::find(names.begin(), names.end(), preset->info.name) == names.end()) names.push_back(preset->info.name);
    return names;
}

// Empty when the library has no such preset. The name is returned as a string of its own, since
// the processor is gone once this returns.
std::string PlayerRig::instrumentOf(const std::string& preset) {
    const std::unique_ptr<juce::AudioProcessor> processor = createLumoProcessor();
    const Preset* found = findLibraryPreset(*processor, preset);
    return found == nullptr ? std::string() : found->values.instrument.name;
}

PlayerTake PlayerRig::playNote(const std::string& preset, int key, int velocity, double heldSeconds,
                               double tailSeconds, const PresetEdit& edit) {
    const auto k = static_cast<uint8_t>(key);
    // Note on and note off for one key on the first MIDI channel. With no tail the note off falls
    // at the very end of the take, so the take holds no release.
    const std::vector<PlayerEvent> events = {{0.0, {0x90, k, static_cast<uint8_t>(velocity)}},
                                             {heldSeconds, {0x80, k, 64}}};
    return play(preset, events, heldSeconds + tailSeconds, edit);
}

std::unique_ptr<juce::AudioProcessor> PlayerRig::processorWith(const std::string& preset, std::string& error) {
    std::unique_ptr<juce::AudioProcessor> processor = createLumoProcessor();
    juce::AudioProcessor& p = *processor;
    // As lumo-render chooses: a program, else any preset of the library.
    const int program = findProgram(p, preset);
    // Program 0 counts as found; a negative index sends the search on to the library.
    if (program >= 0) {
        p.setCurrentProgram(program);
        return processor;
    }
    const Preset* found = findLibraryPreset(p, preset);
    if (found == nullptr) {
        error = "no preset \"" + preset + "\"";
        return nullptr;
    }
    if (!loadPresetIntoProcessor(p, *found, error)) return nullptr;
    return processor;
}

PlayerTake PlayerRig::play(const std::string& preset, const std::vector<PlayerEvent>& events, double seconds,
                           const PresetEdit& edit) {
    PlayerTake take;
    take.rate = kRate;
    // A new processor for every render, as every run of lumo-render has.
    const std::unique_ptr<juce::AudioProcessor> processor = processorWith(preset, take.error);
    if (processor == nullptr) return take;
    std::unique_ptr<juce::AudioProcessor> edited;
    if (edit) {
        // As lumo-render loads an FXP file: a fresh processor given the
        // edited program as its current one.
        edited = createLumoProcessor();
        if (!editCurrentProgram(*processor, *edited, edit, take.error)) return take;
    }
    MidiFileEvents file;
    for (const PlayerEvent& e : events) file.events.push_back({e.seconds, e.bytes});
    return render(edited ? *edited : *processor, file, seconds);
}

PlayerTake PlayerRig::render(juce::AudioProcessor& p2, const MidiFileEvents& file, double seconds, int block) {
    PlayerTake take;
    take.rate = kRate;
    juce::AudioChannelSet layout;
    if (!setOutputLayout(p2, 2, layout, take.error)) return take;
    const double lastEvent = file.lastEventSeconds();
    // The host is told how long to run on after the last event: 5 s with a last event at 1 s gives
    // a tail of 4. An event later than `seconds` gives 0, and the sink below drops what exceeds
    // the length.
    const OfflineHostSettings settings{kRate, block, std::max(0.0, seconds - lastEvent)};
    const size_t length = static_cast<size_t>(seconds * kRate);
    OfflineRenderResult result;
    take.rendered = renderOffline(
        p2, file, settings,
        [&take, length](const float* const* channels, int n, std::string&) {
            for (int i = 0; i < n && take.left.size() < length; ++i) {
                take.left.push_back(channels[0][i]);
                take.right.push_back(channels[1][i]);
            }
            return true;
        },
        [](double, double) { return true; }, result, take.error);
    // As a host that bounces asks, once the processor is prepared.
    take.reportedTail = p2.getTailLengthSeconds();
    // A short render is padded with silence, so both channels hold exactly `length` frames, which
    // peak() and the search for the onset index side by side.
    take.left.resize(length, 0.0f);
    take.right.resize(length, 0.0f);
    // 80 dB below the peak. A silent take has a threshold of 0, and since the loop passes over
    // frames equal to it, the onset ends at `length`.
    const double threshold = 1e-4 * take.peak();
    while (take.onset < length && std::fabs(take.left[take.onset]) <= threshold &&
           std::fabs(take.right[take.onset]) <= threshold)
        ++take.onset;
    return take;
}

MidiFileEvents PlayerRig::openingOf(const std::string& piece, double seconds, std::string& error) {
    MidiFileEvents all, head;
    if (!readMidiFileEvents(std::string(LUMO_TESTS_DATA_DIR) + "/" + piece, all, error)) return head;
    // Strictly before the cut, so an event at exactly `seconds` is dropped and the closing
    // messages come last.
    for (const TimedMidiEvent& e : all.events)
        if (e.seconds < seconds) head.events.push_back(e);
    for (uint8_t channel = 0; channel < 16; ++channel) {
        // The pedal is lifted before All Notes Off: under MIDI a held pedal would keep the notes
        // sounding through it. Each of the 16 channels gets both, 32 events in all.
        head.events.push_back({seconds, {static_cast<uint8_t>(0xB0 | channel), 64, 0}});
        head.events.push_back({seconds, {static_cast<uint8_t>(0xB0 | channel), 123, 0}});
    }
    return head;
}

}  // namespace qndl::test
