// The double-feed check of a sheet and the window's answers.
#include "vazazu/scanctl/transfer/DoubleFeedCheck.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/DatCapability.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/core/ErrorGuideNotices.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/dialogs/MFUIControlDummyDlg.h"
#include "vazazu/scanctl/dialogs/ProgressWindows.h"
#include "vazazu/scanctl/params/FeaturePredicates.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/ImprinterRoutines.h"
#include "vazazu/scanctl/scan/PaperWait.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsKeyTable.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"
#include "vazazu/scanctl/transfer/ImageBuffer.h"
#include "vazazu/scanctl/transfer/ImageReader.h"
#include "vazazu/scanctl/transfer/ReadAhead.h"

#include "companions/feedalert/FeedAlertHandOver.h"

#include "source/core/CustomVocabulary.h"

#include "platform/base/Paths.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Wait.h"
#include "platform/twain/Twain.h"
#include "platform/ui/Widgets.h"

#include <algorithm>
#include <cstring>

WORD SheetMarkCount = 0;
DWORD SheetMarkValue = 0;
WORD BackCheckState = 0;
WORD DoubleFeedAnswer = 0;
int SheetReadMultifeed = 0;
DWORD DoubleFeedWindowTimeoutMs = 30u * 60u * 1000u;

namespace {

constexpr WORD kDoubleFeedCheckNoMemory = 265;
constexpr WORD kSheetEndsBatch = 10;
constexpr WORD kDoubleFeedCheckNoPaper = 273;
constexpr int kDoubleFeedCheckAnswerRetry = 4;
constexpr int kDoubleFeedCheckAnswerCancel = 2;
// ScannerTableEntry byte 330: the panel takes the double-feed answer.
constexpr DWORD kPanelTakesAnswer = 0x80000;

// Sets or clears bit 1 (double feed) of a check word.
void MarkCheck(WORD& word, bool doubleFeed) {
    word = doubleFeed ? static_cast<WORD>(word | 2) : static_cast<WORD>(word & ~2);
}

// Tells the panel the answer when the model takes it; 0 or the failing code.
WORD TellPanel(void* device, int length, BYTE code, BYTE value) {
    if (!(model::ModelFlags330() & kPanelTakesAnswer)) return 0;
    return supportlib::SC_ScannerControl2(device, static_cast<WORD>(length), code, value);
}

// The error-guide notice after a check.
void ErrorGuideNotice() { NotifyErrorGuideJobState(2); }

}  // namespace

void PublishImageCheckState(DWORD state) {
    if (!IsAutoSizeSkewKindWithGlobalBit() && (CapNegotiation().ImageQualityCheck & 2) == 0) return;
    if (IsSupportDllBound()) supportlib::CAP_SetUpdatingData(ICAP_EXT_RQMX_STATE, &state);
}

namespace {

// Marks bit 1 (double feed) of a page's status.
void MarkPage(SheetImageBuffer* side, bool doubleFeed) {
    if (side == nullptr || side->page == nullptr) return;
    LONG& status = side->page->PageStatus;
    status = doubleFeed ? (status | 2) : (status & ~2);
}

// The block words of one side.
void FillSide(uint32_t (&block)[21], int i, const SheetImageBuffer* side, bool jpeg) {
    if (side == nullptr || side->page == nullptr || side->page->MappingBytes == 0) return;
    const bool isJpeg = jpeg || side->jpeg != 0;
    block[0 + i] = 1;
    block[2 + i] = side->bytes;
    block[4 + i] = isJpeg ? side->bytes : 0;
    block[6 + i] = isJpeg ? 0 : static_cast<uint32_t>(std::max<LONG>(side->width, 0));
    block[8 + i] = isJpeg ? 0 : static_cast<uint32_t>(std::max<LONG>(side->length, 0));
    block[10 + i] = isJpeg ? 1 : 0;
    block[12 + i] = side->bitsPerPixel;
    block[14 + i] = static_cast<uint32_t>(side->page->PixelType);
}

const char* MappingNameOf(const SheetImageBuffer* side) {
    return side != nullptr && side->page != nullptr && side->page->MappingBytes != 0 ? side->page->MappingName : "";
}

}  // namespace

namespace {
// A double feed that nobody could be asked about: the device keeps the sense
// of a double feed it stopped at (medium error, 0x80 / 0x07) for the error
// report and the transfer, and the sheet ends the batch undelivered.
WORD DoubleFeedNobodyAnswered(void* device) {
    WORD key = 3, word = 0x0780;
    if (device != nullptr) supportlib::SC_GetLastError(device, &key, &word, 3);
    DoubleFeedAnswer = 0;
    return kSheetEndsBatch;
}
}  // namespace

