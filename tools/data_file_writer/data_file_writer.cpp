// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/data_file_writer/data_file_writer.h"

#include "bas/archive.h"
#include "bas/mem_ustream.h"
#include "formats/instrument/instrument_data_record.h"
#include "formats/records/user_values_record.h"
#include "formats/store/preset_data_file.h"

#include <FLAC/stream_encoder.h>

namespace qndl {

namespace {

// Turns a DataFileSpec into the bytes of a data file, built in memory and then signed. The body is
// written in a fixed order: magic and version, then chunks for header, instruments, presets, blobs
// and samples. Sample sets need the stream as well as the archive, because they record stream
// positions and patch an end offset afterwards. Each sample that is stored in place passes through
// the FLAC encoder, whose output this callback collects. Limits are checked along the way, and the
// caller's buffer receives the body only once all of it has succeeded.
FLAC__StreamEncoderWriteStatus appendFlacBytes(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                               uint32_t, uint32_t, void* data) {
    // The client pointer is the flac vector that encodeFlacSamples gives to init_stream.
    auto& out = *static_cast<std::vector<unsigned char>*>(data);
    out.insert(out.end(), buffer, buffer + bytes);
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

// Overwrites four existing bytes, lowest first: 0x01020304 becomes 04 03 02 01. It does not grow
// the vector, so at + 4 must lie within it.
void putWordAt(std::vector<unsigned char>& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// One sample set: name, end offset, "KVR1", N, entries.
bool writeSampleSet(const DataFileSampleSet& set, Archive& ar, DynamicMemUStream& stream, std::string& error) {
    if (set.name.empty() || set.name.size() > kMaxSampleSetNameLength) {
        error = "sample-set name of " + std::to_string(set.name.size()) + " bytes: 1 to 99 bytes";
        return false;
    }
    ar.writeString(set.name);
    // Remembers where the end offset belongs; the zero written next holds the place until the
    // set's length is known. A position is kept, not a pointer, since the buffer grows meanwhile.
    const size_t endField = static_cast<size_t>(stream.tell());
    ar.writeUInt32(0);
    ar.writeRaw(kSampleChunkTag, 4);
    // Counts the per-note samples only; the three fixed ones follow without being counted.
    ar.writeInt32(static_cast<int32_t>(set.perNote.size()));
    // One list in file order gives the positions that sharesWith refers to: with 88 per-note
    // samples, the fixed ones are 88, 89 and 90.
    std::vector<const DataFileSample*> samples;
    for (const DataFileSample& s : set.perNote) samples.push_back(&s);
    for (const DataFileSample& s : set.fixed) samples.push_back(&s);
    std::vector<int64_t> storageAt(samples.size(), -1);  // storage word of samples stored in place
    for (size_t i = 0; i < samples.size(); ++i) {
        const DataFileSample& s = *samples[i];
        if (i < set.perNote.size()) ar.writeInt32(s.index);
        if (s.sharesWith >= 0) {
            // The first test refuses the sample itself and later ones, the second those that share
            // in turn, whose storageAt stays -1. If sample 2 shares 0, sample 5 must name 0 and
            // not 2.
            if (static_cast<size_t>(s.sharesWith) >= i || storageAt[static_cast<size_t>(s.sharesWith)] < 0) {
                error = "sample " + std::to_string(i) + " of " + set.name + " shares a later or shared sample";
                return false;
            }
            ar.writeInt32(kSampleStoredElsewhere);
            // Refers to the stream position of the other sample's storage word, not to its place
            // in the set.
            ar.writeInt32(static_cast<int32_t>(storageAt[static_cast<size_t>(s.sharesWith)]));
            continue;
        }
        std::vector<unsigned char> flac;
        // A fixed sample that was never filled in is encoded too: its defaults, one channel at
        // 44100 Hz and no sound, give a stream without frames.
        if (!encodeFlacSamples(s.interleaved, s.channels, s.sampleRate, flac, error)) {
            error = "sample " + std::to_string(i) + " of " + set.name + ": " + error;
            return false;
        }
        storageAt[i] = stream.tell();
        ar.writeInt32(kSampleStoredHere);
        ar.writeInt32(s.sampleRate);
        ar.writeInt32(s.channels);
        ar.writeInt32(static_cast<int32_t>(flac.size()));
        // Frames, not single values: 1000 interleaved values in 2 channels are 500 frames.
        ar.writeInt32(static_cast<int32_t>(s.interleaved.size() / static_cast<size_t>(s.channels)));
        ar.writeRaw(flac.data(), flac.size());
    }
    // The end offset is the position just after the last sample, counted from the start of the
    // stream.
    putWordAt(stream.bytes(), endField, static_cast<uint32_t>(stream.tell()));
    return true;
}

}  // namespace

bool encodeFlacSamples(const std::vector<int16_t>& interleaved, int32_t channels, int32_t sampleRate,
                       std::vector<unsigned char>& flac, std::string& error) {
    flac.clear();
    // The channel test comes first because a count of 0 would make the remainder a division by
    // zero.
    if (channels < 1 || channels > 8 || interleaved.size() % static_cast<size_t>(channels) != 0 ||
        sampleRate < SampleLocation::kMinSampleRate || sampleRate > SampleLocation::kMaxSampleRate) {
        error = "1 to 8 channels of whole frames at 10001 to 199999 Hz";
        return false;
    }
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    if (encoder == nullptr) {
        error = "no FLAC encoder";
        return false;
    }
    FLAC__stream_encoder_set_channels(encoder, static_cast<uint32_t>(channels));
    FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
    FLAC__stream_encoder_set_sample_rate(encoder, static_cast<uint32_t>(sampleRate));
    FLAC__stream_encoder_set_compression_level(encoder, 8);
    // Without a seek callback libFLAC cannot go back to complete the stream's header after
    // encoding, so the header lacks the total length. writeSampleSet stores the frame count
    // separately.
    bool ok = FLAC__stream_encoder_init_stream(encoder, appendFlacBytes, nullptr, nullptr, nullptr, &flac) ==
              FLAC__STREAM_ENCODER_INIT_STATUS_OK;
    if (ok && !interleaved.empty()) {
        // libFLAC takes each sample as a 32-bit integer, whatever the bit depth, and counts frames
        // per channel in the call below.
        const std::vector<FLAC__int32> wide(interleaved.begin(), interleaved.end());
        ok = FLAC__stream_encoder_process_interleaved(encoder, wide.data(),
                                                      static_cast<uint32_t>(wide.size() / channels)) != 0;
    }
    // finish stands before "&& ok" so that it runs even after a failure. It also flushes the
    // frames still buffered, so flac is complete only after it.
    ok = FLAC__stream_encoder_finish(encoder) != 0 && ok;
    FLAC__stream_encoder_delete(encoder);
    if (!ok) {
        flac.clear();
        error = "the FLAC encoder failed";
    }
    return ok;
}

// Builds the body in a local stream, so an early return in the middle of a chunk drops the partial
// bytes and leaves file unchanged.
bool writeDataFileBody(const DataFileSpec& fileSpec, std::vector<unsigned char>& file, std::string& error) {
    if (fileSpec.instruments.size() > kMaxDataFileRecords || fileSpec.presets.size() > kMaxDataFilePresets) {
        error = "at most 1000 instruments and 1000 presets";
        return false;
    }
    DynamicMemUStream stream;
    Archive ar(stream, false);
    ar.writeInt32(kDataFileMagic);
    ar.writeUInt32(kDataFileVersion);
    ar.writeInt32(0);

    ar.beginChunk(kHeaderChunkTag);
    ar.writeString(fileSpec.description);
    ar.writeString(fileSpec.build);
    ar.writeInt32(fileSpec.rank);
    ar.endChunk(kHeaderChunkTag);

    ar.beginChunk(kInstrumentsChunkTag);
    // Each list starts with its count, followed by that many records.
    ar.writeInt32(static_cast<int32_t>(fileSpec.instruments.size()));
    for (const DataFileInstrument& instrument : fileSpec.instruments) {
        if (instrument.name.size() > kMaxRecordNameLength || instrument.sampleSetName.size() > kMaxRecordNameLength) {
            error = "instrument " + instrument.name + ": names have at most 100 bytes";
            return false;
        }
        ar.beginChunk(kInstrumentChunkTag);
        ar.writeString(instrument.name);
        ar.writeString(instrument.sampleSetName);
        writeInstrumentData(instrument.data, ar);
        ar.endChunk(kInstrumentChunkTag);
    }
    ar.endChunk(kInstrumentsChunkTag);

    ar.beginChunk(kPresetsChunkTag);
    ar.writeInt32(static_cast<int32_t>(fileSpec.presets.size()));
    for (const DataFilePreset& preset : fileSpec.presets) {
        if (preset.name.empty() || preset.name.size() > kMaxPresetNameLength) {
            error = "preset names have 1 to 1000 bytes";
            return false;
        }
        ar.beginChunk(kPresetChunkTag);
        ar.writeString(preset.name);
        ar.writeString(preset.author);
        ar.writeString(preset.comment);
        // The record is written from a copy, which keeps the caller's preset as it was.
        UserValues values = preset.values;
        serializeUserValuesRecord(values, ar);
        ar.endChunk(kPresetChunkTag);
    }
    ar.endChunk(kPresetsChunkTag);

    ar.beginChunk(kBlobsChunkTag);
    ar.writeInt32(static_cast<int32_t>(fileSpec.blobs.size()));
    for (const auto& [name, bytes] : fileSpec.blobs) {
        if (bytes.size() > Archive::kMaxCount) {
            error = "blob " + name + " exceeds 1000000 bytes";
            return false;
        }
        ar.writeString(name);
        ar.writeBytes(bytes);
    }
    ar.endChunk(kBlobsChunkTag);

    ar.beginChunk(kSamplesChunkTag);
    ar.writeInt32(static_cast<int32_t>(fileSpec.sampleSets.size()));
    for (const DataFileSampleSet& set : fileSpec.sampleSets)
        if (!writeSampleSet(set, ar, stream, error)) return false;
    ar.endChunk(kSamplesChunkTag);

    // Archive errors are looked at once here, before the bytes are handed over.
    if (ar.hasError()) {
        error = "writing failed: " + ar.errorText();
        return false;
    }
    file = stream.bytes();
    return true;
}

// The signature is appended only to a finished body. If signing fails, file has already been given
// the body, so its content counts only when this returns true.
bool writeSignedDataFile(const DataFileSpec& fileSpec, const RsaKeyPair& key, std::vector<unsigned char>& file,
                         std::string& error) {
    return writeDataFileBody(fileSpec, file, error) && appendDataFileSignature(file, key, error);
}

}  // namespace qndl
