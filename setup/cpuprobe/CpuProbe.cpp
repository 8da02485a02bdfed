// cpuprobe: whether the processor is good enough for the software
// image-processing option: a 486 or later (the alignment-check flag can be
// toggled) with MMX and conditional moves.
#include "platform/msi/Msi.h"
#include "setup/common/Exports.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include <cstdint>

namespace {

// Whether a flag of EFLAGS can be toggled.
bool FlagToggles(uintptr_t bit) {
#if defined(__x86_64__) || defined(__i386__)
    uintptr_t before = 0, after = 0;
    asm volatile(
        "pushf\n\t"
        "pop %0\n\t"
        "mov %0, %1\n\t"
        "xor %2, %1\n\t"
        "push %1\n\t"
        "popf\n\t"
        "pushf\n\t"
        "pop %1\n\t"
        "push %0\n\t"
        "popf\n\t"
        : "=&r"(before), "=&r"(after)
        : "r"(bit)
        : "cc", "memory");
    return ((before ^ after) & bit) != 0;
#else
    (void)bit;
    return false;
#endif
}

}  // namespace

KVR_SETUP_EXPORT int CheckCPU() {
#if defined(__x86_64__) || defined(__i386__)
    if (!FlagToggles(uintptr_t{1} << 18)) return 0;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
    return (edx & (1u << 23)) && (edx & (1u << 15)) ? 1 : 0;
#else
    return 0;
#endif
}

KVR_SETUP_EXPORT plat::UINT CheckCPU_WI(plat::MSIHANDLE install) {
    MsiSetPropertyA(install, "MNDR_STR", CheckCPU() ? "1" : "0");
    return 0;
}
