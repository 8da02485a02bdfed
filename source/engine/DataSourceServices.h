// Services of the data source's capability negotiation and core that the
// scan engine calls: forwarders to the source's members, taken under the
// capability lookup lock where the engine's threads call them.
#pragma once

#include "platform/twain/Twain.h"

class CTWAINDS_Vondra;

// Whether a value of a capability can be set now (isSettableCapValue, the
// resolution FLT_MIN when none is given).
bool IsSettableCapValue(CTWAINDS_Vondra* ds, TW_UINT16 capId, int value, float resolution);
// The largest settable width and height (1/1200 inch) of the current scan
// (getCurrentSettableFrameSize with false, true, true): false with a
// condition code when the paper size cannot be worked out.
bool GetCurrentSettableFrameSize(CTWAINDS_Vondra* ds, float* width, float* height);

// The settings push of a scan start, in its fixed order: each the TWAIN
// result of the source's member of the same name.
namespace scan_push {
TW_UINT16 ScanctlOnlineCheck(CTWAINDS_Vondra* ds);
TW_UINT16 GetManualFeedMode(CTWAINDS_Vondra* ds);
TW_UINT16 SetMaxResolutionAndPapersizeCaps(CTWAINDS_Vondra* ds);
TW_UINT16 SetEndorserCapsByDat(CTWAINDS_Vondra* ds);
TW_UINT16 SetSynchronusEjection(CTWAINDS_Vondra* ds);
TW_UINT16 ChangeCacheMode(CTWAINDS_Vondra* ds, int mode);
TW_UINT16 SetMsgMode(CTWAINDS_Vondra* ds);
TW_UINT16 SetIndicatorsMode(CTWAINDS_Vondra* ds);
TW_UINT16 RetentionCapValue(CTWAINDS_Vondra* ds);
TW_UINT16 SetOutPutSize(CTWAINDS_Vondra* ds, int mode);
TW_UINT16 AdjustXferCount(CTWAINDS_Vondra* ds, int restart);
TW_UINT16 SetJobControl(CTWAINDS_Vondra* ds);
TW_UINT16 SetCarrierSheetAndMultiFeed(CTWAINDS_Vondra* ds, int mode);
TW_UINT16 SetVerticalLineReduction(CTWAINDS_Vondra* ds);
}  // namespace scan_push

// The automatic scan mode of the source (getAutoScanMode).
bool GetAutoScanMode(CTWAINDS_Vondra* ds);
// Whether the source runs in the brevik mode (CTWAINDS_Vondra::IsBrevikMode).
bool IsBrevikMode(CTWAINDS_Vondra* ds);
// The source's mode of discarding blank pages (getAutodiscardblankpagesmode).
int GetAutodiscardBlankPagesMode(CTWAINDS_Vondra* ds);
