// SPDX-License-Identifier: GPL-3.0-or-later
// Time-stamped model values: the process-wide change counter, the stamped
// base of every model part (`AbstractTimeStamped`) and the stamped value
// (`TimeStamped<T>`).
//
// A stamp is an unsigned 64-bit number from one process-wide counter; a
// later stamp is larger than every earlier one. Stamp 0 means "never
// stamped" (the first stamp the process hands out is also 0, and a value
// that got it counts as never stamped).
//
// Threads: model-update
// Each model is built by one thread; the counter is one atomic
// fetch-and-increment shared by every builder of the process.
//
// A part P recomputes only when one of its inputs changed since P's last
// computation:
//   p.input.set(newValue);                       // every input, every build
//   if (p.needsUpdateFrom(p.input)) { recompute(p); p.renewStamp(); }
#pragma once

#include "params/records/interpolated_data.h"
#include "params/records/note_profile.h"

#include <cstdint>
#include <iosfwd>
#include <utility>
#include <vector>

namespace qndl {

using ModelStamp = std::uint64_t;

// Returns the counter's value and increments it, as one atomic step.
ModelStamp nextModelStamp() noexcept;

class AbstractTimeStamped {
public:
    AbstractTimeStamped() = default;
    AbstractTimeStamped(const AbstractTimeStamped&) = default;
    AbstractTimeStamped& operator=(const AbstractTimeStamped&) = default;
    virtual ~AbstractTimeStamped();

    // Writes "not writable!".
    virtual std::ostream& print(std::ostream& out) const;

    ModelStamp stamp() const noexcept { return stamp_; }

    // True when the input was stamped at or after this object's own stamp
    // (so a never-computed object, stamp 0, is out of date against anything).
    bool needsUpdateFrom(const AbstractTimeStamped& input) const noexcept { return input.stamp_ >= stamp_; }

    // Marks this object as computed now.
    void renewStamp() noexcept { stamp_ = nextModelStamp(); }

protected:
    ModelStamp stamp_ = 0;
};

namespace detail {
template <typename T>
inline bool sameStampedValue(const T& a, const T& b) {
    return a == b;
}
inline bool sameStampedValue(const ProfilData& a, const ProfilData& b) { return equalNoteProfiles(a, b); }
}  // namespace detail

// A value with the stamp of its last change. Copies keep the source's
// stamp, so a value handed on unchanged is not seen as changed.
template <typename T>
class TimeStamped : public AbstractTimeStamped {
public:
    TimeStamped() = default;

    const T& value() const noexcept { return value_; }

    // Stores v and takes a new stamp when the value was never stamped or
    // differs from v; otherwise changes nothing. Returns true when stored.
    bool set(const T& v) {
        if (stamp_ != 0 && detail::sameStampedValue(value_, v)) {
            return false;
        }
        value_ = v;
        stamp_ = nextModelStamp();
        return true;
    }
    bool set(T&& v) {
        if (stamp_ != 0 && detail::sameStampedValue(value_, v)) {
            return false;
        }
        value_ = std::move(v);
        stamp_ = nextModelStamp();
        return true;
    }

private:
    T value_{};
};

using StampedFloat = TimeStamped<float>;
using StampedBool = TimeStamped<bool>;
using StampedInt = TimeStamped<int>;
using StampedUnsigned = TimeStamped<unsigned>;
using StampedFloats = TimeStamped<std::vector<float>>;
using StampedCurve = TimeStamped<InterpolatedData>;
using StampedSurface = TimeStamped<InterpolatedSurfaceData>;
using StampedProfiles = TimeStamped<ProfilData>;

extern template class TimeStamped<float>;
extern template class TimeStamped<bool>;
extern template class TimeStamped<int>;
extern template class TimeStamped<unsigned>;
extern template class TimeStamped<std::vector<float>>;
extern template class TimeStamped<InterpolatedData>;
extern template class TimeStamped<InterpolatedSurfaceData>;
extern template class TimeStamped<ProfilData>;

}  // namespace qndl
