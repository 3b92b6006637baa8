// SPDX-License-Identifier: GPL-3.0-or-later
// Model build driver (`buildPianoModel`): turns one parameter set and its
// sample set into one complete instrument model, running every builder
// step in its fixed order so that each step reads what the earlier ones
// produced: checks, inharmonicity tables, tuning and note list, note
// profiles, attack recordings, shared note parameters, every note in the
// set's note range, identity, microphone paths, resonance data and the
// mean microphone distance. Every part follows its stamps, so a rebuild
// recomputes only what the changed parameters reach.
//
// Threads: model-update
// Runs on the thread that applies a parameter set, on the spare model.
//
// Failure: a parameter set that fails Param::check and an attack recording
// (kind 0) whose buffer is not loaded ("frrbmp" 1349) end the process: the
// caller acquires the sample set before a build that needs it.
//
//   PianoModel& spare = ...;
//   buildPianoModel(spare, set, samples);  // samples acquired
//   engine.updateFromParams(set, samples, spare);
#pragma once

#include "model/piano_model.h"

namespace qndl {

class Param;
struct SampleSet;

// The attack recordings of a sample set (kind 0) as (index, buffer),
// ascending by index; a reference without a buffer is a broken invariant.
AttackRecordings attackRecordings(const SampleSet& samples);

void buildPianoModel(PianoModel& model, const Param& set, const SampleSet& samples);

}  // namespace qndl
