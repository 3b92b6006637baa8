// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/samples/sample_manager.h"

#include "bas/notices.h"
#include "bas/thread_role.h"
#include "synth/samples/sample_decoder.h"

#include <algorithm>
#include <string>

namespace qndl {

namespace {
// Shares decoded samples between sample sets and keeps idle ones within a byte budget. Acquiring a
// set finds or loads a buffer per reference and counts its use; releasing gives the counts back.
// Both end by evicting the least recently used idle buffers. A sample that fails to load gets a
// silent buffer kept in a separate list. One mutex guards the entries, the replacements and the
// shared resampler.
inline constexpr const char* kAssertSource = "smgr";
}

SampleManager::SampleManager(size_t budgetBytes) : budget_(budgetBytes) {}

// Sets hold raw pointers into the entries, so all of them must be released before the manager goes
// away.
SampleManager::~SampleManager() {
    for (const Entry& e : entries_) {
        QNDL_SPEC_ASSERT(kAssertSource, 105, e.references == 0);
    }
}

// The caller must hold the mutex. The engine rate is part of the key, so one sample used at 44100
// and 48000 Hz has two entries. The result is valid only until entries_ grows or is sorted.
SampleManager::Entry* SampleManager::find(const SampleLocation& location, float rate) {
    for (Entry& e : entries_) {
        if (e.location.provider == location.provider && e.location.offset == location.offset && e.buffer &&
            e.buffer->sampleRate == rate) {
            return &e;
        }
    }
    return nullptr;
}

bool SampleManager::acquireSampleSet(SampleSet& set) {
    // Decoding reads streams and allocates: never on the audio thread.
    QNDL_ASSERT(currentThreadRole() != ThreadRole::kAudio);
    ScopedLock lock(mutex_);
    bool complete = true;
    for (SampleReference& ref : set.references) {
        Entry* entry = find(ref.location, set.engineRate);
        if (entry == nullptr) {
            std::string reason;
            std::unique_ptr<SampleBuffer> loaded = loadSampleBuffer(ref.location, set.engineRate, resampler_, reason);
            if (loaded) {
                entries_.push_back(Entry{ref.location, std::move(loaded), 0, 0});
                // Looked up again because adding an entry may move the others. The sample buffers
                // themselves stay put, so pointers already handed out remain valid.
                entry = find(ref.location, set.engineRate);
                QNDL_SPEC_ASSERT(kAssertSource, 121, entry != nullptr);
            } else {
                const char* source = ref.location.provider ? ref.location.provider->name().c_str() : "";
                warningNotice("Sample %d of kind %d in \"%s\" could not be loaded (%s); it stays silent.", ref.index,
                              ref.kind, source, reason.c_str());
                // The load may have failed because of this very channel count, so it is limited
                // first.
                const int channels = std::clamp(ref.location.channels, 1, kMaxSampleChannels);
                // Made per failed reference and never shared; it counts neither as a use nor
                // towards the budget.
                replacements_.push_back(makeSilentSampleBuffer(set.engineRate, channels));
                ref.buffer = replacements_.back().get();
                complete = false;
                continue;
            }
        }
        ++entry->references;
        entry->lastUse = ++useClock_;
        ref.buffer = entry->buffer.get();
    }
    // Runs after all references are counted, so nothing this set uses can be evicted.
    evict();
    return complete;
}

// The set's locations and engine rate must be as they were when acquired, since they lead back to
// the entry.
void SampleManager::releaseSampleSet(SampleSet& set) {
    ScopedLock lock(mutex_);
    for (SampleReference& ref : set.references) {
        // Makes a second release of the same set do nothing.
        if (ref.buffer == nullptr) {
            continue;
        }
        auto replacement = std::find_if(replacements_.begin(), replacements_.end(),
                                        [&](const std::unique_ptr<SampleBuffer>& b) { return b.get() == ref.buffer; });
        if (replacement != replacements_.end()) {
            replacements_.erase(replacement);
        } else if (Entry* entry = find(ref.location, set.engineRate); entry && entry->buffer.get() == ref.buffer) {
            QNDL_SPEC_ASSERT(kAssertSource, 57, entry->references > 0);
            --entry->references;
        }
        ref.buffer = nullptr;
    }
    evict();
}

// Needs the mutex held. Sorting puts used entries first, then idle ones from newest to oldest use.
void SampleManager::evict() {
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        if (a.references != b.references) {
            return a.references > b.references;
        }
        return a.lastUse > b.lastUse;
    });
    size_t total = 0;
    size_t firstDeleted = entries_.size();
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.references > 0) {
            QNDL_SPEC_ASSERT(kAssertSource, 90, firstDeleted == entries_.size());
            QNDL_SPEC_ASSERT(kAssertSource, 91, e.buffer != nullptr);
            continue;
        }
        total += e.buffer ? e.buffer->byteSize() : 0;
        // The total also includes dropped buffers, so everything after the first drop goes too.
        // With a budget of 100 and idle sizes 60, 50 and 10, the totals are 60, 110 and 120, and
        // only the first stays.
        if (total > budget_) {
            e.buffer.reset();
            firstDeleted = std::min(firstDeleted, i);
        }
    }
    QNDL_SPEC_ASSERT(kAssertSource, 96, firstDeleted == entries_.size() || total > budget_);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(firstDeleted), entries_.end());
}

// Counts references, not sets; a replacement or unknown buffer gives 0.
unsigned SampleManager::referenceCount(const SampleBuffer* buffer) const {
    ScopedLock lock(mutex_);
    for (const Entry& e : entries_) {
        if (e.buffer.get() == buffer) {
            return e.references;
        }
    }
    return 0;
}

size_t SampleManager::cachedBufferCount() const {
    ScopedLock lock(mutex_);
    return entries_.size();
}

// At most the budget after an acquire or release, since both evict.
size_t SampleManager::unreferencedBytes() const {
    ScopedLock lock(mutex_);
    size_t total = 0;
    for (const Entry& e : entries_) {
        if (e.references == 0 && e.buffer) {
            total += e.buffer->byteSize();
        }
    }
    return total;
}

size_t SampleManager::replacementBufferCount() const {
    ScopedLock lock(mutex_);
    return replacements_.size();
}

}  // namespace qndl
