// The double-feed check of a sheet and the window's answers.
#include "vazazu/scanctl/transfer/DoubleFeedCheck.h"

#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/DatCapability.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/core/ErrorGuideNotices.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/dialogs/ProgressWindows.h"
#include "vazazu/scanctl/params/FeaturePredicates.h"
#include "vazazu/scanctl/params/FeatureQueries.h"
#include "vazazu/scanctl/params/ModelTable.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/PaperWait.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"
#include "vazazu/scanctl/settings/SettingsLocations.h"
#include "vazazu/scanctl/transfer/ImageReader.h"
#include "vazazu/scanctl/transfer/ReadAhead.h"

#include "companions/feedalert/FeedAlertHandOver.h"
#include "companions/feedalert/FeedAlertLaunch.h"

#include "source/core/CustomVocabulary.h"

#include "platform/base/Paths.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Wait.h"
#include "platform/twain/Twain.h"

#include <atomic>
#include <cstring>
#include <new>

WORD SheetMarkCount = 0;
DWORD SheetMarkValue = 0;
WORD BackCheckState = 0;
WORD DoubleFeedAnswer = 0;
int SheetReadMultifeed = 0;
DWORD DoubleFeedWindowTimeoutMs = 30u * 60u * 1000u;

namespace {

constexpr WORD kNoMemory = 265;
constexpr WORD kWindowFailed = 0xFFFE;
constexpr WORD kSheetEndsBatch = 10;
constexpr WORD kNoPaper = 273;
constexpr int kAnswerRetry = 4;
constexpr int kAnswerCancel = 2;
// ScannerTableEntry byte 330: the panel takes the double-feed answer.
constexpr DWORD kPanelTakesAnswer = 0x80000;

// Sets or clears bit 1 (double feed) of a check word.
void MarkCheck(WORD& word, bool doubleFeed) {
    word = doubleFeed ? static_cast<WORD>(word | 2) : static_cast<WORD>(word & ~2);
}

feedalert::SideImage SideOf(const SheetImageBuffer& b, bool jpeg) {
    feedalert::SideImage s;
    s.data = b.data;
    s.length = b.bytes;
    s.width = static_cast<uint32_t>(b.width > 0 ? b.width : 0);
    s.height = static_cast<uint32_t>(b.length > 0 ? b.length : 0);
    s.bitsPerPixel = b.bitsPerPixel == 24 ? 24 : 8;
    s.jpeg = jpeg || b.jpeg != 0;
    return s;
}

// A distinct handle number for each window of this process.
uint32_t NextDialogHandle() {
    static std::atomic<uint32_t> counter{0};
    return (plat::GetCurrentProcessId() << 8) ^ ++counter;
}

// Shows the window with the sheet's images; its answer (feedalert's codes).
int ShowWindow(const SheetImageBuffer* front, const SheetImageBuffer* back, WORD readCompression) {
    const bool jpeg = readCompression == 6;
    feedalert::SideImage sides[2];
    feedalert::LaunchRequest request;
    request.program = plat::JoinPath(ScanctlModule().moduleFolder, "feedalert");
    request.dialog = NextDialogHandle();
    request.product = reinterpret_cast<const char*>(SourceIdentity.ProductName);
    if (front) {
        sides[0] = SideOf(*front, jpeg);
        request.front = &sides[0];
    }
    if (back) {
        sides[1] = SideOf(*back, jpeg);
        request.back = &sides[1];
    }
    request.timeoutMs = DoubleFeedWindowTimeoutMs;
    request.stopRequested = [] {
        return ReadStopEvent != nullptr && plat::WaitForSingleObject(ReadStopEvent, 0) == plat::WAIT_OBJECT_0;
    };
    return feedalert::RunFeedAlert(request);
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

WORD CheckDoubleFeed(SheetImageBuffer* back, CImageReader* reader, void* device, SheetImageBuffer* front,
                     WORD readCompression, int xferKindFlag) {
    (void)xferKindFlag;  // the window shows the images alike for both transfer kinds
    const bool ramCache = GetCacheMode() == 2;
    WORD kind = 0;
    WORD result = 0;
    if (!IsModelCapabilityBit(0x80000003)) result = WaitPaperStatus(&kind);
    // A multifeed that ended the sheet's own read counts as found, as the
    // paper status's multifeed does.
    if (SheetReadMultifeed && kind == 0 && (result == 0 || result == kNoPaper)) kind = 3;
    SheetReadMultifeed = 0;

    if (CapNegotiation().ImageQualityCheck & 2) {
        const bool found = kind != 0;
        if (reader) MarkCheck(reader->CheckState, found);
        if (front) MarkCheck(front->checkWord, found);
        MarkCheck(BackCheckState, found);
        if (back) MarkCheck(back->checkWord, found);
        return result;
    }
    if (kind == 0 || (result != 0 && result != kNoPaper)) {
        if (ramCache) ErrorGuideNotice();
        return result;
    }
    if (ModuleSettings().InformMFOccurred == 0 && (kind == 1 || kind == 2)) NotifyPanelNotice(kind);

    ModalUiRecord owner;
    BeginModalUiDisable(owner, 0);
    int answer;
    try {
        answer = ShowWindow(front, back, readCompression);
    } catch (const std::bad_alloc&) {
        answer = feedalert::kFailedNoMemory;
    }
    EndModalUiDisable(owner);

    bool guide = false;
    switch (answer) {
    case feedalert::kFailedNoMemory: result = kNoMemory; break;
    case feedalert::kFailed: result = kWindowFailed; break;
    case feedalert::kAnswerContinue: {
        const WORD r = TellPanel(device, 1, 14, 1);
        if (r != 0) return r;
        // The endorser counter is not handed to the window here, so the
        // sheet mark is left as it is.
        result = 0;
        break;
    }
    case feedalert::kAnswerRetry: {
        guide = IsModelCapabilityBit(0x80000002);
        const WORD r = TellPanel(device, 1, 14, 0);
        if (r != 0) return r;
        SheetMarkCount = 1;
        ErrorReportMemory().lastAnswer = kAnswerRetry;
        result = kSheetEndsBatch;
        break;
    }
    default: {
        guide = IsModelCapabilityBit(0x80000002);
        const WORD r = TellPanel(device, 14, 0, 0);
        if (r != 0) return r;
        TransferStopRequested = 1;
        ErrorReportMemory().lastAnswer = kAnswerCancel;
        result = kSheetEndsBatch;
        break;
    }
    }
    DoubleFeedAnswer = result;
    if (guide) ErrorGuideNotice();
    return result;
}
