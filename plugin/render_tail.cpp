// SPDX-License-Identifier: GPL-3.0-or-later
#include "plugin/render_tail.h"

#include "params/engine/param_set.h"
#include "params/records/instrument_data.h"
#include "params/records/user_values.h"
#include "synth/room/room_reverb.h"

#include <algorithm>

namespace qndl {

namespace {

// The keyboard of an instrument that does not restrict its notes.
constexpr int kFirstKey = 21;
constexpr int kLastKey = 108;

}  // namespace

double renderTailSeconds(const Param& set) {
    const InstrumentData* data = set.instrumentData();
    if (data == nullptr) return 0.0;
    const UserValues& user = set.userValues();
    const int first = set.lowestNote() < 0 ? kFirstKey : set.lowestNote();
    // A highest note of 127 or more counts as no upper limit and becomes key 108, while a highest
    // note of 120 stays 120.
    const int last = std::min(set.highestNote() >= 127 ? kLastKey : set.highestNote(), 127);
    // A negative user value means that the user set none, so the instrument's own last damper
    // applies.
    const float lastDamper = user.lastDamper < 0.0f ? data->instrumentExtras.lastDamperNote : user.lastDamper;
    double release = 0.0;
    for (int key = first; key <= last; ++key) {
        // The last damper may lie between keys: with 88.5, key 88 still counts and key 89 ends the
        // loop. Written as a negation, the test also stops on a NaN.
        if (!(static_cast<float>(key) <= lastDamper)) break;
        release = std::max(release, static_cast<double>(set.dampingDurationAt(static_cast<float>(key))));
    }
    const double room = user.reverbSwitch != 0 ? ReverbRenderer::reverbTimeOf(set) : 0.0;
    const double tail = release + room;
    // A release of 6 s and a room of 3 s give 9 s, cut to 8. A NaN sum fails the comparison and
    // gives 0.
    return tail > 0.0 ? std::min(tail, kLongestTailSeconds) : 0.0;
}

}  // namespace qndl
