// SPDX-License-Identifier: GPL-3.0-or-later
// Processor facts: count, features, brand and clock.
#pragma once

#include <cstdint>
#include <string>

namespace qndl {

// Process-wide CPU feature bits, valid after detectCpu().
enum CpuFeature : int {
    kCpuMmx = 1,
    kCpuSse = 2,
    kCpuSse2 = 4,
    kCpuSse3 = 8,
    kCpuAvx = 16,   // AVX, with the registers saved by the operating system
    kCpuAvx2 = 32,  // AVX2, likewise
    kCpuFma = 64,   // FMA3, likewise
};

// The words of the processor's identification that the feature bits come
// from: CPUID leaf 1 (ECX, EDX), leaf 7 sub-leaf 0 (EBX), and the operating
// system's XCR0 register (read with XGETBV only when leaf 1 reports
// OSXSAVE; 0 otherwise).
struct CpuIdWords {
    unsigned leaf1Ecx = 0;
    unsigned leaf1Edx = 0;
    unsigned leaf7Ebx = 0;
    unsigned long long xcr0 = 0;
};

// The CpuFeature bits of those words. AVX, AVX2 and FMA count only when the
// system saves both the SSE and the AVX registers (XCR0 bits 1 and 2) on a
// thread switch; without that their instructions would fault.
int cpuFeaturesFromCpuId(const CpuIdWords& words);

// Reads the processor's features and brand text (CPUID); run once by
// environmentInit(). Calling it again changes nothing.
void detectCpu();
int cpuFeatures();
// The same bits read from the processor now, without the brand texts:
// allocates nothing, so a real-time path may ask before detectCpu() ran.
int cpuFeaturesNow() noexcept;
// The brand text as the processor gives it, "" before detection.
std::string cpuBrand();
// The brand text with family, model and stepping; "Unknown cpu" before
// detection has run.
std::string cpuDescription();
// True when the brand text contains "Intel(R) Atom(TM)".
bool isAtomCpu();

// The number of available processors, at least 1; asked once and cached.
int cpuCount();
// The processor clock in whole megahertz (0 when the system does not say);
// asked once and cached.
int cpuClockMHz();
// No clock range is available here: both are set to -1 and the result is
// false.
[[nodiscard]] bool cpuClockRangeMHz(int& current, int& maximum);

// The "cpu MHz" of the first processor in a /proc/cpuinfo text, rounded to
// whole megahertz; 0 when there is none.
int cpuInfoMHz(const std::string& cpuInfo);

}  // namespace qndl
