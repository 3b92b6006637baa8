// SPDX-License-Identifier: GPL-3.0-or-later
// `LockRank`: the place of a lock in the program's one nesting order.
//
// A thread may take a lock only while every ranked lock it holds has the
// same or a lower rank; taking again a lock it already holds (a recursive
// mutex) is always allowed. kNone leaves a lock out of the check. The values
// are spaced so that new locks find a place between two existing ones; the
// whole order and where each rank comes from is written in docs/locks.md.
// Debug builds check the order in Mutex::lock() and Mutex::tryLock().
#pragma once

namespace qndl {

enum class LockRank : int {
    kNone = 0,
    kCallback = 100,        // the processor's callback lock (host side)
    kMidiFilter = 200,      // the MIDI filter's mutex
    kAupValueLevels = 300,  // levels 0 to 2 of the real-time all-user-parameters record
    kRender = 400,          // the engine front's render lock
    kEngine = 500,          // the engine front's engine lock
    kEventQueue = 600,      // the synthesis event-queue mutex
    kWorkerJob = 700,       // the synthesis worker's job mutex
    kVoiceRender = 800,     // a voice's render lock
    kVoiceRing = 810,       // a voice's ring lock (inside its render lock or alone)
    kStatus = 900,          // level 3 of the real-time record: the engine status
    kBlackboard = 1000,     // the editor's MIDI blackboard mutex
    kPending = 1100,        // the engine front's pending lock (always taken alone)
    kGlobal = 1200,         // the process-wide mutex of shared singletons
    kPresetLibrary = 1230,  // the shared preset library's recursive mutex
    kInstrumentDataStore = 1250,  // the instrument-data store's recursive mutex
    kMappingStore = 1300,   // the MIDI-mapping store's own mutex
    kUserFolder = 1400,     // the user-folder manager's lock
};

}  // namespace qndl
