// SPDX-License-Identifier: GPL-3.0-or-later
// A juce::InputStream over one of the program's byte streams
// (InputStreamFromUStream), so JUCE's picture decoders read resources.
// The length is unknown (-1); positions are the stream's own.
// Threads: message
#pragma once

#include "bas/ustream.h"

#include <juce_core/juce_core.h>

namespace qndl {

class InputStreamFromUStream : public juce::InputStream {
public:
    explicit InputStreamFromUStream(UStream* stream) : stream_(stream) {}

    juce::int64 getTotalLength() override { return -1; }
    bool isExhausted() override { return stream_->endReached(); }
    int read(void* buffer, int bytes) override;
    juce::int64 getPosition() override { return static_cast<juce::uint32>(stream_->tell()); }
    bool setPosition(juce::int64 position) override;

private:
    UStream* stream_;  // not owned
};

}  // namespace qndl
