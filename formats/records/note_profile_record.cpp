// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/records/note_profile_record.h"

#include "formats/records/curve_record.h"
#include "formats/records/record_io.h"

namespace qndl {

// Stores note profiles, each a note key followed by its spectrum curve. The list functions come in
// two layers: serializeNoteProfiles handles the entries, and serializeNoteProfileList puts a
// version word in front. The two forms are therefore not interchangeable on the same bytes. The
// read functions only add a check of the archive's direction.
void serializeNoteProfile(Archive& ar, NoteProfile& entry) {
    if (ar.isReading()) {
        entry.noteKey = ar.readFloat();
    } else {
        ar.writeFloat(entry.noteKey);
    }
    serializeCurve(ar, entry.spectrum);
}

void readNoteProfiles(Archive& ar, ProfilData& list) {
    requireReadingArchive(ar);
    serializeNoteProfiles(ar, list);
}

void serializeNoteProfiles(Archive& ar, ProfilData& list) {
    serializeRecordList(ar, list, serializeNoteProfile);
}

void readNoteProfileList(Archive& ar, ProfilData& list) {
    requireReadingArchive(ar);
    serializeNoteProfileList(ar, list);
}

void serializeNoteProfileList(Archive& ar, ProfilData& list) {
    uint32_t version = 0;
    static_cast<void>(serializeRecordVersion(ar, kNoteProfileListVersion, version));  // a version error stays in the archive
    serializeNoteProfiles(ar, list);
}

}  // namespace qndl
