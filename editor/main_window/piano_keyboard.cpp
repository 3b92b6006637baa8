// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/main_window/piano_keyboard.h"

#include "bas/notices.h"
#include "params/engine/engine_event.h"
#include "params/sync/all_user_params_record.h"
#include "gui/xui_description.h"

#include <algorithm>

namespace qndl {

namespace {

// Draws a piano keyboard, turns mouse positions into note events and mirrors the keys the engine
// holds. Each key record keeps its place and its state, and chooseKeyPictures derives from the lit
// states which cut picture a key points to. State changes come from two sides: handleMouse alters
// the records at once, while animationTick runs down release countdowns and reads the engine
// status; both then choose pictures again and repaint. The records point into pictures the
// component owns, so a new cut has to be followed by chooseKeyPictures before the next paint,
// which skips keys without a picture.
inline constexpr const char* kAssertSource = "plugin/piano_keyboard_component";

// Set the first time any keyboard cut its key pictures; never cleared.
bool keyPicturesEverCut = false;

// The remainder is the pitch class counted from C: note 21 gives 9 (A, white), note 22 gives 10
// (black).
bool isBlackNote(int note) {
    switch (note % 12) {
        case 1:
        case 3:
        case 6:
        case 8:
        case 10:
            return true;
        default:
            return false;
    }
}

// Where the key pictures lie in the "keys" strip (all at y 0).
struct StripCut {
    int x, width, height;
};
// The cuts of one colour lie edge to edge: 15 + 11 = 26 and 26 + 11 = 37 for white, 55, 66 and 77
// for black. A strip with another spacing needs all six changed.
constexpr StripCut kWhiteCut{15, 11, 70};
constexpr StripCut kWhiteDownCut{26, 11, 70};
constexpr StripCut kWhiteDownAfterDownCut{37, 11, 70};
constexpr StripCut kBlackCut{55, 11, 45};
constexpr StripCut kBlackDownCut{66, 11, 45};
constexpr StripCut kBlackBesideDownCut{77, 11, 45};

// The veils of keys the instrument does not have.
const juce::Colour kWhiteVeil{0x40000000u};
// Alpha 0x40 is about a quarter, so the white veil darkens a missing white key and this one
// lightens a missing black key.
const juce::Colour kBlackVeil{0x40ffffffu};

}  // namespace

// The size is set before layoutKeys, which reads the width to centre the keys.
PianoKeyboardComponent::PianoKeyboardComponent(UILink* parent, const XUIElement& element)
    : XUISection(element), UILink(parent), keysPicture_(element.getNamedImage("keys", true)) {
    setSize(element.getWidth(), element.getHeight());
    layoutKeys();
    pressedKey_ = -1;
    setOpaque(true);
    // A status whose counter is still 0 counts as already read, so the keys stay veiled until the
    // engine's counter first moves.
    lastStatusCounter_ = 0;
}

PianoKeyboardComponent::~PianoKeyboardComponent() {
    // A key the mouse still holds (the window closed under it) is let go,
    // so that no note hangs in the engine.
    if (pressedKey_ >= 0) playNote(kEngineEventNoteOff, keyRecords_[static_cast<std::size_t>(pressedKey_)].note, 0.0f);
    freeKeyPictures();
}

// The pointer is valid until the next cut or freeing of the pictures; it is null after
// freeKeyPictures.
const juce::Image* PianoKeyboardComponent::getPicture(Picture which) const {
    switch (which) {
        case kWhite: return whiteKeyPicture_.get();
        case kWhiteDown: return whiteKeyDownPicture_.get();
        case kWhiteDownAfterDown: return whiteKeyDownAfterDownPicture_.get();
        case kBlack: return blackKeyPicture_.get();
        case kBlackDown: return blackKeyDownPicture_.get();
        case kBlackBesideDown: return blackKeyBesideDownPicture_.get();
    }
    return nullptr;
}

void PianoKeyboardComponent::layoutKeys() {
    cutKeyPictures();
    // The vector gets its full size before any neighbour pointer is taken. Growing it later would
    // leave previousKey and nextKey dangling. The fresh records also forget what was sounding or
    // unavailable.
    keyRecords_.assign(kKeyCount, Key());
    // The keys span 572 pixels from x 10 of a 592-pixel strip; a wider
    // section centres them.
    const int margin = std::max(0, (getWidth() - 592) / 2);
    int whiteX = 10 + margin;
    // Black keys straddle the border between two white ones. With no margin, note 21 is white at x
    // 10 and moves whiteX to 21 and blackX to 17; note 22 is then black from 17 to 24, across the
    // border at 21.
    int blackX = 6 + margin;
    for (int k = 0; k < kKeyCount; ++k) {
        Key& key = keyRecords_[static_cast<std::size_t>(k)];
        key.note = kLowestNote + k;
        key.index = k;
        key.isBlack = isBlackNote(key.note);
        key.y = 0;
        if (key.isBlack) {
            key.x = blackX;
            key.width = 8;
            key.height = 50;
        } else {
            key.x = whiteX;
            key.width = 11;
            key.height = 70;
            whiteX += 11;
            blackX += 11;
        }
        key.previousKey = k > 0 ? &keyRecords_[static_cast<std::size_t>(k - 1)] : nullptr;
        key.nextKey = k + 1 < kKeyCount ? &keyRecords_[static_cast<std::size_t>(k + 1)] : nullptr;
    }
    chooseKeyPictures();
    startAnimation();
}

// The keys' pointers are cleared along with the pictures, so none dangles; it also makes the next
// chooseKeyPictures count each key that gets a picture as changed.
void PianoKeyboardComponent::freeKeyPictures() {
    whiteKeyPicture_.reset();
    whiteKeyDownAfterDownPicture_.reset();
    whiteKeyDownPicture_.reset();
    blackKeyPicture_.reset();
    blackKeyDownPicture_.reset();
    blackKeyBesideDownPicture_.reset();
    for (Key& key : keyRecords_) key.picture = nullptr;
}

// The copy has its own cleared pixels, so parts of the area that lie outside the source stay
// transparent. Source and target sizes are equal, so nothing is scaled.
std::unique_ptr<juce::Image> PianoKeyboardComponent::copyImageArea(const juce::Image& source, int x, int y,
                                                                   int width, int height) {
    auto copy = std::make_unique<juce::Image>(juce::Image::ARGB, width, height, true);
    juce::Graphics g(*copy);
    g.drawImage(source, 0, 0, width, height, x, y, width, height);
    return copy;
}

void PianoKeyboardComponent::cutKeyPictures() {
    freeKeyPictures();
    // A strip that could not be read cuts empty pictures of the right sizes.
    const juce::Image strip = keysPicture_.picture != nullptr ? *keysPicture_.picture : juce::Image();
    const auto cut = [&strip](const StripCut& c) { return copyImageArea(strip, c.x, 0, c.width, c.height); };
    whiteKeyPicture_ = cut(kWhiteCut);
    whiteKeyDownPicture_ = cut(kWhiteDownCut);
    whiteKeyDownAfterDownPicture_ = cut(kWhiteDownAfterDownCut);
    blackKeyPicture_ = cut(kBlackCut);
    blackKeyDownPicture_ = cut(kBlackDownCut);
    blackKeyBesideDownPicture_ = cut(kBlackBesideDownCut);
    keyPicturesEverCut = true;
}

int PianoKeyboardComponent::chooseKeyPictures() {
    int changed = 0;
    for (Key& key : keyRecords_) {
        const juce::Image* picture = nullptr;
        // The key above a black key is a white one, and only that side matters: a black key
        // changes its look when the white key to its right is down, not the one to its left.
        if (key.isBlack) {
            if (key.isLit()) {
                picture = blackKeyDownPicture_.get();
            } else if (key.nextKey != nullptr && key.nextKey->isLit()) {
                picture = blackKeyBesideDownPicture_.get();
            } else {
                picture = blackKeyPicture_.get();
            }
        } else if (!key.isLit()) {
            picture = whiteKeyPicture_.get();
        } else {
            // Black keys are skipped to find the next lower white key: D (62) looks past C sharp
            // (61) to C (60). The lowest white key finds none and takes the plain down picture.
            const Key* lower = key.previousKey;
            while (lower != nullptr && lower->isBlack) lower = lower->previousKey;
            picture = lower != nullptr && lower->isLit() ? whiteKeyDownAfterDownPicture_.get()
                                                         : whiteKeyDownPicture_.get();
        }
        if (picture != key.picture) {
            key.picture = picture;
            ++changed;
        }
    }
    return changed;
}

bool PianoKeyboardComponent::readEngineStatus() {
    if (hub() == nullptr || hub()->aup() == nullptr) return false;
    const Aup& aup = *hub()->aup();
    // The lock is held to the end of the method, so the note table and the key activity belong to
    // the same moment.
    const AupLock lock(aup, aup_level::kStatus);
    const EngineStatus& status = aup.engineStatus();
    if (status.changeCounter == lastStatusCounter_) return false;
    lastStatusCounter_ = status.changeCounter;
    bool changed = false;
    const auto tableSize = static_cast<int>(status.noteToKey.size());
    const auto keyCount = static_cast<int>(status.keyActivity.size());
    for (Key& key : keyRecords_) {
        if (key.note >= tableSize) continue;  // beyond the table: keeps its state
        const int index = status.noteToKey[static_cast<std::size_t>(key.note)];
        // A key index outside the instrument's key list counts as no key.
        const bool hasKey = index >= 0 && index < keyCount;
        // hasKey is tested first, which keeps the index within the activity list.
        const bool sounding = hasKey && status.keyActivity[static_cast<std::size_t>(index)].held;
        const bool unavailable = !hasKey;
        if (sounding == key.sounding && unavailable == key.unavailable) continue;
        // The key stays lit through isLit although sounding turns false. A key already released by
        // the mouse has sounding false here, so its shorter countdown is not extended.
        if (key.sounding && !sounding) key.releaseCountdown = 2;
        key.sounding = sounding;
        key.unavailable = unavailable;
        changed = true;
    }
    return changed;
}

void PianoKeyboardComponent::animationTick() {
    if (!keyPicturesEverCut) return;
    bool changed = false;
    for (Key& key : keyRecords_) {
        // Going from 2 to 1 leaves the key lit and needs no repaint; reaching 0 does. The
        // countdowns run before the status is read, so a countdown started by this tick's reading
        // loses its first step at the next tick.
        if (key.releaseCountdown > 0 && --key.releaseCountdown == 0) changed = true;
    }
    if (readEngineStatus()) changed = true;
    if (!changed) return;
    chooseKeyPictures();
    repaint();
}

void PianoKeyboardComponent::paint(juce::Graphics& g) {
    QNDL_SPEC_ASSERT(kAssertSource, 62, keyPicturesEverCut);
    XUISection::paint(g);
    // White keys are drawn first, because the black ones overlap them.
    for (const Key& key : keyRecords_) {
        if (key.isBlack || key.picture == nullptr) continue;
        g.drawImageAt(*key.picture, key.x, key.y);
        if (!key.unavailable) continue;
        g.setColour(kWhiteVeil);
        // With the last argument true the picture's alpha is filled with the current colour, so
        // the veil keeps the key's shape.
        g.drawImageAt(*key.picture, key.x, key.y, true);
        // The veil's alpha would otherwise carry over to the pictures drawn next.
        g.setOpacity(1.0f);
    }
    for (const Key& key : keyRecords_) {
        if (!key.isBlack || key.picture == nullptr) continue;
        if (!key.unavailable) {
            g.drawImageAt(*key.picture, key.x, key.y);
            continue;
        }
        {
            const juce::Graphics::ScopedSaveState state(g);
            // The clip holds for both the picture and its veil: an unavailable black key shows
            // rows 3 to 43 and 8 of its 11 columns.
            g.reduceClipRegion(key.x, key.y + 3, 8, 41);
            g.drawImageAt(*key.picture, key.x, key.y);
            g.setColour(kBlackVeil);
            g.drawImageAt(*key.picture, key.x, key.y, true);
        }
        g.setOpacity(1.0f);
    }
}

void PianoKeyboardComponent::playNote(int type, int note, float velocity) {
    EngineEvent event;
    event.type = type;
    event.channel = 0;
    event.note = note;
    event.value = velocity;
    event.offset = 0;
    playKeyboardMidi(event);
}

// Finds the key under the pointer, reduces the mouse event to at most one key to release and one
// to press, then carries out the release before the press. Dragging from key 39 to 40 thus sends
// note-off for 39, then note-on for 40.
void PianoKeyboardComponent::handleMouse(int kind, const juce::MouseEvent& e) {
    int hit = -1;
    float velocity = 0.0f;
    if (kind != kMouseUp) {
        const juce::Point<int> at = e.getEventRelativeTo(this).getPosition();
        for (const Key& key : keyRecords_) {
            const bool inside =
                at.x >= key.x && at.x < key.x + key.width && at.y >= key.y && at.y < key.y + key.height;
            // A black key replaces a white hit, and a white key counts only while nothing is hit,
            // so the overlap belongs to the black key in either order.
            if (inside && (key.isBlack || hit < 0)) {
                hit = key.index;
                // The last three rows give full velocity. On a white key, row 33 gives 33 / 67,
                // about 0.49, and rows 67 to 69 give 1; the top row gives 0.
                velocity = std::clamp(static_cast<float>(at.y - key.y) / static_cast<float>(key.height - 3), 0.0f,
                                      1.0f);
            }
        }
    }
    int release = -1;
    int press = -1;
    switch (kind) {
        case kMouseDown:
            press = hit;
            break;
        case kMouseUp:
            // The remembered key is released wherever the pointer is now.
            release = pressedKey_;
            break;
        default:  // drag and exit
            // This covers moving within the held key and also moving outside the keys with none
            // held, where both are -1.
            if (hit == pressedKey_) return;
            release = pressedKey_;
            if (kind == kMouseDrag) press = hit;
            break;
    }
    if (release < 0 && press < 0) return;
    if (release >= 0) {
        Key& key = keyRecords_[static_cast<std::size_t>(release)];
        playNote(kEngineEventNoteOff, key.note, 0.0f);
        pressedKey_ = -1;
        if (!key.unavailable) {
            // Lit one tick more, then as the engine says.
            key.sounding = false;
            key.releaseCountdown = 1;
        }
    }
    if (press >= 0) {
        Key& key = keyRecords_[static_cast<std::size_t>(press)];
        playNote(kEngineEventNoteOn, key.note, velocity);
        pressedKey_ = press;
        // A key the instrument lacks still sends its note but does not light.
        if (!key.unavailable) key.sounding = true;  // before the engine reports it
    }
    chooseKeyPictures();
    repaint();
}

void PianoKeyboardComponent::themeChanged() {
    XUISection::themeChanged();
    if (getXUIElement().getDescription() != nullptr)
        keysPicture_.updateForTheme(getXUIElement().getDescription()->getCurrentTheme());
    // The strip has to be exchanged before it is cut. Only the pictures are renewed, so held and
    // lit keys keep their state, which a new layoutKeys would lose.
    cutKeyPictures();
    chooseKeyPictures();
    repaint();
}

void PianoKeyboardComponent::mouseExit(const juce::MouseEvent& e) {
    XUISection::mouseExit(e);
    handleMouse(kMouseExit, e);
}
void PianoKeyboardComponent::mouseDown(const juce::MouseEvent& e) { handleMouse(kMouseDown, e); }
void PianoKeyboardComponent::mouseDrag(const juce::MouseEvent& e) { handleMouse(kMouseDrag, e); }
void PianoKeyboardComponent::mouseUp(const juce::MouseEvent& e) { handleMouse(kMouseUp, e); }

}  // namespace qndl
