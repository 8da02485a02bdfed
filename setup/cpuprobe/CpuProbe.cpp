// cpuprobe: whether the processor is good enough for the software
// image-processing option: a 486 or later (the alignment-check flag can be
// toggled) with MMX and conditional moves.
#include "platform/msi/Msi.h"
#include "setup/common/CpuFlags.h"
#include "setup/common/Exports.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include <cstdint>

KVR_SETUP_EXPORT int CheckCPU() {
#if defined(__x86_64__) || defined(__i386__)
    if (!eflags_bit_toggles(uintptr_t{1} << 18)) return 0;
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
