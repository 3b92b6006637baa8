// SPDX-License-Identifier: GPL-3.0-or-later
// The small records of an instrument's data: its description, a complex
// value, the seven-value block and the settings of the microphone
// renderer, the head filter and the output stage.
//
// Each versioned record is a uint32 version followed by its fields, with
// no chunk or length; a version above the newest records the version error
// and the rest of the record is assigned the zeros of a failed archive.
//
//   description           version 0..2, int32 category, strings name,
//                         variant, extraText2, shortName, displayName,
//                         displayVariant, version text, extraText1,
//                         description, and from version 2 picture
//   complex value         no version: float32 real, float32 imaginary
//   seven-value block     version 0..1, seven float32
//   mic renderer          version 0..1, four float32, four float vectors,
//                         int32, float32, two float vectors
//   head filter           version 0..1, six float32 in field order
//   output stage          version 0..1, eight float32 stored in the field
//                         order 1, 2, 3, 4, 5, 8, 6, 7
//
// The serialise forms write the newest version, or read as the read forms
// by the archive's reading flag. Reading the description normalises it
// (legacy identity, picture and class), writing stores it as it is.
#pragma once

#include "bas/archive.h"
#include "params/records/instrument_id.h"
#include "params/records/instrument_records.h"
#include "params/records/interpolated_data.h"

#include <array>

namespace qndl {

inline constexpr uint32_t kInstrumentInfoVersion = 2;
inline constexpr uint32_t kInstrumentSettingsVersion = 1;

void readInstrumentInfo(InstrumentInfo& info, Archive& ar);
void serializeInstrumentInfo(InstrumentInfo& info, Archive& ar);

void readComplexValue(Archive& ar, float& real, float& imaginary);
void serializeComplexValue(Archive& ar, std::array<float, 2>& value);

void readSevenValueBlock(std::array<float, 7>& block, Archive& ar);
void serializeSevenValueBlock(std::array<float, 7>& block, Archive& ar);

void readMicRendererSettings(MicRendererSettings& settings, Archive& ar);
void serializeMicRendererSettings(MicRendererSettings& settings, Archive& ar);

void readHeadFilterSettings(HeadFilterSettings& settings, Archive& ar);
void serializeHeadFilterSettings(HeadFilterSettings& settings, Archive& ar);

void readOutputProcessorSettings(OutputProcessorSettings& settings, Archive& ar);
void serializeOutputProcessorSettings(OutputProcessorSettings& settings, Archive& ar);

// readCurve with the archive first, for readers that take it so.
void readCurveInto(Archive& ar, InterpolatedData& curve);

}  // namespace qndl
