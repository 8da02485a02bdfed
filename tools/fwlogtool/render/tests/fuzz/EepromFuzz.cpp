// Fuzz target for the EEPROM objects: the main image with its field text
// (layouts A to E), the extended image, the backup and the imprinter image.
// A short image is said damaged; the text is never left empty.
#include "tools/fwlogtool/render/EepromDumps.h"
#include "tools/fwlogtool/render/EepromFields.h"
#include "tools/fwlogtool/render/tests/fuzz/FuzzSupport.h"

using namespace fwlogtool;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Input in = fuzz::Take(data, size);
    const std::uint8_t* object = in.object.empty() ? nullptr : in.object.data();
    const std::size_t n = in.object.size();
    std::string text;
    switch (in.variant % 4) {
        case 0:
            FormatEepromData(in.model, object, n, text);
            fuzz::Check(!text.empty(), "empty EEPROM text");
            fuzz::Check(n >= EepromImageSize(in.model) || fuzz::SaysDamaged(text), "short EEPROM not said damaged");
            FormatEepromFields(in.model, object, n, text);
            break;
        case 1:
            FormatExEepromData(in.model, object, n, text);
            fuzz::Check(!text.empty(), "empty extended EEPROM text");
            break;
        case 2:
            FormatEepromBackup(in.model, object, n, text);
            fuzz::Check(n >= EepromBackupSize(in.model) || fuzz::SaysDamaged(text), "short backup not said damaged");
            break;
        default:
            FormatImprinterEeprom(in.model, object, n, text);
            fuzz::Check(n >= kImprinterEepromSize || fuzz::SaysDamaged(text), "short imprinter EEPROM not said damaged");
    }
    return 0;
}
