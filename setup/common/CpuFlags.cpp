#include "setup/common/CpuFlags.h"

bool eflags_bit_toggles(uintptr_t bit) {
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
