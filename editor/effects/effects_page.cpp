// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/effects/effects_page.h"

namespace qndl {

// Switches between a list and five panels by visibility alone; the panels are all built up front
// and live as long as the page. The page listens to five opening buttons and five exit buttons,
// and buttonClicked finds the sender by pointer in two tables. The list must exist before its
// buttons can be given a listener.
EffectsPanel::EffectsPanel(UILink* parent, const XUIElement& section) : XUISection(section) {
    list_ = std::make_unique<EffectsListSubPanel>(parent, section.findSection("effects-list", false, false));
    for (juce::Button* open : {list_->reverbButton(), list_->tremoloButton(), list_->limiterButton(),
                               list_->actionButton(), list_->wahButton()})
        open->addListener(this);
    addAndMakeVisible(*list_);

    // The panel type is deduced from the unique_ptr passed in, so one lambda builds all five; each
    // type needs the same constructor arguments and an exitButton.
    const auto place = [this, &section, parent](auto& panel, const char* name) {
        panel = std::make_unique<typename std::decay_t<decltype(panel)>::element_type>(
            parent, section.findSection(name, false, false));
        panel->exitButton()->addListener(this);
        // addChildComponent leaves the panel hidden, so the page starts with the list showing.
        addChildComponent(*panel);
    };
    place(tremolo_, "tremolo");
    place(limiter_, "limiter");
    place(reverb_, "reverb");
    place(actionNoises_, "action_noises");
    place(wah_, "wahwah");
}

EffectsPanel::~EffectsPanel() {
    list_.reset();
    tremolo_.reset();
    limiter_.reset();
    reverb_.reset();
    actionNoises_.reset();
    wah_.reset();
}

void EffectsPanel::buttonClicked(juce::Button* button) {
    const std::pair<juce::Button*, juce::Component*> opens[] = {
        {list_->tremoloButton(), tremolo_.get()},       {list_->limiterButton(), limiter_.get()},
        {list_->reverbButton(), reverb_.get()},         {list_->actionButton(), actionNoises_.get()},
        {list_->wahButton(), wah_.get()}};
    for (const auto& open : opens)
        if (button == open.first) {
            list_->setVisible(false);
            // Each panel is set, not just the chosen one: a click on the wah button shows wah_ and
            // hides the other four, whatever was visible before.
            for (const auto& each : opens) each.second->setVisible(each.first == button);
            return;
        }
    const std::pair<juce::Button*, juce::Component*> exits[] = {
        {tremolo_->exitButton(), tremolo_.get()},        {limiter_->exitButton(), limiter_.get()},
        {reverb_->exitButton(), reverb_.get()},          {actionNoises_->exitButton(), actionNoises_.get()},
        {wah_->exitButton(), wah_.get()}};
    for (const auto& exit : exits)
        if (button == exit.first) {
            exit.second->setVisible(false);
            list_->setVisible(true);
            return;
        }
}

}  // namespace qndl
