// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/formats/instrument_record_bytes.h"

namespace qndl::test {

// ---- sample ----

InstrumentSubModel makeSampleSubModel(float base) {
    // Nearly every field depends on base or has a value of its own, so two sub-models made with
    // different bases cannot be mistaken for each other: scalar1 is 100.1 for base 100 and 200.1
    // for base 200.
    InstrumentSubModel m;
    // The third list is deliberately uneven, so losing or reordering it would change the curve.
    m.curve1 = makeCurve({20, 60, 100}, {base, base + 1, base + 2}, {3, 1, 2});
    m.scalar1 = base + 0.1f;
    m.scalar2 = base + 0.2f;
    m.scalar3 = base + 0.3f;
    m.scalar4 = base + 0.4f;
    m.scalar5 = base + 0.5f;
    m.scalar6 = base + 0.6f;
    // Neighbouring vectors differ in length or content, so reading one in place of another shows
    // up in the comparison.
    m.vector1 = {base, 0.5f, 1.5f};
    m.vector2 = {21, 40, 88};
    m.integer1 = 1;
    m.vector3 = {base + 3};
    m.vector4 = {base + 4, 4.5f};
    m.vector5 = {base + 5};
    m.vector6 = {base + 6, 6.5f, 6.75f};
    m.curve2 = makeCurve({0, 1}, {2.0f, base});
    m.curve3 = vectorCurve({0.1f, 0.2f, base});
    m.curve4 = vectorCurve({0.3f, base, 0.4f});
    // Nine values over three keys make three values per key; a reader that assumed one value per
    // key would go wrong here.
    m.curve5 = makeCurve({0, 0.5f, 1}, {1, 0, 0.3f, 1, 0.5f, 0.3f, 1, 1, base});
    m.curve6 = vectorCurve({base, 0.01f, 0.02f});
    m.curve7 = vectorCurve({0.5f, 0.6f, base});
    m.integer2 = 2;
    m.vector7 = {1, 0, 1, 1};
    m.scalar7 = base + 7;
    m.scalar8 = base + 8;
    m.scalar9 = base + 9;
    m.vector8 = {-3, 4};
    m.integer3 = 0;
    return m;
}

InstrumentData makeSampleInstrument() {
    InstrumentData d;
    InstrumentInfo& i = d.info;
    i.category = 7;
    i.name = "testgrand";
    i.variant = "bright";
    i.shortName = "TG";
    i.displayName = "Test Grand";
    i.displayVariant = "Bright";
    i.version = "2.5";
    i.extraText1 = "first";
    i.description = "A grand of our own.";
    // Written only from info version 2 on, see infoBytes.
    i.picture = "instr_pic/test.png";
    i.extraText2 = "second";
    d.modelMode = 2;
    d.sampleRate = 44100;
    // The value is raised before it is stored, so the first field gets 2.25, the second 3.25 and
    // the last of the 36 gets 37.25. Quarters are exact in a float, so the exact comparison later
    // on is fair.
    float next = 1.25f;  // every scalar gets its own value
    for (float* f : {&d.referenceFrequency,
                     &d.tuningPartial,
                     &d.attackGainVelocityWeight,
                     &d.decayVelocityFactor,
                     &d.amplitudeNorm,
                     &d.filterFactor,
                     &d.unisonDetuneVelocityFactor,
                     &d.secondShelfCorner,
                     &d.phantomFrequencyLimit,
                     &d.cutoffFactor,
                     &d.maxModeFrequency,
                     &d.softPedalAttackGain,
                     &d.pickupNonlinearityScale,
                     &d.lowPassFactor,
                     &d.releaseSoundExtra,
                     &d.dynamicsRatio,
                     &d.releaseSoundFrequencyScale,
                     &d.randomDetuneAmount,
                     &d.inharmonicityLowGain,
                     &d.member61,
                     &d.inharmonicityLowRate,
                     &d.inharmonicityCentreNote,
                     &d.member64,
                     &d.inharmonicityHighGain,
                     &d.inharmonicityHighRate,
                     &d.restrikeFadeDepth,
                     &d.restrikeInfluence,
                     &d.releaseSoundTime,
                     &d.slowModeDecayRatio,
                     &d.couplingRandomDepth,
                     &d.keyReleaseNoiseLevel,
                     &d.detuneExponent,
                     &d.member93,
                     &d.member94,
                     &d.member97,
                     &d.restrikeTime})
        *f = (next += 1.0f);
    d.strikePointCurve = makeCurve({21, 108}, {0.12f, 0.1f});
    d.strikePointWeights = {0.5f, 2.5f, 1.5f};
    d.hammerNoiseCurve = makeCurve({30, 60, 90}, {1, 2, 3}, {2, 1, 3});
    d.unisonSpreadCurve = constantCurve(0.25f);
    d.unisonWidthCurve = constantCurve(17);
    d.directSoundCurve = makeCurve({18}, {18.5f});
    d.decayIncreaseCurve = constantCurve(19);
    d.damperNoiseCurve = makeCurve({1, 2}, {20, 20.5f});
    d.member21 = constantCurve(21);
    // Ten values over two keys, that is five per key.
    d.hammerHardnessCurve = makeCurve({21, 108}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    d.noteProfiles = {NoteProfile{40.0f, makeCurve({0, 1, 2}, {0, -3, -6})}, NoteProfile{80.0f, constantCurve(-1)}};
    d.quadraticEffectCurves[0] = vectorCurve({0.1f, 0.2f, 0.3f});
    // Six values over two keys give three per key, while the curve before it is made from a plain
    // vector; the pair covers both ways of building one.
    d.quadraticEffectCurves[1] = makeCurve({21, 108}, {1, 2, 3, 4, 5, 6});
    d.curveSetBValues = {27, 27.5f};
    d.curveSetBCurves[0] = constantCurve(28);
    d.curveSetBCurves[1] = vectorCurve({29, 29.5f});
    d.curveSetAValues = {30};
    d.curveSetACurves[0] = constantCurve(31);
    d.curveSetACurves[1] = makeCurve({0, 10}, {32, 32.5f});
    d.pickupSymmetryCurve = constantCurve(33);
    d.pickupDistanceCurve = makeCurve({21, 64, 108}, {34, 34.5f, 35});
    d.volumeCurve = makeCurve({21, 60, 108}, {-3, 0, -6}, {5, 6, 7});
    d.noteRange = {21, 108};
    d.resonanceWidths = {0.44f, 0.45f};
    d.resonanceFrequencies = {0.9f, 0.8f};
    d.velocityCurve = makeCurve({0, 127}, {0, 1});
    d.resonanceGainsDb = {47};
    d.softPedalPartialLevels = {48, 48.5f};
    // Left empty on purpose, so that a vector of length zero is written and read between filled
    // ones.
    d.hammerSlopeFloorKeys = {};
    d.characterCurve = constantCurve(50);
    d.characterBandwidthCurve = constantCurve(51);
    d.characterCentreFrequencyCurve = makeCurve({-1, 1}, {52, 53});
    d.member53 = makeCurve({-6, 0, 4}, {9.9f, 6.2f, 3.5f});
    d.complexCoefficient = {0.7f, -0.3f};
    d.fadeInSoft = {56, 56.5f};
    d.fadeInKeys = {57, -57};
    d.fadeInHard = {58};
    d.inharmonicityCentsTable = {67, 67.5f};
    d.member68 = {68};
    d.lidCurve = constantCurve(70);
    d.sectionNotes = {21, 40, 70};
    d.dampingDurationTable = {7.5f, 3.25f};
    // The empty middle entry checks that each inner vector carries its own length and that an
    // empty one still keeps its place.
    d.partialSpectra = {{76}, {}, {76.5f, 77}};
    d.partialRatios = {{77.25f}};
    d.envelopeLevels = {78};
    d.envelopeSlopes = {79, 79.5f};
    d.hammerNoiseTable = {80, 80.5f};
    d.hammerSlopeFloorDb = {81};
    d.noteResonanceSections = {0.1f, 0.2f, 0.3f};
    d.cutoffSections = {1000, 2000, 3000};
    d.unisonDetuneSections = {0.5f};
    d.impedanceSections = {1, 2, 3};
    d.qFactorSections = {10, 20, 30};
    d.attackSampleKeys = {87, 88};
    d.member88 = 88;
    d.nonlinearityPair = {0.89f, 8.9f};
    d.resonanceDecayFactors = {95, 95.5f};
    d.quadraticEffectCurve = makeCurve({21, 108}, {2, 1.5f});
    d.member98 = 98;
    d.micDistanceShelf = {99};
    d.tremoloPhases = {100, 100.5f};
    d.volumeOffsetsDb = {102};
    d.inharmonicityTable = {1e-4f, 2e-4f};
    d.referenceFrequencies = {440, 466.16f};
    d.sevenValueBlock = {1, 2, 3, 4, 5, 6, 7.5f};
    NoteStringCounts& s = d.noteStringCounts;
    // One count per key for 128 keys. The two exceptions, at 0 and 40, make a shifted table
    // visible, which equal counts would hide.
    s.stringCounts.assign(128, 3);
    s.stringCounts[0] = 1;
    s.stringCounts[40] = 2;
    s.curve1 = constantCurve(0.9f);
    s.curve2 = makeCurve({21, 108}, {5, 1});
    s.scalar1 = 0.11f;
    s.scalar2 = 0.22f;
    s.curve3 = makeCurve({21, 108}, {0.3f, 0.4f});
    s.useScalar3 = 1;
    s.scalar3 = 0.33f;
    InstrumentCurveSet& c = d.instrumentCurveSet;
    c.a = 107.5f;
    c.b = -107.5f;
    // The constants run from 1 to 4 in the first group, and the second group starts its value
    // pairs at 5, 6, 7 and 8, so each of the eight curves differs from the others.
    for (int k = 0; k < 4; ++k) {
        c.curves1to4[k] = constantCurve(1.0f + k);
        c.curves5to8[k] = makeCurve({0, 1}, {5.0f + k, 6.0f + k});
    }
    // The surface needs one curve for each key, here two of each; curveSetBytes writes the two
    // counts separately, so they must be kept equal by hand.
    c.surface.keys = {0, 64};
    c.surface.curves = {constantCurve(0.5f), makeCurve({0, 1}, {1, 2})};
    c.vector1 = {107};
    c.vector2 = {};
    InstrumentExtras& e = d.instrumentExtras;
    // Starts far above the instrument's own scalars, so a value that strays between the two
    // records is easy to recognise. The 15 fields get 201 to 215: member1 is 201 and
    // lastDamperNote is 215.
    float x = 200;
    for (float* f :
         {&e.member1, &e.resonanceUpperFrequency, &e.resonanceGainNorm, &e.pedalNoiseTime, &e.duplexThresholdFrequency,
          &e.duplexFrequencyFactor, &e.duplexDecayFactor, &e.duplexInputGain, &e.reverbEarlyGain, &e.reverbSpreadBase,
          &e.reverbTimeExponent, &e.pedalSmoothingTime, &e.muteFactor, &e.tremoloShape, &e.lastDamperNote})
        *f = (x += 1.0f);
    e.resonancePartials = {1, 2, 3};
    e.pedalNoiseLevels = {5.5f};
    e.damperPositionCurve = makeCurve({21, 90}, {1, 0.5f});
    e.releaseDampingCutoffCurve = constantCurve(12000);
    e.releaseDampingScaleCurve = constantCurve(1.3f);
    e.sympatheticKeys = {15};
    e.sympatheticValues = {16, 16.5f};
    e.reverbEarlyReflectionsFirst = {18};
    e.reverbEarlyReflectionsSecond = {19, 19.5f};
    e.reverbLevelConstant = 20;
    e.reverbCombDelaysFirst = {22};
    e.reverbCombDelaysSecond = {23, 23.5f};
    // The same curve that a version 7 record gets when the three-string note is 50.
    e.pitchGlideAmountCurve = makeCurve({21, 49, 50}, {1.58f, 1.02f, 0});
    e.pitchGlideTimeCurve = constantCurve(27);
    e.feltNoiseShelfGainCurve = constantCurve(-6.5f);
    e.feltNoiseShelfCornerCurve = makeCurve({0, 1}, {29, 30});
    e.releaseTimePolynomial = {25, 75, 1, 900};
    e.feltNoiseKneeCurve = constantCurve(31);
    e.directSplitCurve = constantCurve(32);
    e.releasePitchRatioCurve = constantCurve(33);
    e.micPathNotes = {21, 60, 108};
    e.micPathFirst = {1, 2, 3};
    e.micPathSecond = {4, 5, 6};
    MicRendererSettings& m = d.micRendererSettings;
    m.values = {1.5f, 2.5f, 3.5f, 4.5f};
    // One of the four tables is empty, so its length has to be stored even when there is no data.
    m.tables = {std::vector<float>{1}, std::vector<float>{2, 2.5f}, std::vector<float>{}, std::vector<float>{4}};
    m.integerSetting = 9;
    m.value = 10.5f;
    m.extraTables = {std::vector<float>{11}, std::vector<float>{12, 12.5f}};
    // Two entries with bases far apart show whether the list keeps its order.
    d.subModels = {makeSampleSubModel(100), makeSampleSubModel(200)};
    d.headFilterSettings = {41, 1.5f, 6.5f, 2500, 0.2f, 0.5f};
    d.stereoPositions = {std::vector<float>{-1, 0, 1}, std::vector<float>{1, 0, 1}};
    d.monoPosition = {0, 0.5f, 1};
    // Listed by index here; outputProcessorBytes writes them in another order.
    d.outputProcessorSettings.fields = {9, 310, -21, 0.2f, 0.3f, 410, 2410, 13};
    return d;
}

// ---- comparison ----

#define QNDL_SAME(field) EXPECT_TRUE(expected.field == actual.field) << #field

namespace {

// The macro refers to variables called expected and actual, so the parameters must keep these
// names. It uses EXPECT, so all differing fields are reported and not just the first; the message
// names the field but not which sub-model it belongs to.
void expectSameSubModel(const InstrumentSubModel& expected, const InstrumentSubModel& actual) {
    QNDL_SAME(curve1); QNDL_SAME(scalar1); QNDL_SAME(scalar2); QNDL_SAME(scalar3); QNDL_SAME(scalar4);
    QNDL_SAME(scalar5); QNDL_SAME(scalar6); QNDL_SAME(vector1); QNDL_SAME(vector2); QNDL_SAME(integer1);
    QNDL_SAME(vector3); QNDL_SAME(vector4); QNDL_SAME(vector5); QNDL_SAME(vector6); QNDL_SAME(curve2);
    QNDL_SAME(curve3); QNDL_SAME(curve4); QNDL_SAME(curve5); QNDL_SAME(curve6); QNDL_SAME(curve7);
    QNDL_SAME(integer2); QNDL_SAME(vector7); QNDL_SAME(scalar7); QNDL_SAME(scalar8); QNDL_SAME(scalar9);
    QNDL_SAME(vector8); QNDL_SAME(integer3);
}

}  // namespace

// Compares field by field with exact equality, floats included, because a value that went through
// the bytes unchanged has to come back bit for bit. A new field of InstrumentData needs a line
// here, or a reader that loses it would go unnoticed.
void expectSameInstrument(const InstrumentData& expected, const InstrumentData& actual) {
    QNDL_SAME(info.category); QNDL_SAME(info.name); QNDL_SAME(info.variant); QNDL_SAME(info.shortName);
    QNDL_SAME(info.displayName); QNDL_SAME(info.displayVariant); QNDL_SAME(info.version);
    QNDL_SAME(info.extraText1); QNDL_SAME(info.description); QNDL_SAME(info.picture); QNDL_SAME(info.extraText2);
    QNDL_SAME(modelMode);
    QNDL_SAME(sampleRate);
    QNDL_SAME(referenceFrequency);
    QNDL_SAME(tuningPartial);
    QNDL_SAME(attackGainVelocityWeight);
    QNDL_SAME(decayVelocityFactor);
    QNDL_SAME(amplitudeNorm);
    QNDL_SAME(filterFactor);
    QNDL_SAME(unisonDetuneVelocityFactor);
    QNDL_SAME(strikePointCurve);
    QNDL_SAME(strikePointWeights);
    QNDL_SAME(hammerNoiseCurve);
    QNDL_SAME(unisonSpreadCurve);
    QNDL_SAME(secondShelfCorner);
    QNDL_SAME(unisonWidthCurve);
    QNDL_SAME(directSoundCurve);
    QNDL_SAME(decayIncreaseCurve);
    QNDL_SAME(damperNoiseCurve);
    QNDL_SAME(member21);
    QNDL_SAME(hammerHardnessCurve);
    QNDL_SAME(noteProfiles);
    QNDL_SAME(phantomFrequencyLimit);
    QNDL_SAME(quadraticEffectCurves);
    QNDL_SAME(curveSetBValues); QNDL_SAME(curveSetBCurves); QNDL_SAME(curveSetAValues); QNDL_SAME(curveSetACurves);
    QNDL_SAME(pickupSymmetryCurve);
    QNDL_SAME(pickupDistanceCurve);
    QNDL_SAME(cutoffFactor);
    QNDL_SAME(maxModeFrequency);
    QNDL_SAME(softPedalAttackGain);
    QNDL_SAME(pickupNonlinearityScale);
    QNDL_SAME(volumeCurve);
    QNDL_SAME(lowPassFactor);
    QNDL_SAME(releaseSoundExtra);
    QNDL_SAME(dynamicsRatio);
    QNDL_SAME(noteRange);
    QNDL_SAME(resonanceWidths);
    QNDL_SAME(resonanceFrequencies);
    QNDL_SAME(velocityCurve);
    QNDL_SAME(resonanceGainsDb);
    QNDL_SAME(softPedalPartialLevels);
    QNDL_SAME(hammerSlopeFloorKeys);
    QNDL_SAME(characterCurve);
    QNDL_SAME(characterBandwidthCurve); QNDL_SAME(characterCentreFrequencyCurve); QNDL_SAME(member53);
    QNDL_SAME(complexCoefficient);
    QNDL_SAME(releaseSoundFrequencyScale);
    QNDL_SAME(fadeInSoft);
    QNDL_SAME(fadeInKeys);
    QNDL_SAME(fadeInHard);
    QNDL_SAME(randomDetuneAmount);
    QNDL_SAME(inharmonicityLowGain);
    QNDL_SAME(member61);
    QNDL_SAME(inharmonicityLowRate);
    QNDL_SAME(inharmonicityCentreNote);
    QNDL_SAME(member64);
    QNDL_SAME(inharmonicityHighGain);
    QNDL_SAME(inharmonicityHighRate);
    QNDL_SAME(inharmonicityCentsTable);
    QNDL_SAME(member68);
    QNDL_SAME(restrikeFadeDepth);
    QNDL_SAME(lidCurve);
    QNDL_SAME(restrikeInfluence);
    QNDL_SAME(releaseSoundTime);
    QNDL_SAME(slowModeDecayRatio);
    QNDL_SAME(sectionNotes);
    QNDL_SAME(dampingDurationTable);
    QNDL_SAME(partialSpectra);
    QNDL_SAME(partialRatios);
    QNDL_SAME(envelopeLevels);
    QNDL_SAME(envelopeSlopes);
    QNDL_SAME(hammerNoiseTable);
    QNDL_SAME(hammerSlopeFloorDb);
    QNDL_SAME(noteResonanceSections);
    QNDL_SAME(cutoffSections);
    QNDL_SAME(unisonDetuneSections); QNDL_SAME(impedanceSections); QNDL_SAME(qFactorSections);
    QNDL_SAME(attackSampleKeys);
    QNDL_SAME(member88);
    QNDL_SAME(nonlinearityPair);
    QNDL_SAME(couplingRandomDepth);
    QNDL_SAME(keyReleaseNoiseLevel);
    QNDL_SAME(detuneExponent);
    QNDL_SAME(member93);
    QNDL_SAME(member94);
    QNDL_SAME(resonanceDecayFactors);
    QNDL_SAME(quadraticEffectCurve);
    QNDL_SAME(member97);
    QNDL_SAME(member98);
    QNDL_SAME(micDistanceShelf);
    QNDL_SAME(tremoloPhases);
    QNDL_SAME(restrikeTime);
    QNDL_SAME(volumeOffsetsDb);
    QNDL_SAME(inharmonicityTable); QNDL_SAME(referenceFrequencies); QNDL_SAME(sevenValueBlock);
    QNDL_SAME(noteStringCounts.stringCounts); QNDL_SAME(noteStringCounts.curve1);
    QNDL_SAME(noteStringCounts.curve2); QNDL_SAME(noteStringCounts.scalar1); QNDL_SAME(noteStringCounts.scalar2);
    QNDL_SAME(noteStringCounts.curve3); QNDL_SAME(noteStringCounts.useScalar3);
    QNDL_SAME(noteStringCounts.scalar3);
    QNDL_SAME(instrumentCurveSet.a); QNDL_SAME(instrumentCurveSet.b); QNDL_SAME(instrumentCurveSet.curves1to4);
    QNDL_SAME(instrumentCurveSet.curves5to8); QNDL_SAME(instrumentCurveSet.surface);
    QNDL_SAME(instrumentCurveSet.vector1); QNDL_SAME(instrumentCurveSet.vector2);
    // Taken under other names first: inside the block below, a reference called expected that was
    // initialised from expected would refer to itself.
    const InstrumentExtras& ee = expected.instrumentExtras;
    const InstrumentExtras& ae = actual.instrumentExtras;
    {
        // Shadows the parameters on purpose, so that the macro can name the extras' fields
        // directly and its messages stay short.
        const InstrumentExtras& expected = ee;
        const InstrumentExtras& actual = ae;
        QNDL_SAME(member1);
        QNDL_SAME(resonancePartials);
        QNDL_SAME(resonanceUpperFrequency);
        QNDL_SAME(resonanceGainNorm);
        QNDL_SAME(pedalNoiseLevels);
        QNDL_SAME(pedalNoiseTime);
        QNDL_SAME(duplexThresholdFrequency);
        QNDL_SAME(duplexFrequencyFactor);
        QNDL_SAME(duplexDecayFactor);
        QNDL_SAME(duplexInputGain);
        QNDL_SAME(damperPositionCurve);
        QNDL_SAME(releaseDampingCutoffCurve);
        QNDL_SAME(releaseDampingScaleCurve);
        QNDL_SAME(reverbEarlyGain);
        QNDL_SAME(sympatheticKeys);
        QNDL_SAME(sympatheticValues);
        QNDL_SAME(reverbSpreadBase);
        QNDL_SAME(reverbEarlyReflectionsFirst);
        QNDL_SAME(reverbEarlyReflectionsSecond);
        QNDL_SAME(reverbLevelConstant);
        QNDL_SAME(reverbTimeExponent);
        QNDL_SAME(reverbCombDelaysFirst);
        QNDL_SAME(reverbCombDelaysSecond);
        QNDL_SAME(pedalSmoothingTime);
        QNDL_SAME(muteFactor);
        QNDL_SAME(pitchGlideAmountCurve);
        QNDL_SAME(pitchGlideTimeCurve);
        QNDL_SAME(feltNoiseShelfGainCurve);
        QNDL_SAME(feltNoiseShelfCornerCurve);
        QNDL_SAME(releaseTimePolynomial);
        QNDL_SAME(feltNoiseKneeCurve);
        QNDL_SAME(directSplitCurve);
        QNDL_SAME(releasePitchRatioCurve);
        QNDL_SAME(tremoloShape);
        QNDL_SAME(lastDamperNote);
        QNDL_SAME(micPathNotes);
        QNDL_SAME(micPathFirst);
        QNDL_SAME(micPathSecond);
    }
    QNDL_SAME(micRendererSettings.values); QNDL_SAME(micRendererSettings.tables);
    QNDL_SAME(micRendererSettings.integerSetting); QNDL_SAME(micRendererSettings.value);
    QNDL_SAME(micRendererSettings.extraTables);
    // Indexing the shorter list would run past its end, so a difference in size leaves the
    // function here; the head filter, position and output processor fields are then not compared.
    ASSERT_EQ(expected.subModels.size(), actual.subModels.size());
    for (size_t i = 0; i < expected.subModels.size(); ++i) expectSameSubModel(expected.subModels[i], actual.subModels[i]);
    QNDL_SAME(headFilterSettings.headAngle); QNDL_SAME(headFilterSettings.levelDb);
    QNDL_SAME(headFilterSettings.geometryValue); QNDL_SAME(headFilterSettings.cornerFrequency);
    QNDL_SAME(headFilterSettings.keptValue); QNDL_SAME(headFilterSettings.angleWarp);
    QNDL_SAME(stereoPositions); QNDL_SAME(monoPosition); QNDL_SAME(outputProcessorSettings.fields);
}

#undef QNDL_SAME

// ---- layouts ----

namespace {

// Wraps one value as a record, since the field writer takes bytes and not numbers.
RecordBytes f(float v) { return RecordBytes().f32(v); }
RecordBytes i(int32_t v) { return RecordBytes().i32(v); }

// Writes the bare values with no count in front, for runs of scalars that the reader takes one by
// one. A vector with a stored length goes through fvec instead.
RecordBytes floats(std::initializer_list<float> values) {
    RecordBytes b;
    for (float v : values) b.f32(v);
    return b;
}

// Takes pointers because an initializer_list of curves would copy each of them. Like floats, it
// writes no count.
RecordBytes curves(std::initializer_list<const InterpolatedData*> list) {
    RecordBytes b;
    for (const InterpolatedData* c : list) b.append(curveBytes(*c));
    return b;
}

// Writes the number of vectors and then each one through fvec. An empty outer list is thus just
// the count 0.
RecordBytes vectorList(const std::vector<std::vector<float>>& list) {
    RecordBytes b;
    b.u32(static_cast<uint32_t>(list.size()));
    for (const auto& v : list) b.append(fvec(v));
    return b;
}

}  // namespace

RecordBytes infoBytes(const InstrumentInfo& info, uint32_t version) {
    RecordBytes b;
    // The order on disk is not that of the struct: extraText2 comes third, straight after the
    // variant, and the reader must follow suit. All these fields are texts, so a wrong order would
    // not fail but put texts in the wrong places.
    b.u32(version).i32(info.category);
    for (const std::string* t : {&info.name, &info.variant, &info.extraText2, &info.shortName, &info.displayName,
                                 &info.displayVariant, &info.version, &info.extraText1, &info.description})
        b.append(str(*t));
    // Info version 1 ends before the picture, so nothing may be written for it there.
    if (version >= 2) b.append(str(info.picture));
    return b;
}

RecordBytes noteStringCountsBytes(const NoteStringCounts& c) {
    RecordBytes b;
    // The block carries its own version, 4, apart from that of the instrument around it. The count
    // table comes first, and the two single scalars stand between the second and the third curve.
    b.u32(4).append(ivec(c.stringCounts)).append(curves({&c.curve1, &c.curve2}));
    b.append(floats({c.scalar1, c.scalar2})).append(curveBytes(c.curve3));
    // The flag goes before the value it belongs to, and the value is written even when the flag is
    // 0, so the length of the block does not depend on it.
    return b.i32(c.useScalar3).f32(c.scalar3);
}

RecordBytes curveSetBytes(const InstrumentCurveSet& s) {
    RecordBytes b;
    // After version 4 and the two scalars come the first four curves with no count, since their
    // number is fixed.
    b.u32(4).f32(s.a).f32(s.b);
    for (const auto& c : s.curves1to4) b.append(curveBytes(c));
    // The surface sits between the two groups of curves and has a version of its own, 1. Its keys
    // go out as a vector with a length, then the curves follow a count of their own.
    b.u32(1).append(fvec(s.surface.keys)).u32(static_cast<uint32_t>(s.surface.curves.size()));
    for (const auto& c : s.surface.curves) b.append(curveBytes(c));
    for (const auto& c : s.curves5to8) b.append(curveBytes(c));
    return b.append(fvec(s.vector1)).append(fvec(s.vector2));
}

RecordBytes extrasBytes(const InstrumentExtras& e, uint32_t version, const Overrides& o) {
    // Puts each field under a name, so that a test can replace the bytes of one field and leave
    // the rest alone, as the version 8 test does with "m1". Fields grouped under one name are
    // replaced together, so an override has to supply bytes for the whole group.
    FieldWriter w(o);
    // The last damper note and the three microphone path vectors stand in front of member1,
    // although their numbers are higher. The order of these calls is the order in the file.
    w.put("version", RecordBytes().u32(version)).put("m35", f(e.lastDamperNote));
    w.put("m36", fvec(e.micPathNotes)).put("m37", fvec(e.micPathFirst)).put("m38", fvec(e.micPathSecond));
    w.put("m1", f(e.member1))
        .put("m2", ivec(e.resonancePartials))
        .put("m3", floats({e.resonanceUpperFrequency, e.resonanceGainNorm}));
    w.put("m5", fvec(e.pedalNoiseLevels));
    w.put("m6", floats({e.pedalNoiseTime, e.duplexThresholdFrequency, e.duplexFrequencyFactor, e.duplexDecayFactor,
                        e.duplexInputGain}));
    w.put("m11", curves({&e.damperPositionCurve, &e.releaseDampingCutoffCurve, &e.releaseDampingScaleCurve}));
    w.put("m14", f(e.reverbEarlyGain))
        .put("m15", ivec(e.sympatheticKeys))
        .put("m16", fvec(e.sympatheticValues))
        .put("m17", f(e.reverbSpreadBase));
    w.put("m18", fvec(e.reverbEarlyReflectionsFirst))
        .put("m19", fvec(e.reverbEarlyReflectionsSecond))
        .put("m20", i(e.reverbLevelConstant))
        .put("m21", f(e.reverbTimeExponent));
    w.put("m22", fvec(e.reverbCombDelaysFirst))
        .put("m23", fvec(e.reverbCombDelaysSecond))
        .put("m24", floats({e.pedalSmoothingTime, e.muteFactor}));
    w.put("m26", curves({&e.pitchGlideAmountCurve, &e.pitchGlideTimeCurve, &e.feltNoiseShelfGainCurve,
                         &e.feltNoiseShelfCornerCurve}));
    w.put("m30", fvec(e.releaseTimePolynomial))
        .put("m31", curves({&e.feltNoiseKneeCurve, &e.directSplitCurve, &e.releasePitchRatioCurve}));
    // Stands at the very end, so a version 8 record is the version 9 one with its last four bytes
    // gone and another version number. Layouts 0 to 7 are different and come from oldExtrasBytes.
    if (version >= 9) w.put("m34", f(e.tremoloShape));
    return w.out;
}

RecordBytes micRendererBytes(const MicRendererSettings& m) {
    RecordBytes b;
    // The four values are listed by index, with no count in front.
    b.u32(1).append(floats({m.values[0], m.values[1], m.values[2], m.values[3]}));
    // The number of tables is not stored, only the length of each one. The reader has to know how
    // many come before the integer and how many after the float.
    for (const auto& t : m.tables) b.append(fvec(t));
    b.i32(m.integerSetting).f32(m.value);
    for (const auto& t : m.extraTables) b.append(fvec(t));
    return b;
}

RecordBytes subModelBytes(const InstrumentSubModel& m, const Overrides& o) {
    FieldWriter w(o);
    // vector2 is written straight after the first curve and before the scalars, ahead of vector1;
    // following the numbers in the names would misplace both.
    w.put("version", RecordBytes().u32(3)).put("curve1", curveBytes(m.curve1)).put("vector2", fvec(m.vector2));
    w.put("scalars", floats({m.scalar1, m.scalar2, m.scalar3, m.scalar4, m.scalar5, m.scalar6}));
    w.put("vector1", fvec(m.vector1)).put("integer1", i(m.integer1)).put("curve2", curveBytes(m.curve2));
    // The four vectors form one field for overrides, so a replacement must contain all four, each
    // with its length.
    w.put("vectors", fvec(m.vector3).append(fvec(m.vector4)).append(fvec(m.vector5)).append(fvec(m.vector6)));
    w.put("curves", curves({&m.curve3, &m.curve4})).put("curve5", curveBytes(m.curve5));
    w.put("curve6", curves({&m.curve6, &m.curve7})).put("integer2", i(m.integer2)).put("vector7", fvec(m.vector7));
    // The closing group mixes floats, a vector and an integer in the order of the record.
    // Splitting it would change nothing in the bytes, just what a test can override.
    w.put("end", floats({m.scalar7, m.scalar8, m.scalar9}).append(fvec(m.vector8)).i32(m.integer3));
    return w.out;
}

RecordBytes subModelListBytes(const std::vector<InstrumentSubModel>& list) {
    RecordBytes b;
    // The list has version 1 and a count, and each entry then repeats a version of its own, 3. The
    // old layout stores a single sub-model without this wrapper.
    b.u32(1).u32(static_cast<uint32_t>(list.size()));
    for (const auto& m : list) b.append(subModelBytes(m));
    return b;
}

RecordBytes headFilterBytes(const HeadFilterSettings& h) {
    // Six floats follow the version, in the order the sample lists them.
    return RecordBytes().u32(1).append(
        floats({h.headAngle, h.levelDb, h.geometryValue, h.cornerFrequency, h.keptValue, h.angleWarp}));
}

RecordBytes outputProcessorBytes(const OutputProcessorSettings& s) {
    const auto& v = s.fields;
    // The last field is written between the fifth and the sixth. For the sample the floats after
    // the version are 9, 310, -21, 0.2, 0.3, 13, 410, 2410, so a reader that filled the fields in
    // plain order would put 13 at index 5.
    return RecordBytes().u32(1).append(floats({v[0], v[1], v[2], v[3], v[4], v[7], v[5], v[6]}));
}

RecordBytes noteProfilesBytes(const ProfilData& list) {
    RecordBytes b;
    // A version and a count come first; each profile is then its key as a float followed by its
    // curve.
    b.u32(1).u32(static_cast<uint32_t>(list.size()));
    for (const auto& p : list) b.f32(p.noteKey).append(curveBytes(p.spectrum));
    return b;
}

RecordBytes currentLayoutBytes(const InstrumentData& x, uint32_t v, const Overrides& o) {
    // Writes the instrument in file order, which often departs from the numbers in the field
    // names. Each version condition here has its counterpart in withVersionDefaults: a field that
    // is not written for a version must get its default there, or the comparison would expect a
    // value the file never held.
    FieldWriter w(o);
    w.put("version", RecordBytes().u32(v)).put("info", infoBytes(x.info)).put("m3", i(x.modelMode));
    w.put("m4", floats({x.sampleRate, x.referenceFrequency, x.tuningPartial, x.attackGainVelocityWeight,
                        x.decayVelocityFactor}));
    // The note range and the two resonance vectors come before the "m9" group.
    w.put("m43", ivec(x.noteRange)).put("m44", fvec(x.resonanceWidths)).put("m45", fvec(x.resonanceFrequencies));
    // Within the group the order is amplitude, unison detune, random detune and filter factor;
    // v2LayoutBytes writes its group in the same order as 9, 11, 59, 10.
    w.put("m9", floats({x.amplitudeNorm, x.unisonDetuneVelocityFactor, x.randomDetuneAmount, x.filterFactor}));
    if (v >= 11) w.put("m12", curveBytes(x.strikePointCurve)).put("m13", fvec(x.strikePointWeights));
    w.put("m14", curveBytes(x.hammerNoiseCurve));
    if (v >= 9) w.put("m15", curveBytes(x.unisonSpreadCurve));
    if (v >= 10) w.put("m16", f(x.secondShelfCorner));
    w.put("m17",
          curves({&x.unisonWidthCurve, &x.directSoundCurve, &x.decayIncreaseCurve, &x.damperNoiseCurve, &x.member21}));
    w.put("m22", curveBytes(x.hammerHardnessCurve)).put("m23", noteProfilesBytes(x.noteProfiles));
    w.put("m24", f(x.phantomFrequencyLimit)).put("m25", curveBytes(x.quadraticEffectCurves[0]));
    w.put("m26", curveBytes(x.quadraticEffectCurves[1])).put("m27", fvec(x.curveSetBValues));
    w.put("m28", curves({&x.curveSetBCurves[0], &x.curveSetBCurves[1]})).put("m30", fvec(x.curveSetAValues));
    w.put("m31", curves({&x.curveSetACurves[0], &x.curveSetACurves[1], &x.pickupSymmetryCurve}));
    // The cutoff factor goes before the pickup distance curve, which exists only from version 11
    // on.
    w.put("m35", f(x.cutoffFactor));
    if (v >= 11) w.put("m34", curveBytes(x.pickupDistanceCurve));
    w.put("m36", floats({x.maxModeFrequency, x.softPedalAttackGain, x.pickupNonlinearityScale}))
        .put("m39", curveBytes(x.volumeCurve));
    // Up to version 10 a second curve follows the volume curve. withVersionDefaults leaves
    // volumeCurve alone for these versions, so the extra curve must be read past without effect;
    // its odd values would show if it replaced the real one.
    if (v <= 10) w.put("m39+", curveBytes(makeCurve({1, 2, 3}, {9, 8, 7}, {3, 2, 1})));
    w.put("m40", floats({x.lowPassFactor, x.releaseSoundExtra})).put("m46", curveBytes(x.velocityCurve));
    if (v >= 11) w.put("m42", f(x.dynamicsRatio));
    w.put("m47", fvec(x.resonanceGainsDb).append(fvec(x.softPedalPartialLevels)).append(fvec(x.hammerSlopeFloorKeys)));
    w.put("m50", curves({&x.characterCurve, &x.characterBandwidthCurve, &x.characterCentreFrequencyCurve}));
    w.put("m53", curveBytes(x.member53));
    w.put("m54", floats({x.complexCoefficient[0], x.complexCoefficient[1]}))
        .put("m55", f(x.releaseSoundFrequencyScale));
    w.put("m56", fvec(x.fadeInSoft)).put("m57", ivec(x.fadeInKeys)).put("m58", fvec(x.fadeInHard));
    w.put("m60", floats({x.inharmonicityLowGain, x.member61, x.inharmonicityLowRate, x.inharmonicityCentreNote}));
    // Two vectors come ahead of member64, which has the lower number; the old layout keeps this
    // order too.
    w.put("m67", fvec(x.inharmonicityCentsTable).append(fvec(x.member68))).put("m64", f(x.member64));
    w.put("m65", floats({x.inharmonicityHighGain, x.inharmonicityHighRate}))
        .put("m69", f(x.restrikeFadeDepth))
        .put("m70", curveBytes(x.lidCurve));
    w.put("m71", f(x.restrikeInfluence)).put("m72", f(x.releaseSoundTime)).put("m73", f(x.slowModeDecayRatio));
    // The block has its own version, 1 here and 0 in the old layout, followed by exactly seven
    // floats without a count.
    w.put("m105", RecordBytes().u32(1).append(floats({x.sevenValueBlock[0], x.sevenValueBlock[1],
                                                      x.sevenValueBlock[2], x.sevenValueBlock[3],
                                                      x.sevenValueBlock[4], x.sevenValueBlock[5],
                                                      x.sevenValueBlock[6]})));
    // From here to the head filter the nested records keep the same versions whatever v is; the
    // instrument's version governs its own fields only.
    w.put("m106", noteStringCountsBytes(x.noteStringCounts)).put("m107", curveSetBytes(x.instrumentCurveSet));
    w.put("m108", extrasBytes(x.instrumentExtras)).put("m109", micRendererBytes(x.micRendererSettings));
    w.put("m110", subModelListBytes(x.subModels)).put("m111", headFilterBytes(x.headFilterSettings));
    // Three vectors under one name: the two stereo ones and then the mono one, each with its
    // length.
    w.put("m112", fvec(x.stereoPositions[0]).append(fvec(x.stereoPositions[1])).append(fvec(x.monoPosition)));
    // Added in version 12 in the middle of the record, right after the positions, so a reader that
    // missed it would misread everything behind it.
    if (v >= 12) w.put("m115", outputProcessorBytes(x.outputProcessorSettings));
    // The lower field numbers resume only now, after the nested records.
    w.put("m74", ivec(x.sectionNotes)).put("m75", fvec(x.dampingDurationTable));
    w.put("m76", vectorList(x.partialSpectra).append(vectorList(x.partialRatios)));
    w.put("m78", fvec(x.envelopeLevels)
                     .append(fvec(x.envelopeSlopes))
                     .append(fvec(x.hammerNoiseTable))
                     .append(fvec(x.hammerSlopeFloorDb)));
    w.put("m82", fvec(x.noteResonanceSections)).put("m83", fvec(x.cutoffSections));
    w.put("m84", fvec(x.unisonDetuneSections)).put("m85", fvec(x.impedanceSections));
    w.put("m86", fvec(x.qFactorSections)).put("m87", ivec(x.attackSampleKeys)).put("m88", i(x.member88));
    w.put("m89", fvec(x.nonlinearityPair));
    w.put("m90", floats({x.couplingRandomDepth, x.keyReleaseNoiseLevel, x.detuneExponent, x.member93, x.member94}));
    // The quadratic curve goes before the resonance decay factors, which are stored from version
    // 11 on.
    w.put("m96", curveBytes(x.quadraticEffectCurve));
    if (v >= 11) w.put("m95", fvec(x.resonanceDecayFactors));
    w.put("m97", f(x.member97))
        .put("m98", i(x.member98))
        .put("m99", fvec(x.micDistanceShelf).append(fvec(x.tremoloPhases)));
    w.put("m101", f(x.restrikeTime)).put("m102", fvec(x.volumeOffsetsDb)).put("m103", fvec(x.inharmonicityTable));
    // The last field of the record, present from version 9. Without it the record just ends after
    // the inharmonicity table.
    if (v >= 9) w.put("m104", fvec(x.referenceFrequencies));
    return w.out;
}

InstrumentData withVersionDefaults(const InstrumentData& x, uint32_t v) {
    // Works on a copy and overwrites only what the given version does not store, so the result is
    // what a correct reader returns for currentLayoutBytes(x, v). The conditions add up: version 9
    // gets the defaults of the blocks for 12, 11 and 10 but keeps its stored unison spread curve.
    InstrumentData d(x);
    // In index order, so the 12 belongs to the field that is written sixth. The old layout's test
    // expects the same 12 at index 7.
    if (v < 12) d.outputProcessorSettings.fields = {8, 300, -20, 0.1f, 0.1f, 400, 2400, 12};
    // Five fields came with version 11; each pairs with one of the "v >= 11" conditions in
    // currentLayoutBytes.
    if (v < 11) {
        d.strikePointCurve = constantCurve(0.125f);
        d.strikePointWeights = {0.4f, 2.0f, 1.0f};
        d.pickupDistanceCurve = constantCurve(1.0f);
        d.dynamicsRatio = 3.0f;
        d.resonanceDecayFactors = {1.0f, 1.0f};
    }
    if (v < 10) d.secondShelfCorner = 4500.0f;
    if (v < 9) d.unisonSpreadCurve = constantCurve(0.0f);  // the frequency table is checked by the test
    return d;
}

}  // namespace qndl::test

namespace qndl::test {

RecordBytes oldStringCountsBytes(uint32_t version, int32_t firstTwo, int32_t firstThree) {
    RecordBytes b;
    // Two limits take the place of the table with one count per key: the first key with two
    // strings and the first with three. The two vectors behind them hold filler.
    b.u32(version).i32(firstTwo).i32(firstThree).append(ivec({1, 2})).append(fvec({3}));
    b.f32(0.5f).f32(0.25f).f32(0.75f).f32(0.125f).i32(1);
    // Version 2 adds one float after the flag; below that the block ends with the flag.
    if (version >= 2) b.f32(0.8f);
    return b;
}

RecordBytes oldExtrasBytes(uint32_t v, const Overrides& o) {
    FieldWriter w(o);
    // A 9 marks most of the values a reader has to pass over, so a 9 turning up in a result means
    // that the reading slipped. Values it keeps are different numbers.
    w.put("version", RecordBytes().u32(v)).put("m35", f(88));
    // Version 7 stores the microphone path vectors directly. The versions before it hold the same
    // data as entries of longer lists, with more skipped fields around them.
    if (v == 7) {
        w.put("tables", fvec({21, 60, 108}).append(fvec({1, 2, 3})).append(fvec({4, 5, 6})));
    } else {
        RecordBytes skipped = fvec({9}).append(fvec({})).append(fvec({9, 9}));
        // Versions 4 to 6 have one more vector to skip at this point.
        if (v >= 4) skipped.append(fvec({9}));
        w.put("skipped", skipped);
        RecordBytes lists;
        // Two sets are stored, and the reader is expected to take the second: the key lists are
        // empty and 21, 60, 108. The vector lists below pair up in the same way, with an empty
        // vector and a 7 as first entries, so that picking the wrong set would show.
        lists.u32(2).append(ivec({})).append(ivec({21, 60, 108}));
        lists.append(vectorList({{}, {1, 2, 3}})).append(vectorList({{7}, {4, 5, 6}}));
        w.put("lists", lists);
        // Includes an outer list with no entries, which is nothing but a count of 0.
        w.put("skipped2", vectorList({{1}}).append(vectorList({})).f32(9));
    }
    w.put("skipped3", i(9).append(floats({9, 9})).append(ivec({9})));
    // Below version 6 the field is absent and the reader has to give member1 its default of 15.
    if (v >= 6) w.put("m1", f(12));
    // Just the middle value is kept; it becomes the constant damper position curve of 0.75.
    w.put("damper", floats({9, 0.75f, 9}));
    // Stored from version 5 on. Of the vector and two floats only the 8000 survives, as the
    // damping cutoff; earlier versions get 10000.
    if (v >= 5) w.put("m12", fvec({9}).append(floats({8000, 9})));
    w.put("skipped4", floats({9, 9, 9}));
    w.put("mic", f(14).append(ivec({15})).append(fvec({16})).append(f(17)).append(fvec({18})).append(fvec({19})));
    w.put("mic2", i(20).append(f(21)).append(fvec({22})).append(fvec({23})).append(f(24)));
    if (v >= 2) w.put("m25", f(25));
    w.put("P", f(2));
    // Three floats that exist in versions 3 to 6 and are gone again in 7, so both limits of the
    // condition matter.
    if (v >= 3 && v <= 6) w.put("skipped5", floats({9, 9, 9}));
    RecordBytes tail = fvec({9}).append(fvec({}));
    // A count followed by two floats for its single entry. A reader that took the count as a
    // number of floats would stop one float short and lose its place.
    tail.u32(1).f32(1).f32(-1);  // a list of one complex value
    tail.append(fvec({})).append(fvec({9})).u32(0);
    w.put("tail", tail);
    return w.out;
}

RecordBytes v2LayoutBytes(uint32_t v, const Overrides& o) {
    // Supplies the nested records that this layout shares with the current one: the curve set, the
    // microphone renderer and the sub-model. The plain fields are written as literals, mostly the
    // field's own number.
    const InstrumentData sample = makeSampleInstrument();
    FieldWriter w(o);
    w.put("version", RecordBytes().u32(v)).put("m4", floats({4, 5, 6, 7, 8}));
    // Three forms of one field: a lone frequency up to version 1, a key range with frequencies in
    // version 2, and range, widths and frequencies from version 3 on. The widths go before the
    // frequencies, so 2, 3 are the widths and 4, 6 the frequencies.
    if (v <= 1)
        w.put("range", f(1.5f));
    else if (v == 2)
        w.put("range", ivec({21, 108}).append(fvec({4, 6, 8})));
    else
        w.put("range", ivec({24, 100}).append(fvec({2, 3})).append(fvec({4, 6})));
    // The 59 in third place is the random detune amount, and the 10 behind it is the filter
    // factor.
    w.put("m9", floats({9, 11, 59, 10}));
    // Two values each, the length that makes the reader append the first value once more.
    w.put("a", fvec({1, 2})).put("b", fvec({5, 6}));
    if (v >= 5) w.put("m36", f(36));
    w.put("m37", floats({37, 38}));
    // Volume is stored as integer keys and float values side by side, not as a curve record; the
    // reader has to join the two into one.
    w.put("volume", ivec({21, 108}).append(fvec({-1, -2})));
    w.put("m47", fvec({47}).append(fvec({})).append(fvec({49})));
    // Three scalars where the current layout has three curves. Each has to become a constant
    // curve, as the test checks for the 51.
    w.put("character", floats({50, 51, 52}));
    if (v >= 3) w.put("m53", fvec({-1, 1}).append(fvec({5, 6})));
    w.put("m54", floats({0.5f, -0.5f}).append(f(55)).append(fvec({56})).append(ivec({57})).append(fvec({58})));
    w.put("m60", floats({60, 61, 62, 63}));
    if (v >= 4) w.put("m67", fvec({67}).append(fvec({68})));
    // The 999 belongs to a float that is no longer kept, and no field of the result should hold
    // it.
    w.put("m64", f(64)).put("m65", floats({65, 66})).put("skip1", f(999));
    // Only version 7 stores the fade depth and the lid curve; the others must come out as 6 and a
    // constant 0.
    if (v == 7) w.put("m69", f(69).append(curveBytes(constantCurve(70))));
    w.put("skip2", fvec({1, 2})).put("m71", f(71)).put("m72", f(72)).put("m73", f(73));
    w.put("m105", RecordBytes().u32(0).append(floats({1, 2, 3, 4, 5, 6, 7})));
    // The 45 ends up as the archive note that the extras record right behind it needs, so the two
    // have to stay in this order.
    w.put("m106", oldStringCountsBytes(2, 30, 45)).put("m107", curveSetBytes(sample.instrumentCurveSet));
    // The extras keep layout 7 for every v; their older layouts are tested on their own.
    w.put("m108", oldExtrasBytes(7)).put("m109", micRendererBytes(sample.micRendererSettings));
    // A single sub-model with neither list version nor count. Versions 0 and 1 store none.
    if (v >= 2) w.put("m110", subModelBytes(sample.subModels[0]));
    // One list of vectors only, where the current layout has two, so partialRatios has to come out
    // empty.
    w.put("m74", ivec({21, 60})).put("m75", fvec({75})).put("m76", vectorList({{76}}));
    w.put("m78", fvec({78}).append(fvec({79})).append(fvec({80})).append(fvec({81})));
    w.put("m82", fvec({0.1f, 0.2f})).put("m83", fvec({1, 2})).put("m84", fvec({}));
    w.put("m85", fvec({3, 4})).put("m86", fvec({5, 6})).put("m87", ivec({87})).put("m88", i(88));
    w.put("m89", fvec({0.5f, 1.5f})).put("m90", floats({90, 91, 92, 93, 94}));
    // Again plain keys and values instead of a curve record, from version 3 on; before that the
    // reader takes 2 and 1 as defaults.
    if (v >= 3) w.put("m96", fvec({21, 108}).append(fvec({3, 2})));
    // The record ends here without reference frequencies, yet the test expects 46 of them, so the
    // reader has to fill that table itself.
    w.put("m102", fvec({102})).put("m103", fvec({1e-4f}));
    return w.out;
}

}  // namespace qndl::test
