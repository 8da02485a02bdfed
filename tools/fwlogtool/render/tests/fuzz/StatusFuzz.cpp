// Fuzz target for the inquiry, hardware status and firmware version
// objects: any bytes render, a short object is said damaged.
#include "tools/fwlogtool/render/DeviceChecks.h"
#include "tools/fwlogtool/render/HardwareStatus.h"
#include "tools/fwlogtool/render/Inquiry.h"
#include "tools/fwlogtool/render/tests/fuzz/FuzzSupport.h"

using namespace fwlogtool;

// Turns each input into one rendering by one of three formatters and aborts when an object below
// that formatter's minimum length is not said damaged. The check runs one way: an object of full
// length may be said damaged too. A second input byte of 0x05, for example, sets terse mode and
// gives variant 1, the hardware status.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input in = fuzz::Take(data, size);
    const std::uint8_t* object = in.object.empty() ? nullptr : in.object.data();
    const std::size_t n = in.object.size();
    std::string text;
    switch (in.variant % 3) {
        case 0:
            RenderInquiryObject(in.model, object, n, text);
            fuzz::Check(n >= kStandardInquirySize || fuzz::SaysDamaged(text), "short inquiry not said damaged");
            break;
        case 1:
            RenderHardwareStatus(in.model, object, n, text);
            fuzz::Check(n >= kHardwareStatusSize || fuzz::SaysDamaged(text), "short status not said damaged");
            break;
        default:
            FormatFirmwareVersion(in.model, object, n, text);
            // An empty object arrives as null with length 0, so it too must be said damaged.
            fuzz::Check(n >= 4 || fuzz::SaysDamaged(text), "short version not said damaged");
    }
    return 0;
}
