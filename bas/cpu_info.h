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
};

// Reads the processor's features and brand text (CPUID); run once by
// environmentInit(). Calling it again changes nothing.
void detectCpu();
int cpuFeatures();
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
bool cpuClockRangeMHz(int& current, int& maximum);

// The "cpu MHz" of the first processor in a /proc/cpuinfo text, rounded to
// whole megahertz; 0 when there is none.
int cpuInfoMHz(const std::string& cpuInfo);

}  // namespace qndl
