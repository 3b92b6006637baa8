// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/cpu_info.h"
#include "bas/environment_init.h"
#include "bas/byte_order.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

using namespace qndl;

// GoogleTest runs suites whose names end in DeathTest before the others. The threadsafe style
// starts the test program anew for the child instead of only forking it.
TEST(CpuDeathTest, DescriptionIsUnknownUntilDetection) {
    // A fresh process, so that no other test has run the detection yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child process, so its findings come back through the exit code: 0
    // only if the state was unknown before detection and known after it.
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
    // No bit may be set beyond the low four and the AVX, AVX2 and FMA flags.
    EXPECT_EQ(features & ~(15 | kCpuAvx | kCpuAvx2 | kCpuFma), 0);
    EXPECT_EQ(cpuFeaturesNow(), features);  // the direct reading, for real-time callers
    EXPECT_NE(cpuDescription().find("family "), std::string::npos);
    EXPECT_EQ(isAtomCpu(), cpuBrand().find("Intel(R) Atom(TM)") != std::string::npos);
}

// The kernel lists a flag only when the processor has it and the system
// supports it, which is what detection must find.
TEST(Cpu, AvxFeaturesAgreeWithTheKernel) {
    environmentInit();
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    // Stops at the first line that starts with "flags". A file that cannot be opened leaves the
    // line empty, and so does reaching the end after a final newline; the test is then skipped.
    while (std::getline(info, line) && line.rfind("flags", 0) != 0) {
    }
    if (line.empty()) GTEST_SKIP() << "no flags line in /proc/cpuinfo";
    // The added space lets the last flag match too. Searching with a space on both sides keeps
    // "avx" from matching inside "avx2".
    const std::string flags = line + " ";
    const auto listed = [&flags](const char* flag) { return flags.find(std::string(" ") + flag + " ") != std::string::npos; };
    EXPECT_EQ((cpuFeatures() & kCpuAvx) != 0, listed("avx"));
    EXPECT_EQ((cpuFeatures() & kCpuAvx2) != 0, listed("avx2"));
    EXPECT_EQ((cpuFeatures() & kCpuFma) != 0, listed("fma"));
}

TEST(Cpu, CountAndClock) {
    EXPECT_GE(cpuCount(), 1);
    EXPECT_EQ(cpuCount(), cpuCount());
    EXPECT_GE(cpuClockMHz(), 0);
    EXPECT_EQ(cpuClockMHz(), cpuClockMHz());
    // Both start at 0, so the -1 values checked below must have been stored by the failing call.
    int current = 0, maximum = 0;
    EXPECT_FALSE(cpuClockRangeMHz(current, maximum));
    EXPECT_EQ(current, -1);
    EXPECT_EQ(maximum, -1);
}

TEST(Cpu, ReadsClockFromCpuInfo) {
    // The first clock line counts and is rounded to the nearest whole number: 2893.6 gives 2894,
    // and the later 1000.0 is ignored. Text without a readable clock gives 0.
    EXPECT_EQ(cpuInfoMHz("processor\t: 0\nmodel name\t: X\ncpu MHz\t\t: 2893.6\ncpu MHz\t\t: 1000.0\n"), 2894);
    EXPECT_EQ(cpuInfoMHz("processor\t: 0\n"), 0);
    EXPECT_EQ(cpuInfoMHz("cpu MHz : garbage\n"), 0);
    EXPECT_EQ(cpuInfoMHz(""), 0);
}

// Leaf 1: EDX bits 23, 25, 26 (MMX, SSE, SSE2); ECX bit 0 SSE3, 12 FMA,
// 27 OSXSAVE, 28 AVX. Leaf 7 EBX bit 5 AVX2. XCR0 6: SSE and AVX state saved.
struct CpuIdCase {
    // Becomes part of the generated test name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // In order: leaf 1 ECX, leaf 1 EDX, leaf 7 EBX, XCR0.
    CpuIdWords words;
    int features;
};

class CpuIdDecoding : public ::testing::TestWithParam<CpuIdCase> {};

TEST_P(CpuIdDecoding, GivesTheUsableFeatures) {
    EXPECT_EQ(cpuFeaturesFromCpuId(GetParam().words), GetParam().features);
}

namespace {
constexpr unsigned kEdxBase = (1u << 23) | (1u << 25) | (1u << 26);
// Rows clear single bits from this full set to show what each one controls.
constexpr unsigned kEcxAll = 1u | (1u << 12) | (1u << 27) | (1u << 28);
constexpr int kBase = kCpuMmx | kCpuSse | kCpuSse2 | kCpuSse3;
}  // namespace

// AVX, AVX2 and FMA count only if the AVX and OSXSAVE bits are set and XCR0 has both bits of 6. So
// 7 passes, while 2 lacks the bit worth 4 and drops all three, leaving the SSE group.
INSTANTIATE_TEST_SUITE_P(
    Words, CpuIdDecoding,
    ::testing::Values(
        CpuIdCase{"Nothing", {0, 0, 0, 0}, 0},
        CpuIdCase{"SseOnly", {1u, kEdxBase, 0, 0}, kBase},
        CpuIdCase{"AvxAvx2FmaWithSavedState", {kEcxAll, kEdxBase, 1u << 5, 6}, kBase | kCpuAvx | kCpuAvx2 | kCpuFma},
        CpuIdCase{"AvxWithoutAvx2", {kEcxAll, kEdxBase, 0, 7}, kBase | kCpuAvx | kCpuFma},
        CpuIdCase{"SystemSavesNoAvxState", {kEcxAll, kEdxBase, 1u << 5, 2}, kBase},
        CpuIdCase{"NoOsXsave", {kEcxAll & ~(1u << 27), kEdxBase, 1u << 5, 6}, kBase},
        CpuIdCase{"FmaAndAvx2WithoutAvx", {kEcxAll & ~(1u << 28), kEdxBase, 1u << 5, 6}, kBase}),
    [](const ::testing::TestParamInfo<CpuIdCase>& info) { return std::string(info.param.name); });
