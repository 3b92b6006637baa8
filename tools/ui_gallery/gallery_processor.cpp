// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ui_gallery/gallery_processor.h"

#include "editor/ui_link.h"
#include "editor/ui_manager.h"
#include "gui/folder_resource_source.h"
#include "params/sync/all_user_params_record.h"
#include "params/sync/param_group.h"
#include "presets/preset_order.h"

#include <algorithm>

namespace qndl {
namespace {

// Gives a UI manager an instance to work on without sound or a host. The two inert links join the
// parent's link tree but ignore what they are told, and resources come straight from a folder.
// Once a manager exists, makeFirstProgramLive copies a preset into its record and then broadcasts
// the change, so that the views read the new values.
struct InertHostAutomation : UILink, UIHostAutomation {
    explicit InertHostAutomation(UILink& parent) : UILink(&parent) {}
    void paramsChanged(const ParamGroupMask&) override {}
    void resize() override {}
    void beginParameterChangeGesture(const ParamRef&) override {}
    void notifyHostParameterChanged(const ParamRef&) override {}
    void endParameterChangeGesture(const ParamRef&) override {}
};

// Only the default set name is kept, so that a caller reads back what it last set.
struct InertMappingSelection : UILink, UIMappingSelection {
    InertMappingSelection(UILink& parent, std::string name) : UILink(&parent), name_(std::move(name)) {}
    void paramsChanged(const ParamGroupMask&) override {}
    std::string defaultSetName() const override { return name_; }
    void setDefaultSetName(const std::string& name) override { name_ = name; }
    void selectSetByName(const std::string&) override {}
    std::string name_;
};

}  // namespace

const juce::String SilentProcessor::getName() const { return "silent"; }
// The buffer may arrive with input samples in it, which would pass through as sound if it were not
// cleared.
void SilentProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) { buffer.clear(); }

GalleryProcessor::GalleryProcessor(std::string layoutFolder)
    : layoutFolder_(std::move(layoutFolder)), audio_(std::make_unique<SilentProcessor>()) {
    presets_.refresh(true);
}

GalleryProcessor::~GalleryProcessor() = default;

std::unique_ptr<ResourceSource> GalleryProcessor::openResourceStore() {
    return std::make_unique<FolderResourceSource>(layoutFolder_);
}

std::unique_ptr<UIHostAutomation> GalleryProcessor::createHostAutomation(UILink& parent) {
    return std::make_unique<InertHostAutomation>(parent);
}

std::unique_ptr<UIMappingSelection> GalleryProcessor::createMappingSelection(UILink& parent,
                                                                             const std::string& name) {
    return std::make_unique<InertMappingSelection>(parent, name);
}

bool GalleryProcessor::makeFirstProgramLive(SonavireUIManager& ui) const {
    // For an empty library min_element would return the end iterator, which must not be
    // dereferenced below.
    if (presets_.presets.empty()) return false;
    // A linear search leaves the library in its own order; among presets that compare equal the
    // earliest one wins.
    const auto first = std::min_element(presets_.presets.begin(), presets_.presets.end(), [this](const auto& a, const auto& b) {
        return PresetLess(&presets_.instruments, PresetLess::kByInstrument)(a.get(), b.get());
    });
    {
        // Info and values change under one lock, so that a reader holding it cannot see the name
        // of one preset with the values of another. The block ends before the broadcast, which
        // runs with this lock released.
        const AupLock lock(ui.aup(), aup_level::kAll);
        ui.aup().presetInfo() = (*first)->info;
        ui.aup().userValues() = (*first)->values;
    }
    ParamGroupMask all;
    all.setGroup(group::kAll);
    ui.broadcastParamChanges(all);
    return true;
}

}  // namespace qndl
