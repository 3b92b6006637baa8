// SPDX-License-Identifier: GPL-3.0-or-later
// The per-instance sample cache (`SampleManager`): decodes the samples a
// sample set names, resampled to the set's engine rate, shares one buffer
// between every reference to the same data, and keeps buffers nobody
// references, most recently used first, up to a byte budget.
//
// Units: budget in bytes of sample storage (floats); rates in Hz.
//
// Threads: model-update
// Acquire, release and the inspectors take the manager's mutex; decoding
// runs there, never on the audio thread. The audio thread reads only the
// buffers of an acquired set, through SampleSet::findBuffer (no lock).
//
// Failure: a sample that cannot be read or decoded gives its reference a
// silent buffer, a warning and a false result; the set stays usable.
//   SampleManager samples(kDefaultSampleBudgetBytes);
//   bool complete = samples.acquireSampleSet(set);  // set.references[i].buffer
//   samples.releaseSampleSet(set);                  // buffers stay cached
#pragma once

#include "bas/mutex.h"
#include "dsp/polyphase_resampler.h"
#include "synth/samples/sample_set.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qndl {

// Budget of unreferenced cached samples of one plug-in instance: 32 MiB.
inline constexpr size_t kDefaultSampleBudgetBytes = 0x2000000;

class SampleManager {
public:
    explicit SampleManager(size_t budgetBytes = kDefaultSampleBudgetBytes);
    // A buffer still referenced at teardown is a broken invariant.
    ~SampleManager();
    SampleManager(const SampleManager&) = delete;
    SampleManager& operator=(const SampleManager&) = delete;

    // Gives every reference a buffer at the set's engine rate; false when
    // at least one sample could not be loaded (that reference holds a
    // silent buffer).
    [[nodiscard]] bool acquireSampleSet(SampleSet& set);
    // Drops the set's references and clears its buffer pointers; buffers
    // nobody references stay cached within the budget.
    void releaseSampleSet(SampleSet& set);

    // References held on a cached buffer; 0 for a buffer not cached.
    unsigned referenceCount(const SampleBuffer* buffer) const;
    size_t cachedBufferCount() const;
    // Bytes of the cached buffers nobody references.
    size_t unreferencedBytes() const;
    // Silent buffers of failed loads that are still referenced.
    size_t replacementBufferCount() const;

private:
    struct Entry {
        SampleLocation location;
        std::unique_ptr<SampleBuffer> buffer;
        unsigned references = 0;
        int64_t lastUse = 0;
    };

    Entry* find(const SampleLocation& location, float rate);
    void evict();

    mutable Mutex mutex_;
    size_t budget_;
    int64_t useClock_ = 0;
    std::vector<Entry> entries_;
    std::vector<std::unique_ptr<SampleBuffer>> replacements_;
    PQResampler resampler_;
};

}  // namespace qndl
