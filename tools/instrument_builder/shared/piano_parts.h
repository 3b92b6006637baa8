// SPDX-License-Identifier: GPL-3.0-or-later
// The parts every piano's record shares, built from its design: strings,
// unisons and inharmonicity; hammer and partial spectra; bridge, string
// losses and the two-stage decay; dampers and action noises; the
// sympathetic resonance of the open strings; the body and the room. Each value carries its
// reason; what differs between pianos comes from the design.
//
// Threads: build tool (one thread).
//
// Units: those of the member roles (Hz, s, dB, MIDI keys).
#pragma once

#include "params/records/instrument_data.h"
#include "tools/instrument_builder/shared/piano_design.h"

namespace qndl::instruments {

void setPianoStrings(InstrumentData& d, const PianoDesign& p);
// A level profile of the felt (dB at each of the frequencies, for every
// third key): the spectrum's slope changed by `dbPerOctave` from the
// fundamental up over three octaves, level above.
InterpolatedData feltProfile(const PianoDesign& p, const std::vector<float>& frequencies, double dbPerOctave);
void setPianoHammerAndSpectra(InstrumentData& d, const PianoDesign& p);
void setPianoBridgeAndDecay(InstrumentData& d, const PianoDesign& p);
void setPianoDampersAndNoises(InstrumentData& d, const PianoDesign& p);
void setPianoSympatheticResonance(InstrumentData& d, const PianoDesign& p);
// The open strings' body, the room, the head filter, the output processor
// and the tremolo's phases.
void setPianoBodyAndRoom(InstrumentData& d);

// The ray paths of each kind (direct, lid, floor) of a board: no spread,
// an echo on the floor's only.
void setBoardPathKinds(InstrumentSubModel& b);
// The player's ears (at x left and right, 0.24 m apart, 1.2 m above the
// floor, at y), the mono position between them, the distance shelf and
// the ears' key delays.
void setPlayersEars(InstrumentData& d, float leftX, float monoX, float rightX, float y);
// The volume curve at keys 21, 36, 48, 60, 72, 84, 96 and 108 (dB before
// the shared lift) and the output offset past the lift (dB).
void setPianoLevels(InstrumentData& d, const std::vector<float>& levelsDb, float outputDb);

// A whole piano: the unread members, the instrument's identity, the shared
// parts from its design, then its own board, positions and levels.
InstrumentData makePiano(const PianoDesign& p, void (*identity)(InstrumentData&), void (*output)(InstrumentData&));

}  // namespace qndl::instruments
