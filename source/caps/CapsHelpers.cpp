#include "source/caps/CapsHelpers.h"

#include "source/caps/Refdat.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/ConditionCode.h"

#include <algorithm>

namespace twsource::caps_helpers {

bool IdIn(uint16_t id, std::initializer_list<uint16_t> ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

int ScannerType(CTWAINDS_Vondra* ds) { return ds->m_Refdat ? static_cast<int>(ds->m_Refdat->getScannerType()) : 0; }

bool IsLongPageCode(TW_UINT32 c) {
    return c == 0x8001 || c == 0x8002 || c == 0x8003 || c == 0x8005 || c == 0x8006 || c == 0x8008 || c == 0x800A ||
           (c >= 0x8021 && c <= 0x8023);
}

TW_INT16 Fail(TW_UINT16 cc) {
    twsource::setConditionCode(static_cast<short>(cc));
    return TWRC_FAILURE;
}

}  // namespace twsource::caps_helpers
