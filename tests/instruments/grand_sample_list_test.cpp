// SPDX-License-Identifier: GPL-3.0-or-later
// The list of recordings the concert grand names (the sample tool makes
// exactly those) agrees with the instrument data: one kind-0 attack
// recording per key of attackSampleKeys, the three fixed samples once each,
// mono where the voice plays one channel and stereo for the pedal noises.
#include "tools/instrument_builder/grand/grand_instrument.h"
#include "tools/instrument_builder/shared/mode_levels.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

namespace qndl {
namespace {

struct ListedSample {
    int kind = -1, index = -1, rate = 0, channels = 0;
    double seconds = 0.0;
};

std::vector<ListedSample> readSampleList() {
    std::ifstream in(std::string(LUMO_SOURCE_DIR) + "/resources/instruments/grand/samples.txt");
    EXPECT_TRUE(in.good());
    std::vector<ListedSample> list;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        ListedSample s;
        fields >> s.kind >> s.index >> s.rate >> s.channels >> s.seconds;
        std::string what;
        std::getline(fields, what);
        EXPECT_FALSE(fields.fail() && what.empty()) << line;
        EXPECT_FALSE(what.empty()) << line;
        list.push_back(s);
    }
    return list;
}

TEST(GrandSampleList, NamesExactlyTheRecordingsTheInstrumentUses) {
    const std::vector<ListedSample> list = readSampleList();
    const InstrumentData grand = instruments::grand::makeGrandInstrument();
    std::map<std::pair<int, int>, int> seen;
    for (const ListedSample& s : list) {
        ++seen[{s.kind, s.index}];
        EXPECT_EQ(s.rate, static_cast<int>(instruments::kDesignRate));
        EXPECT_EQ(s.channels, s.kind >= 2 ? 2 : 1) << s.kind << " " << s.index;
        EXPECT_GT(s.seconds, 0.05);
        EXPECT_LT(s.seconds, 2.0);
    }
    std::map<std::pair<int, int>, int> expected;
    for (int key : grand.attackSampleKeys) expected[{0, key}] = 1;
    for (int kind : {1, 2, 3}) expected[{kind, 0}] = 1;
    EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace qndl
