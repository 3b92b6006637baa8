// SPDX-License-Identifier: GPL-3.0-or-later
// The host:engine sample-rate ratios the engine can run at.
#pragma once

namespace qndl {

struct EngineSettings;

// 6: the ratios 1:1, 3:2, 2:1, 3:1, 4:1 and 5:1, by index 0 to 5.
int rateRatioCount();
// The host and engine parts of a ratio; an index above 5 is a broken invariant.
int rateRatioHostPart(int index);
int rateRatioEnginePart(int index);
// The index of the ratio nearest to hostRate / engineRate (single precision,
// the first of equal distances wins); 0 when none is closer than 10.
int nearestRateRatio(float hostRate, float engineRate);
// The ratio in force for the settings' host sample rate and requested
// engine rate.
int rateRatioIndex(const EngineSettings& settings);

}  // namespace qndl
