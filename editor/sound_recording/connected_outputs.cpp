// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/sound_recording/connected_outputs.h"

#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"
#include "synth/stages/mixer.h"

namespace qndl {

// Builds the five output indicators from the layout and sets each to state 1 or 0 by the number of
// host channels the mixer feeds. The states are set once all five exist, and again whenever the
// host channel group changes.
ConnectedOutputs::ConnectedOutputs(UILink* parent, const XUIElement& section) : XUISection(section), UILink(parent) {
    for (int n = 1; n <= 5; ++n) {
        auto& slot = outputs_[static_cast<std::size_t>(n - 1)];
        slot = std::make_unique<XUISection>(section.findSection("output" + juce::String(n), false, false));
        addAndMakeVisible(*slot);
    }
    updateStates();
}

ConnectedOutputs::~ConnectedOutputs() {
    for (auto& output : outputs_) output.reset();
}

void ConnectedOutputs::updateStates() {
    if (hub() == nullptr || hub()->aup() == nullptr) return;
    Aup& aup = *hub()->aup();
    const AupLock lock(aup, aup_level::kValues);
    // The set is given the addresses of the record's own parts, so the lock above is held while
    // the count is worked out.
    PParam set;
    set.setParts(&aup.userValues(), &aup.engineSettings());
    const int fed = OutputMixer::hostChannelsFor(set);
    // With two channels fed, outputs 0 and 1 get state 1 and outputs 2 to 4 get state 0.
    for (int i = 0; i < 5; ++i) output(i).setState(i < fed ? 1 : 0);
}

void ConnectedOutputs::paramsChanged(const ParamGroupMask& groups) {
    if (groups.testGroup(group::kHostOutputChannels)) updateStates();
}

}  // namespace qndl
