// SPDX-License-Identifier: GPL-3.0-or-later
// Sub-records of an instrument's data: the per-note string counts, the
// instrument curve set with its surface, and the sub-models (the radiating
// boards).
//
// Each record begins with a uint32 version, compared unsigned; a version
// above the newest records the version error and nothing more of the record
// is read. Old versions are converted on reading. The serialise forms write
// the newest layout, or read as the read forms by the archive's reading
// flag; their checks apply in both directions.
//
// String counts, version 0..4:
//   V <= 3   int32 first two-string note, int32 first three-string note
//            (kept as the archive note "tri")
//   V <= 2   int vector, float vector (skipped), float32 scalar1, scalar2,
//            float32 y0, y1 (curve 3: line from note 21 to note 108)
//   V >= 3   int vector stringCounts (exactly 128, else dorevuv:134),
//            curve 1, curve 2 (V 3: a curve that is skipped), scalar1,
//            scalar2, curve 3
//   always   int32 switch; from V 2 float32 scalar3
// Curve set, version 0..4: float32 a, b; curves 1..4 (V <= 1: one float32,
// curve 4 that constant); from V 3 the surface; from V 4 curves 5..8; float
// vectors 1, 2.
// Surface, version 1 (0 is refused, dorevuv:43): float vector keys, curve
// list.
// Sub-model, version 0..3. Version 3 stores every field; integer 1 at
// most 1 (dorevuv:497), curve 2 of dimension 1 (532). Versions 0..2 start
// from the built-in defaults and store an int vector of keys and a list of
// value vectors (curve 1: the keys with the second vector), from version 2
// the three values of curve 2 over the keys 0, 0.5, 1 (else 1.5, 1, 0.8;
// dimension 1 or dorevuv:509), vectors 3..6, the values of curve 3 (a
// constant vector) and of curve 4 (version 2: over 0, 0.5, 1; else a
// constant vector). Every version: curve 5 of dimension 3 over 3 keys
// (550, 551).
// Sub-model list: version 0..1, then uint32 count and the sub-models.
//
// Checks of stored data that the layout leaves open (all dorevuv):
//   41   the constant curve 4 of an old curve set is not finite
//   505  an old sub-model's list of value vectors has fewer than two
//   506  an old sub-model's curve 1, 3 or 4 built from stored numbers is
//        not a valid curve
//   509  an old sub-model's curve 2 is not three finite values
//   135  an old string-count record's curve 3 is not finite
#pragma once

#include "bas/archive.h"
#include "params/records/instrument_records.h"
#include "params/records/instrument_sub_model.h"

#include <cstddef>
#include <vector>

namespace qndl {

inline constexpr uint32_t kNoteStringCountsVersion = 4;
inline constexpr uint32_t kInstrumentCurveSetVersion = 4;
inline constexpr uint32_t kInterpolatedSurfaceVersion = 1;
inline constexpr uint32_t kInstrumentSubModelVersion = 3;
inline constexpr uint32_t kInstrumentSubModelListVersion = 1;
// The archive note that an old string-count record leaves for the extras
// record of the same instrument.
inline constexpr const char* kThreeStringNote = "tri";

void readNoteStringCounts(NoteStringCounts& counts, Archive& ar);
void serializeNoteStringCounts(NoteStringCounts& counts, Archive& ar);

void readInstrumentCurveSet(InstrumentCurveSet& set, Archive& ar);
void serializeInstrumentCurveSet(InstrumentCurveSet& set, Archive& ar);

void readInterpolatedSurface(InterpolatedSurfaceData& surface, Archive& ar);
void serializeInterpolatedSurface(InterpolatedSurfaceData& surface, Archive& ar);

void readInstrumentSubModel(InstrumentSubModel& model, Archive& ar);
void serializeInstrumentSubModel(InstrumentSubModel& model, Archive& ar);

// The bare list (count and sub-models) and the versioned list.
void readInstrumentSubModelList(Archive& ar, std::vector<InstrumentSubModel>& list);
void serializeInstrumentSubModelList(Archive& ar, std::vector<InstrumentSubModel>& list);
// An instrument has at most this many sub-models; a record with more is
// refused with check 4110 (the list is emptied).
inline constexpr size_t kMaxInstrumentSubModels = 4;
inline constexpr int kTooManySubModelsCheck = 4110;
void readInstrumentSubModels(std::vector<InstrumentSubModel>& list, Archive& ar);
void serializeInstrumentSubModels(std::vector<InstrumentSubModel>& list, Archive& ar);

}  // namespace qndl
