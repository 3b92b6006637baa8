// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/preset_manager/preset_metadata_dialog.h"

#include "editor/toolbar/preset_dialog_openers.h"
#include "editor/ui_manager.h"
#include "gui/look_and_feel.h"
#include "params/sync/all_user_params_record.h"

namespace qndl {
namespace {

// Shows the live preset's author and comment in two text fields and writes them back on Ok. The
// constructor builds the controls from the layout, then copies the texts out of the shared record;
// buttonClicked copies them in again and announces the change. Both copies run under the record's
// values lock, which isn't held while the user types.
constexpr int kCentred = 36;
constexpr float kTitleHeight = 20.0f;

juce::String fromUtf8(const std::string& text) { return juce::String::fromUTF8(text.data(), static_cast<int>(text.size())); }

// The dialog shows the field as a child but doesn't own it: the caller must keep the returned
// pointer for as long as the field is to exist.
std::unique_ptr<ModalTextEditor> makeField(juce::Component& dialog, const XUIElement& element, const char* name) {
    const XUIElement field = element.findSection(name, false, false);
    auto editor = std::make_unique<ModalTextEditor>();
    editor->setBounds(field.getBounds());
    editor->setTooltip(field.getTooltip());
    dialog.addAndMakeVisible(*editor);
    return editor;
}

}  // namespace

EditPresetMetadataDialog::EditPresetMetadataDialog(UILink* parent, const XUIElement& element)
    : XUISection(element), UILink(parent) {
    setFocusContainer(true);
    help_ = std::make_unique<PicoHtmlComponent>();
    help_->setBounds(element.findSection("help_blahblah", false, false).getBounds());
    help_->setJustification(kCentred);
    help_->setMargins(20.0f, 20.0f, 0.0f, 0.0f);
    addAndMakeVisible(*help_);
    help_->setText("Do not forget to save your preset after making any change to its author or comment !");

    author_ = makeField(*this, element, "copyright");
    // The caption is made for an existing field, so makeField comes first; the label pointer takes
    // ownership of what the call returns.
    authorLabel_.reset(addLabelForComponent(author_.get(), "Author"));
    comment_ = makeField(*this, element, "comment");
    comment_->setMultiLine(true, true);
    comment_->setReturnKeyStartsNewLine(true);
    commentLabel_.reset(addLabelForComponent(comment_.get(), "Comment"));

    ok_ = std::make_unique<XUIButton>(element.findButton("ok", false));
    ok_->setButtonText("Ok");
    ok_->addListener(this);
    addAndMakeVisible(*ok_);
    cancel_ = std::make_unique<XUIButton>(element.findButton("cancel", false));
    cancel_->setButtonText("Cancel");
    cancel_->addListener(this);
    addAndMakeVisible(*cancel_);

    Aup& aup = manager()->aup();
    const AupLock lock(aup, aup_level::kValues);
    // Trimmed on the way in as well as on the way out, so an author stored with outer spaces is
    // shown without them, and Ok stores that shorter text even if nothing was typed.
    author_->setText(fromUtf8(aup.presetInfo().author).trim(), true);
    comment_->setText(fromUtf8(aup.presetInfo().comment).trim(), true);
}

EditPresetMetadataDialog::~EditPresetMetadataDialog() {
    // The captions go before the fields they were made for.
    authorLabel_.reset();
    commentLabel_.reset();
    author_.reset();
    comment_.reset();
    ok_.reset();
    cancel_.reset();
    help_.reset();
}

void EditPresetMetadataDialog::paint(juce::Graphics& g) {
    if (SnvLookAndFeel::hasInstance()) SnvLookAndFeel::getInstance()->drawPanelBackground(g, getLocalBounds());
    g.setFont(juce::Font(kTitleHeight, juce::Font::bold));
    g.setColour(juce::Colour(0xff000000));
    g.drawText("Edit preset author/comment...", juce::Rectangle<int>(0, 0, getWidth(), 50),
               juce::Justification::centred, true);
}

// Anything but Ok counts as Cancel: it skips the record and goes straight to hiding.
void EditPresetMetadataDialog::buttonClicked(juce::Button* button) {
    if (button == ok_.get()) {
        {
            Aup& aup = manager()->aup();
            const AupLock lock(aup, aup_level::kValues);
            // toStdString yields UTF-8, the encoding fromUtf8 expects when the dialog next reads
            // the record, so accented letters survive the round trip.
            aup.presetInfo().author = author_->getText().trim().toStdString();
            aup.presetInfo().comment = comment_->getText().trim().toStdString();
        }
        notifyParamGroupChanged(false, group::kAllButStatusFigures);
    }
    // The holder deletes the dialog once it is hidden: nothing follows.
    setVisible(false);
}

}  // namespace qndl
