// SPDX-License-Identifier: GPL-3.0-or-later
// Warnings the audio thread raises (`EngineWarning`): each is shown once in
// the life of the process. Raising one only sets a flag and keeps one
// value, so the audio thread neither allocates nor blocks; the text is
// printed and shown later, off the audio thread, by deliverEngineWarnings.
//
// Threads: any (atomics only); message; model-update
// deliverEngineWarnings runs on the message or model-update thread.
//     raiseEngineWarning(EngineWarning::kNotEnoughVoices);   // audio thread
//     deliverEngineWarnings();                               // message thread, later
#pragma once

namespace qndl {

enum class EngineWarning {
    kNotEnoughVoices,  // the pool ran out and the oldest voice was cut
    kLoudOutput,       // the output went beyond 10000 (value: its magnitude)
    kRunawayOutput,    // the output was not finite or beyond 100000
    kCount,
};

// The first raise of a warning in the process keeps its value.
void raiseEngineWarning(EngineWarning warning, float value = 0.0f) noexcept;
// Shows every warning raised and not yet shown; returns how many.
int deliverEngineWarnings();
// Lets every warning be raised and shown once more: for tests that run
// several engines in one process.
void rearmEngineWarnings();

}  // namespace qndl
