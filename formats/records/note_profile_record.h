// SPDX-License-Identifier: GPL-3.0-or-later
// The note-profile list record: a list of NoteProfile entries.
//
//   uint32  version     written 1; 0 and 1 are read (same layout)
//   uint32  count       at most 1,000,000
//   count x { float32 note key; curve record spectrum }
//
// The list keeps its stored order. A failure inside an entry empties the
// whole list; a version error or a bad count leaves it as it was.
#pragma once

#include "bas/archive.h"
#include "params/records/note_profile.h"

namespace qndl {

inline constexpr uint32_t kNoteProfileListVersion = 1;

void readNoteProfileList(Archive& ar, ProfilData& list);
void serializeNoteProfileList(Archive& ar, ProfilData& list);

// The bare vector (count and entries) and one entry.
void readNoteProfiles(Archive& ar, ProfilData& list);
void serializeNoteProfiles(Archive& ar, ProfilData& list);
void serializeNoteProfile(Archive& ar, NoteProfile& entry);

}  // namespace qndl
