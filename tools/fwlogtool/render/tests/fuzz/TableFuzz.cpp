// Fuzz target for the block tables and dumps: flash information (classic
// and system-on-chip), PRNU points, calibration blocks and memory dumps.
#include "tools/fwlogtool/render/DeviceDumps.h"
#include "tools/fwlogtool/render/FlashTables.h"
#include "tools/fwlogtool/render/tests/fuzz/FuzzSupport.h"

using namespace fwlogtool;

// Feeds the object to one of five formatters, chosen by the variant's remainder by 5. The PRNU
// case alone checks the text; the others rely on a crash or a caught read past the object's own
// buffer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input in = fuzz::Take(data, size);
    const std::uint8_t* object = in.object.empty() ? nullptr : in.object.data();
    const std::size_t n = in.object.size();
    std::string text;
    switch (in.variant % 5) {
        case 0: FormatFlashInformation(in.model, object, n, text, "(SDC)"); break;
        case 1: FormatFlashInformationSoc(in.model, object, n, text, "(SOC)"); break;
        case 2:
            FormatPrnuData(in.model, object, n, text);
            fuzz::Check(n >= PrnuObjectSize(in.model) || fuzz::SaysDamaged(text), "short PRNU not said damaged");
            break;
        // Variant 3 has bit 3 clear and gives ShadingBlack; variant 8 has it set and gives AGC, so
        // both names are reached.
        case 3: FormatCalibrationData(in.model, object, n, text, in.variant & 8 ? "AGC" : "ShadingBlack", "300"); break;
        // The length comes last here and must stay n, as a larger one would let the dump run past
        // the buffer.
        default: FormatMemoryDump(in.model, object, text, in.variant & 0x1F, 0x1000, static_cast<std::uint32_t>(n));
    }
    return 0;
}
