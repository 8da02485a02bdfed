/*
 * Maps scanner model ids to family numbers; without an argument it asks the source, and a missing
 * scannerId entry means id 0, family 3.
 */
#include "gui/twsourcegui/ScannerFamily.h"

#include "gui/twsourcegui/SourceAccess.h"

namespace twsourcegui {

int32_t GetScannerFamily(uint16_t id) {
    if (id == 17) return 2;
    if (id == 20 || id == 27 || id == 29) return 1;
    if (id >= 21 && id <= 23) return 5;
    if (id >= 36 && id <= 39) return 4;
    return 3;
}

int32_t GetScannerFamily() { return GetScannerFamily(Source().scannerId ? Source().scannerId() : 0); }

}  // namespace twsourcegui
