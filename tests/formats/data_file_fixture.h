// SPDX-License-Identifier: GPL-3.0-or-later
// Preset data files for tests: a key pair made once per test program, a
// small file of two instruments, presets, blobs and a sample set, written
// and signed by the data-file writer, and helpers to patch and re-sign.
#pragma once

#include "formats/store/instrument_data_store.h"
#include "formats/store/preset_data_file.h"
#include "tools/data_file_writer/data_file_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qndl::test {

using Bytes = std::vector<unsigned char>;

// One key pair for the whole test program, and its public half.
const RsaKeyPair& testKeyPair();
const DataFileKey& testKey();

InstrumentData instrumentNamed(const std::string& name, const std::string& variant);
// Values of a library preset of that instrument (complete, valid).
UserValues valuesFor(const InstrumentData& instrument);
std::vector<int16_t> testSound(int frames, int channels, int seed);

// Two instruments ("grand", set "grand-set"; "upright", set "upright-set"),
// three presets, two blobs and the "grand-set" samples: per-note 21 and 33
// (33 shares 21's data), then the three fixed samples.
DataFileSpec sampleSpec();
Bytes signedFileOf(const DataFileSpec& spec);
// The body of a signed file (the file without its trailer and block).
Bytes bodyOf(const Bytes& signedFile);
Bytes resigned(const Bytes& body);
// Position of the first occurrence of a little-endian word.
size_t findWord(const Bytes& bytes, uint32_t word, size_t from = 0);
void putWord(Bytes& bytes, size_t at, uint32_t value);
uint32_t wordAt(const Bytes& bytes, size_t at);

// Reads bytes as a data file through a memory provider with the test key.
DataFileContents readWithTestKey(const Bytes& file, bool builtIn = false, const std::string& name = "test.snv");

}  // namespace qndl::test
