// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/samples/sample_decoder.h"

#include "bas/notices.h"
#include "bas/string_utils.h"
#include "bas/ustream.h"
#include "dsp/polyphase_resampler.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qndl {

namespace {

// Turns a sample location into a float buffer at the engine rate, or a null pointer and a reason.
// loadSampleBuffer() drives the steps in a fixed order: check the location, open and seek the
// stream, compare the claimed size with the bytes present, decode, then resample. The FLAC path
// runs through libFLAC callbacks that share one FlacClient, while the raw path reads all its words
// at once. Both paths leave interleaved values padded to a multiple of 384, and the reason text is
// written only on failure.
inline constexpr const char* kAssertSource = "smgr";

// Resampled samples beyond this magnitude mean a broken decode.
constexpr float kMaxResampledMagnitude = 100.0f;
// Length factor of the resampling filter.
constexpr int kResamplerLengthFactor = 10;
// The densest FLAC stream: its header ("fLaC" and the stream information)
// takes 42 bytes, and every frame at least 8 bytes and one per channel for
// at most 65536 samples a channel. A sample claiming more values than its
// bytes could hold is refused before anything is allocated.
constexpr int64_t kFlacHeaderBytes = 42;
constexpr int64_t kFlacFrameBytes = 8;
constexpr int64_t kFlacMaxBlockSize = 65536;
// The decoded values a buffer starts with; it grows as frames arrive, so
// memory follows the data actually decoded, never the count claimed.
constexpr unsigned kFirstDecodedValues = 1u << 16;

// State the callbacks reach through libFLAC's client pointer. It lives on the stack of
// decodeFlac(), and the flags let that method tell why decoding stopped.
struct FlacClient {
    UStream* stream = nullptr;
    int64_t remaining = 0;  // encoded bytes not yet handed to the decoder
    SampleBuffer* buffer = nullptr;
    unsigned capacity = 0;  // sample values the buffer may hold
    int errors = 0;
    bool overflow = false;       // more samples than the location describes
    bool wrongChannels = false;  // a frame with another channel count
};

// Hands over at most the bytes left of this sample, so decoding does not run on into whatever
// follows it in the file. With 100 bytes left and 8192 asked for, it passes on 100, and the next
// call reports the end without touching the stream. A failed read also looks like the end here;
// the count check in decodeFlac() then catches the missing samples.
FLAC__StreamDecoderReadStatus flacRead(const FLAC__StreamDecoder*, FLAC__byte bytes[], size_t* count, void* data) {
    FlacClient& c = *static_cast<FlacClient*>(data);
    const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(*count), c.remaining));
    const size_t got = n > 0 ? c.stream->read(bytes, n) : 0;
    c.remaining -= static_cast<int64_t>(got);
    *count = got;
    return got == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

