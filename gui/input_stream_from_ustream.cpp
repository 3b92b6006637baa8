// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/input_stream_from_ustream.h"

namespace qndl {

// Passes JUCE's reads and seeks to the wrapped stream; a negative count stops here, before it
// becomes a huge size_t.
int InputStreamFromUStream::read(void* buffer, int bytes) {
    if (bytes <= 0) return 0;
    return static_cast<int>(stream_->read(buffer, static_cast<size_t>(bytes)));
}

bool InputStreamFromUStream::setPosition(juce::int64 position) {
    (void)stream_->seek(position, 0);
    return true;
}

}  // namespace qndl
