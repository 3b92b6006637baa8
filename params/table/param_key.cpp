// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/table/param_key.h"

#include "bas/notices.h"

namespace qndl {

namespace {

// Reads a ParamRef as a path of numbered components and reports what it addresses. decodeParamKey
// runs a Decoder once: run() looks up the first component in the parameter table and picks a
// handler by the entry's shape, and the handlers walk the rest of the path. They gather names,
// indices and descriptors in the shared info_ and return it only where the path ends at a
// permitted depth. A path that fits no form gives a default, invalid result.
constexpr std::uint16_t kMicSwitch = 91;
constexpr std::uint16_t kAxisX = 92;
constexpr std::uint16_t kAxisZ = 94;
// The same number as kAxisX: 92 means a point's key below a curve but an axis below a position, so
// only the handler in charge can tell them apart.
constexpr std::uint16_t kPointKey = 92;
constexpr std::uint16_t kPointValue = 93;
constexpr std::uint16_t kMicLevels = 95;
constexpr std::uint16_t kMicDelays = 96;
constexpr std::uint16_t kProfileNote = 104;
constexpr std::uint16_t kProfileSpectrum = 105;

// Serves a single key, since info_ is filled step by step and never reset.
class Decoder {
public:
    Decoder(const ParamTable& table, const ParamRef& ref) : table_(table), ref_(ref), depth_(ref.depth()) {}

    ParamKeyInfo run() {
        const ParamTableEntry* e = table_.entry(ref_.id());
        if (!e || e->id < 1 || e->id > ParamTable::kLastTopLevelId) return {};
        info_.entry = e;
        name(*e);
        switch (e->shape) {
            case ParamShape::Scalar:
                return depth_ == 1 ? scalar(e->kind, &e->descriptor, ParamKeyForm::Scalar) : fail();
            case ParamShape::Curve: return curve(1, *e);
            case ParamShape::FloatVector: return vector(1, *e, *e);
            case ParamShape::Position: return position(1, e->id);
            case ParamShape::NoteProfiles: return profiles();
            case ParamShape::MicList: return mics();
            default: return fail();
        }
    }

private:
    // Past the end it gives 0, which is neither an element component nor a field number, so a
    // missing component matches nothing.
    std::uint16_t at(int i) const { return i < depth_ ? ref_.component(i) : 0; }
    bool endsAt(int i) const { return depth_ == i; }

    // Returns a fresh result, not info_, which may already hold an entry, names or an index.
    ParamKeyInfo fail() { return {}; }

    void name(const ParamTableEntry& e) {
        info_.nameEntry = &e;
        info_.longName = e.longName.c_str();
        info_.shortName = e.shortName.c_str();
    }

    ParamKeyInfo finish(ParamKeyForm form, ParamKind kind) {
        info_.form = form;
        info_.kind = kind;
        return info_;
    }

    ParamKeyInfo scalar(ParamKind kind, const ParamDescriptor* d, ParamKeyForm form) {
        info_.descriptor = d;
        return finish(form, kind);
    }

    // A curve whose own component is at position i - 1.
    ParamKeyInfo curve(int i, const ParamTableEntry& curveEntry) {
        // Here i is 1 for a top-level curve and 3 for a profile's spectrum. {24, 4098, 105, 4099,
        // 93} arrives with i = 3 and outer 2, and addresses the value of point 3.
        if (endsAt(i)) return finish(ParamKeyForm::Curve, kParamKindCurve);
        const int point = paramElementIndex(at(i));
        if (point < 0) return fail();
        info_.index = point;
        // The form is valid although the kind is not, so kind alone does not tell whether a key
        // decoded.
        if (endsAt(i + 1)) return finish(ParamKeyForm::CurvePoint, kParamKindInvalid);
        if (!endsAt(i + 2)) return fail();
        if (at(i + 1) == kPointKey) {
            info_.nameEntry = nullptr;
            info_.longName = info_.shortName = "Key";
            return scalar(kParamKindFloat, &curveEntry.keyDescriptor, ParamKeyForm::CurvePointKey);
        }
        if (at(i + 1) == kPointValue) {
            info_.nameEntry = nullptr;
            info_.longName = "Value";
            info_.shortName = "Val";
            return scalar(kParamKindFloat, &curveEntry.valueDescriptor, ParamKeyForm::CurvePointValue);
        }
        return fail();
    }