// Appends one decoded frame to the buffer. The vector's size is the write position, so between
// calls it must equal the number of values decoded so far.
FLAC__StreamDecoderWriteStatus flacWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                         const FLAC__int32* const channels[], void* data) {
    FlacClient& c = *static_cast<FlacClient*>(data);
    SampleBuffer& b = *c.buffer;
    const unsigned width = static_cast<unsigned>(b.channels);
    if (frame->header.channels != width) {
        c.wrongChannels = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    const unsigned blockSize = frame->header.blocksize;
    const unsigned start = b.samples.size();
    // Summed in 64 bits so that the comparison with the capacity cannot wrap.
    const uint64_t end = static_cast<uint64_t>(start) + static_cast<uint64_t>(blockSize) * width;
    // The capacity is the padded count, so a small excess gets past this test. 1000 mono frames
    // pad to 1152, and a stream of 1100 passes here but fails the exact comparison in
    // decodeFlac().
    if (end > c.capacity) {
        c.overflow = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    if (end > static_cast<uint64_t>(b.samples.capacityGroups()) * 4u) {
        // Twice the storage (at most what the location claims), then back
        // to the decoded count.
        const uint64_t doubled = static_cast<uint64_t>(b.samples.capacityGroups()) * 8u;
        // Taking the larger of doubled and end covers a block that is bigger than the doubling.
        // From 65536 values, a block ending at 73728 raises the storage to 131072, or to the
        // capacity if that is less.
        b.samples.resize(static_cast<unsigned>(std::min<uint64_t>(c.capacity, std::max(doubled, end))));
        b.samples.resize(start);
    }
    // 16-bit samples scale by 2^-15; other widths keep the same full scale.
    const unsigned bits = frame->header.bits_per_sample == 0 ? 16u : frame->header.bits_per_sample;
    // A 24-bit stream scales by 2^-23, so -8388608 becomes exactly -1.
    const float scale = std::ldexp(1.0f, 1 - static_cast<int>(bits));
    b.samples.resize(start + blockSize * width);
    // Taken after the resize, which may move the storage.
    float* out = b.samples.data() + start;
    // libFLAC delivers one array per channel; the buffer holds the channels interleaved.
    for (unsigned i = 0; i < blockSize; ++i) {
        for (unsigned ch = 0; ch < width; ++ch) {
            *out++ = static_cast<float>(channels[ch][i]) * scale;
        }
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// Nothing is taken from the stream's metadata: the expected counts come from the location and are
// tested against the decoded frames.
void flacMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata*, void*) {}

// Decoding may go on after an error, but a single one makes decodeFlac() reject the sample.
void flacError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
    ++static_cast<FlacClient*>(data)->errors;
}

struct FlacDecoderDeleter {
    void operator()(FLAC__StreamDecoder* d) const { FLAC__stream_decoder_delete(d); }
};

// Expects the stream at the sample's first byte and the buffer's channel count already set, since
// flacWrite() compares frames with it. On success the buffer holds the padded number of values.
bool decodeFlac(UStream& stream, const SampleLocation& location, SampleBuffer& buffer, unsigned rounded,
                std::string& reason) {
    // Sets the write position to zero; flacWrite() appends from here.
    buffer.samples.resize(0);
    char magic[4] = {};
    const size_t got = stream.read(magic, 4);
    if (got < 4) {
        stream.failUnexpectedEnd();
    }
    if (got < 4 || std::memcmp(magic, "fLaC", 4) != 0) {
        reason = "the data is not a FLAC stream";
        return false;
    }
    // Goes back over the four bytes just tested, because the decoder needs to see the marker
    // itself. The byte budget below therefore covers the whole sample.
    if (!stream.seek(-4, 1)) {
        reason = "the stream cannot seek";
        return false;
    }
    std::unique_ptr<FLAC__StreamDecoder, FlacDecoderDeleter> decoder(FLAC__stream_decoder_new());
    if (!decoder) {
        reason = "no FLAC decoder could be made";
        return false;
    }
    FlacClient client;
    client.stream = &stream;
    client.remaining = location.byteCount;
    client.buffer = &buffer;
    client.capacity = rounded;
    // The four null callbacks are seek, tell, length and end-of-file. They are optional in
    // libFLAC, and decoding here runs straight through from start to end.
    if (FLAC__stream_decoder_init_stream(decoder.get(), flacRead, nullptr, nullptr, nullptr, nullptr, flacWrite,
                                         flacMetadata, flacError, &client) != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        reason = "the FLAC decoder could not start";
        return false;
    }
    const bool processed = FLAC__stream_decoder_process_until_end_of_stream(decoder.get()) != 0;
    // Ends the session while the client still exists; the client is destroyed before the decoder
    // is.
    FLAC__stream_decoder_finish(decoder.get());
    const int64_t expected = static_cast<int64_t>(location.channels) * location.frames;
    // The specific causes come first: an abort from flacWrite() also makes processing fail, and
    // would otherwise be reported as damage.
    if (client.wrongChannels) {
        reason = "the FLAC stream has another channel count";
    } else if (client.overflow) {
        reason = "the FLAC stream holds more samples than its frame count";
    } else if (client.errors > 0 || !processed) {
        reason = "the FLAC stream is damaged";
    } else if (static_cast<int64_t>(buffer.samples.size()) != expected) {
        reason = formatString("the FLAC stream holds %u samples, not %lld", buffer.samples.size(),
                              static_cast<long long>(expected));
    } else {
        // Extends the exact count to the padded one only after the comparison above.
        buffer.samples.resize(rounded);
        return true;
    }
    return false;
}

// Reads the words in one go. The caller has already checked that the file holds this many bytes,
// so a false frame count does not lead to a huge allocation.
bool decodeRaw(UStream& stream, const SampleLocation& location, SampleBuffer& buffer, unsigned rounded,
               std::string& reason) {
    buffer.samples = SimdVector(rounded);
    const size_t count = static_cast<size_t>(location.channels) * static_cast<size_t>(location.frames);
    std::vector<unsigned char> bytes(count * 2u);
    const size_t got = stream.read(bytes.data(), bytes.size());
    if (got != bytes.size()) {
        stream.failUnexpectedEnd();
    }
    if (stream.hasError() || got != bytes.size()) {
        reason = "the raw sample is shorter than its frame count";
        return false;
    }
    QNDL_SPEC_ASSERT(kAssertSource, 188, buffer.samples.size() >= count);
    // Little-endian signed words.
    float* out = buffer.samples.data();
    for (size_t i = 0; i < count; ++i) {
        // The low byte comes first: 0x34 0x12 gives 0x1234, or 4660, which becomes about 0.142.
        const auto word = static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
        // Dividing by 32767 maps the highest word to exactly 1, but -32768 would land just below
        // -1, hence the limit.
        out[i] = std::max(-1.0f, static_cast<float>(word) * (1.0f / 32767.0f));
    }
    // Clears the padding after the last real value.
    std::fill(out + count, out + buffer.samples.size(), 0.0f);
    return true;
}

// Replaces the buffer's content by a version at the engine rate. The buffer is changed only after
// the result has passed its check.
bool resampleBuffer(SampleBuffer& buffer, float engineRate, PQResampler& resampler, std::string& reason) {
    if (buffer.sampleRate == engineRate) {
        return true;
    }
    // The ratio is output frames per input frame, for example 48000 / 44100 = 1.088.
    if (!resampler.setRatio(static_cast<double>(engineRate) / buffer.sampleRate, kResamplerLengthFactor)) {
        reason = "the sample rate cannot be converted to the engine rate";
        return false;
    }
    // Only the frames that hold sound are converted.
    const unsigned values = static_cast<unsigned>(buffer.frames) * static_cast<unsigned>(buffer.channels);
    SimdVector in(values);
    std::copy(buffer.samples.data(), buffer.samples.data() + values, in.data());
    SimdVector out;
    resampler.process(in, out, buffer.channels);
    // Written as a negated comparison so that a NaN maximum fails as well.
    if (!(out.maxAbs() < kMaxResampledMagnitude)) {
        reason = "the resampled sample is out of range";
        return false;
    }
    // Must be computed before the padding is added, or the padding would count as sound.
    const unsigned frames = out.size() / static_cast<unsigned>(buffer.channels);
    out.resize(paddedSampleCount(out.size()));
    buffer.samples.swap(out);
    buffer.frames = static_cast<int>(frames);
    // Stores the exact engine rate, which the sample manager later compares for equality when it
    // looks for a cached buffer.
    buffer.sampleRate = engineRate;
    return true;
}

// Tests run from the pointer to the sizes, and the first failure sets the reason. Later code
// relies on the limits: at least one channel and one frame, and a product small enough for
// unsigned arithmetic.
bool locationIsValid(const SampleLocation& location, std::string& reason) {
    if (location.provider == nullptr) {
        reason = "the sample has no source";
    } else if (location.channels < 1 || location.channels > kMaxSampleChannels) {
        reason = formatString("the sample has %d channels", location.channels);
    } else if (location.frames < 1 || static_cast<int64_t>(location.channels) * location.frames > kMaxSampleValues) {
        reason = formatString("the sample has %d frames", location.frames);
    } else if (location.sampleRate < SampleLocation::kMinSampleRate ||
               location.sampleRate > SampleLocation::kMaxSampleRate) {
        reason = formatString("the sample rate %d Hz is out of range", location.sampleRate);
    } else if (location.offset < 0 || (location.compressed && location.byteCount < 4)) {
        reason = "the sample's position in its file is invalid";
    } else {
        return true;
    }
    return false;
}

// The bytes from the stream's position to its end; -1 when unknown.
int64_t bytesThatFollow(UStream& stream) {
    const int64_t here = stream.tell();
    if (here < 0 || !stream.seek(0, 2)) return -1;
    const int64_t end = stream.tell();
    // Decoding starts at the current position, so the stream must be put back.
    if (!stream.seek(here, 0)) return -1;
    return end - here;
}

// Whether the bytes that follow the sample's position can hold the values
// it claims.
bool sizeFitsTheBytes(const SampleLocation& location, int64_t following, std::string& reason) {
    const int64_t values = static_cast<int64_t>(location.channels) * location.frames;
    if (!location.compressed) {
        // Two bytes per value: 1000 stereo frames need 4000 bytes.
        if (following >= values * 2) return true;
        reason = "the raw sample is shorter than its frame count";
        return false;
    }
    // Neither the claimed length nor the rest of the file alone limits what can be read; the
    // smaller of them does.
    const int64_t bytes = std::min<int64_t>(location.byteCount, following);
    // An upper bound on whole frames. 1042 bytes of mono leave 1000 after the header, and 1000 / 9
    // gives 111 frames, or at most 7274496 values. Data no longer than the header gives zero
    // frames and is refused.
    const int64_t frames = std::max<int64_t>(0, bytes - kFlacHeaderBytes) / (kFlacFrameBytes + location.channels);
    if (values <= frames * kFlacMaxBlockSize * location.channels) return true;
    reason = formatString("the FLAC data of %lld bytes cannot hold %lld samples", static_cast<long long>(bytes),
                          static_cast<long long>(values));
    return false;
}

}  // namespace

// 1 becomes 384, 384 stays, 385 becomes 768; zero and negative counts give 0.
unsigned paddedSampleCount(int64_t samples) {
    const int64_t pad = SampleBuffer::kPaddingSamples;
    return static_cast<unsigned>((std::max<int64_t>(samples, 0) + pad - 1) / pad * pad);
}

std::unique_ptr<SampleBuffer> makeSilentSampleBuffer(float rate, int channels) {
    auto buffer = std::make_unique<SampleBuffer>();
    buffer->sampleRate = rate;
    buffer->channels = channels;
    // Zero frames although storage exists: the buffer has values to read but no sound to play.
    buffer->frames = 0;
    buffer->samples = SimdVector(SampleBuffer::kPaddingSamples);
    return buffer;
}

// Each early return closes the stream and frees any partly filled buffer through their unique
// pointers.
std::unique_ptr<SampleBuffer> loadSampleBuffer(const SampleLocation& location, float engineRate, PQResampler& resampler,
                                               std::string& reason) {
    if (!locationIsValid(location, reason)) {
        return nullptr;
    }
    std::unique_ptr<UStream> stream = location.provider->openStream();
    if (!stream || stream->hasError() || stream->endReached()) {
        reason = "the sample's file cannot be opened";
        return nullptr;
    }
    // A position exactly at the end is refused too, since no sample data could follow.
    if (!stream->seek(location.offset, 0) || stream->hasError() || stream->endReached()) {
        reason = "the sample lies beyond the end of its file";
        return nullptr;
    }
    const int64_t following = bytesThatFollow(*stream);
    if (following < 0) {
        reason = "the sample's file cannot seek";
        return nullptr;
    }
    // Must come before the buffers are allocated, because their sizes derive from the claimed
    // counts.
    if (!sizeFitsTheBytes(location, following, reason)) return nullptr;
    auto buffer = std::make_unique<SampleBuffer>();
    buffer->sampleRate = static_cast<float>(location.sampleRate);
    buffer->channels = location.channels;
    buffer->frames = location.frames;
    const unsigned rounded = paddedSampleCount(static_cast<int64_t>(location.channels) * location.frames);
    // A short sample gets its full padded size at once, a long one starts at 65536 values. The raw
    // path allocates its own storage.
    if (location.compressed) buffer->samples = SimdVector(std::min(rounded, kFirstDecodedValues));
    const bool decoded = location.compressed ? decodeFlac(*stream, location, *buffer, rounded, reason)
                                             : decodeRaw(*stream, location, *buffer, rounded, reason);
    // Resampling runs only on a complete decode.
    if (!decoded || !resampleBuffer(*buffer, engineRate, resampler, reason)) {
        return nullptr;
    }
    return buffer;
}

}  // namespace qndl
