// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/render_cli/audio_file_output.h"

#include "plugin/render_cli/wav_bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qndl {
namespace {

// Writes audio to a temporary file along two paths that share the stream and the pending buffer:
// WAV frames are packed here and go straight to the stream, FLAC frames pass through a JUCE
// writer. A successful open must come first, writes then fill the buffer, and commit drains it,
// completes the header, closes the stream and renames the file. A failure after the stream was
// created ends in abandon, which leaves the stream null, so later writes and commits are refused
// until the next open.
constexpr int kFlacCompressionLevel = 5;
// Frames gathered before they go to the writer.
constexpr int kPendingFrames = 8192;

// Hands the writer a stream it may delete while the file stream stays
// ours, so that its flush and its error are seen after the writer closed.
class BorrowedStream : public juce::OutputStream {
public:
    explicit BorrowedStream(juce::FileOutputStream& target) : target_(target) {}
    void flush() override { target_.flush(); }
    bool setPosition(juce::int64 position) override { return target_.setPosition(position); }
    juce::int64 getPosition() override { return target_.getPosition(); }
    bool write(const void* data, size_t size) override { return target_.write(data, size); }

private:
    juce::FileOutputStream& target_;
};

}  // namespace

AudioFileOutput::AudioFileOutput() = default;

// Does nothing after a successful commit, which has already cleared all three pointers.
AudioFileOutput::~AudioFileOutput() { abandon(); }

std::string AudioFileOutput::failure(const std::string& reason) const {
    return "cannot write \"" + path_ + "\": " + reason;
}

bool AudioFileOutput::open(const std::string& path, AudioFileKind kind, SampleFormat format, double sampleRate,
                           const juce::AudioChannelSet& layout, std::string& error) {
    // Opening again discards whatever an earlier, uncommitted open had gathered.
    abandon();
    path_ = path;
    const juce::File target =
        juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(path.c_str()));
    if (target.isDirectory()) {
        error = failure("it is a folder");
        return false;
    }
    if (!target.getParentDirectory().isDirectory()) {
        error = failure("its folder does not exist");
        return false;
    }
    // Being in the target's own folder keeps both names on one file system, which rename() needs.
    temp_ = std::make_unique<juce::TemporaryFile>(target, juce::TemporaryFile::useHiddenFile);
    stream_ = std::make_unique<juce::FileOutputStream>(temp_->getFile());
    if (stream_->failedToOpen()) {
        error = failure(stream_->getStatus().getErrorMessage().toStdString());
        abandon();
        return false;
    }
    wav_ = kind == AudioFileKind::kWav;
    format_ = format;
    sampleRate_ = sampleRate;
    layout_ = layout;
    frames_ = 0;
    dataBytes_ = 0;
    auto refused = [&](const juce::String& formatName) {
        error = failure("the " + formatName.toStdString() + " writer refused " + std::to_string(layout.size()) +
                        " channels of " + sampleFormatText(format) + " at " +
                        std::to_string(static_cast<int>(sampleRate)) + " Hz");
        abandon();
        return false;
    };
    if (wav_) {
        // The header of an empty file holds the place of the final one.
        if (!juceWavHeader(sampleRate, layout, format, 0, header_)) return refused(juce::WavAudioFormat().getFormatName());
        if (!stream_->write(header_.data(), header_.size())) {
            error = failure(stream_->getStatus().getErrorMessage().toStdString());
            abandon();
            return false;
        }
        // Sized for a full pending buffer, so no flush has to grow it: 24-bit stereo takes 8192
        // frames of 6 bytes, 49152 bytes, plus the slack.
        packed_.resize(wavFrameBytes(format, layout.size()) * kPendingFrames + kWavPackSlack);
        pending_.setSize(layout.size(), kPendingFrames);
        pendingFrames_ = 0;
        return true;
    }
    juce::FlacAudioFormat flac;
    auto borrowed = std::make_unique<BorrowedStream>(*stream_);
    juce::AudioFormatWriter* writer = flac.createWriterFor(borrowed.get(), sampleRate, static_cast<unsigned>(layout.size()),
                                                           bitsPerSample(format), {}, kFlacCompressionLevel);
    // A null result means the stream was not taken over, so the unique_ptr still deletes the
    // wrapper; releasing it earlier would leak it.
    if (writer == nullptr) return refused(flac.getFormatName());
    static_cast<void>(borrowed.release());  // the writer owns it now
    writer_.reset(writer);
    pending_.setSize(static_cast<int>(writer->getNumChannels()), kPendingFrames);
    pendingFrames_ = 0;
    return true;
}

