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
//   value       <parameter path> <value>
//               (sets one value of the preset before it: a float, int or
//               switch by its long or short path name, "Reverb Duration",
//               "Mic[0].Level[1]"; the value as the parameter's own text
//               reads it, a number or a word such as "Binaural"; it must
//               lie in the parameter's range)
//   curve       <parameter path> <key> <value> [<key> <value> ...]
//               (sets one curve of the preset before it, such as "Detune",
//               a point per field: its key and its value as two numbers
//               separated by blanks, each within its range; keys do not
//               descend)
//   include     <manifest file> (its items, its file names relative to it)
//
// "${name}" in any field is replaced by the value given for name (build
// folders the writer is told of); an absolute file name is used as it is.
//
// Failures: false with the line number (and the included file's name) and
// the reason.
#pragma once

#include "tools/data_file_writer/data_file_writer.h"

#include <map>
#include <string>

namespace qndl {

using ManifestVariables = std::map<std::string, std::string>;

bool parseDataFileManifest(const std::string& text, const std::string& folder, DataFileSpec& fileSpec,
                           std::string& error, const ManifestVariables& variables = {});

}  // namespace qndl
