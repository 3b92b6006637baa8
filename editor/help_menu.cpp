// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/help_menu.h"

#include "bas/open_url.h"
#include "editor/commands.h"
#include "editor/ui_manager.h"
#include "formats/bundle_paths.h"

namespace qndl {

// Builds the menu and, in a separate function, turns a chosen id into a document or page to open.
// The two share nothing but the help_item ids, so a new item needs both an entry here and a case
// there.
void fillHelpMenu(UILink& link, juce::PopupMenu& menu) {
    // A link without a manager and a manager without a command manager both end as null, which the
    // last item tests.
    juce::ApplicationCommandManager* commands =
        link.manager() != nullptr ? link.manager()->commandManager() : nullptr;
    menu.addItem(help_item::kManualEnglish, "Sonavire manual (English)");
    menu.addItem(help_item::kManualFrench, "Sonavire manual (French)");
    menu.addItem(help_item::kVideoTutorials, "Video tutorials");
    menu.addItem(help_item::kFaq, "FAQ");
    menu.addItem(help_item::kSupport, "Support on the web");
    menu.addSeparator();
    menu.addItem(help_item::kUserForum, "Sonavire user forum");
    menu.addSeparator();
    menu.addItem(help_item::kUpdates, "Check for updates");
    if (commands != nullptr) menu.addCommandItem(commands, kCmdAbout);
}

// The link is not used; the id alone decides.
void performHelpMenuItem(UILink&, int id) {
    switch (id) {
        case help_item::kManualEnglish: openBundledDocument("sonavire-english.pdf"); break;
        case help_item::kManualFrench: openBundledDocument("sonavire-francais.pdf"); break;
        case help_item::kFaq: openUrl(kFaqUrl); break;
        case help_item::kVideoTutorials: openUrl(kVideoTutorialsUrl); break;
        case help_item::kSupport: openUrl(kSupportUrl); break;
        case help_item::kUserForum: openUrl(kUserForumUrl); break;
        case help_item::kUpdates: openUrl(kUpdatesUrl); break;
        // A dismissed menu gives 0 and ends here.
        default: break;
    }
}

}  // namespace qndl
