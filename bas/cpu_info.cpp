// SPDX-License-Identifier: GPL-3.0-or-later
#include "bas/cpu_info.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define QNDL_X86 1
#else
#define QNDL_X86 0
#endif

namespace qndl {
namespace {

// Gathers processor facts from CPUID, sysconf and the kernel's text files. detectCpu() fills one
// shared record exactly once and then raises an atomic flag; the feature, brand and description
// getters test that flag first and give fallback values until it is up. cpuFeaturesNow() bypasses
// the record and decodes fresh CPUID words through the same function as detection. Processor count
// and clock do not depend on detection: each is queried at its first call and kept in a
// function-local static.
struct CpuFacts {
    int features = 0;
    std::string brand;
    std::string description;
};

// Written once by detectCpu(), then only read: the flag publishes it.
CpuFacts gCpu;
std::atomic<bool> gDetected{false};
std::once_flag gCpuOnce;

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

#if QNDL_X86
unsigned long long readXcr0() {
    unsigned low = 0, high = 0;
    // XGETBV takes the register number in ECX (0 here) and returns the halves in EDX:EAX. It
    // faults unless the system has enabled XSAVE, so the caller tests OSXSAVE first.
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<unsigned long long>(high) << 32) | low;
}
#endif

#if QNDL_X86
// The feature words of CPUID leaves 1 and 7 and XCR0; false without leaf 1
// (a, the leaf's first word, is kept for the family and model).
bool readFeatureWords(CpuIdWords& words, unsigned& a) noexcept {
    unsigned b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    words.leaf1Ecx = c;
    words.leaf1Edx = d;
    if (c & bit_OSXSAVE) words.xcr0 = readXcr0();
    unsigned a7 = 0, b7 = 0, c7 = 0, d7 = 0;
    // Leaf 7 is asked for only when the processor reports it; otherwise leaf7Ebx stays 0 and AVX2
    // counts as absent.
    if (__get_cpuid_max(0, nullptr) >= 7 && __get_cpuid_count(7, 0, &a7, &b7, &c7, &d7)) words.leaf7Ebx = b7;
    return true;
}
#endif

void readCpu(CpuFacts& facts) {
#if QNDL_X86
    unsigned a = 0;
    unsigned family = 0, model = 0, stepping = 0;
    CpuIdWords words;
    if (readFeatureWords(words, a)) {
        facts.features = cpuFeaturesFromCpuId(words);
        stepping = a & 0xf;
        family = (a >> 8) & 0xf;
        model = (a >> 4) & 0xf;
        // The extended fields widen the four-bit ones: the extended family is added only at 15,
        // the extended model becomes the high digit from family 6 on. For a = 0x906EA this gives
        // family 6, model 0x9E = 158 and stepping 10.
        if (family == 0xf) family += (a >> 20) & 0xff;
        if (family >= 6) model |= ((a >> 16) & 0xf) << 4;
    }
    if (__get_cpuid_max(0x80000000u, nullptr) >= 0x80000004u) {
        unsigned words[12] = {};
        for (unsigned leaf = 0; leaf < 3; ++leaf) {
            unsigned* w = words + 4 * leaf;
            __get_cpuid(0x80000002u + leaf, &w[0], &w[1], &w[2], &w[3]);
        }
        // Three leaves of 16 bytes give 48 characters; the extra zero byte ends the text even when
        // the processor fills all of them.
        char text[sizeof words + 1] = {};
        std::memcpy(text, words, sizeof words);
        facts.brand = trimmed(text);
    }
    char details[96];
    std::snprintf(details, sizeof details, "family %u, model %u, stepping %u", family, model, stepping);
    facts.description = (facts.brand.empty() ? std::string("x86 processor") : facts.brand) + " (" + details + ")";
#else
    facts.description = "non-x86 processor";
#endif
}

}  // namespace

