// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/programs_set.h"

#include "bas/archive.h"
#include "bas/mem_ustream.h"
#include "formats/preset/preset_archive.h"
#include "params/sync/all_user_params_record.h"
#include "tests/formats/preset_archive_bytes.h"

#include <gtest/gtest.h>

#include <set>

namespace qndl {
namespace {

using Bytes = std::vector<unsigned char>;

// Reads four bytes with the lowest first, so 48 38 12 00 gives 0x00123848. Each byte is widened
// before its shift, because a top byte of 0x80 or more would otherwise be shifted into the sign
// bit of an int. The caller must make sure that at + 3 is inside the vector.
uint32_t u32At(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The inverse of u32At: shifts of 0, 8, 16 and 24 append the lowest byte first, whatever the byte
// order of the machine.
void putU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// The preset is taken by value, so the serializer works on a copy and not on the caller's object.
// The error check is an EXPECT because gtest's ASSERT macros return without a value and can't be
// used in a function that returns one.
Bytes archiveOf(Preset p) {
    DynamicMemUStream stream;
    Archive ar(stream, false);
    serializePresetArchive(p, ar, true);
    EXPECT_EQ(ar.errorText(), "");
    return stream.bytes();
}

// A state chunk made by hand: the header with the given version and count,
// then one program chunk per preset.
Bytes stateOf(uint32_t version, uint32_t count, const std::vector<Preset>& presets) {
    // The body is built first because its length has to be written before it. In the finished
    // chunk the header takes bytes 0 to 15, the count is at 16, the first program's tag at 20, its
    // length at 24 and its archive at 28. The tests that damage single bytes depend on these
    // offsets. The count is written as given and not compared with the number of presets.
    Bytes body;
    putU32(body, count);
    for (const Preset& p : presets) {
        const Bytes a = archiveOf(p);
        putU32(body, kProgramChunkTag);
        putU32(body, static_cast<uint32_t>(a.size()));
        body.insert(body.end(), a.begin(), a.end());
    }
    Bytes b;
    putU32(b, kProgramsSetMagic);
    putU32(b, version);
    putU32(b, kProgramsChunkTag);
    putU32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// The default instrument is the one FakeProgramsLibrary knows, so such a preset survives a
// restore. A test for a missing instrument passes another name.
Preset named(const std::string& name, const std::string& instrument = "grandmodel") {
    Preset p = test::samplePreset();
    p.info.name = name;
    p.values.instrument.name = instrument;
    return p;
}

// A library held in memory. The pointers it hands out point into the presets vector, so they last
// only until that vector is changed. It answers hasInstrument from a set of names and has no
// instrument data to give.
class FakeProgramsLibrary : public IProgramsLibrary {
public:
    std::vector<const Preset*> presetsInOrder() const override {
        std::vector<const Preset*> out;
        for (const Preset& p : presets) out.push_back(&p);
        return out;
    }
    const Preset* firstPreset() const override { return presets.empty() ? nullptr : &presets.front(); }
    bool hasInstrument(const InstrumentId& id) const override { return instruments.count(id.name) != 0; }
    const InstrumentData* instrumentData(const InstrumentId&) const override { return nullptr; }
    // Both the bank and the name must match, and the first match in library order is returned.
    const Preset* findPreset(const std::string& bank, const std::string& name) const override {
        for (const Preset& p : presets)
            if (p.info.bank == bank && p.info.name == name) return &p;
        return nullptr;
    }
    // Leaves the values untouched and only notes the call, so a test can count how many programs
    // were completed.
    void applyReferencePreset(const std::string& referenceName, UserValues&) const override {
        references.push_back(referenceName);
    }

    std::vector<Preset> presets;
    std::set<std::string> instruments{"grandmodel"};
    // Mutable because applyReferencePreset is const in the interface and still has to record its
    // calls.
    mutable std::vector<std::string> references;
};

// Gives each test five library presets, Lib0 to Lib4, and a live preset named Live. The member
// order matters: live is declared before programs, so it exists when the set is built on it and is
// destroyed after it. The constructor body runs later still, so the set is created before Live is
// put in place.
class ProgramsSetTest : public ::testing::Test {
protected:
    ProgramsSetTest() {
        for (int i = 0; i < 5; ++i) {
            Preset p = named("Lib" + std::to_string(i));
            p.info.kind = PresetInfo::kBuiltInLibrary;
            p.info.order = i;
            library.presets.push_back(p);
        }
        setLive(named("Live"));
    }

    void setLive(const Preset& p) {
        // One lock covers both writes, so the information and the values change together under the
        // same two levels.
        AupLock lock(live, aup_level::kValues | aup_level::kPedals);
        live.presetInfo() = p.info;
        live.userValues() = p.values;
    }
    Preset liveNow() {
        AupLock lock(live, aup_level::kValues | aup_level::kPedals);
        // The returned preset is copied while the lock is still held, since the lock is released
        // only after the return value has been made.
        return {live.presetInfo(), live.userValues()};
    }
    // Reads the slots and not the live preset, so a change made with setLive does not appear here
    // until the set stores it.
    std::vector<std::string> slotNames() const {
        std::vector<std::string> out;
        for (int i = 0; i < ProgramsSet::kCount; ++i) out.push_back(programs.slot(i).info.name);
        return out;
    }

    Aup live;
    FakeProgramsLibrary library;
    ProgramsSet programs{live};
};

TEST_F(ProgramsSetTest, FreshSetAndFillFromLibrary) {
    for (int i = 0; i < ProgramsSet::kCount; ++i) {
        EXPECT_EQ(programs.slot(i).info.name, "Program" + std::to_string(i));
        EXPECT_EQ(programs.slot(i).info.kind, PresetInfo::kUser);
    }
    EXPECT_EQ(programs.currentProgram(), 0);

    programs.fillFromLibrary(&library);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(programs.slot(i).info.name, "Lib" + std::to_string(i));
    // The library has only five presets, so slots 5 to 31 are filled with the live one.
    for (int i = 5; i < ProgramsSet::kCount; ++i) EXPECT_EQ(programs.slot(i).info.name, "Live");
    // The live preset is not touched by the fill.
    EXPECT_EQ(liveNow().info.name, "Live");
}

TEST_F(ProgramsSetTest, RenameLimitsAndIndexes) {
    programs.fillFromLibrary(&library);
    struct Case {
        unsigned index;
        size_t bytes;
        bool taken;
    };
    // A name may have 1 to 100 bytes and an index runs from 0 to 31. The order matters: the third
    // case leaves slot 0 with 100 letters, which the checks after the loop rely on.
    const Case cases[] = {{0, 101, false}, {0, 0, false}, {0, 100, true}, {3, 1, true}, {32, 10, false}};
    for (const Case& c : cases) {
        const std::string name(c.bytes, 'n');
        // For index 32 this is the empty string, so the refused rename is compared with an empty
        // name both times.
        const std::string before = programs.getProgramName(c.index);
        EXPECT_EQ(programs.setProgramName(c.index, name), c.taken) << c.index << " " << c.bytes;
        EXPECT_EQ(programs.getProgramName(c.index), c.taken ? name : before) << c.index << " " << c.bytes;
    }
    // The current program's name is the live preset's; the slot takes it too.
    EXPECT_EQ(liveNow().info.name, std::string(100, 'n'));
    EXPECT_EQ(programs.slot(0).info.name, std::string(100, 'n'));
    EXPECT_EQ(programs.getProgramName(32), "");

    // A UTF-8 name goes out and comes back byte for byte.
    const std::string utf8 = "Fl\xC3\xBCgel \xE2\x99\xAA";
    ASSERT_TRUE(programs.setProgramName(7, utf8));
    Bytes state;
    ASSERT_EQ(programs.getState(-1, state), 0);
    ASSERT_TRUE(programs.setProgramName(7, "other"));
    ASSERT_EQ(programs.setState(-1, state), 0);
    EXPECT_EQ(programs.getProgramName(7), utf8);
}

TEST_F(ProgramsSetTest, StateLayoutAndRoundTrip) {
    programs.fillFromLibrary(&library);
    // Slot 4 becomes the live preset, and the edit below is made to the live copy alone. Once the
    // state has been taken, slot 4 is expected to hold 432 as well, so the saved chunk carries
    // edits that had not been stored by a program change.
    ASSERT_TRUE(programs.changeProgram(4));
    Preset edited = liveNow();
    edited.values.diapason = 432.0f;
    setLive(edited);

    Bytes state;
    ASSERT_EQ(programs.getState(-1, state), 0);
    // Three little-endian words: the magic 0xFE1398A0, the version 2 and the programs tag
    // 0x00123848.
    const Bytes head = {0xA0, 0x98, 0x13, 0xFE, 0x02, 0x00, 0x00, 0x00, 0x48, 0x38, 0x12, 0x00};
    ASSERT_GT(state.size(), 20u);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), state.begin()));
    // The length word counts what follows the 16-byte header, which includes the program count.
    EXPECT_EQ(u32At(state, 12), state.size() - 16);
    EXPECT_EQ(u32At(state, 16), 32u);
    // 20 + the sum of (8 + archive length), nothing after the last program.
    size_t at = 20;
    int chunks = 0;
    while (at + 8 <= state.size()) {
        ASSERT_EQ(u32At(state, at), kProgramChunkTag);
        ASSERT_EQ(u32At(state, at + 8), kPresetArchiveMagic);
        // Steps over the tag, the length word and the archive: a program with a 100-byte archive
        // would move the position on by 108.
        at += 8 + u32At(state, at + 4);
        ++chunks;
    }
    EXPECT_EQ(at, state.size());
    EXPECT_EQ(chunks, 32);

