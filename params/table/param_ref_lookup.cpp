// SPDX-License-Identifier: GPL-3.0-or-later
// What a `ParamRef` addresses, looked up in the parameter table: its kind,
// descriptor, unit and names, its path texts, its flags and the engine
// event of a direct control (declared in params/table/param_ref.h).
#include "params/table/param_ref.h"

#include "bas/notices.h"
#include "params/engine/engine_event.h"
#include "params/table/param_interpolators.h"
#include "params/table/param_key.h"
#include "params/table/param_table.h"

#include <charconv>

namespace qndl {

// Answers what a key means, either by decoding it with decodeParamKey() or, for the flags and the
// engine event, by reading the table entry of a bare key. The two path functions are opposites:
// getPathName() decodes ever longer prefixes to collect names, while parsePath() grows a key
// segment by segment and checks it after each step. Someone has to hold the parameter table
// meanwhile; parsePath() and bareEntry() assert that it exists.
ParamKind ParamRef::getKind() const { return decodeParamKey(*this).kind; }

const ParamDescriptor* ParamRef::getDescriptor() const { return decodeParamKey(*this).descriptor; }

int ParamRef::getUnit() const {
    const ParamDescriptor* d = getDescriptor();
    return d ? d->unit : kParamUnitNone;
}

std::string ParamRef::getFamilyDisplayName(std::string_view family) const {
    const ParamKeyInfo info = decodeParamKey(*this);
    if (!info.valid()) return std::string();
    // Fields of list elements and curve points go by their own names.
    if (!info.nameEntry) return info.longName;
    // Family wording applies only when the name comes from the addressed entry itself; a name
    // borrowed from another entry keeps its default wording.
    return info.nameEntry == info.entry ? info.entry->familyDisplayName(family) : info.nameEntry->displayName;
}

// ----- path texts -----------------------------------------------------------

std::string ParamRef::getPathName(unsigned maxLength) const {
    if (!decodeParamKey(*this).valid()) return std::string();
    std::string longText;
    std::string shortText;
    ParamRef prefix;
    for (int i = 0; i < depth(); ++i) {
        const std::uint16_t c = components_[static_cast<unsigned>(i)];
        // Names are decoded per prefix because a component's meaning depends on what precedes it:
        // 92 is the key of a curve point but the x of a position.
        prefix = prefix.isEmpty() ? ParamRef(c) : prefix.withChild(c);
        const int element = i > 0 ? paramElementIndex(c) : -1;
        if (element >= 0) {
            // An element is glued to the name before it without a dot, so {23, 4097} reads
            // "Profile[1]".
            const std::string instance = "[" + std::to_string(element) + "]";
            longText += instance;
            shortText += instance;
            continue;
        }
        const ParamKeyInfo info = decodeParamKey(prefix);
        if (i > 0) {
            longText += '.';
            shortText += '.';
        }
        longText += info.longName;
        shortText += info.shortName;
    }
    // The short text is the last resort and is returned uncut, even when it is longer than
    // maxLength too.
    return longText.size() <= maxLength ? longText : shortText;
}

namespace {

// One "name" or "name[n]" segment of a path text.
struct PathSegment {
    std::string_view name;
    int instance = -1;
};

bool splitSegment(std::string_view text, PathSegment* out) {
    const std::size_t open = text.find('[');
    // Without a bracket, open is npos and substr() takes the whole text as the name.
    out->name = text.substr(0, open);
    out->instance = -1;
    if (out->name.empty()) return false;
    if (open == std::string_view::npos) return true;
    // At least one character must stand between the brackets. For "Mic[2]" open is 3 and the size
    // 6, which just passes; "Mic[]" has 5 and fails.
    if (text.back() != ']' || text.size() < open + 3) return false;
    const std::string_view digits = text.substr(open + 1, text.size() - open - 2);
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Refuses overflow as well as anything left over after the digits, such as "2x". A sign fails
    // too, since an unsigned value is parsed.
    if (ec != std::errc() || end != digits.data() + digits.size()) return false;
    // The component is 4096 + value and must fit 16 bits, so the highest index is 61439.
    if (value > 0xffffu - ParamRef::kElementBase) return false;
    out->instance = static_cast<int>(value);
    return true;
}

// The depth is tested first because withChild() asserts on a full key, and a bad path text should
// give false instead. When decoding fails, ref has already grown; parsePath() then drops it.
bool appendComponent(ParamRef& ref, std::uint16_t component) {
    if (ref.depth() >= ParamRef::kComponentCount) return false;
    ref = ref.withChild(component);
    return decodeParamKey(ref).valid();
}

// The field component (91 to 105) named `name` after `parent`.
bool appendField(ParamRef& ref, std::string_view name) {
    if (ref.depth() >= ParamRef::kComponentCount) return false;
    for (std::uint16_t c = 91; c <= 105; ++c) {
        // Each candidate is decoded behind its parent, so a name matches only where that field
        // exists.
        const ParamKeyInfo info = decodeParamKey(ref.withChild(c));
        if (info.valid() && (name == info.longName || name == info.shortName)) {
            ref = ref.withChild(c);
            return true;
        }
    }
    return false;
}

}  // namespace

bool ParamRef::parsePath(ParamRef& out, std::string_view text) {
    const ParamTable* table = ParamTable::get();
    QNDL_ASSERT(table != nullptr);
    ParamRef ref;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        // An empty text, a doubled dot or a trailing dot yields an empty piece, which
        // splitSegment() refuses.
        const std::string_view piece =
            text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        PathSegment segment;
        if (!splitSegment(piece, &segment)) return false;
        if (ref.isEmpty()) {
            const ParamTableEntry* e = table->findTopLevel(segment.name);
            if (!e) return false;
            ref = ParamRef(static_cast<std::uint16_t>(e->id));
        } else if (!appendField(ref, segment.name)) {
            return false;
        }
        if (segment.instance >= 0 &&
            !appendComponent(ref, static_cast<std::uint16_t>(kElementBase + segment.instance))) {
            return false;
        }
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // Written only after the last segment has passed, so a failure midway leaves the caller's key
    // alone.
    out = ref;
    return true;
}

// ----- flags and events -------------------------------------------------------

namespace {

// Ids 104 and 105 are cut off by the limit. The sub-fields 91 to 96 get through, but their rows
// carry no flags and no event, so the callers below still answer false.
const ParamTableEntry* bareEntry(const ParamRef& ref) {
    if (!ref.isBare()) return nullptr;
    const ParamTable* table = ParamTable::get();
    QNDL_ASSERT(table != nullptr);
    const ParamTableEntry* e = table->entry(ref.id());
    return e && e->id <= ParamTable::kLastTopLevelId ? e : nullptr;
}

}  // namespace

bool ParamRef::isUserParam() const {
    const ParamTableEntry* e = bareEntry(*this);
    return e && e->hasFlag(kParamFlagUserParam);
}

bool ParamRef::hasAutoRandomizeRange() const {
    const ParamTableEntry* e = bareEntry(*this);
    return e && e->hasFlag(kParamFlagRandomRange);
}

bool ParamRef::toEngineEvent(EngineEvent* out, float unitValue, int sampleOffset) const {
    const ParamTableEntry* e = bareEntry(*this);
    if (!e || e->engineEventType < 0) return false;
    out->type = e->engineEventType;
    out->channel = 0;
    out->note = 0;
    // The event carries the value in the parameter's own units: for Pitch Bend, linear from -200
    // to 200 cents, a unit value of 0.75 becomes 100.
    out->value = static_cast<float>(e->descriptor.first->unitToValueChecked(unitValue, true));
    out->model = nullptr;
    out->offset = sampleOffset;
    return true;
}

}  // namespace qndl
