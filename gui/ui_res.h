// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide picture cache of the editor (UIRes): decodes PNG and
// JPEG pictures of the resources, finds them per theme along the theme's
// fallback chain, applies the effect list ("desaturate", "overlay(#rgb)",
// "stretch(x:y, WxH)", separated by ";") and keeps every result for the
// rest of the process, so components hold plain pointers to them. It also
// keeps pictures registered at run time (add-on instruments) by name.
// Cache keys are the text "<theme>/<name>/<effects>".
// Threads: message
// Registering pictures and asking about them may come from any thread:
// the registered pictures have their own mutex.
// Failure: a picture that no theme of the chain and no registration
// provides, or that does not decode, gives null with a warning (and, for
// the first three in the process, a "Resource not found" box); registered
// data that is empty or does not decode is refused with a warning.
//     UIRes::createInstance();
//     UIRes::getInstance()->setResourceSource(std::make_unique<FolderResourceSource>(dir));
//     juce::Image* knob = UIRes::getInstance()->getImage("knob.png", theme, "desaturate", true);
#pragma once

#include "bas/mutex.h"
#include "gui/resource_source.h"
#include "gui/xui_theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

namespace qndl {

class UIRes : public juce::DeletedAtShutdown {
public:
    struct CacheEntry {
        std::unique_ptr<juce::Image> picture;
        int references = 0;  // cache keys under which the entry is stored
    };

    static void createInstance();
    // The instance; ends the process when there is none.
    static UIRes* getInstance();
    static bool hasInstance();

    ~UIRes() override;

    // Where "ui/..." entries are read from; an empty source at first.
    void setResourceSource(std::unique_ptr<ResourceSource> source);
    const ResourceSource& resourceSource() const { return *source_; }

    juce::Image* getImage(const juce::String& name, const XUITheme& theme, const juce::String& effects, bool report);
    CacheEntry* findOrLoadImage(const juce::String& name, const XUITheme& theme, const juce::String& effects,
                                bool report);
    // A new picture, or null when the resource is missing or does not decode.
    std::unique_ptr<juce::Image> loadImage(const juce::String& name, const juce::String& themeName) const;
    void applyImageEffects(std::unique_ptr<juce::Image>& picture, const juce::String& effects) const;

    // Decodes PNG or JPEG data and registers it; false (with a warning)
    // when the data is empty, of another kind or does not decode.
    [[nodiscard]] bool registerImageData(const juce::String& name, const void* data, size_t size);
    // A name that is already registered keeps its first picture.
    void registerImage(const juce::String& name, const juce::Image& picture);
    bool isImageRegistered(const juce::String& name) const;

    // The parsed root of "ui/<theme>/<name>" (or of name alone for the
    // empty theme name); null when missing, empty or not XML.
    std::unique_ptr<juce::XmlElement> loadXml(const juce::String& name, const juce::String& themeName) const;

    // The resource name of a picture or file of a theme.
    static std::string resourceName(const juce::String& name, const juce::String& themeName);

    size_t cacheKeyCount() const { return cache_.size(); }
    // Reported misses of getImage so far in this process.
    static int missingPictureCount();
    const CacheEntry* cachedEntry(const juce::String& key) const;

private:
    UIRes();
    CacheEntry* findCachedImage(const juce::String& key) const;
    void addCachedImage(const juce::String& key, CacheEntry* entry);
    std::unique_ptr<juce::Image> copyRegistered(const juce::String& name) const;
    void reportMissing(const juce::String& name, const juce::String& themeName);

    std::map<juce::String, CacheEntry*> cache_;
    std::vector<std::unique_ptr<CacheEntry>> entries_;  // owns what cache_ points at
    mutable Mutex mutex_;
    std::map<juce::String, juce::Image> registered_;  // guarded by mutex_
    std::unique_ptr<ResourceSource> source_;
};

}  // namespace qndl
