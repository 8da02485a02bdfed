// The transfer-session state.
#include "vazazu/scanctl/transfer/TransferSession.h"

#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/params/SharedQueries.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/trace/TwainTrace.h"
#include "vazazu/scanctl/transfer/ImageReader.h"
#include "vazazu/scanctl/transfer/PageList.h"
#include "vazazu/scanctl/transfer/RamCacheTransfer.h"

#include "platform/twain/Twain.h"

#include <cmath>

// Keeps the state that the transfer calls share over a batch, with the small rules built on it.
// Page numbers exist twice: the settled ones move on to the next image, while CurrentPageLayout
// keeps those of the page handed over until one of the two layout functions refreshes it.
// ReadFailureAnswer turns a failed read into the return and condition codes, and
// ResetTransferSession puts the batch variables back.
std::atomic<int16_t> PendingState{-1};
std::atomic<DWORD> SeparatorDetected{0};
int PageComplete = 1;
std::atomic<int16_t> FirstPageDone{0};
WORD LastReadError = 0;
WORD ErrorDisplayMode = 0;
WORD InternalErrorCode = 0;
int16_t ReaderEndCode = -1;
std::atomic<int> SplitHalfPending{0};
int SplitFirstHalfEnded = 0;
int CloseAfterBatch = 0;
int BackSideFlag = 0;
int16_t SeparatorPhase = 0;
int JobEndPending = 0;
DWORD SavedEOJ = 0;
int ReadEndedBy14 = 0;
std::atomic<LONG> SkewAngle{kNoSkewAngle};
std::atomic<DWORD> ScanStartCount{0};
LONG DetectedPageWidth = -1;
LONG DetectedPageLength = -1;
LayoutNumbers CurrentPageLayout;

// Independent of SeparatorExcluded: TWJC_JSXC makes both true and TWJC_JSIS neither, so one answer
// cannot stand in for the other.
bool SeparatorContinuesJob(WORD jobSeparation) { return jobSeparation == TWJC_JSIC || jobSeparation == TWJC_JSXC; }
bool SeparatorExcluded(WORD jobSeparation) { return jobSeparation == TWJC_JSXC || jobSeparation == TWJC_JSXS; }

void ForgetDetectedPageSize() { DetectedPageWidth = DetectedPageLength = -1; }

void ForgetDetectedPageSizeAtPageEnd() {
    const WORD kind = GetAutoSizeSkewKind(WorkingParam);
    if (CapabilityValues().UndefinedSize != 0 && kind != 0 && kind != 3 && kind != 5 && kind != 7)
        ForgetDetectedPageSize();
}

void TakeHandedOverPageNumbers() {
    // The settled numbers are those the transfer side gave the page as it
    // took it (in RAM cache mode the page record's frame number with them).
    CurrentPageLayout.PageNumber = IsAdfSource() ? PageNumber : 1;
    // DocumentNumber is left as it stands in the layout.
    CurrentPageLayout.FrameNumber = FrameNumber;
}

void SettleCurrentPageLayout() { CurrentPageLayout = LayoutNumbers{DocumentNumber, PageNumber, FrameNumber}; }

LONG CurrentPageSkewAngle() {
    if (UsesRamCache()) {
        const PageRecord* page = CurrentPage();
        return page != nullptr ? page->skewAngle : SkewAngle.load();
    }
    const CImageReader* reader = ImageReader();
    return reader != nullptr && reader->HasPage() ? reader->SheetSkewAngle : SkewAngle.load();
}

void TracePageSkew() {
    const LONG skew = CurrentPageSkewAngle();
    // Tested before the division, or the marker 3600 would be traced as a skew of 360 degrees.
    if (skew == kNoSkewAngle) return;
    const double degrees = skew / 10.0;
    // The limit is inclusive and ignores the sign: -100 is -10.0 degrees and may count as
    // hardware, -104 does not.
    const int hardware = model::HardwareDeskew() != 0 && std::fabs(degrees) <= 10.0 ? 1 : 0;
    TraceSkewDegree(hardware, degrees);
    TraceSkewDegree2(hardware, degrees);
}

TW_IMAGEINFO& CurrentImageInfo() {
    // One shared object: the reference stays valid, but its contents change with the next refill,
    // so keep a copy of values needed longer.
    static TW_IMAGEINFO info{};
    return info;
}

WORD ReadFailureCondition(WORD read) { return read == 265 ? TWCC_LOWMEMORY : TWCC_OPERATIONERROR; }

WORD ReadFailureAnswer(WORD read) {
    // Comes first so that a requested stop leaves InternalErrorCode and the condition code
    // untouched.
    if (TransferStopRequested) return TWRC_CANCEL;
    InternalErrorCode = read;
    DsStatus.ConditionCode = ReadFailureCondition(read);
    return TWRC_FAILURE;
}

DWORD PaddedRowBytes(LONG width, int bitsPerPixel) {
    if (width <= 0) return 0;
    const DWORD w = static_cast<DWORD>(width);
    switch (bitsPerPixel) {
    case 1: return 4 * ((w + 31) / 32);
    case 8: return 4 * ((w + 3) / 4);
    case 4: return 4 * ((4 * w + 31) / 32);
    // Depths other than 1, 4 and 8 are sized as 24 bits: 10 pixels round up to three groups of
    // four, 36 bytes for 30 bytes of pixels.
    default: return 12 * ((w + 3) / 4);
    }
}

// InternalErrorCode, CloseAfterBatch, SkewAngle, the detected page size and CurrentPageLayout are
// not touched and outlast a reset.
void ResetTransferSession() {
    PendingState = -1;
    SeparatorDetected = 0;
    PageComplete = 1;
    TransferPhase = 1;
    FirstPageDone = 0;
    LastReadError = 0;
    ErrorDisplayMode = 0;
    ReaderEndCode = -1;
    PendingSideImage = 0;
    SplitHalfPending = 0;
    SplitFirstHalfEnded = 0;
    BackSideFlag = 0;
    SeparatorPhase = 0;
    JobEndPending = 0;
    SavedEOJ = 0;
    ReadEndedBy14 = 0;
    ScanStartCount = 0;
}
