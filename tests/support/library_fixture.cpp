// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/library_fixture.h"

#include "bas/user_folder_manager.h"
#include "formats/bundle_paths.h"
#include "formats/preset/fxp_file.h"
#include "presets/instrument_identity.h"
#include "tests/support/curves.h"
#include "tests/support/synthetic_instrument.h"
#include "tools/store_packer/resource_store_packer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>

namespace qndl::test {
namespace {

// Makes a 16-bit sine with a peak of at most 8000, well inside the int16 range. The seed sets the
// pitch, 0.02 * (seed + 1) radians a frame, so samples made with different small seeds can be told
// apart. With seed 1 the first frame is 8000 * sin(0.04), rounded to 320; counting from i + 1
// keeps it from being zero.
std::vector<int16_t> sound(int frames, int seed) {
    std::vector<int16_t> s;
    for (int i = 0; i < frames; ++i)
        s.push_back(static_cast<int16_t>(std::lround(8000.0 * std::sin(0.02 * (i + 1) * (seed + 1)))));
    return s;
}

// Builds a data file around a single instrument with an empty variant; all its presets carry that
// instrument's id. The instrument names a sample set, "<instrument>-set", but no set is stored
// here, so a caller that wants samples must add it.
BuiltInFileSpec oneInstrumentFile(const std::string& entry, const std::string& instrument, int32_t instrumentClass,
                                  const std::vector<std::string>& presets) {
    BuiltInFileSpec file{entry, {}};
    file.fileSpec.description = entry;
    file.fileSpec.build = "test";
    const InstrumentData data = libraryInstrument(instrument, "", instrumentClass);
    file.fileSpec.instruments.push_back({instrument, instrument + "-set", data});
    for (const std::string& name : presets) file.fileSpec.presets.push_back(presetOf(name, data));
    return file;
}

// Replaces a curve only when it is invalid, by a constant zero, so curves the synthetic instrument
// does set keep their shape.
void makeValid(InterpolatedData& curve) {
    if (!curve.isValid()) curve = constantCurve(0.0f);
}

// Curves the engine tests leave unset still have to be writable.
void makeCurvesValid(InstrumentData& d) {
    // The list holds pointers so that the assignment in makeValid reaches the members of d and not
    // copies. A curve added to InstrumentData has to be added here too if the synthetic instrument
    // leaves it unset.
    for (InterpolatedData* c : {&d.strikePointCurve, &d.hammerNoiseCurve, &d.unisonSpreadCurve, &d.unisonWidthCurve,
                                &d.directSoundCurve, &d.decayIncreaseCurve, &d.damperNoiseCurve, &d.member21,
                                &d.hammerHardnessCurve, &d.pickupSymmetryCurve, &d.pickupDistanceCurve, &d.volumeCurve,
                                &d.velocityCurve, &d.characterCurve, &d.characterBandwidthCurve,
                                &d.characterCentreFrequencyCurve, &d.member53, &d.lidCurve, &d.quadraticEffectCurve,
                                &d.noteStringCounts.curve1, &d.noteStringCounts.curve2, &d.noteStringCounts.curve3,
                                &d.instrumentExtras.damperPositionCurve, &d.instrumentExtras.releaseDampingCutoffCurve,
                                &d.instrumentExtras.releaseDampingScaleCurve, &d.instrumentExtras.pitchGlideAmountCurve,
                                &d.instrumentExtras.pitchGlideTimeCurve})
        makeValid(*c);
    for (auto* curves : {&d.quadraticEffectCurves, &d.curveSetBCurves, &d.curveSetACurves})
        for (InterpolatedData& c : *curves) makeValid(c);
    for (InterpolatedData& c : d.instrumentCurveSet.curves1to4) makeValid(c);
    for (InterpolatedData& c : d.instrumentCurveSet.curves5to8) makeValid(c);
    for (NoteProfile& p : d.noteProfiles) makeValid(p.spectrum);
}

}  // namespace

void makeFolders(const std::string& path) {
    // Creates the parents from the top down, since mkdir makes one level at a time: "/a/b" gives
    // "/", "/a" and, after the loop, "/a/b". Results are ignored because folders that already
    // exist make mkdir fail harmlessly.
    for (size_t at = 1; at != std::string::npos; at = path.find('/', at + 1)) ::mkdir(path.substr(0, at).c_str(), 0755);
    ::mkdir(path.c_str(), 0755);
}

// The synthetic instrument of the engine tests, whose data and values are
// complete and consistent.
const SyntheticInstrument& synthetic() {
    // Built on the first call and then shared by all callers, which take copies of its data and
    // values before changing them.
    static const SyntheticInstrument instrument;
    return instrument;
}

InstrumentData libraryInstrument(const std::string& name, const std::string& variant, int32_t instrumentClass) {
    InstrumentData d = synthetic().data;
    d.info.category = instrumentClass;
    d.info.name = name;
    d.info.variant = variant;
    d.info.displayName = name;
    d.info.displayVariant = variant;
    // Without attack keys the instrument asks for no per-note samples; tests that want some set
    // the keys afterwards, as sevenBuiltInFiles does with 21 and 30.
    d.attackSampleKeys.clear();
    makeCurvesValid(d);
    if (!(d.member64 > 0)) d.member64 = 1;
    return d;
}

UserValues valuesOf(const InstrumentData& instrument) {
    UserValues v = synthetic().param.userValues();
    // The id comes from info, so name, variant and class must be final before this call. All other
    // values are the same for every instrument.
    v.instrument = getId(instrument.info);
    return v;
}

DataFilePreset presetOf(const std::string& name, const InstrumentData& instrument) {
    return {name, "Maker", "", valuesOf(instrument)};
}

std::vector<BuiltInFileSpec> sevenBuiltInFiles() {
    std::vector<BuiltInFileSpec> files;
    BuiltInFileSpec grands{"builtin_presets_grands.dat", {}};
    grands.fileSpec.description = "grands";
    InstrumentData a = libraryInstrument("grand", "a", 0);
    a.attackSampleKeys = {21};
    const InstrumentData b = libraryInstrument("grand", "b", 0);
    grands.fileSpec.instruments.push_back({"grand a", "grand-set", a});
    // No set called "grand-b-set" is added to this file; only grand a has its samples stored.
    grands.fileSpec.instruments.push_back({"grand b", "grand-b-set", b});
    // "Soft Hal" is "Soft Hall" less its last letter and belongs to the other grand, which gives
    // tests two nearly equal names with different instruments.
    grands.fileSpec.presets = {presetOf("Concert Grand", a), presetOf("Soft Hall", a), presetOf("Soft Hal", b)};
    grands.fileSpec.blobs.push_back({"instr_pic/grand.png", {'P', 'N', 'G'}});
    DataFileSampleSet set;
    // Must equal the set name given with grand a above, and the per-note entry 21 must match its
    // attack key.
    set.name = "grand-set";
    set.perNote.push_back({21, 44100, 1, sound(200, 1), -1});
    // Seeds 2, 3 and 4 give the three fixed samples different waveforms, all different from the
    // per-note sample with seed 1.
    for (int k = 0; k < 3; ++k) set.fixed[static_cast<size_t>(k)] = {0, 44100, 1, sound(100, k + 2), -1};
    grands.fileSpec.sampleSets.push_back(std::move(set));
    files.push_back(std::move(grands));
    BuiltInFileSpec uprights = oneInstrumentFile("builtin_presets_uprights.dat", "upright", 7, {"Upright One", "Upright Two"});
    // Changing the keys after the presets were made is fine, because valuesOf reads only info from
    // the instrument.
    uprights.fileSpec.instruments[0].data.attackSampleKeys = {30};
    uprights.fileSpec.blobs.push_back({"about/uprights.txt", {'u'}});
    files.push_back(std::move(uprights));
    files.push_back(oneInstrumentFile("builtin_presets_electric.dat", "epiano", 8, {"Tines"}));
    files.push_back(oneInstrumentFile("builtin_presets_historic.dat", "fortepiano", 1, {"Vienna"}));
    files.push_back(oneInstrumentFile("builtin_presets_harpsichords.dat", "harpsichord", 3, {"Baroque"}));
    files.push_back(oneInstrumentFile("builtin_presets_percussion.dat", "vibes", 4, {"Mallets"}));
    files.push_back(oneInstrumentFile("builtin_presets_extras.dat", "celesta", 10, {"Bells"}));
    return files;
}

Bytes signedDataFile(const DataFileSpec& fileSpec) {
    Bytes file;
    std::string error;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used here. After
    // a failure the test goes on with whatever the writer left in the file.
    EXPECT_TRUE(writeSignedDataFile(fileSpec, testKeyPair(), file, error)) << error;
    return file;
}

// The scratch folder is declared before the three variables, so its path is ready when they are
// set and it is destroyed after them.
LibraryWorld::LibraryWorld(const std::vector<BuiltInFileSpec>& files, const std::vector<ResourceFile>& extraResources)
    : bundle_(kBundleFolderVariable, (dir.path() + "/bundle").c_str()),
      userData_("LUMO_USER_DATA_DIR", (dir.path() + "/user").c_str()),
      systemData_("LUMO_SYSTEM_DATA_DIR", (dir.path() + "/system").c_str()) {
    std::vector<ResourceFile> resources;
    for (const BuiltInFileSpec& file : files) resources.push_back({file.entryName, signedDataFile(file.fileSpec)});
    resources.insert(resources.end(), extraResources.begin(), extraResources.end());
    std::vector<unsigned char> store;
    std::string error;
    EXPECT_TRUE(packResourceStore(resources, store, error)) << error;
    const std::string folder = dir.path() + "/bundle/" + kBundleResourcesPath;
    // The folder has to exist before the store is written into it.
    makeFolders(folder);
    writeFileBytes(folder + "/presources.dat", store);
    PresetLibrarySetup setup;
    setup.builtInFiles.clear();
    // The library gets the same entry names, in the same order, as the files packed above;
    // clearing first drops any default names.
    for (const BuiltInFileSpec& file : files) setup.builtInFiles.push_back(file.entryName);
    setup.keys = {testKey()};
    PresetsManagerSharedData::setSetup(setup);
}

LibraryWorld::~LibraryWorld() {
    // Checked before the setup goes back to its default, since the setup is shared by the whole
    // process and a library still acquired would outlive this world's folders.
    EXPECT_FALSE(PresetsManagerSharedData::exists()) << "a test left the library acquired";
    PresetsManagerSharedData::setSetup(PresetLibrarySetup());
}

std::string LibraryWorld::presetsFolder(int root) const {
    UserFolderManager::acquire();
    // The path is copied into a string while the manager is held, so it stays valid after the
    // release.
    const std::string path = UserFolderManager::instance().getPresetsFolder(root).toString(true);
    UserFolderManager::release();
    return path;
}

std::string LibraryWorld::addonsFolder(int root) const {
    UserFolderManager::acquire();
    const std::string path = UserFolderManager::instance().getAddonsFolder(root).toString(true);
    UserFolderManager::release();
    return path;
}

std::string LibraryWorld::writeFxp(const std::string& relative, const std::string& name,
                                   const InstrumentData& instrument, int root) const {
    Preset preset;
    preset.info.name = name;
    preset.values = valuesOf(instrument);
    const std::string path = presetsFolder(root) + "/" + relative;
    std::string error;
    // Success is judged by the error text alone, and the path is returned even when saving failed.
    // The preset's name is independent of the file name in relative.
    saveFxp(preset, path, error);
    EXPECT_TRUE(error.empty()) << error;
    return path;
}

}  // namespace qndl::test