    // A vector of floats whose own component is at position i - 1; its
    // elements are described by elementEntry.
    ParamKeyInfo vector(int i, const ParamTableEntry& vectorEntry, const ParamTableEntry& elementEntry) {
        // Set before the first return, so the whole vector carries its id as well as its elements.
        info_.vector = static_cast<std::uint16_t>(vectorEntry.id);
        if (endsAt(i)) return finish(ParamKeyForm::Vector, kParamKindFloatVector);
        const int n = paramElementIndex(at(i));
        if (n < 0 || !endsAt(i + 1)) return fail();
        info_.index = n;
        return scalar(kParamKindFloat, &elementEntry.descriptor, ParamKeyForm::VectorElement);
    }

    // x, y, z of a position whose own component is at position i - 1.
    ParamKeyInfo position(int i, std::uint16_t vectorId) {
        info_.vector = vectorId;
        // {97} alone is a whole vector. A microphone's position has no key of its own, as its axes
        // directly follow the microphone component.
        if (endsAt(i)) {
            return vectorId == 97 ? finish(ParamKeyForm::Vector, kParamKindFloatVector) : fail();
        }
        const std::uint16_t axis = at(i);
        if (axis < kAxisX || axis > kAxisZ || !endsAt(i + 1)) return fail();
        // Relies on the table having entries for 92 to 94.
        const ParamTableEntry& e = *table_.entry(axis);
        name(e);
        info_.index = axis - kAxisX;
        return scalar(kParamKindFloat, &e.descriptor, ParamKeyForm::VectorElement);
    }

    ParamKeyInfo profiles() {
        if (endsAt(1)) return finish(ParamKeyForm::ProfileList, kParamKindNoteProfiles);
        info_.outer = paramElementIndex(at(1));
        if (info_.outer < 0) return fail();
        if (endsAt(2)) return finish(ParamKeyForm::Profile, kParamKindInvalid);
        // Looked up before the component is known to be a field, so it is dereferenced only inside
        // the two matching branches.
        const ParamTableEntry* field = table_.entry(at(2));
        if (at(2) == kProfileNote) {
            name(*field);
            return endsAt(3) ? scalar(kParamKindFloat, &field->descriptor, ParamKeyForm::ProfileNote) : fail();
        }
        if (at(2) == kProfileSpectrum) {
            name(*field);
            // info_.vector stays 0 on this path, which inProfile() depends on.
            return curve(3, *field);
        }
        return fail();
    }

    ParamKeyInfo mics() {
        if (endsAt(1)) return finish(ParamKeyForm::MicList, kParamKindInvalid);
        info_.outer = paramElementIndex(at(1));
        if (info_.outer < 0) return fail();
        if (endsAt(2)) return finish(ParamKeyForm::Mic, kParamKindInvalid);
        const std::uint16_t field = at(2);
        if (field == kMicSwitch) {
            const ParamTableEntry& e = *table_.entry(field);
            name(e);
            return endsAt(3) ? scalar(e.kind, &e.descriptor, ParamKeyForm::MicSwitch) : fail();
        }
        // Component 2 is already the axis, hence i = 2; 92 is passed as the vector id. {88, 4096,
        // 94} gives outer 0, vector 92, index 2.
        if (field >= kAxisX && field <= kAxisZ) return position(2, kAxisX);
        if (field == kMicLevels || field == kMicDelays) {
            const ParamTableEntry& e = *table_.entry(field);
            name(e);
            return vector(3, e, e);
        }
        return fail();
    }

    const ParamTable& table_;
    const ParamRef& ref_;
    const int depth_;
    ParamKeyInfo info_;
};

}  // namespace

// Judges the key's form only: no records are consulted, so a valid result does not mean that the
// point, microphone or element exists.
ParamKeyInfo decodeParamKey(const ParamRef& ref) {
    const ParamTable* table = ParamTable::get();
    QNDL_ASSERT(table != nullptr);
    return Decoder(*table, ref).run();
}

}  // namespace qndl
