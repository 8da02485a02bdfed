// Least forms of the data-source services the engine calls (see the header).
#include "source/engine/DataSourceServices.h"

#include "source/core/CTWAINDS_Vondra.h"

namespace {

TW_UINT16 NotBuilt() {
    CTWAINDS_Vondra::setConditionCode(TWCC_BUMMER);
    return TWRC_FAILURE;
}

}  // namespace

bool IsSettableCapValue(CTWAINDS_Vondra*, TW_UINT16, int, float) { return false; }

bool GetCurrentSettableFrameSize(CTWAINDS_Vondra*, float*, float*) {
    NotBuilt();
    return false;
}

namespace scan_push {
TW_UINT16 ScanctlOnlineCheck(CTWAINDS_Vondra*) { return NotBuilt(); }
TW_UINT16 GetManualFeedMode(CTWAINDS_Vondra*) { return NotBuilt(); }
TW_UINT16 SetMaxResolutionAndPapersizeCaps(CTWAINDS_Vondra*) { return NotBuilt(); }
TW_UINT16 SetEndorserCapsByDat(CTWAINDS_Vondra* ds) { return static_cast<TW_UINT16>(ds->setEndorserCapsByDatToKvrtwain()); }
TW_UINT16 SetSynchronusEjection(CTWAINDS_Vondra*) { return NotBuilt(); }
TW_UINT16 ChangeCacheMode(CTWAINDS_Vondra*, int) { return NotBuilt(); }
TW_UINT16 SetMsgMode(CTWAINDS_Vondra*) { return NotBuilt(); }
TW_UINT16 SetIndicatorsMode(CTWAINDS_Vondra*) { return NotBuilt(); }
TW_UINT16 RetentionCapValue(CTWAINDS_Vondra*) { return NotBuilt(); }
TW_UINT16 SetOutPutSize(CTWAINDS_Vondra*, int) { return NotBuilt(); }
TW_UINT16 AdjustXferCount(CTWAINDS_Vondra*, int) { return NotBuilt(); }
TW_UINT16 SetJobControl(CTWAINDS_Vondra*) { return NotBuilt(); }
TW_UINT16 SetCarrierSheetAndMultiFeed(CTWAINDS_Vondra*, int) { return NotBuilt(); }
TW_UINT16 SetVerticalLineReduction(CTWAINDS_Vondra*) { return NotBuilt(); }
}  // namespace scan_push

bool GetAutoScanMode(CTWAINDS_Vondra*) { return false; }
bool IsBrevikMode(CTWAINDS_Vondra* ds) { return ds && ds->IsBrevikMode(); }
int GetAutodiscardBlankPagesMode(CTWAINDS_Vondra*) { return 0; }
