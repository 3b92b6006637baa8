// SPDX-License-Identifier: GPL-3.0-or-later
// Instrument classes: the small integer every instrument model carries.
//
// A class orders the instrument menus (by display rank) and puts the model
// in one of five families, whose names head the presets menu.
#pragma once

#include <array>
#include <string>

namespace qndl {

inline constexpr int kInstrumentClassCount = 15;  // classes 0 .. 14
inline constexpr int kInstrumentFamilyCount = 5;  // families 0 .. 4

// Display rank of a class (smaller first); the class must lie in 0..14.
int instrumentClassRank(int instrumentClass);

// Rank of a smaller than rank of b; both must lie in 0..14.
bool instrumentClassLess(int a, int b);

// Family 0..4 of a class 0..13 (class 14 has no family).
int getInstrumentFamily(int instrumentClass);

// "Grand Piano", "Electric Piano", "Chromatic Percussion", "Harpsichord",
// "Historic Piano"; plural appends "s" except to "Chromatic Percussion".
std::string getInstrumentFamilyName(int family, bool plural);

// Every class once, in menu (rank) order.
const std::array<int, kInstrumentClassCount>& instrumentClassMenuOrder();

}  // namespace qndl
