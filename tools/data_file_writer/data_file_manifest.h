// SPDX-License-Identifier: GPL-3.0-or-later
// The text manifest the data-file writer builds a file from: one item per
// line, fields separated by tabs, "#" lines and empty lines ignored; file
// names are relative to the manifest's folder.
//   description <text>        build <text>        rank <number>
//   blob        <name> <file>
//   instrument  <record name> <sample-set name> <instrument-data record file>
//   preset      <name> <record name> <author> <comment>
//               (default values for that instrument, completed on loading)
//   sample      <set> <kind 0..3> <index> <rate Hz> <channels> <16-bit raw file>
//
// Failures: false with the line number and the reason.
#pragma once

#include "tools/data_file_writer/data_file_writer.h"

#include <string>

namespace qndl {

bool parseDataFileManifest(const std::string& text, const std::string& folder, DataFileSpec& fileSpec,
                           std::string& error);

}  // namespace qndl