WORD ShowMultifeedCheck(SheetImageBuffer* back, CImageReader* reader, void* device, SheetImageBuffer* front,
                        WORD readCompression, int mode2) {
    const bool ramCache = GetCacheMode() == 2;
    WORD kind = 0;
    WORD result = 0;
    if (!IsModelCapabilityBit(0x80000003)) result = WaitPaperStatus(&kind);
    // A multifeed that ended the sheet's own read counts as found, as the
    // paper status's multifeed does.
    if (SheetReadMultifeed && kind == 0 && (result == 0 || result == kDoubleFeedCheckNoPaper)) kind = 3;
    SheetReadMultifeed = 0;

    if (CapNegotiation().ImageQualityCheck & 2) {
        const bool found = kind != 0;
        if (reader) MarkCheck(reader->CheckState, found);
        if (front) MarkCheck(front->checkWord, found);
        MarkCheck(BackCheckState, found);
        if (back) MarkCheck(back->checkWord, found);
        MarkPage(front, found);
        MarkPage(back, found);
        return result;
    }
    if (kind == 0 || (result != 0 && result != kDoubleFeedCheckNoPaper)) {
        if (ramCache) ErrorGuideNotice();
        return result;
    }
    if (ModuleSettings().InformMFOccurred == 0 && (kind == 1 || kind == 2)) NotifyPanelNotice(kind);
    // Where no window can be shown (no display), nobody could answer the
    // double-feed window, and feedalert would end at once: the double feed
    // ends the batch as one the scanner stops at does, told through the
    // error report, so the application learns of it and the sheet is not
    // delivered.
    if (!plat::WindowPlatformAvailable()) return DoubleFeedNobodyAnswered(device);

    // The block: both sides, the mode, the automatic OK and the counter.
    uint32_t block[21] = {};
    const bool jpeg = readCompression == 6;
    FillSide(block, 0, front, jpeg);
    FillSide(block, 1, back, jpeg);
    block[16] = mode2 ? 2 : 1;
    block[17] = SourceOptions().ErrMsgShowTime;
    const ImprinterCounterState counter = ReadImprinterCounterState();
    block[18] = counter.enabled ? 1 : 0;
    block[19] = counter.enabled ? counter.maximum : 0;
    block[20] = counter.enabled ? counter.value : 0;

    ModalUiRecord owner;
    BeginModalUiDisable(owner, 0);
    // The window is centred on the owner when that is a window (the progress
    // dialog is an object of this process, not a window the launcher reads).
    void* parentWindow = owner.scanDialog != nullptr ? nullptr : owner.owner;
    CMFUIControlDummyDlg dialog(parentWindow, block, MappingNameOf(front), MappingNameOf(back));
    const int answer = dialog.DoModal();
    EndModalUiDisable(owner);

    bool guide = false;
    switch (answer) {
    case feedalert::kFailedNoMemory: result = kDoubleFeedCheckNoMemory; break;
    // A window that could not be shown answered nothing: the double feed is
    // reported as where no window can be shown, never passed over.
    case feedalert::kFailed: return DoubleFeedNobodyAnswered(device);
    case feedalert::kAnswerContinue: {
        const WORD r = TellPanel(device, 1, 14, 1);
        if (r != 0) return r;
        // The counter the window leaves is marked for the next sheets.
        if (block[18] != 0) {
            SheetMarkCount = 2;
            SheetMarkValue = dialog.Block()[20];
        }
        result = 0;
        break;
    }
    case feedalert::kAnswerRetry: {
        guide = IsModelCapabilityBit(0x80000002);
        const WORD r = TellPanel(device, 1, 14, 0);
        if (r != 0) return r;
        SheetMarkCount = 1;
        ErrorReportMemory().lastAnswer = kDoubleFeedCheckAnswerRetry;
        result = kSheetEndsBatch;
        break;
    }
    default: {
        guide = IsModelCapabilityBit(0x80000002);
        const WORD r = TellPanel(device, 14, 0, 0);
        if (r != 0) return r;
        TransferStopRequested = 1;
        ErrorReportMemory().lastAnswer = kDoubleFeedCheckAnswerCancel;
        result = kSheetEndsBatch;
        break;
    }
    }
    DoubleFeedAnswer = result;
    if (guide) ErrorGuideNotice();
    return result;
}
