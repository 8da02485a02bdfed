// The processor check made when the library is loaded: the processing
// stages need MMX and conditional moves. A processor without them gets a
// processor information box and the library refuses to load.
#include "companions/mondrel/MondrelLibrary.h"

#include "platform/ui/MessageBox.h"

#include <cpuid.h>
#include <cstring>

namespace mondrel {
namespace {

// Both bits are of EDX from CPUID leaf 1, the word ReadCpuFacts keeps in features.
constexpr uint32_t kFeatureMmx = 1u << 23;
constexpr uint32_t kFeatureCmov = 1u << 15;

struct StatusText {
    int number;
    const char* text;
};
constexpr StatusText kStatusTexts[] = {
    {2, "NO MMX INSTRUCTION SET SUPPORTED"},
    {3, "NO CMOV INSTRUCTION SUPPORTED"},
};

// Writes the low four bits, highest first, and ignores the rest, so a caller just shifts its field
// down: 0x652 >> 8 gives 6, shown as 0110.
std::string FourBits(uint32_t v) {
    std::string s;
    for (int bit = 3; bit >= 0; --bit) s.push_back((v >> bit) & 1 ? '1' : '0');
    return s;
}

}  // namespace

CpuFacts ReadCpuFacts() {
    CpuFacts cpu{};
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(0, &a, &b, &c, &d)) {
        // CPUID leaf 0 spells the vendor in the order EBX, EDX, ECX; copying in alphabetical order
        // would scramble it.
        std::memcpy(cpu.vendor, &b, 4);
        std::memcpy(cpu.vendor + 4, &d, 4);
        std::memcpy(cpu.vendor + 8, &c, 4);
    }
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        cpu.signature = a;
        cpu.features = d;
    }
    return cpu;
}

// A processor lacking both features is reported as 2. Facts left at zero because leaf 1 could not
// be read also give 2.
int ProcessorStatusText(const CpuFacts& cpu) {
    if (!(cpu.features & kFeatureMmx)) return 2;
    if (!(cpu.features & kFeatureCmov)) return 3;
    return 0;
}

std::string ProcessorReport(const CpuFacts& cpu, int statusText) {
    std::string text;
    // A number that is not in the table leaves the report's first line empty.
    for (const StatusText& s : kStatusTexts)
        if (s.number == statusText) text = s.text;
    text += "\nVENDOR STRING: ";
    text += cpu.vendor;
    text += "\nFAMILY: " + FourBits(cpu.signature >> 8);
    text += "\nMODEL: " + FourBits(cpu.signature >> 4);
    text += "\nSTEPPING: " + FourBits(cpu.signature);
    return text;
}

int CheckProcessor(const CpuFacts& cpu) {
    const int status = ProcessorStatusText(cpu);
    if (status == 0) return 1;
    plat::MessageBoxA(nullptr, ProcessorReport(cpu, status).c_str(), "CPUID Infomation", plat::MB_OK);
    return 0;
}

}  // namespace mondrel
