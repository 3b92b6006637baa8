// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed capacities of the synthesis engine. Everything the audio thread
// uses is sized from these once, at construction or configuration, and
// never grows while notes sound.
// Threads: any (constants only)
#pragma once

namespace qndl::engine_limits {

// Engine events queued within one host block; later ones are dropped.
inline constexpr int kEventQueueCapacity = 512;
// Voices of the note-generator pool.
inline constexpr int kVoiceCount = 320;
// Voices in use at most in the automatic polyphony modes.
inline constexpr int kAutoPolyphonyVoiceCap = 256;
// Partials of one voice's main oscillator bank.
inline constexpr int kMaxPartials = 2048;
// MIDI channels, one damper slot each per key.
inline constexpr int kMidiChannels = 16;
// The channel slot that stays in a key's active list when the key rests.
inline constexpr int kRestingSlot = 7;
// Recent host block sizes kept for the status record.
inline constexpr int kHostBlockRing = 64;
// Host output channels the mixer can feed.
inline constexpr int kMaxHostChannels = 5;
// Microphone-configuration groups of the renderer.
inline constexpr int kMicGroups = 4;
// Send weights of one voice (one per instrument sub-model).
inline constexpr int kSendWeights = 4;
// Scratch chunks of the voice and resonance stages.
inline constexpr int kScratchChunks = 5;

}  // namespace qndl::engine_limits
