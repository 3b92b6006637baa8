// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/sound_recording/mic_positions.h"

#include "editor/preset_library_view.h"
#include "params/records/instrument_data.h"
#include "params/records/user_values.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"
#include "params/table/param_interpolators.h"
#include "params/table/param_ref.h"

#include <algorithm>
#include <cmath>

namespace qndl {
namespace {

// Keeps a working copy of the microphones, head and lid that views can change without touching the
// record. `reload` fills it from the user values under the lock and then calls the clients;
// `commit` goes the other way, storing only what differs and telling the host about each stored
// parameter. Changes made elsewhere arrive through paramsChanged, which reloads and so replaces
// edits not yet committed.
constexpr std::uint16_t kLidPositionId = 54;
constexpr std::uint16_t kMicListId = 88;
constexpr std::uint16_t kHeadId = 97;
constexpr std::uint16_t kHeadDiameterId = 98;
constexpr std::uint16_t kHeadAngleId = 99;
constexpr std::uint16_t kX = 92, kY = 93, kZ = 94;
constexpr int kLidPositionGroup = 39;
constexpr int kPianoSizeGroup = 36;
constexpr int kSoundRecordingGroup = 92;
constexpr double kPi = 3.14159265358979323846;

void limitsOf(const ParamRef& ref, float& lo, float& hi) {
    const ParamDescriptor* d = ref.getDescriptor();
    QNDL_ASSERT(d != nullptr && d->first != nullptr);
    lo = static_cast<float>(d->first->minimum());
    hi = static_cast<float>(d->first->maximum());
}

}  // namespace

SR2DPositions::SR2DPositions(UILink* parent) : UILink(parent), minCorner(3, 0.0f), maxCorner(3, 0.0f) {
    const ParamRef head(kHeadId);
    const std::uint16_t axes[3] = {kX, kY, kZ};
    for (int i = 0; i < 3; ++i) limitsOf(head.withChild(axes[i]), minCorner[static_cast<unsigned>(i)], maxCorner[static_cast<unsigned>(i)]);
    limitsOf(ParamRef(kHeadDiameterId), headDiameterMin, headDiameterMax);
    // Gives the head three coordinates even when `reload` returns early for want of a hub or an
    // Aup.
    headPosition.assign(3, 0.0f);
    reload();
    // Clears the flag that `reload` raises, so the first load does not count as a change.
    modified = false;
}

int SR2DPositions::outputClassFor(int outputMode, int previous) {
    switch (outputMode) {
        case 1:
        case 2: return 0;
        case 3: return 1;
        case 4: return 2;
        default: return previous;
    }
}

std::string SR2DPositions::familyKeyFor(int instrumentClass, const std::string& previous) {
    // Each built-in instrument's class shows its own family: the electric
    // pianos (3) their amplifier, the historic pianos (6) the fortepiano,
    // the clavinet (8) its cabinet.
    switch (instrumentClass) {
        case 0: case 2: case 14: return "grand";
        case 5: return "harpsichord";
        case 6: return "fortepiano";
        case 1: return "upright";
        case 3: return "tinebar";
        case 8: return "clav";
        case 4: case 11: case 12: case 13: return "vibra";
        case 7: return "cloches";
        case 9: return "cimbalom";
        case 10: return "celesta";
        default: return previous;
    }
}

void SR2DPositions::paramsChanged(const ParamGroupMask& groups) {
    if (groups.testGroup(kSoundRecordingGroup) || groups.testGroup(kLidPositionGroup) ||
        groups.testGroup(kPianoSizeGroup) || groups.testGroup(group::kInstrumentIdentity))
        reload();
}

void SR2DPositions::reload() {
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    Aup& aup = *hub()->aup();
    // The lock lasts to the end of the function, so the clients' positionsChanged runs while it is
    // held.
    const AupLock lock(aup, aup_level::kAll);
    const UserValues& user = aup.userValues();
    outputClass = outputClassFor(user.outputMode, outputClass);
    // Disabled microphones are left out, so a place in `mics` is not the place in the record, and
    // listIndex keeps the link. With only microphones 0 and 3 enabled, mics[1].listIndex is 3.
    mics.clear();
    for (std::size_t n = 0; n < user.mics.size(); ++n)
        if (user.mics[n].enabled != 0) mics.push_back({user.mics[n].position, static_cast<int>(n)});
    headPosition = user.head;
    headDiameter = user.headDiameter;
    headAngle = user.headAngle;
    lidPosition = user.lidPosition;
    // The instrument of these values; one the library does not hold (a
    // preset of a missing instrument) draws like data without a board.
    const InstrumentData* data =
        hub()->presets() != nullptr ? hub()->presets()->instrumentData(user.instrument) : nullptr;
    // Stays 0 when the instrument is not found or has no sub-models, instead of keeping the last
    // instrument's angle.
    lidOpeningAngle = 0.0f;
    // One shared empty instrument, built on the first call, takes the place of one that is not
    // found.
    static const InstrumentData kNoInstrument;
    // The outline depends on the piano size as well as on the instrument, which is why
    // paramsChanged also watches the size group.
    board = rayBoardGeometry(firstBoardOrBuiltIn(data != nullptr ? *data : kNoInstrument), user.pianoSize);
    // scalar5 is in degrees, so 45 becomes about 0.785 radians. An instrument that is not found
    // keeps the previous picture family.
    if (data != nullptr) {
        // Data without a board: the built-in board, and a lid that does not open.
        if (!data->subModels.empty())
            lidOpeningAngle = static_cast<float>(data->subModels.front().scalar5 * kPi / 180.0);
        familyKey = familyKeyFor(data->info.category, familyKey);
    }
    // The clients are called after every field is filled, so they never see a half-loaded copy.
    for (SR2DPositionsClient* client : clients) client->positionsChanged();
    modified = true;
}

void SR2DPositions::clampToLimits(std::vector<float>& v) const {
    // Vectors shorter than three are clamped as far as they go, and further elements are left
    // alone.
    for (std::size_t i = 0; i < v.size() && i < 3; ++i) v[i] = std::min(std::max(v[i], minCorner[i]), maxCorner[i]);
}

void SR2DPositions::commit() {
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    Aup& aup = *hub()->aup();
    const AupLock lock(aup, aup_level::kValues);
    UserValues& user = aup.userValues();
    const std::uint16_t axes[3] = {kX, kY, kZ};
    for (const SR2DMicRecord& mic : mics) {
        // Clamps a copy: with a maximum of 5, a marker dragged to 9 is stored as 5, while `mics`
        // keeps 9 until the next reload.
        std::vector<float> p = mic.position;
        clampToLimits(p);
        std::vector<float>& stored = user.mics[static_cast<std::size_t>(mic.listIndex)].position;
        // The comparison uses the clamped value, so pushing a microphone further past a limit it
        // already sits on stores nothing and sends no notice.
        if (p == stored) continue;
        stored = p;
        // The value is stored before the notices go out. All three axes are reported even if only
        // one moved, because the position is compared as a whole.
        const ParamRef ref = ParamRef(kMicListId).withElement(static_cast<unsigned>(mic.listIndex));
        for (std::uint16_t axis : axes) notifyHostParameterChanged(ref.withChild(axis));
    }
    std::vector<float> head = headPosition;
    clampToLimits(head);
    if (head != user.head) {
        user.head = head;
        for (std::uint16_t axis : axes) notifyHostParameterChanged(ParamRef(kHeadId).withChild(axis));
    }
    // Only coordinates are clamped here: a view that changes the angle, the diameter or the lid
    // must keep them in range itself.
    if (headAngle != user.headAngle) {
        user.headAngle = headAngle;
        notifyHostParameterChanged(ParamRef(kHeadAngleId));
    }
    if (headDiameter != user.headDiameter) {
        user.headDiameter = headDiameter;
        notifyHostParameterChanged(ParamRef(kHeadDiameterId));
    }
    if (lidPosition != user.lidPosition) {
        user.lidPosition = lidPosition;
        notifyHostParameterChanged(ParamRef(kLidPositionId));
    }
    // Sent once after all writes, even when nothing differed.
    notifyParamGroupChanged(false, group::kAllButStatusFigures);
    // A reload set off during the announcement would raise the flag, so it is cleared last.
    modified = false;
}

}  // namespace qndl
