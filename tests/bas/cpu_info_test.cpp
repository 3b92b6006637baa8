// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/cpu_info.h"
#include "bas/environment_init.h"
#include "bas/byte_order.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

using namespace qndl;

TEST(CpuDeathTest, DescriptionIsUnknownUntilDetection) {
    // A fresh process, so that no other test has run the detection yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool unknownFirst = cpuDescription() == "Unknown cpu" && cpuFeatures() == 0 && !environmentInitialized();
            environmentInit();
            const bool detected = cpuDescription() != "Unknown cpu" && environmentInitialized();
            std::exit(unknownFirst && detected ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Cpu, DetectionFindsTheX86Baseline) {
    environmentInit();
    environmentInit();  // runs once
    EXPECT_TRUE(isLittleEndian());
    const int features = cpuFeatures();
    EXPECT_EQ(features & (kCpuMmx | kCpuSse | kCpuSse2), kCpuMmx | kCpuSse | kCpuSse2);  // every x86-64
    EXPECT_EQ(features & ~15, 0);
    EXPECT_NE(cpuDescription().find("family "), std::string::npos);
    EXPECT_EQ(isAtomCpu(), cpuBrand().find("Intel(R) Atom(TM)") != std::string::npos);
}

TEST(Cpu, CountAndClock) {
    EXPECT_GE(cpuCount(), 1);
    EXPECT_EQ(cpuCount(), cpuCount());
    EXPECT_GE(cpuClockMHz(), 0);
    EXPECT_EQ(cpuClockMHz(), cpuClockMHz());
    int current = 0, maximum = 0;
    EXPECT_FALSE(cpuClockRangeMHz(current, maximum));
    EXPECT_EQ(current, -1);
    EXPECT_EQ(maximum, -1);
}

TEST(Cpu, ReadsClockFromCpuInfo) {
    EXPECT_EQ(cpuInfoMHz("processor\t: 0\nmodel name\t: X\ncpu MHz\t\t: 2893.6\ncpu MHz\t\t: 1000.0\n"), 2894);
    EXPECT_EQ(cpuInfoMHz("processor\t: 0\n"), 0);
    EXPECT_EQ(cpuInfoMHz("cpu MHz : garbage\n"), 0);
    EXPECT_EQ(cpuInfoMHz(""), 0);
}
