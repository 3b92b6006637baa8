// SPDX-License-Identifier: GPL-3.0-or-later
// `MidiMapping`, `MidiMappingSet`: a message pattern with its action, and
// named sets of them.
//
// A set is kept sorted by the mapping order whenever its digest is valid;
// the digest is the MD5 of the set's content (channel filter, transpose
// and the texts of every mapping), so two sets are equal when their names
// and digests are. Edits that change the mappings clear the digest, and
// whoever edits a set calls sortAndUpdateDigest before comparing it.
#pragma once

#include "midi/mapping_action_data.h"
#include "midi/midi_message.h"
#include "params/records/mapping_set_slot.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qndl {

class Archive;

struct MidiMapping {
    MidiMsg event;                 // the pattern
    MidiMappingActionData action;  // what to do

    MidiMapping() = default;
    MidiMapping(const MidiMsg& event, const MidiMappingActionData& action)
        : event(event), action(action) {}

    // The mapping order: by action (with the range), then the event's
    // fields type, number, channel, second byte (both as signed 8-bit
    // values, so the wildcard 255 comes first), bits and value.
    bool operator<(const MidiMapping& other) const;

    // One mapping record of a mapping file: version, event text, action
    // text (either direction by the archive's reading flag).
    void serialize(Archive& archive);
};

class MidiMappingSet : public IMappingSet {
public:
    using Digest = std::array<uint8_t, 16>;

    static constexpr uint32_t kChunkTag = 0x38E0A319;
    static constexpr int32_t kVersion = 1;

    // The built-in sets (midi/builtin_mapping_sets.cpp).
    static constexpr int kMinimalisticSet = 0;
    static constexpr int kFullFeaturedSet = 1;
    static constexpr const char* kMinimalisticName = "Minimalistic";
    static constexpr const char* kFullFeaturedName = "Full-featured";

    // Empty name, all channels, no transpose, no mappings, valid digest.
    MidiMappingSet();

    // Turns this set into built-in set `which` (kMinimalisticSet or
    // kFullFeaturedSet), sorted with a valid digest; any other number
    // leaves an empty set with an empty name (and a valid digest). The
    // parameter table must exist.
    void makeBuiltIn(int which);
    // Appends controller `controller` on any channel, 7 bits, to a
    // "SetParameter" on the reference over 0..1, only when the reference is
    // one of the user parameters. No replacement test; the digest is left
    // as it is.
    void addControllerMapping(int controller, const ParamRef& ref);

    // Both do nothing; editors call them around a series of edits.
    void beginEdit() {}
    void endEdit() {}

    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

    int getChannel() const { return channel_; }
    int getTranspose() const { return transpose_; }
    // Store the value, then sort and recompute the digest.
    void setChannel(int channel);
    void setTranspose(int transpose);

    unsigned size() const { return static_cast<unsigned>(mappings_.size()); }
    const std::vector<MidiMapping>& mappings() const { return mappings_; }
    // i at or beyond the count is a broken invariant.
    const MidiMapping& getMapping(unsigned i) const;
    // The first mapping whose action equals a, range not compared.
    const MidiMapping* findMappingForAction(const MidiMappingActionData& a) const;

    // Edits; each clears the digest (setMapping out of range changes nothing).
    void setMapping(unsigned i, const MidiMapping& m);
    // With replaceSameEvent, overwrites the first mapping whose event m's
    // event matches as a pattern; otherwise (or without one) appends.
    void addMapping(const MidiMapping& m, bool replaceSameEvent);
    // Removes mappings matched by m's event whose action equals m's
    // action including the range.
    void removeMatchingMappings(const MidiMapping& m);
    void removeMappingsWithAction(const MidiMappingActionData& a);
    void removeMappingsForEvent(const MidiMsg& pattern);
    void removeMappingAt(unsigned i);
    // Appends without the replacement test and without touching the digest.
    void appendMapping(const MidiMapping& m) { mappings_.push_back(m); }

    void sortAndUpdateDigest();
    void updateDigest();
    // The digest of the content in its current order, stored or not.
    Digest computeDigest() const;
    const Digest& getDigest() const { return digest_; }
    bool isDigestValid() const { return digestValid_; }

    // Equal names and digests; both digests must be valid.
    bool equals(const MidiMappingSet& other) const;

    // The mapping set chunk of a mapping file (either direction). Reading
    // fills this set as it goes and neither sorts nor computes the digest;
    // the store reads files with readMidiMappingSet instead.
    void serialize(Archive& archive);

    // IMappingSet, for the all-user-parameters record.
    std::unique_ptr<IMappingSet> clone() const override;
    bool sameAs(const IMappingSet& other) const override;

private:
    friend bool readMidiMappingSet(MidiMappingSet& set, Archive& archive);

    template <class Pred> void removeIf(Pred pred);

    std::string name_;
    int32_t channel_ = -1;
    int32_t transpose_ = 0;
    std::vector<MidiMapping> mappings_;
    Digest digest_{};
    bool digestValid_ = false;
};

}  // namespace qndl
