// SPDX-License-Identifier: GPL-3.0-or-later
// Reading MIDI-mapping files (".snm"): one mapping set chunk.
//
// A file is outside input. The reader checks every count before it uses
// it, grows the mapping list only as records actually arrive, and keeps
// nothing of a file that fails: the set it fills changes only when the
// whole chunk reads without error. Mappings whose texts do not parse, and
// mappings whose action flags contradict their action's name, are dropped
// and the rest of the set loads. Texts from the file are only parsed,
// never used as formats or names of anything else.
#pragma once

#include <vector>

namespace qndl {

class Archive;
class MidiMappingSet;
struct MidiMapping;

// The most mappings one file may declare; a file that declares more is
// refused with an error text that says so. With the bounded texts
// (kMaxMidiMsgTextLength, kMaxActionTextLength) this bounds the work and
// the memory a file can cost, whatever its bytes.
inline constexpr unsigned kMaxMappingsPerFile = 16384;

// The file's extension, without the dot.
inline constexpr const char* kMidiMappingFileExtension = "snm";

// Reads one set chunk into set (its name is left alone). Neither sorts the
// set nor computes its digest. Returns whether the archive holds no error;
// on an error the set is unchanged and the archive's first-error text says
// why.
[[nodiscard]] bool readMidiMappingSet(MidiMappingSet& set, Archive& archive);

// The mapping list: the count, then that many records; on an error the
// list is emptied. Dropped records leave no trace.
void readMappings(std::vector<MidiMapping>& list, Archive& archive);

// One record; an unreadable text leaves the default mapping (Invalid
// event, cleared action).
void readMapping(MidiMapping& mapping, Archive& archive);

// Writes the set chunk; the archive's first-error text tells whether it
// worked (a channel or transpose out of range stops the write).
void writeMidiMappingSet(const MidiMappingSet& set, Archive& archive);

}  // namespace qndl
