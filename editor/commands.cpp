// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/commands.h"

#include "bas/notices.h"
#include "presets/outside_xml.h"

namespace qndl {
namespace {

// Defines the editor's commands and their default keys, and stores the user's own key choices. One
// constant table holds the texts and keys; lookup by id, the shorter list and the JUCE command
// descriptions all build on it. Custom keys travel as XML through a preferences set, and loading
// falls back to leaving the mappings alone when nothing usable is stored.
constexpr int kCommand = juce::ModifierKeys::commandModifier;
constexpr int kShift = juce::ModifierKeys::shiftModifier;
constexpr int kOption = juce::ModifierKeys::altModifier;

constexpr const char* kPresets = "Preset Management";
constexpr const char* kInterface = "Interface";

// Row order must follow the command ids, because lookup uses the id as an index. A key may repeat
// if its modifiers differ: A appears plain, with option, and with command and shift.
constexpr std::array<CommandRow, kCommandCount> kRows = {{
    {kCmdNextPreset, "Next preset", "Open next preset", kPresets, 'N', 0, true},
    {kCmdPreviousPreset, "Previous preset", "Open the previous preset", kPresets, 'P', 0, true},
    {kCmdNextInstrument, "Next instrument", "Open next instrument", kPresets, 'N', kCommand, true},
    {kCmdPreviousInstrument, "Previous instrument", "Open the previous instrument", kPresets, 'P', kCommand, true},
    {kCmdSavePreset, "Save preset", "Save preset", kPresets, 'T', kCommand, true},
    {kCmdSavePresetAs, "Save preset as..", "Save preset as..", kPresets, 'T', kCommand | kShift, true},
    {kCmdPresetManager, "Preset manager", "Toggle preset manager", kInterface, 'L', 0, true},
    {kCmdMicrophones, "Microphones", "Toggle microphones window", kInterface, 'O', 0, false},
    {kCmdParameterFreeze, "Parameter Freeze", "Toggle parameter freeze window", kInterface, 'F', kCommand, true},
    {kCmdVirtualKeyboard, "Virtual keyboard", "Toggle virtual keyboard", kInterface, 'K', 0, true},
    {kCmdNoteEdit, "Note Edit", "Show Note Edit window", kInterface, 'A', 0, false},
    {kCmdNoteEditNext, "Note Edit next", "Note Edit the next parameter", kInterface, 'Z', kOption, false},
    {kCmdNoteEditPrevious, "Note Edit previous", "Note Edit the previous parameter", kInterface, 'A', kOption, false},
    {kCmdUndo, "Undo", "Undo last changes", kPresets, 'Z', kCommand, true},
    {kCmdRedo, "Redo", "Redo last changes", kPresets, 'Z', kCommand | kShift, true},
    {kCmdABSwitch, "A/B switch", "Switch between preset A and B", kPresets, 'C', 0, true},
    {kCmdABCopy, "A/B copy", "Copy preset A to B", kPresets, '=', 0, true},
    {kCmdRandomize, "Randomize parameters", "Randomize parameters", kPresets, 'R', 0, false},
    {kCmdAbout, "About", "About Sonavire LUMO", kInterface, 'A', kCommand | kShift, true},
}};

// These are exactly the rows whose last field is true, though in another order: About comes before
// the A/B pair. Changing one place calls for the same change in the other.
constexpr std::array<int, 14> kListed = {kCmdNextPreset,      kCmdPreviousPreset, kCmdNextInstrument,
                                         kCmdPreviousInstrument, kCmdSavePreset, kCmdSavePresetAs,
                                         kCmdPresetManager,   kCmdParameterFreeze, kCmdVirtualKeyboard,
                                         kCmdUndo,            kCmdRedo,           kCmdAbout,
                                         kCmdABSwitch,        kCmdABCopy};

}  // namespace

const CommandRow* findCommandRow(int id) {
    // The first id maps to row 0; an id outside the range gives null instead of reading past the
    // table.
    if (id < kFirstCommandId || id > kLastCommandId) return nullptr;
    return &kRows[static_cast<std::size_t>(id - kFirstCommandId)];
}

const std::array<int, 14>& listedCommandIds() { return kListed; }

void describeCommand(const CommandRow& row, juce::ApplicationCommandInfo& info) {
    info.setInfo(row.shortName, row.description, row.category, 0);
    // Zero modifiers register the bare key, so N alone and command with N stay separate shortcuts.
    info.addDefaultKeypress(row.keyCode, juce::ModifierKeys(row.modifiers));
}

bool loadKeyMappings(juce::KeyPressMappingSet& mappings, const juce::PropertySet& preferences) {
    const juce::String text = preferences.getValue(kKeyMappingsPreference);
    // Nothing stored is an ordinary case, so it returns false without a notice.
    if (text.isEmpty()) return false;
    const std::unique_ptr<juce::XmlElement> xml = parseOutsideXmlText(text);
    // Text that does not parse and XML with another root tag are treated alike, before the
    // mappings are touched.
    if (xml == nullptr || !xml->hasTagName("KEYMAPPINGS")) {
        warningNotice("the stored key mappings are not readable; the default keys apply");
        return false;
    }
    // The saved XML holds differences from the defaults, so the defaults have to be the starting
    // point.
    mappings.resetToDefaultMappings();
    return mappings.restoreFromXml(*xml);
}

void saveKeyMappings(const juce::KeyPressMappingSet& mappings, juce::PropertySet& preferences) {
    // True asks for only the differences from the default keys. If no XML is produced, the stored
    // preference stays as it was.
    if (const std::unique_ptr<juce::XmlElement> xml = mappings.createXml(true))
        preferences.setValue(kKeyMappingsPreference, xml.get());
}

}  // namespace qndl
