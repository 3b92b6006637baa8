// SPDX-License-Identifier: GPL-3.0-or-later
#include "midi/mapping_set.h"

#include "bas/notices.h"
#include "bas/three_way.h"
#include "midi/mapping_digest.h"

#include <algorithm>

namespace qndl {

namespace {

// The event part of the mapping order.
int compareEvents(const MidiMsg& a, const MidiMsg& b) {
    // The first field that differs decides, so later fields only separate events that are equal in
    // all the earlier ones.
    if (int c = threeWay(a.type, b.type)) return c;
    if (int c = threeWay(a.number, b.number)) return c;
    if (int c = threeWay(static_cast<int8_t>(a.channel), static_cast<int8_t>(b.channel))) return c;
    if (int c = threeWay(static_cast<int8_t>(a.secondByte), static_cast<int8_t>(b.secondByte)))
        return c;
    if (int c = threeWay(a.bits, b.bits)) return c;
    return threeWay(a.value, b.value);
}

}  // namespace

// sortAndUpdateDigest sorts with this order before hashing, so a change to it can change the
// digest of a set whose mappings are the same.
bool MidiMapping::operator<(const MidiMapping& other) const {
    int c = MidiMappingActionData::compare(action, other.action, true);
    if (c != 0) return c < 0;
    return compareEvents(event, other.event) < 0;
}

MidiMappingSet::MidiMappingSet() { updateDigest(); }

void MidiMappingSet::setChannel(int channel) {
    channel_ = channel;
    sortAndUpdateDigest();
}

void MidiMappingSet::setTranspose(int transpose) {
    transpose_ = transpose;
    sortAndUpdateDigest();
}

// The reference points into the vector: any edit that adds, removes or sorts mappings can
// invalidate it or leave it naming another mapping. The same holds for the pointer from
// findMappingForAction.
const MidiMapping& MidiMappingSet::getMapping(unsigned i) const {
    QNDL_ASSERT(i < mappings_.size());
    return mappings_[i];
}

const MidiMapping* MidiMappingSet::findMappingForAction(const MidiMappingActionData& a) const {
    for (const MidiMapping& m : mappings_)
        if (MidiMappingActionData::compare(m.action, a, false) == 0) return &m;
    return nullptr;
}

void MidiMappingSet::setMapping(unsigned i, const MidiMapping& m) {
    if (i >= mappings_.size()) return;
    mappings_[i] = m;
    digestValid_ = false;
}

void MidiMappingSet::addMapping(const MidiMapping& m, bool replaceSameEvent) {
    // Cleared up front because both ways out, overwriting and appending, change the content.
    digestValid_ = false;
    if (replaceSameEvent) {
        for (MidiMapping& existing : mappings_) {
            // The new event is the pattern here, not the existing one. Only the first hit is
            // overwritten; further mappings it also matches stay.
            if (m.event.matches(existing.event)) {
                existing = m;
                return;
            }
        }
    }
    mappings_.push_back(m);
}

template <class Pred>
void MidiMappingSet::removeIf(Pred pred) {
    // remove_if keeps the survivors in their order, so a sorted list stays sorted. The predicates
    // must not refer to elements of this list, which move while it runs.
    mappings_.erase(std::remove_if(mappings_.begin(), mappings_.end(), pred), mappings_.end());
    digestValid_ = false;
}

void MidiMappingSet::removeMatchingMappings(const MidiMapping& m) {
    removeIf([&](const MidiMapping& x) {
        return m.event.matches(x.event) && MidiMappingActionData::compare(x.action, m.action, true) == 0;
    });
}

void MidiMappingSet::removeMappingsWithAction(const MidiMappingActionData& a) {
    removeIf([&](const MidiMapping& x) { return MidiMappingActionData::compare(x.action, a, false) == 0; });
}

void MidiMappingSet::removeMappingsForEvent(const MidiMsg& pattern) {
    removeIf([&](const MidiMapping& x) { return pattern.matches(x.event); });
}

void MidiMappingSet::removeMappingAt(unsigned i) {
    if (i < mappings_.size()) mappings_.erase(mappings_.begin() + i);
    digestValid_ = false;
}

void MidiMappingSet::sortAndUpdateDigest() {
    // The sort has to come first, since the digest is taken over the mappings in their current
    // order.
    std::sort(mappings_.begin(), mappings_.end());
    updateDigest();
}

void MidiMappingSet::updateDigest() {
    digest_ = computeDigest();
    digestValid_ = true;
}

MidiMappingSet::Digest MidiMappingSet::computeDigest() const {
    // The same digestMappingSet call also writes the file payload in writeMidiMappingSet, so a
    // change to the file content changes digests too.
    Md5Archive archive;
    digestMappingSet(*this, archive);
    return archive.finish();
}

bool MidiMappingSet::equals(const MidiMappingSet& other) const {
    QNDL_ASSERT(digestValid_ && other.digestValid_);
    return digest_ == other.digest_ && name_ == other.name_;
}

std::unique_ptr<IMappingSet> MidiMappingSet::clone() const {
    // The copy takes the digest and its valid flag along. Called on a StoredMidiMappingSet, it
    // yields a plain MidiMappingSet without builtIn and path.
    return std::make_unique<MidiMappingSet>(*this);
}

// The record's copies are compared during parameter sync, where a set
// being edited may not have its digest yet: compare by content then.
bool MidiMappingSet::sameAs(const IMappingSet& other) const {
    const auto* set = dynamic_cast<const MidiMappingSet*>(&other);
    if (set == nullptr) return false;
    if (digestValid_ && set->digestValid_) return equals(*set);
    // Neither set is sorted here, so the same mappings in a different order can compare as
    // unequal.
    return name_ == set->name_ && computeDigest() == set->computeDigest();
}

}  // namespace qndl
