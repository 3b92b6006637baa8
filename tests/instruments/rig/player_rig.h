// SPDX-License-Identifier: GPL-3.0-or-later
// The concert grand as a player hears it: single notes and short passages
// rendered through the plug-in's own processor with the shipped resource
// store (the build's bundle) and its presets, by MIDI velocity, exactly as
// lumo-render renders a file (the renderer's offline host, its program
// choice by name, its rate and block size; a preset beyond the host's programs from the library, as
// lumo-render takes it). The engine rig (instrument_rig.h) stays for figures of the
// model alone.
//
// Units: MIDI keys, velocities 1..127 and controller values 0..127,
// seconds, the renderer's default rate in Hz; both host channels are kept.
//
// Threads: message (the calling thread is the host's message thread, as in
// lumo-render; the rig marks it so while it lives).
// Failure: a preset the processor does not have, or a render that fails,
// gives a take with `rendered` false and the reason in `error`.
//
//   test::PlayerRig player;
//   test::PlayerTake t = player.playNote("Concert", 60, 64, 2.0);
//   double c = test::spectralCentroid(t.mono(), t.onset, t.onset + t.frames(0.05), t.rate);
#pragma once

#include "bas/thread_role.h"
#include "params/records/user_values.h"
#include "tests/support/test_support.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qndl {
struct MidiFileEvents;
}

namespace qndl::test {

struct PlayerEvent {
    double seconds = 0.0;
    std::vector<uint8_t> bytes;  // one MIDI message
};

struct PlayerTake {
    bool rendered = false;
    std::string error;
    double rate = 0.0;
    std::vector<float> left, right;
    // The first frame whose magnitude exceeds 1e-4 of the take's peak.
    size_t onset = 0;
    // The tail the prepared processor reports to its host, seconds.
    double reportedTail = 0.0;

    // (left + right) / 2.
    std::vector<float> mono() const;
    // Frames in `seconds` at the take's rate.
    size_t frames(double seconds) const { return static_cast<size_t>(seconds * rate); }
    // The largest magnitude of either channel.
    double peak() const;
};

// A change of the chosen preset's values before a render (for a
// measurement that needs one part turned down, as a user would with the
// preset's controls).
using PresetEdit = std::function<void(UserValues&)>;

class PlayerRig {
public:
    static constexpr double kRate = 44100.0;  // lumo-render's default
    static constexpr int kBlock = 256;

    PlayerRig();
    ~PlayerRig();
    PlayerRig(const PlayerRig&) = delete;
    PlayerRig& operator=(const PlayerRig&) = delete;

    // One key struck at `velocity`, held `heldSeconds`, released (note-off
    // velocity 64) and rendered until the tail has died or `tailSeconds`
    // have passed; the take is padded with silence to heldSeconds +
    // tailSeconds.
    PlayerTake playNote(const std::string& preset, int key, int velocity, double heldSeconds,
                        double tailSeconds = 0.5, const PresetEdit& edit = {});
    // The names of the processor's programs, each once, in program order,
    // then those of the rest of its library.
    std::vector<std::string> presetNames();
    // The identity name of the instrument a library preset plays ("" for
    // a name the library lacks).
    std::string instrumentOf(const std::string& preset);
    // Any events (in time order), rendered for `seconds` in all.
    PlayerTake play(const std::string& preset, const std::vector<PlayerEvent>& events, double seconds,
                    const PresetEdit& edit = {});
    // A new processor with the preset chosen as lumo-render chooses it;
    // null with the reason in `error` for a preset it does not have.
    std::unique_ptr<juce::AudioProcessor> processorWith(const std::string& preset, std::string& error);
    // One offline render (one bounce) of the file's events through a
    // processor, `seconds` long in all, in host blocks of `block` frames.
    PlayerTake render(juce::AudioProcessor& processor, const MidiFileEvents& file, double seconds,
                      int block = kBlock);
    // The first `seconds` of a piece in the tests' data folder (tests/data),
    // cut short as a finished piece ends: every pedal up, every key let go.
    // Empty, with the reason in `error`, for a file that does not read.
    static MidiFileEvents openingOf(const std::string& piece, double seconds, std::string& error);

private:
    ScopedThreadRole role_{ThreadRole::kMessage};
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce_;
    ScratchDir scratch_;
    ScopedEnv bundle_;
    ScopedEnv data_;
    ScopedEnv config_;
};

}  // namespace qndl::test