bool AudioFileOutput::flushPending(std::string& error) {
    const int n = pendingFrames_;
    pendingFrames_ = 0;
    if (n == 0) return true;
    bool written = false;
    if (wav_) {
        const size_t bytes = wavFrameBytes(format_, pending_.getNumChannels()) * static_cast<size_t>(n);
        packWavSamples(pending_.getArrayOfReadPointers(), pending_.getNumChannels(), n, format_, packed_.data());
        written = stream_->write(packed_.data(), bytes);
        // These counts feed the final WAV header; the FLAC writer keeps its own.
        frames_ += static_cast<uint64_t>(n);
        dataBytes_ += bytes;
    } else {
        written = writer_->writeFromFloatArrays(pending_.getArrayOfReadPointers(), pending_.getNumChannels(), n);
    }
    // The stream's status is checked as well, because a writer can accept frames although the file
    // beneath it has failed.
    if (!written || stream_->getStatus().failed()) {
        // Copied before abandon() destroys the stream it comes from.
        const juce::Result status = stream_->getStatus();
        error = failure(status.failed() ? status.getErrorMessage().toStdString() : std::string("write failed"));
        abandon();
        return false;
    }
    return true;
}

// The pad byte must go out while the stream still stands at the end of the data, before the seek
// to 0. It is not counted: one 24-bit mono frame puts 4 bytes on disk, but the size given to the
// header stays 3.
bool AudioFileOutput::finishWav(std::string& error) {
    // JUCE pads odd data to an even length and then writes its header.
    bool ok = (dataBytes_ & 1) == 0 || stream_->writeByte(0);
    // Below the limit only the sizes in the existing header change; from it on the header is
    // rebuilt with the real frame count. Either way it must be as long as the placeholder, or it
    // would overwrite samples.
    if (dataBytes_ < kWavRf64DataBytes) {
        patchWavSizes(header_.data(), header_.size(), dataBytes_);
    } else if (!juceWavHeader(sampleRate_, layout_, format_, frames_, header_)) {
        ok = false;
    }
    ok = ok && stream_->setPosition(0) && stream_->write(header_.data(), header_.size());
    if (!ok) {
        const juce::Result status = stream_->getStatus();
        error = failure(status.failed() ? status.getErrorMessage().toStdString() : std::string("write failed"));
        abandon();
    }
    return ok;
}

bool AudioFileOutput::write(const float* const* channels, int numSamples, std::string& error) {
    if (stream_ == nullptr) {
        error = failure("the file is not open");
        return false;
    }
    // Splits the input at the buffer's end: with 8000 frames pending and 1000 arriving, 192 fill
    // the buffer and are flushed, and 808 stay pending.
    for (int done = 0; done < numSamples;) {
        const int n = std::min(numSamples - done, kPendingFrames - pendingFrames_);
        for (int c = 0; c < pending_.getNumChannels(); ++c) pending_.copyFrom(c, pendingFrames_, channels[c] + done, n);
        pendingFrames_ += n;
        done += n;
        if (pendingFrames_ == kPendingFrames && !flushPending(error)) return false;
    }
    return true;
}

bool AudioFileOutput::commit(std::string& error) {
    if (stream_ == nullptr) {
        error = failure("the file is not open");
        return false;
    }
    if (!flushPending(error)) return false;
    if (wav_ && !finishWav(error)) return false;
    // Must precede the flush and the status check, because closing the writer still writes through
    // the stream.
    writer_.reset();  // FLAC: writes the final header
    stream_->flush();
    const juce::Result status = stream_->getStatus();
    // The file is closed before it takes the output's name.
    stream_.reset();
    if (status.failed()) {
        error = failure(status.getErrorMessage().toStdString());
        abandon();
        return false;
    }
    // rename() replaces an existing output in one step.
    if (std::rename(temp_->getFile().getFullPathName().toRawUTF8(),
                    temp_->getTargetFile().getFullPathName().toRawUTF8()) != 0) {
        error = failure(std::strerror(errno));
        abandon();
        return false;
    }
    temp_.reset();
    return true;
}

// The order matters: the writer holds a wrapper that refers to the stream and may write while
// closing, so it goes first, and the stream is closed before its file is deleted. Calling this
// twice is harmless.
void AudioFileOutput::abandon() {
    pendingFrames_ = 0;
    writer_.reset();
    stream_.reset();
    if (temp_ != nullptr) {
        static_cast<void>(temp_->deleteTemporaryFile());
        temp_.reset();
    }
}

std::string AudioFileOutput::temporaryPath() const {
    return temp_ != nullptr ? temp_->getFile().getFullPathName().toStdString() : std::string();
}

}  // namespace qndl
