// SPDX-License-Identifier: GPL-3.0-or-later
// The user's preferences (Preferences): one XML properties file per user,
// "Sonavire36 LUMO.prefs" in the folder "Quendal" of the preferences folder
// ($XDG_CONFIG_HOME, default ~/.config), shared by every instance of the
// plug-in in the process through a reference-counted singleton. Values are
// read and written through JUCE's PropertySet interface of the file (keys
// compared without case); booleans are best read with getBool, which also
// takes "t", "true", "y" and "yes" as true.
//
// A change is saved 30 s after the last change (the clock of
// bas/clock_source.h, checked once a second by a JUCE timer while a message
// loop runs), by save(), and when the last holder releases the object.
// Saving replaces the file only once the new one is complete on disk.
//
// Threads: message
// Values may be read and written from any thread (the PropertySet guards
// them with its own lock); acquire, release, creation and destruction run
// under the process-wide mutex; the delayed save runs on the message thread
// and its timer starts only on a change made there (other changes are saved
// by save() and at the last release).
//
// Failures: a missing file or key gives the caller's default. A file that
// is not a valid preferences document (damaged, not UTF-8, a folder, too
// large; checked by presets/outside_xml.h before JUCE sees a byte of it) is
// kept beside it as "Sonavire36 LUMO.prefs.broken" (one warning) and the
// defaults apply; a path that is no regular file nor folder (a FIFO) keeps
// the preferences in memory only (one warning). A preferences folder that cannot be found prints the
// debug assertion line "plugin/pcfg" 115 and keeps them in memory only. A
// failed save warns and leaves the former file as it was.
//
//     Preferences* preferences = Preferences::acquire();
//     int voices = preferences->getProperties().getIntValue("voices", 48);
//     preferences->release();
#pragma once

#include "bas/mutex.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace qndl {

inline constexpr const char* kPreferencesFolderName = "Quendal";
inline constexpr const char* kPreferencesFileName = "Sonavire36 LUMO.prefs";
// The delay between a change and its save.
inline constexpr double kPreferencesSaveDelaySeconds = 30.0;
// The user root folder the next engine start applies (a folder path text;
// empty: the default).
inline constexpr const char* kPrefUserRootFolder = "user_root_folder";

class Preferences {
public:
    // Creates the object on first use and counts one more holder.
    static Preferences* acquire();
    // Counts one holder less; the last release saves pending changes and
    // deletes the object.
    void release();
    // The existing object, or null.
    static Preferences* instanceIfAny();

    // The open preferences file (opened on first use).
    juce::PropertiesFile& getProperties();
    // Writes the file now when it is open; false when that failed.
    bool save();
    // Saves when a change is pending and the delay has passed since the last
    // change; called by the timer, and by tests that drive the clock.
    void saveIfDue();

    // A boolean value: true when the text, after leading blanks, begins with
    // '1', 't', 'T', 'y' or 'Y'.
    bool getBool(const juce::String& key, bool defaultValue);

    int32_t referenceCount() const;
    // The file's path text ("" when the preferences folder is unknown).
    static std::string filePath();

private:
    class File;
    class SaveTimer;

    Preferences();
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    void open();
    void onPropertyChanged();
    bool writeFile();

    uint32_t guard_;
    std::string path_;  // "" while the preferences are kept in memory only
    std::unique_ptr<File> properties_;
    std::unique_ptr<SaveTimer> timer_;
    mutable Mutex countLock_;
    int32_t referenceCount_ = 0;
    Mutex fileLock_{true};
    std::atomic<double> lastChange_{0.0};
    bool saveWarned_ = false;
};

}  // namespace qndl