int cpuFeaturesFromCpuId(const CpuIdWords& words) {
    constexpr unsigned kMmx = 1u << 23, kSse = 1u << 25, kSse2 = 1u << 26;          // leaf 1 EDX
    constexpr unsigned kSse3 = 1u << 0, kFma = 1u << 12, kOsXsave = 1u << 27, kAvx = 1u << 28;  // leaf 1 ECX
    constexpr unsigned kAvx2 = 1u << 5;                                               // leaf 7 EBX
    constexpr unsigned long long kSseAndAvxState = 0x6;                               // XCR0 bits 1, 2
    int features = 0;
    if (words.leaf1Edx & kMmx) features |= kCpuMmx;
    if (words.leaf1Edx & kSse) features |= kCpuSse;
    if (words.leaf1Edx & kSse2) features |= kCpuSse2;
    if (words.leaf1Ecx & kSse3) features |= kCpuSse3;
    // Both state bits must be set: an xcr0 of 0x7 passes, while 0x3 masks to 0x2 and rules out
    // AVX, FMA and AVX2 together.
    const bool avxState = (words.leaf1Ecx & kOsXsave) && (words.xcr0 & kSseAndAvxState) == kSseAndAvxState;
    if (avxState && (words.leaf1Ecx & kAvx)) {
        features |= kCpuAvx;
        if (words.leaf1Ecx & kFma) features |= kCpuFma;
        if (words.leaf7Ebx & kAvx2) features |= kCpuAvx2;
    }
    return features;
}

void detectCpu() {
    // Concurrent callers wait here until the first has finished. The release store comes after the
    // record is complete, so a reader that sees the flag through detected() also sees the finished
    // strings.
    std::call_once(gCpuOnce, [] {
        readCpu(gCpu);
        gDetected.store(true, std::memory_order_release);
    });
}

namespace {
bool detected() { return gDetected.load(std::memory_order_acquire); }
}  // namespace

int cpuFeatures() { return detected() ? gCpu.features : 0; }

int cpuFeaturesNow() noexcept {
#if QNDL_X86
    CpuIdWords words;
    unsigned a = 0;
    return readFeatureWords(words, a) ? cpuFeaturesFromCpuId(words) : 0;
#else
    return 0;
#endif
}

std::string cpuBrand() { return detected() ? gCpu.brand : std::string(); }

std::string cpuDescription() { return detected() ? gCpu.description : std::string("Unknown cpu"); }

bool isAtomCpu() { return cpuBrand().find("Intel(R) Atom(TM)") != std::string::npos; }

int cpuCount() {
    static const int count = [] {
        // sysconf returns -1 on failure, which becomes 1 so that callers can divide by the count.
        const long n = sysconf(_SC_NPROCESSORS_ONLN);
        return n >= 1 ? static_cast<int>(n) : 1;
    }();
    return count;
}

int cpuInfoMHz(const std::string& cpuInfo) {
    std::istringstream lines(cpuInfo);
    std::string line;
    while (std::getline(lines, line)) {
        // The name must start the line. The first such line with a colon decides the result, even
        // if its number is unusable.
        if (line.rfind("cpu MHz", 0) != 0) continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const double mhz = std::strtod(line.c_str() + colon + 1, nullptr);
        // "cpu MHz : 2893.7" gives 2894. The upper limit keeps the value within int, and a NaN
        // fails the comparisons and gives 0.
        return mhz > 0 && mhz < 1e6 ? static_cast<int>(std::lround(mhz)) : 0;
    }
    return 0;
}

namespace {

std::string readText(const char* path) {
    std::ifstream file(path);
    std::ostringstream text;
    // Reads to the end of the stream instead of trusting a file size, which /proc reports as 0. A
    // file that cannot be opened gives an empty text.
    text << file.rdbuf();
    return text.str();
}

int queryClockMHz() {
    // The nominal maximum of the first processor, in kHz, when the kernel
    // has a frequency driver; else the current clock that cpuinfo reports.
    const long kHz = std::strtol(readText("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq").c_str(), nullptr, 10);
    // Adding 500 rounds to the nearest megahertz: 2899999 kHz gives 2900. A missing file parses as
    // 0 and falls through to cpuinfo.
    if (kHz > 0 && kHz < 1000000000L) return static_cast<int>((kHz + 500) / 1000);
    return cpuInfoMHz(readText("/proc/cpuinfo"));
}

}  // namespace

int cpuClockMHz() {
    static const int mhz = queryClockMHz();
    return mhz;
}

bool cpuClockRangeMHz(int& current, int& maximum) {
    current = -1;
    maximum = -1;
    return false;
}

}  // namespace qndl
