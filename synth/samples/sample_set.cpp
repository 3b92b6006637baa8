// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/samples/sample_set.h"

namespace qndl {

// Compares and searches the plain sample types: differsFrom leans on the equality of locations,
// while findBuffer hands out what an earlier acquire stored.
UStreamProvider::~UStreamProvider() = default;

bool SampleLocation::operator==(const SampleLocation& other) const {
    return provider == other.provider && offset == other.offset && compressed == other.compressed &&
           byteCount == other.byteCount && channels == other.channels && frames == other.frames &&
           sampleRate == other.sampleRate;
}

// Also null when the matching reference holds no buffer, because the first match ends the search.
SampleBuffer* SampleSet::findBuffer(int kind, int index) const noexcept {
    for (const SampleReference& ref : references) {
        if (ref.kind == kind && ref.index == index) {
            return ref.buffer;
        }
    }
    return nullptr;
}

bool SampleSet::differsFrom(const SampleSet& other) const {
    if (engineRate != other.engineRate || references.size() != other.references.size()) {
        return true;
    }
    // References are compared by position, so the same ones in another order count as a
    // difference.
    for (size_t i = 0; i < references.size(); ++i) {
        const SampleReference& a = references[i];
        const SampleReference& b = other.references[i];
        if (a.kind != b.kind || a.index != b.index || a.location != b.location) {
            return true;
        }
    }
    return false;
}

}  // namespace qndl
