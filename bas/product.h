// SPDX-License-Identifier: GPL-3.0-or-later
// Identity of the product, shared by notices, archives and the plug-in.
#pragma once

namespace qndl::product {

inline constexpr const char* kName = "Sonavire LUMO";
inline constexpr const char* kMaker = "Quendal";
inline constexpr const char* kEdition = "LUMO";
inline constexpr const char* kVersion = "3.6.3";
inline constexpr const char* kBuildDate = "20100705";
// Where users report faults the program detects in itself.
inline constexpr const char* kSupportEmail = "support@sonavire.invalid";

}  // namespace qndl::product
