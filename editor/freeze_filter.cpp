// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/freeze_filter.h"

#include "bas/notices.h"
#include "presets/outside_xml.h"
#include "presets/preferences.h"

#include <memory>

namespace qndl {
namespace {

// Expands a flat table into a tree of tickable nodes and collects the groups of the ticked ones
// into a mask. The constructor builds the tree once; loading and saving then carry ticks between
// it and XML nested in the same way, while labels and group codes come from the table alone. The
// overloads taking Preferences wrap it in a store adapter and forward to those taking a store, so
// the rules for empty and unreadable text stand in one place.
inline constexpr const char* kAssertSource = "plugin/freeze_retlif";
inline constexpr const char* kPreferenceName = "freeze";

// One row of the tree: depth 0 is the root, each row's parent is the
// nearest row above it with a smaller depth. -1 ends a code list.
struct NodeRow {
    // The root row must come first, and a row may be at most one level deeper than the row placed
    // before it: buildTree would otherwise find a null parent.
    int depth;
    const char* id;
    const char* label;
    // The -1 is required in a short list: {100, -1} is filled up with zeros, and without the
    // terminator makeNode would add group 0 as well.
    int codes[4];
    bool fullFormOnly;
};

// Ids need to differ only among siblings, because lookups go level by level. "DIAP" stands twice:
// under "TUN" it covers groups 1 and 2, under "MISC" group 1 alone. Renaming an id orphans the
// ticks already saved under the old name.
constexpr NodeRow kTree[] = {
    {0, "ROOT", "All settings", {100, -1}, false},  // group 0 taken out below
    {1, "TUN", "All tuning settings", {89, -1}, false},
    {2, "DIAP", "Diapason & Temperament", {1, 2, -1}, false},
    {2, "MICRO", "Microtuning", {3, -1}, false},
    {2, "DETUN", "Detune", {4, -1}, false},
    {2, "OCT", "Octave stretching", {5, -1}, false},
    {2, "UNIS", "Unison width", {6, 7, -1}, false},
    {2, "DSND", "Direct sound duration", {8, -1}, false},
    {1, "VOIC", "All voicing settings", {90, -1}, false},
    {2, "HHARD", "Hammer hardness", {18, 19, 20, -1}, false},
    {2, "PROF", "Spectrum profile", {22, -1}, false},
    {2, "HNOIS", "Hammer noise", {17, -1}, false},
    {2, "PFV", "Strike Point", {88, -1}, true},
    {2, "SOFT", "Soft pedal", {21, -1}, false},
    {2, "PICKS", "Pickup symmetry", {14, -1}, false},
    {2, "PICKD", "Pickup distance", {15, -1}, false},
    {1, "DESIGN", "All design settings", {91, -1}, false},
    {2, "IMPED", "Impedance", {9, -1}, false},
    {2, "CUTOFF", "Cutoff", {10, -1}, false},
    {2, "QFACT", "Q factor", {11, -1}, false},
    {2, "SLEN", "String length", {31, -1}, false},
    {2, "PSIZE", "Piano size", {36, -1}, true},
    {2, "RESO", "Resonance", {12, 38, -1}, false},
    {2, "QEFF", "Quadratic effect", {28, -1}, false},
    {1, "REVERB", "All reverb settings", {94, 32, -1}, false},
    {2, "REVSW", "Reverb switch", {32, -1}, false},
    {2, "REVDUR", "Reverb duration", {33, -1}, false},
    {2, "REVDIM", "Room dimension", {35, -1}, false},
    {2, "REVW", "Reverb weight", {34, -1}, false},
    {1, "TREMO", "All tremolo settings", {95, 51, -1}, false},
    {2, "TREMSW", "Tremolo switch", {51, -1}, false},
    {2, "TREMD", "Tremolo depth", {52, -1}, false},
    {2, "TREMR", "Tremolo rate", {53, -1}, false},
    {2, "TREMMO", "Tremolo mono/stereo switch", {54, -1}, false},
    {2, "TREMSY", "Tremolo sync", {55, -1}, false},
    {1, "WAH", "All wahwah settings", {96, -1}, false},
    {2, "WAHSW", "Wah switch", {56, -1}, false},
    {2, "WAHAMT", "Wah amount", {58, -1}, false},
    {2, "WAHMIX", "Wah mix", {57, -1}, false},
    {2, "WAHSEN", "Auto-Wah sensitivity", {59, -1}, false},
    {2, "WAHLFO", "Auto-Wah LFO rate", {60, -1}, false},
    {2, "WAHDEP", "Auto-Wah depth", {61, -1}, false},
    {1, "LIMIT", "All limiter settings", {97, 62, -1}, false},
    {2, "LIMSW", "Limiter switch", {62, -1}, false},
    {2, "LIMSHARP", "Limiter sharpness", {63, -1}, false},
    {2, "LIMTHRE", "Limiter threshold", {64, -1}, false},
    {2, "LIMGAIN", "Limiter gain", {65, -1}, false},
    {1, "ACTION", "All action settings", {98, 42, -1}, false},
    {2, "ACTSW", "Action switch", {42, -1}, false},
    {2, "ACTNOIS", "Noises", {48, 49, 43, -1}, false},
    {1, "OUTPUT", "All output settings", {92, -1}, false},
    {2, "OUTSEL", "Output selector", {66, -1}, false},
    {1, "MISC", "Miscellaneous", {93, -1}, false},
    {2, "EQU", "Equalizer", {29, -1}, false},
    {2, "VEL", "Velocity curves", {30, -1}, false},
    {2, "GAIN", "Main volume", {40, -1}, false},
    {2, "DYN", "Dynamics", {26, 27, -1}, false},
    {2, "DIAP", "Diapason", {1, -1}, false},
};

FreezeFilterNode makeNode(const NodeRow& row) {
    FreezeFilterNode node;
    node.id = row.id;
    node.label = juce::String::fromUTF8(row.label);
    for (int code : row.codes) {
        if (code < 0) break;
        node.groups.setGroup(code);
    }
    return node;
}

// Walks the XML and the tree in step, matching elements to nodes by tag name at each level. An
// element without a match is skipped with everything below it, so text naming nodes this tree
// lacks still loads.
void applyElement(const juce::XmlElement& element, FreezeFilterNode& node) {
    for (const juce::XmlElement* child : element.getChildIterator()) {
        FreezeFilterNode* match = node.findChild(child->getTagName());
        if (match == nullptr) continue;
        // A matched element without "sel" unticks its node.
        match->selected = child->getBoolAttribute("sel", false);
        if (!match->children.empty()) applyElement(*child, *match);
    }
}

std::unique_ptr<juce::XmlElement> makeElement(const FreezeFilterNode& node) {
    // The id becomes the element's tag, so every id in the table has to be a valid XML name.
    QNDL_SPEC_ASSERT(kAssertSource, 165, juce::XmlElement::isValidXmlName(node.id));
    auto element = std::make_unique<juce::XmlElement>(node.id);
    element->setAttribute("sel", node.selected ? 1 : 0);
    // addChildElement takes ownership of the raw pointer, hence the release.
    for (const FreezeFilterNode& child : node.children) element->addChildElement(makeElement(child).release());
    return element;
}

// A ticked parent adds its own codes and does not stand for its children, so the walk goes on
// below it either way. Overlaps do no harm in a union: "REVERB" and "REVSW" both carry group 32,
// which is simply set once.
void addSelected(const FreezeFilterNode& node, ParamGroupMask& mask) {
    if (node.selected) mask.uniteWith(node.groups);
    for (const FreezeFilterNode& child : node.children) addSelected(child, mask);
}

// The preference "freeze" of the user's preferences file.
class PreferencesFreezeStore : public FreezePreferenceStore {
public:
    // Keeps a reference, so the preferences must outlive the store; the callers below make it a
    // local for one call.
    explicit PreferencesFreezeStore(Preferences& preferences) : preferences_(preferences) {}
    juce::String loadFreezeText() const override { return preferences_.getProperties().getValue(kPreferenceName); }
    void storeFreezeText(const juce::String& text) override {
        preferences_.getProperties().setValue(kPreferenceName, text);
    }

private:
    Preferences& preferences_;
};

}  // namespace

// The pointer leads into the children vector and is good only until that vector changes.
FreezeFilterNode* FreezeFilterNode::findChild(const juce::String& childId) {
    for (FreezeFilterNode& child : children)
        if (child.id == childId) return &child;
    return nullptr;
}

FreezeFilter::FreezeFilter() { buildTree(root_, true); }

FreezeFilter::~FreezeFilter() {
    root_.children.clear();
    guard_.check();
}

void FreezeFilter::buildTree(FreezeFilterNode& root, bool reduced) {
    // The path from the root to the row being placed, one node per depth.
    std::vector<FreezeFilterNode*> path;
    for (const NodeRow& row : kTree) {
        // Both rows skipped here are leaves. A skipped row with children would leave them to
        // attach to the previous node of its depth.
        if (reduced && row.fullFormOnly) continue;
        if (row.depth == 0) {
            // Replaces the whole node, so earlier children and ticks are gone.
            root = makeNode(row);
            root.groups.setGroup(group::kInstrumentIdentity, false);
            path.assign(1, &root);
            continue;
        }
        // Cuts the path back to the row's ancestors, leaving the parent last. After "DSND" (depth
        // 2) the path holds three nodes; "VOIC" (depth 1) cuts it to the root, is added there and
        // makes it two.
        path.resize(static_cast<std::size_t>(row.depth));
        FreezeFilterNode& parent = *path.back();
        parent.children.push_back(makeNode(row));
        // Taken after the push_back, which may move the siblings in memory. Pointers to those
        // siblings were dropped by the resize, and the vectors holding the ancestors do not grow
        // meanwhile, so the rest of the path stays valid.
        path.push_back(&parent.children.back());
    }
}

void FreezeFilter::clearSelection(FreezeFilterNode& node) {
    node.selected = false;
    for (FreezeFilterNode& child : node.children) clearSelection(child);
}

bool FreezeFilter::applySelectionXml(const juce::String& text) {
    const std::unique_ptr<juce::XmlElement> document = parseOutsideXmlText(text);
    if (document == nullptr) return false;
    // Nodes that the text does not mention keep the ticks they had.
    applyElement(*document, root_);
    return true;
}

juce::String FreezeFilter::selectionXml() const {
    return makeElement(root_)->toString(juce::XmlElement::TextFormat().singleLine());
}

void FreezeFilter::loadSelection(const FreezePreferenceStore& preferences) {
    const juce::String text = preferences.loadFreezeText();
    // Empty text counts as no stored selection and is handled before parsing, so it brings no
    // warning.
    if (text.isEmpty()) {
        clearSelection(root_);
        return;
    }
    if (!applySelectionXml(text)) {
        // A failed parse leaves the tree as it was, so the previous ticks have to be cleared here.
        clearSelection(root_);
        warningNotice("the preference \"%s\" is not readable XML; nothing is frozen", kPreferenceName);
    }
}

void FreezeFilter::saveSelection(FreezePreferenceStore& preferences) const {
    preferences.storeFreezeText(selectionXml());
}

void FreezeFilter::loadSelection(Preferences& preferences) {
    const PreferencesFreezeStore store(preferences);
    // The store's type selects the other overload, so this does not call itself.
    loadSelection(store);
}

void FreezeFilter::saveSelection(Preferences& preferences) const {
    PreferencesFreezeStore store(preferences);
    saveSelection(store);
}

void FreezeFilter::applyToMask(ParamGroupMask& mask) const {
    if (!enabled_) return;
    addSelected(root_, mask);
    // The removals must follow the union, which may have set these groups through a composite
    // code. They also clear groups that the caller had set beforehand; only a disabled filter
    // leaves those in place.
    mask.setGroup(group::kStrikePoint, false);
    mask.setGroup(44, false);  // Damper Position follows the instrument
}

}  // namespace qndl
