// RztChkCpu: what the processor offers (MMX, SIMD, 3DNow!, its model and
// stepping) and its class by the type, family and model bits.
#include "setup/RztChkCpu/CpuClass.h"
#include "setup/common/CpuFlags.h"
#include "setup/common/Exports.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include <cstdint>

namespace {

// Whether CPUID exists (EFLAGS bit 21 can be toggled) and its highest
// standard leaf.
bool Cpuid(unsigned& highest) {
#if defined(__x86_64__) || defined(__i386__)
    if (!eflags_bit_toggles(uintptr_t{1} << 21)) return false;
    highest = __get_cpuid_max(0, nullptr);
    return true;
#else
    (void)highest;
    return false;
#endif
}

bool Leaf(unsigned leaf, unsigned& eax, unsigned& ebx, unsigned& ecx, unsigned& edx) {
#if defined(__x86_64__) || defined(__i386__)
    unsigned highest = 0;
    if (!Cpuid(highest)) return false;
    if (leaf < 0x80000000u && highest < leaf) return false;
    __cpuid(leaf, eax, ebx, ecx, edx);
    return true;
#else
    (void)leaf, (void)eax, (void)ebx, (void)ecx, (void)edx;
    return false;
#endif
}

}  // namespace


KVR_SETUP_EXPORT int rztcc_IsMMX() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return Leaf(1, a, b, c, d) && (d & (1u << 23)) ? 1 : 0;
}

KVR_SETUP_EXPORT int rztcc_IsSIMD() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return Leaf(1, a, b, c, d) && (d & (1u << 25)) ? 1 : 0;
}

KVR_SETUP_EXPORT int rztcc_Is3DNow() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return Leaf(0x80000001u, a, b, c, d) && (d & (1u << 31)) ? 1 : 0;
}

KVR_SETUP_EXPORT int rztcc_GetCPUInfo(int* model, int* second, int* stepping) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!model || !second || !stepping || !Leaf(1, a, b, c, d)) return 0;
    *model = static_cast<int>((a >> 4) & 0xF);
    *stepping = static_cast<int>(a & 0xF);
    return 1;
}

KVR_SETUP_EXPORT int rztcc_GetCPUType() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!Leaf(1, a, b, c, d)) return 99;
    return rztchkcpu::ClassOfSignature(a & 0x3FF0u);
}
