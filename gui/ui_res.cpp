// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ui_res.h"

#include "bas/notices.h"
#include "bas/regex.h"
#include "gui/colour_parse.h"
#include "gui/gui_utils.h"
#include "gui/image_effects.h"
#include "gui/input_stream_from_ustream.h"
#include "gui/memory_resource_source.h"
#include "gui/message_presenter.h"
#include "gui/picture_decoder.h"
#include "presets/outside_xml.h"

#include <atomic>

namespace qndl {
namespace {

// Serves decoded pictures by theme, name and effect list. getImage asks findOrLoadImage, which
// tries the cache, then the resource source, then the registered pictures, and then the same steps
// for the fallback theme. A new picture gets its effects once and is owned by entries_, while
// cache_ maps one or more keys to it. mutex_ guards the registered pictures but not cache_ or
// entries_, which belong to the message thread. createInstance must run before getInstance.
inline constexpr const char* kAssertSource = "plugin/xui";
// Boxes for missing pictures are shown for the first few only; the
// warning goes to standard error every time.
inline constexpr int kMissingPictureBoxes = 3;
std::atomic<int> missingPictureCount_{0};

// Set by createInstance and cleared by the destructor, so hasInstance turns false again after
// shutdown.
UIRes* sharedInstance = nullptr;

// A drawable with empty bounds still gets a 32 x 32 canvas, because an image without pixels would
// count as missing in owned().
juce::Image renderDrawable(const juce::Drawable* drawable) {
    if (drawable == nullptr) return {};
    auto bounds = drawable->getDrawableBounds().getSmallestIntegerContainer();
    if (bounds.isEmpty()) bounds = {0, 0, 32, 32};
    juce::Image picture(juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
    juce::Graphics g(picture);
    drawable->drawWithin(g, picture.getBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    return picture;
}

// Turns JUCE's invalid image into null, so that callers have a single sign of failure to test.
std::unique_ptr<juce::Image> owned(juce::Image picture) {
    if (!picture.isValid()) return nullptr;
    return std::make_unique<juce::Image>(std::move(picture));
}

}  // namespace

UIRes::UIRes() : source_(std::make_unique<MemoryResourceSource>()) {}

void UIRes::createInstance() {
    ScopedLock lock(globalMutex());
    if (sharedInstance == nullptr) sharedInstance = new UIRes();
}

UIRes* UIRes::getInstance() {
    if (sharedInstance == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 563, 0);
    return sharedInstance;
}

bool UIRes::hasInstance() { return sharedInstance != nullptr; }

int UIRes::missingPictureCount() { return missingPictureCount_.load(); }

UIRes::~UIRes() {
    // Each key gives back the one reference that addCachedImage took for it: an entry stored under
    // three keys counts from 3 down to 0. A count below 1 here means that keys and counts
    // disagree.
    for (const auto& [key, entry] : cache_) {
        if (entry->references < 1) QNDL_SPEC_ASSERT(kAssertSource, 619, 0);
        --entry->references;
    }
    cache_.clear();
    entries_.clear();
    if (sharedInstance == this) sharedInstance = nullptr;
}

void UIRes::setResourceSource(std::unique_ptr<ResourceSource> source) {
    // Null is replaced by an empty source, so source_ can be used without a null test in loadImage
    // and loadXml.
    source_ = source != nullptr ? std::move(source) : std::make_unique<MemoryResourceSource>();
}

std::string UIRes::resourceName(const juce::String& name, const juce::String& themeName) {
    if (themeName.isEmpty()) return name.toStdString();
    // For example, "knob.png" in the theme "dark" becomes "ui/dark/knob.png".
    return ("ui/" + themeName + "/" + name).toStdString();
}

// The entry keeps ownership of the returned picture, so callers must not delete it. A miss is
// reported here, after the whole fallback chain has failed, and so once per call instead of once
// per theme.
juce::Image* UIRes::getImage(const juce::String& name, const XUITheme& theme, const juce::String& effects,
                             bool report) {
    CacheEntry* entry = findOrLoadImage(name, theme, effects, report);
    if (entry == nullptr) {
        if (report) reportMissing(name, theme.name);
        return nullptr;
    }
    return entry->picture.get();
}

void UIRes::reportMissing(const juce::String& name, const juce::String& themeName) {
    const juce::String text = "Missing resource: " + name + " " + themeName;
    warningNotice("%s", text.toRawUTF8());
    // fetch_add returns the count before the addition: the first three misses see 0, 1 and 2 and
    // show a box, the fourth sees 3 and does not.
    if (missingPictureCount_.fetch_add(1) < kMissingPictureBoxes) {
        presentMessage(MessageIcon::kWarning, "Resource not found", text);
    }
}

UIRes::CacheEntry* UIRes::findCachedImage(const juce::String& key) const {
    const auto found = cache_.find(key);
    return found != cache_.end() ? found->second : nullptr;
}

const UIRes::CacheEntry* UIRes::cachedEntry(const juce::String& key) const { return findCachedImage(key); }

void UIRes::addCachedImage(const juce::String& key, CacheEntry* entry) {
    if (entry == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 595, 0);
    if (entry->picture == nullptr) QNDL_SPEC_ASSERT(kAssertSource, 596, 0);
    if (entry->references < 0) QNDL_SPEC_ASSERT(kAssertSource, 597, 0);
    // A key that is already present keeps its entry and adds no reference, so that the count stays
    // equal to the number of keys.
    if (cache_.count(key) != 0) return;
    ++entry->references;
    cache_[key] = entry;
}

// Calls itself along the fallback chain, which must therefore end in a theme without a fallback.
// Misses are not cached, so a missing picture is searched for again on every call.
UIRes::CacheEntry* UIRes::findOrLoadImage(const juce::String& name, const XUITheme& theme, const juce::String& effects,
                                          bool report) {
    const juce::String key = theme.name + "/" + name + "/" + effects;
    if (CacheEntry* cached = findCachedImage(key)) return cached;

    std::unique_ptr<juce::Image> picture = loadImage(name, theme.name);
    // A registered picture serves every theme whose folder lacks the file,
    // before any fallback theme is tried.
    if (picture == nullptr) picture = copyRegistered(name);
    if (picture != nullptr) {
        // Done before the entry is stored, on a picture that nothing else shares. The effect text
        // is part of the key, so the plain and the desaturated form of a picture are separate
        // entries.
        applyImageEffects(picture, effects);
        entries_.push_back(std::make_unique<CacheEntry>());
        CacheEntry* entry = entries_.back().get();
        entry->picture = std::move(picture);
        addCachedImage(key, entry);
        return entry;
    }
    if (theme.fallback == nullptr) return nullptr;
    CacheEntry* entry = findOrLoadImage(name, *theme.fallback, effects, report);
    // Stores the fallback's entry under this theme's key too. If "dark" falls back to "base", a
    // picture found in "base" ends with two keys and a count of 2, and the next request for "dark"
    // needs no search.
    if (entry != nullptr) addCachedImage(key, entry);
    return entry;
}

// The two "internal:" names are drawn by JUCE's default look and ignore the theme. Null also
// covers a picture that does not decode, so the caller goes on to registered pictures and fallback
// themes in that case as well.
std::unique_ptr<juce::Image> UIRes::loadImage(const juce::String& name, const juce::String& themeName) const {
    auto& defaultLook = juce::LookAndFeel::getDefaultLookAndFeel();
    if (name == "internal:folderImage") return owned(renderDrawable(defaultLook.getDefaultFolderImage()));
    if (name == "internal:documentImage") return owned(renderDrawable(defaultLook.getDefaultDocumentFileImage()));

    const std::string resource = resourceName(name, themeName);
    if (!source_->contains(resource)) return nullptr;
    std::unique_ptr<UStream> stream = source_->open(resource);
    if (stream == nullptr) return nullptr;
    InputStreamFromUStream input(stream.get());
    juce::MemoryBlock bytes;
    input.readIntoMemoryBlock(bytes);
    // The end of the name selects the decoder here, whereas registerImageData goes by the data
    // itself.
    const juce::Image picture = juce::String(resource).endsWithIgnoreCase("png")
                                    ? decodePng(bytes.getData(), bytes.getSize())
                                    : decodeJpeg(bytes.getData(), bytes.getSize());
    // A picture that does not decode counts as missing.
    if (!picture.isValid()) warningNotice("picture does not decode: %s", resource.c_str());
    return owned(picture);
}

void UIRes::applyImageEffects(std::unique_ptr<juce::Image>& picture, const juce::String& effects) const {
    // Static, so the patterns are compiled on the first call and reused by later ones.
    static Regex overlayPattern, stretchPattern;
    static const bool compiled = overlayPattern.compile("^overlay\\(([\\w _#]+)\\)") &&
                                 stretchPattern.compile("^stretch\\(([\\d]+):([\\d]+), *([\\d]+)x([\\d]+)\\)");
    QNDL_ASSERT(compiled);

    const std::string list = effects.toStdString();
    size_t position = 0;
    while (position < list.size()) {
        while (position < list.size() && (list[position] == ' ' || list[position] == ';')) ++position;
        if (position >= list.size()) break;
        // Without a further ";" find gives npos, which min turns into the list's length. In
        // "desaturate; overlay(#fff)" the first effect spans 0 to 10, the separators at 10 and 11
        // are skipped, and the second spans 12 to 25.
        const size_t end = std::min(list.find(';', position), list.size());
        const std::string effect = list.substr(position, end - position);
        position = end;

        std::string colourText;
        int x = 0, y = 0, width = 0, height = 0;
        if (effect == "desaturate") {
            desaturateImage(*picture);
        } else if (overlayPattern.match(effect, &colourText)) {
            juce::Colour colour;
            (void)parseColour(juce::String(colourText), colour);  // opaque blue when it does not parse
            overlayImage(*picture, colour);
        } else if (stretchPattern.match(effect, &x, &y, &width, &height)) {
            // Stretching yields a new picture instead of changing the old one, which is why this
            // method takes the owning pointer by reference.
            picture = std::make_unique<juce::Image>(stretchImage(*picture, x, y, width, height));
        } else {
            showWarningMessage("unknown effect: " + juce::String(effect));
        }
    }
}

std::unique_ptr<juce::Image> UIRes::copyRegistered(const juce::String& name) const {
    ScopedLock lock(mutex_);
    const auto found = registered_.find(name);
    if (found == registered_.end()) return nullptr;
    // A plain juce::Image copy shares its pixels, so effects applied to it would also change the
    // registered picture.
    return std::make_unique<juce::Image>(found->second.createCopy());
}

bool UIRes::registerImageData(const juce::String& name, const void* data, size_t size) {
    if (data == nullptr || size == 0) {
        warningNotice("picture %s refused: no data", name.toRawUTF8());
        return false;
    }
    juce::Image picture;
    switch (pictureKindOf(data, size)) {
    case PictureKind::kPng:
        picture = decodePng(data, size);
        break;
    case PictureKind::kJpeg:
        picture = decodeJpeg(data, size);
        break;
    case PictureKind::kUnknown:
        warningNotice("picture %s refused: neither PNG nor JPEG", name.toRawUTF8());
        return false;
    }
    if (!picture.isValid()) {
        warningNotice("picture %s refused: it does not decode", name.toRawUTF8());
        return false;
    }
    registerImage(name, picture);
    return true;
}

void UIRes::registerImage(const juce::String& name, const juce::Image& picture) {
    // Covers the map alone; registerImageData has finished decoding before it gets here, so other
    // threads do not wait for that.
    ScopedLock lock(mutex_);
    // Kept here, not in JUCE's image cache, which drops pictures that
    // nothing references after a few seconds.
    registered_.emplace(name, picture.createCopy());
}

bool UIRes::isImageRegistered(const juce::String& name) const {
    ScopedLock lock(mutex_);
    return registered_.count(name) != 0;
}

// Nothing is kept: each call reads and parses the resource again, and the caller owns the tree.
std::unique_ptr<juce::XmlElement> UIRes::loadXml(const juce::String& name, const juce::String& themeName) const {
    const std::string resource = resourceName(name, themeName);
    if (!source_->contains(resource)) return nullptr;
    std::unique_ptr<UStream> stream = source_->open(resource);
    if (stream == nullptr) return nullptr;
    const std::string text = stream->readAll();
    if (text.empty()) return nullptr;
    return parseOutsideXml(text);
}

}  // namespace qndl
