// SPDX-License-Identifier: GPL-3.0-or-later
#include "params/records/instrument_data.h"

#include "params/records/preset_info.h"

#include <gtest/gtest.h>

namespace qndl {
namespace {

TEST(InstrumentData, NewRecordIsEmptyWithLiveGuards) {
    InstrumentData d;
    EXPECT_TRUE(d.guardsIntact());
    EXPECT_EQ(d.firstGuard.value(), 0xabcdef98u);
    EXPECT_EQ(d.lastGuard.value(), 0x92ccddaau);
    // The curve's dimension is still unset. Such a curve does not pass isValid until a setter
    // fills it.
    EXPECT_EQ(d.strikePointCurve.dimension, -1);
    EXPECT_TRUE(d.strikePointCurve.values.empty());
    EXPECT_TRUE(d.subModels.empty());
    EXPECT_EQ(d.info.name, "??");

    // The copy needs working guards of its own, because both records check theirs when they are
    // destroyed at the end of the test.
    const InstrumentData copy(d);
    EXPECT_TRUE(copy.guardsIntact());
}

TEST(InstrumentData, ResetSubModelsGivesOneDefaultBoard) {
    // Starts with three entries to show that the reset drops what was there and does not add to
    // it.
    std::vector<InstrumentSubModel> list(3);
    InstrumentData::resetSubModels(list);
    ASSERT_EQ(list.size(), 1u);
    const InstrumentSubModel& m = list[0];
    EXPECT_EQ(m.curve5.dimension, 3);
    EXPECT_EQ(m.curve5.keys, (std::vector<float>{0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(m.curve2.dimension, 1);
    EXPECT_EQ(m.vector1.size(), 3u);
    EXPECT_GT(m.scalar5, 0.0f);
    for (const InterpolatedData* c : {&m.curve1, &m.curve2, &m.curve3, &m.curve4, &m.curve5, &m.curve6, &m.curve7})
        EXPECT_TRUE(c->isValid());
}

TEST(InstrumentDataDeath, GuardsAreCheckedAtDestruction) {
    // The record is made with new so that its destructor runs inside the tested statement. The
    // message gives the expected guard value and then the value found, which tells the two guards
    // apart.
    EXPECT_DEATH(
        {
            auto* d = new InstrumentData;
            d->lastGuard.overwrite(7);
            delete d;
        },
        "corrupted 92ccddaa:00000007");
    EXPECT_DEATH(
        {
            auto* d = new InstrumentData;
            d->firstGuard.overwrite(9);
            delete d;
        },
        "corrupted abcdef98:00000009");
}

TEST(InstrumentRecords, ResetsAndDefaults) {
    InstrumentInfo info;
    info.category = 5;
    info.name = "Clav";
    info.picture = "instr_pic/x.png";
    info.extraText2 = "kept";
    info.reset();
    EXPECT_EQ(info.category, 0);
    EXPECT_EQ(info.name, "??");
    EXPECT_EQ(info.version, "1.0");
    EXPECT_TRUE(info.picture.empty());
    EXPECT_EQ(info.extraText2, "kept");

    InstrumentId id{"n", "v", "label"};
    // The label is not part of the clearing, so an id whose name and variant are empty can still
    // carry one.
    id.clearNameAndVariant();
    EXPECT_TRUE(id.name.empty());
    EXPECT_TRUE(id.variant.empty());
    EXPECT_EQ(id.label, "label");

    OutputProcessorSettings out;
    out.setDefaults();
    EXPECT_EQ(out.fields[7], 12.0f);
    HeadFilterSettings head;
    head.setDefaults();
    EXPECT_EQ(head.cornerFrequency, 2400.0f);

    PresetInfo p;
    // The mapping name has no field of its own: it is stored in extraText, so writing either one
    // changes the other.
    p.setMidiMappingName("Live set");
    EXPECT_EQ(p.extraText, "Live set");
    EXPECT_EQ(p.midiMappingName(), "Live set");
}

}  // namespace
}  // namespace qndl
