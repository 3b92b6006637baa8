// SPDX-License-Identifier: GPL-3.0-or-later
#include "presets/preferences.h"

#include "bas/file_path.h"
#include "bas/known_folders.h"
#include "bas/notices.h"
#include "bas/regular_file.h"
#include "bas/replacing_file_writer.h"
#include "bas/timing.h"
#include "presets/outside_xml.h"

#include <cstdio>
#include <vector>

#include <sys/stat.h>

namespace qndl {
namespace {

inline constexpr const char* kAssertSource = "plugin/pcfg";
inline constexpr uint32_t kGuard = 0x27442acd;
inline constexpr uint32_t kDeadGuard = 0xd8442acd;
inline constexpr int kPollMilliseconds = 1000;
// Far above any real preferences file (a few KB) and its nesting (a value
// holding a document of its own: key mappings, the preset filter).
inline constexpr size_t kMaxPreferencesBytes = 16u << 20;
inline constexpr int kMaxPreferencesDepth = 64;
inline constexpr const char* kRootTag = "PROPERTIES";
inline constexpr const char* kValueTag = "VALUE";

Preferences* gPreferences = nullptr;

// The path is asked about without JUCE: it comes from the environment, and
// JUCE's text classes take any bytes for UTF-8.
bool pathExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

XmlLimits preferencesLimits() { return XmlLimits{kMaxPreferencesBytes, kMaxPreferencesDepth}; }

// The document JUCE's XML properties files hold: a "VALUE" per key with
// "name" and "val", or the value's own XML document as its child.
std::string documentOf(juce::PropertySet& set) {
    juce::XmlElement doc(kRootTag);
    const juce::ScopedLock lock(set.getLock());
    const juce::StringPairArray& all = set.getAllProperties();
    for (int i = 0; i < all.size(); ++i) {
        juce::XmlElement* value = doc.createNewChildElement(kValueTag);
        value->setAttribute("name", all.getAllKeys()[i]);
        if (auto child = parseOutsideXmlText(all.getAllValues()[i], preferencesLimits()))
            value->addChildElement(child.release());
        else
            value->setAttribute("val", all.getAllValues()[i]);
    }
    return doc.toString().toStdString();
}

// Moves a broken file aside so that the next save does not destroy it.
std::string keepAside(const std::string& path) {
    std::string aside = path + ".broken";
    for (int n = 2; pathExists(aside) && n < 100; ++n) aside = path + ".broken-" + std::to_string(n);
    return std::rename(path.c_str(), aside.c_str()) == 0 ? aside : std::string();
}

// The checked preferences document of the file, or null with a reason.
std::unique_ptr<juce::XmlElement> readDocument(const std::string& path, std::string& reason) {
    if (isFolder(path)) {
        reason = "it is a folder";
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    if (!readRegularFile(path, kMaxPreferencesBytes, bytes, &reason)) return nullptr;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::unique_ptr<juce::XmlElement> doc = parseOutsideXml(text, preferencesLimits(), &reason);
    if (doc != nullptr && !doc->hasTagName(kRootTag)) {
        reason = "it holds no preferences";
        doc.reset();
    }
    return doc;
}

// The values of the document, as JUCE's XML properties files read them: a
// value's child document becomes its text.
void loadValues(const juce::XmlElement& doc, juce::PropertySet& set) {
    const juce::ScopedLock lock(set.getLock());
    for (const juce::XmlElement* value : doc.getChildWithTagNameIterator(kValueTag)) {
        const juce::String name = value->getStringAttribute("name");
        if (name.isEmpty()) continue;
        const juce::XmlElement* child = value->getFirstChildElement();
        set.getAllProperties().set(name, child != nullptr
                                             ? child->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                             : value->getStringAttribute("val"));
    }
}

}  // namespace

// The JUCE properties file, which tells the preferences of every change and
// never saves by itself.
class Preferences::File : public juce::PropertiesFile {
public:
    File(const juce::File& file, const Options& options, Preferences& owner)
        : juce::PropertiesFile(file, options), owner_(owner) {}

protected:
    void propertyChanged() override {
        juce::PropertiesFile::propertyChanged();
        owner_.onPropertyChanged();
    }

private:
    Preferences& owner_;
};

class Preferences::SaveTimer : public juce::Timer {
public:
    explicit SaveTimer(Preferences& owner) : owner_(owner) {}
    ~SaveTimer() override { stopTimer(); }
    void timerCallback() override { owner_.saveIfDue(); }

private:
    Preferences& owner_;
};

Preferences* Preferences::acquire() {
    ScopedLock global(globalMutex());
    if (gPreferences == nullptr) gPreferences = new Preferences();
    ScopedLock count(gPreferences->countLock_);
    ++gPreferences->referenceCount_;
    return gPreferences;
}

void Preferences::release() {
    ScopedLock global(globalMutex());
    {
        ScopedLock count(countLock_);
        if (referenceCount_-- != 1) return;
    }
    if (this != gPreferences) QNDL_SPEC_ASSERT(kAssertSource, 35, 0);
    gPreferences = nullptr;
    delete this;
}

Preferences* Preferences::instanceIfAny() {
    ScopedLock global(globalMutex());
    return gPreferences;
}

Preferences::Preferences() : guard_(kGuard), timer_(std::make_unique<SaveTimer>(*this)) {}

Preferences::~Preferences() {
    timer_.reset();
    {
        ScopedLock lock(fileLock_);
        if (properties_ != nullptr && properties_->needsToBeSaved()) writeFile();
        // Nothing is left for JUCE's own save on deletion.
        if (properties_ != nullptr) properties_->setNeedsToBeSaved(false);
        properties_.reset();
    }
    if (guard_ != kGuard) fatalError("corrupted %08x:%08x!!\n", kGuard, guard_);
    guard_ = kDeadGuard;
}

std::string Preferences::filePath() {
    const std::string folder = specialFolderPath(kUserPreferencesFolder);
    if (folder.empty()) return std::string();
    return FilePath(folder, std::string(kPreferencesFolderName) + "/" + kPreferencesFileName, true).toString();
}

void Preferences::open() {
    std::string path = filePath();
    std::unique_ptr<juce::XmlElement> doc;
    if (path.empty()) {
        std::fprintf(stderr, "JUCE Assertion failure in %s, line %d\n", kAssertSource, 115);
    } else if (pathExists(path)) {
        std::string reason;
        if (!isFolder(path) && !isRegularFile(path)) {
            warningNotice("The preferences file %s is not a regular file; preferences are not saved.", path.c_str());
            path.clear();
        } else if ((doc = readDocument(path, reason)) == nullptr) {
            const std::string aside = keepAside(path);
            if (aside.empty()) {
                warningNotice("The preferences file %s could not be read (%s); preferences are not saved.",
                              path.c_str(), reason.c_str());
                path.clear();
            } else {
                warningNotice("The preferences file %s could not be read (%s) and was kept as %s; the defaults apply.",
                              path.c_str(), reason.c_str(), aside.c_str());
            }
        }
    }
    // JUCE never reads nor writes the file itself: the values come from the
    // checked document, and saving is ours.
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1;  // the delay is ours
    options.ignoreCaseOfKeyNames = true;
    options.doNotSave = true;
    path_ = path;
    properties_ = std::make_unique<File>(juce::File(), options, *this);
    if (doc != nullptr) loadValues(*doc, *properties_);
}

juce::PropertiesFile& Preferences::getProperties() {
    ScopedLock lock(fileLock_);
    if (properties_ == nullptr) open();
    if (properties_ == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 66, 0);
    return *properties_;
}

void Preferences::onPropertyChanged() {
    lastChange_ = coarseClockSeconds();
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    if (messages != nullptr && messages->isThisTheMessageThread() && !timer_->isTimerRunning())
        timer_->startTimer(kPollMilliseconds);
}

void Preferences::saveIfDue() {
    ScopedLock lock(fileLock_);
    if (properties_ == nullptr || !properties_->needsToBeSaved()) {
        timer_->stopTimer();
        return;
    }
    if (coarseClockSeconds() - lastChange_ < kPreferencesSaveDelaySeconds) return;
    writeFile();
    timer_->stopTimer();
}

bool Preferences::save() {
    ScopedLock lock(fileLock_);
    return properties_ == nullptr || writeFile();
}

bool Preferences::writeFile() {
    if (path_.empty()) {
        properties_->setNeedsToBeSaved(false);
        return false;
    }
    const std::string text = documentOf(*properties_);
    (void)FilePath(path_, true).parent().createFolders();
    ReplacingFileWriter writer;
    const bool ok = writer.open(path_) && writer.write(text.data(), text.size()) &&
                    writer.commit();
    if (!ok) {
        // Warn once; the change stays pending and the next save tries again.
        if (!saveWarned_) warningNotice("The preferences could not be saved: %s", writer.reason().c_str());
        saveWarned_ = true;
        return false;
    }
    properties_->setNeedsToBeSaved(false);
    return true;
}

bool Preferences::getBool(const juce::String& key, bool defaultValue) {
    juce::PropertiesFile& set = getProperties();
    if (!set.containsKey(key)) return defaultValue;
    const juce::String text = set.getValue(key).trimStart();
    const juce::juce_wchar first = text.isEmpty() ? 0 : text[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

int32_t Preferences::referenceCount() const {
    ScopedLock count(countLock_);
    return referenceCount_;
}

}  // namespace qndl