    const std::vector<std::string> before = slotNames();
    EXPECT_EQ(programs.slot(4).values.diapason, 432.0f);
    // Mess up the slots and the live preset, then restore.
    for (int i = 0; i < ProgramsSet::kCount; ++i) ASSERT_TRUE(programs.setProgramName(i, "x"));
    // Both the slots and the live preset now differ from the saved state. Program 4 is still
    // current, so the restore has to load slot 4 into the live preset, which gives Lib4 at 432.
    setLive(named("Elsewhere"));
    ASSERT_EQ(programs.setState(-1, state), 0);
    EXPECT_EQ(slotNames(), before);
    EXPECT_EQ(programs.currentProgram(), 4);
    EXPECT_EQ(liveNow().info.name, "Lib4");
    EXPECT_EQ(liveNow().values.diapason, 432.0f);
    // Read programs take their library information back.
    EXPECT_EQ(programs.slot(2).info.kind, PresetInfo::kBuiltInLibrary);
    EXPECT_EQ(programs.slot(2).info.order, 2);

    // One program's chunk is the slot's preset archive alone.
    Bytes one;
    ASSERT_EQ(programs.getState(4, one), 0);
    // The magic is at offset 0 here and not at 8, since a single program is saved without the tag
    // and length that precede it in a full state.
    EXPECT_EQ(u32At(one, 0), kPresetArchiveMagic);
    ASSERT_TRUE(programs.setProgramName(4, "renamed"));
    ASSERT_EQ(programs.setState(4, one), 0);
    EXPECT_EQ(programs.getProgramName(4), "Lib4");
}

TEST_F(ProgramsSetTest, BadIndexes) {
    Bytes out = {1, 2, 3};
    EXPECT_EQ(programs.getState(32, out), -1);
    EXPECT_EQ(out, Bytes({1, 2, 3}));
    // For getState and setState the index -1 means the whole set, so -2 is the first negative
    // index they refuse. changeProgram has no such meaning for -1 and refuses it.
    EXPECT_EQ(programs.getState(-2, out), -1);
    EXPECT_EQ(programs.setState(32, out), -1);
    EXPECT_EQ(programs.setState(-2, out), -1);
    EXPECT_FALSE(programs.changeProgram(32));
    EXPECT_FALSE(programs.changeProgram(-1));
    EXPECT_EQ(programs.currentProgram(), 0);
}

TEST_F(ProgramsSetTest, ProgramChangeKeepsEditsInTheirSlot) {
    programs.fillFromLibrary(&library);
    // The fill put Lib0 in slot 0 but left Live playing. This change first stores Live into slot 0
    // and then loads slot 5, so going back to program 0 brings up Live and not Lib0.
    ASSERT_TRUE(programs.changeProgram(5));
    Preset edited = liveNow();
    edited.values.diapason = 450.0f;
    setLive(edited);
    ASSERT_TRUE(programs.changeProgram(0));
    // Slot 0 took the live preset when program 5 was chosen, unedited.
    EXPECT_EQ(liveNow().info.name, "Live");
    EXPECT_EQ(liveNow().values.diapason, 441.0f);
    EXPECT_EQ(programs.slot(5).values.diapason, 450.0f);
    ASSERT_TRUE(programs.changeProgram(5));
    EXPECT_EQ(liveNow().values.diapason, 450.0f);
}

TEST_F(ProgramsSetTest, EmptyChunkReloadsTheCurrentProgram) {
    programs.fillFromLibrary(&library);
    setLive(named("Scribble"));
    const std::vector<std::string> before = slotNames();
    // An empty chunk counts as success and loads slot 0 over the live preset. Unlike a program
    // change, it does not store the live preset first, or Scribble would appear among the slot
    // names.
    EXPECT_EQ(programs.setState(-1, {}), 0);
    EXPECT_EQ(liveNow().info.name, "Lib0");
    EXPECT_EQ(slotNames(), before);
}

TEST_F(ProgramsSetTest, CountsFillSlotsFromZero) {
    programs.fillFromLibrary(&library);
    const std::vector<std::string> before = slotNames();
    // Three programs replace slots 0 to 2 and the other 29 keep their contents. Program 0 is
    // current, so the live preset becomes A.
    ASSERT_EQ(programs.setState(-1, stateOf(2, 3, {named("A"), named("B"), named("C")})), 0);
    std::vector<std::string> want = before;
    want[0] = "A", want[1] = "B", want[2] = "C";
    EXPECT_EQ(slotNames(), want);
    EXPECT_EQ(liveNow().info.name, "A");

    // A count of zero is valid and leaves the slot names as the previous restore set them.
    ASSERT_EQ(programs.setState(-1, stateOf(2, 0, {})), 0);
    EXPECT_EQ(slotNames(), want);
}

// Every chunk that does not read leaves the slots and the live preset as
// they were, and says why.
TEST_F(ProgramsSetTest, DamagedChunksChangeNothing) {
    programs.fillFromLibrary(&library);
    std::vector<Preset> many;
    for (int i = 0; i < 33; ++i) many.push_back(named("M" + std::to_string(i)));
    Bytes truncated = stateOf(2, 3, {named("A"), named("B"), named("C")});
    // The length words still describe the full data, so the last archive runs out ten bytes early.
    truncated.resize(truncated.size() - 10);
    Bytes badMagic = stateOf(2, 1, {named("A")});
    badMagic[0] = 0;
    Bytes badProgram = stateOf(2, 2, {named("A"), named("B")});
    // The first archive starts at 28: 16 bytes of header, 4 of count and 8 of tag and length. Its
    // length is the word at 24. Another 8 bytes of tag and length lead to the second archive,
    // hence 36 plus that length. The first program still reads, so this case shows that no slot is
    // written before the whole chunk has been read.
    badProgram[36 + u32At(badProgram, 24)] ^= 0xFF;  // the second archive's magic
    Bytes wrongTag = stateOf(2, 1, {named("A")});
    // Byte 20 is the lowest byte of the first program's tag, just after the count.
    wrongTag[20] = 0;

    struct Case {
        const char* what;
        Bytes bytes;
        std::string error;
    };
    const Case cases[] = {
        {"count above 32", stateOf(2, 33, many), "corrupt chunk 00123848"},
        {"version 3", stateOf(3, 1, {named("A")}), "Upgrade your version of Sonavire LUMO!"},
        {"version 1", stateOf(1, 1, {named("A")}), kProgramsFormatChangedText},
        {"wrong magic", badMagic, kNotAProgramsSetText},
        {"truncated", truncated, "invalid stream"},
        {"wrong program tag", wrongTag, "missing chunk 38563811"},
        {"damaged second program", badProgram, ""},
    };
    const std::vector<std::string> before = slotNames();
    // The live preset is made different from slot 0, so a failed restore that reloaded the current
    // program would be noticed.
    setLive(named("Playing"));
    for (const Case& c : cases) {
        EXPECT_EQ(programs.setState(-1, c.bytes), -1) << c.what;
        // An empty expected text means that the wording is not checked; the next check still
        // requires some error.
        if (!c.error.empty()) {
            EXPECT_EQ(programs.lastError(), c.error) << c.what;
        }
        EXPECT_FALSE(programs.lastError().empty()) << c.what;
        EXPECT_EQ(slotNames(), before) << c.what;
        EXPECT_EQ(liveNow().info.name, "Playing") << c.what;
    }
    // A one-program chunk that does not read changes nothing either.
    EXPECT_EQ(programs.setState(3, badMagic), -1);
    EXPECT_EQ(programs.slot(3).info.name, "Lib3");
}

TEST_F(ProgramsSetTest, MissingInstrumentBecomesTheFirstLibraryPreset) {
    programs.fillFromLibrary(&library);
    // The library does not know harpsichord, so the first program is replaced as a whole by the
    // first library preset, name included. The second uses a known instrument and is kept.
    ASSERT_EQ(programs.setState(-1, stateOf(2, 2, {named("Lost", "harpsichord"), named("Kept")})), 0);
    EXPECT_EQ(programs.slot(0).info.name, "Lib0");
    EXPECT_EQ(programs.slot(0).values.instrument.name, "grandmodel");
    EXPECT_EQ(programs.slot(1).info.name, "Kept");
    EXPECT_EQ(liveNow().info.name, "Lib0");
    // Every slot was completed from the library.
    EXPECT_EQ(library.references.size(), 32u);
}

}  // namespace
}  // namespace qndl
