// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/preset_order.h"

#include "presets/instrument_class.h"
#include "presets/instrument_identity.h"

#include <string>

namespace qndl {
namespace {

// Position of the first entry that satisfies the predicate, or the list size.
template <typename Match> size_t firstPosition(const std::vector<InstrumentEntry>& list, Match match) {
    // The list size as "not found" is larger than any real position, so callers can compare
    // results directly and unlisted items land last.
    for (size_t i = 0; i < list.size(); ++i)
        if (match(list[i])) return i;
    return list.size();
}

// Any kind other than the two library kinds ranks last, together with user presets.
int32_t kindRank(int32_t kind) { return kind == PresetInfo::kBuiltInLibrary ? 0 : kind == PresetInfo::kAddOnLibrary ? 1 : 2; }

// -1, 0, 1 of a standard comparison.
template <typename T> int32_t compare(const T& a, const T& b) { return a < b ? -1 : b < a ? 1 : 0; }

}  // namespace

int32_t compareInstrumentOrder(const std::vector<InstrumentEntry>& list, const InstrumentId& a, const InstrumentId& b) {
    if (a == b) return 0;
    const size_t pa = firstPosition(list, [&](const InstrumentEntry& e) { return e.id == a; });
    const size_t pb = firstPosition(list, [&](const InstrumentEntry& e) { return e.id == b; });
    const bool aListed = pa < list.size(), bListed = pb < list.size();
    // The identities differ here, so "not less" can only mean that b comes first.
    if (!aListed && !bListed) return a < b ? -1 : 1;
    if (!bListed) return -1;
    if (!aListed) return 1;
    // Two different identities cannot share a first position, so no tie is left. In a list of
    // five, positions 2 and 4 give -1; an unlisted b would have had 5 and been settled above.
    return pa < pb ? -1 : 1;
}

bool instrumentEntryLess(const InstrumentEntry& a, const InstrumentEntry& b) {
    // Classes are ordered by their display rank, not by their number; the later steps matter only
    // within one class.
    if (a.instrumentClass != b.instrumentClass) return instrumentClassLess(a.instrumentClass, b.instrumentClass);
    if (a.rank != b.rank) return a.rank < b.rank;
    if (a.builtIn != b.builtIn) return a.builtIn;
    // The file name goes before the full path: "a.snv" in folder "z" precedes "b.snv" in folder
    // "a". The path decides only between files of the same name.
    const std::string fileA = a.dataFilePath.componentFromEnd(0), fileB = b.dataFilePath.componentFromEnd(0);
    if (fileA != fileB) return fileA < fileB;
    const std::string pathA = a.dataFilePath.toString(), pathB = b.dataFilePath.toString();
    if (pathA != pathB) return pathA < pathB;
    if (a.fileIndex != b.fileIndex) return a.fileIndex < b.fileIndex;
    return a.id < b.id;
}

int32_t PresetLess::compareInstrumentNames(const std::string& a, const std::string& b) const {
    if (a == b) return 0;
    const std::vector<InstrumentEntry>& list = *instrumentOrder_;
    const size_t pa = firstPosition(list, [&](const InstrumentEntry& e) { return e.id.name == a; });
    const size_t pb = firstPosition(list, [&](const InstrumentEntry& e) { return e.id.name == b; });
    // Unlisted names share the position after the list and go by name.
    if (pa != pb) return pa < pb ? -1 : 1;
    return compare(a, b);
}

bool PresetLess::operator()(const Preset* a, const Preset* b) const {
    const PresetInfo& ia = a->info;
    const PresetInfo& ib = b->info;
    const InstrumentId& da = a->values.instrument;
    const InstrumentId& db = b->values.instrument;
    // Each step gives -1, 0 or 1; the first that is not 0 decides.
    const auto byInstrument = [&] { return compareInstrumentNames(da.name, db.name); };
    const auto byKind = [&] { return compare(kindRank(ia.kind), kindRank(ib.kind)); };
    const auto byOrder = [&] { return compare(ia.order, ib.order); };
    const auto byBank = [&] { return compare(ia.bank, ib.bank); };
    const auto byName = [&] { return compare(ia.name, ib.name); };
    const auto byVariant = [&] { return compare(da.variant, db.variant); };
    int32_t c = 0;
    switch (sortKey_) {
        case kByInstrument:
            // Each assignment leaves its result in c, and the || chain stops at the first that is
            // not 0; break then leaves the switch with that value. For a built-in and an add-on
            // preset of the same instrument name, byInstrument gives 0 and byKind -1 or 1, so
            // order, bank and name are not looked at.
            if ((c = byInstrument()) || (c = byKind()) || (c = byOrder()) || (c = byBank()) || (c = byName())) break;
            c = byVariant();
            break;
        case kByName:
            // Kind and order play no part here: presets of the same name go by bank, then by
            // instrument.
            if ((c = byName()) || (c = byBank()) || (c = byInstrument())) break;
            c = byVariant();
            break;
        case kByKindAndBank:
            if ((c = byKind()) || (c = byBank()) || (c = byInstrument()) || (c = byOrder()) || (c = byName())) break;
            c = byVariant();
            break;
        default:
            return false;
    }
    // Strictly less, so presets that tie in all steps compare false both ways, as a standard sort
    // requires.
    return c < 0;
}

}  // namespace qndl
