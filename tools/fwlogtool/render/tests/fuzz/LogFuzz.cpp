// Fuzz target for the logs: lifetime log, error log, last error and the
// event object (imprinter log or event log with its entry texts). The first
// two object bytes of the error log are its entry count, as in its file.
#include "tools/fwlogtool/render/DeviceDumps.h"
#include "tools/fwlogtool/render/ErrorLog.h"
#include "tools/fwlogtool/render/LifetimeLog.h"
#include "tools/fwlogtool/render/tests/fuzz/FuzzSupport.h"

using namespace fwlogtool;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input in = fuzz::Take(data, size);
    const std::uint8_t* object = in.object.empty() ? nullptr : in.object.data();
    const std::size_t n = in.object.size();
    std::string text;
    switch (in.variant % 4) {
        case 0:
            FormatLifetimeLog(in.model, object, n, text);
            break;
        case 1: {
            if (n < 2) break;
            const auto count = static_cast<std::uint16_t>(object[0] << 8 | object[1]);
            // The entries are copied apart so that their end is the object's.
            const std::vector<std::uint8_t> entries(in.object.begin() + 2, in.object.end());
            FormatErrorLog(in.model, entries.empty() ? nullptr : entries.data(), entries.size(), text, count);
            fuzz::Check(std::size_t(count) * ErrorLogEntrySize(in.model) <= entries.size() || fuzz::SaysDamaged(text) ||
                            text.find("\r\n\r\n\r\n") != std::string::npos,
                        "short error log not said damaged");
            break;
        }
        case 2:
            FormatLastError(in.model, object, n, text);
            fuzz::Check(n >= kLastErrorSize || fuzz::SaysDamaged(text), "short last error not said damaged");
            break;
        default:
            FormatImprinterLog(in.model, object, n, text);
            fuzz::Check(n >= 4 || fuzz::SaysDamaged(text), "short event object not said damaged");
    }
    return 0;
}
