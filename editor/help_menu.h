// SPDX-License-Identifier: GPL-3.0-or-later
// The help menu of the toolbar: the two user manuals in the bundle's
// Resources folder, the maker's pages on the web (video tutorials, FAQ,
// support, user forum, updates) and the About command. Ids follow the
// menu's fixed numbering, not its order (4 stands before 3); the About item
// is the command manager's own, so choosing it runs the About command and
// performHelpMenuItem then does nothing for it.
//
// Threads: message
//
// Failures: none reported; a missing manual or an unreachable page is the
// desktop handler's to complain about.
//
//     juce::PopupMenu menu;
//     fillHelpMenu(link, menu);
//     menu.showMenuAsync({}, [&link](int id) { performHelpMenuItem(link, id); });
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qndl {

class UILink;

namespace help_item {
inline constexpr int kManualEnglish = 1;
inline constexpr int kManualFrench = 2;
inline constexpr int kFaq = 3;
inline constexpr int kVideoTutorials = 4;
inline constexpr int kSupport = 5;
inline constexpr int kUserForum = 6;
inline constexpr int kUpdates = 8;
}  // namespace help_item

// The pages the menu opens.
inline constexpr const char* kVideoTutorialsUrl = "https://www.quendal.example/sonavire/videos/";
inline constexpr const char* kFaqUrl = "https://www.quendal.example/sonavire/faq/";
inline constexpr const char* kSupportUrl = "https://www.quendal.example/sonavire/support/";
inline constexpr const char* kUserForumUrl = "https://www.quendal.example/sonavire/forum/";
inline constexpr const char* kUpdatesUrl = "https://www.quendal.example/sonavire/updates/";

// Appends the items; the About item is left out when the link reaches no
// command manager.
void fillHelpMenu(UILink& link, juce::PopupMenu& menu);
// Carries out the chosen item; 0 (dismissed), the About command and any
// other id do nothing.
void performHelpMenuItem(UILink& link, int id);

}  // namespace qndl
