// SPDX-License-Identifier: GPL-3.0-or-later
// Load control of the synthesis engine: the thresholds of automatic
// polyphony and of the overload protection, and the performance index of
// the options dialog. The manager applies them after every host block
// (SynthManager::controlLoad, synth/load_control.cpp).
//
// Units: load = rendering time / audio time of a host block; seconds.
// Threads: audio (no lock, no allocation); message
// The performance index is read on the message thread from the
// process-wide render profile.
#pragma once

namespace qndl::load_control {

// Automatic polyphony steals voices above these loads.
inline constexpr float kPessimisticThreshold = 0.4f;  // 8889, "Auto (Pessimistic)"
inline constexpr float kOptimisticThreshold = 0.6f;   // 8888, "Auto (Optimistic)"
// A fifth of the voices in use is stolen at a time, every 0.05 s above it.
inline constexpr unsigned kStealDivisor = 5;
inline constexpr float kStealIntervalSeconds = 0.05f;
// Overload: load above 0.95 for more than 0.1 s stops every voice and
// mutes the engine for 1 s.
inline constexpr float kOverloadLoad = 0.95f;
inline constexpr float kOverloadSeconds = 0.1f;
inline constexpr float kOverloadMuteSeconds = 1.0f;
// Measured seconds the performance index needs of each kind of rendering.
inline constexpr double kPerformanceIndexMinimumSeconds = 0.2;

// The automatic-polyphony threshold of a polyphony code (0 when off).
float stealThreshold(int autoPolyphony) noexcept;

}  // namespace qndl::load_control
