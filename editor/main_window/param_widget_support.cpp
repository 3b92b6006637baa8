// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/main_window/param_widget_support.h"

#include "editor/window_messages.h"
#include "midi/mapping_set.h"
#include "params/sync/all_user_params_record.h"

namespace qndl {

// Gives the parameter widgets one shared reading of clicks, mappings and pop-up requests. The
// action from midiLearnActionFor() ties learning to lookup: widgets post it to start learning, and
// readParamMidiMapping() searches the set with the same action, so a change to it affects both.
// The click tests run in order, so ctrl with alt means MIDI learn, not revert.
ParamClick paramClickOf(const juce::ModifierKeys& mods) {
    if (mods.isCommandDown()) return ParamClick::kMidiLearn;
    if (mods.isPopupMenu()) return ParamClick::kPopup;
    if (mods.isAltDown()) return ParamClick::kRevert;
    return ParamClick::kPlain;
}

MidiMappingActionData midiLearnActionFor(const ParamRef& param) {
    return MidiMappingActionData::makeSetParameter(param, 0.0f, 1.0f);
}

void readParamMidiMapping(const Aup& aup, const ParamRef& param, MidiMsg& event, MidiMappingActionData& action) {
    // Held through the search and the copying, because the mapping found is reached by a plain
    // pointer into the shared set.
    const AupLock lock(aup, aup_level::kLists);
    const auto* set = dynamic_cast<const MidiMappingSet*>(aup.mappingSet().get());
    const MidiMapping* mapping = set != nullptr ? set->findMappingForAction(midiLearnActionFor(param)) : nullptr;
    if (mapping != nullptr) {
        event = mapping->event;
        action = mapping->action;
    } else {
        // Both outputs are reset, so a widget does not keep a mapping that has since been removed.
        event = MidiMsg();
        action.clear();
    }
}

ParamEditPopupRequest singleParamPopupRequest(juce::Component* anchor, const ParamRef& param,
                                              const ParamRef& curveKey, bool offerRandomise) {
    ParamEditPopupRequest request;
    request.anchor = SafeComponentPtr(anchor);
    ParamEditPopupEntry entry;
    entry.key = param;
    entry.secondKey = curveKey;
    entry.offerRandomise = offerRandomise;
    entry.offerMidiLearn = true;
    request.entries.push_back(entry);
    return request;
}

}  // namespace qndl
