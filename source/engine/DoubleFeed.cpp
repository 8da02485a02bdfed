// Double-feed handling: the decision of the carrier-sheet unit's page-event
// callback, the notice to the error-recovery guide, and the double-feed
// window feedalert with its hand-over block and image mappings.
#include "source/engine/ScanEngine.h"

#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/SourceModule.h"
#include "source/engine/DataSourceServices.h"
#include "source/engine/EngineCaps.h"
#include "source/engine/PipelineBinding.h"
#include "source/engine/ScanctlBridge.h"

#include "companions/feedalert/FeedAlertHandOver.h"
#include "companions/feedalert/FeedAlertLaunch.h"
#include "tools/errorguide/ErrorGuide.h"

#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

using engine_caps::ReadNumber;

// The kept images of the notice in hand: process-wide, one notice at a time.
std::mutex g_keptLock;
// Borrowed pointers: nothing here frees the records. Null means that the notice has no image of
// that side.
RawPageRecord* g_frontImage = nullptr;
RawPageRecord* g_backImage = nullptr;

// Replaces both sides under one lock, so a null argument clears its side. Code that must keep the
// other side cannot use this and sets the one pointer itself under the lock.
void Remember(RawPageRecord* front, RawPageRecord* back) {
    std::lock_guard<std::mutex> lock(g_keptLock);
    g_frontImage = front;
    g_backImage = back;
}

// The operation panel is polled every 500 ms while the window is up.
constexpr uint32_t kPanelPollMs = 500;

// One kept page as the window shows it; a page without data shows nothing.
void FillSide(feedalert::SideImage& side, const RawPageRecord* page) {
    if (!page) return;
    // The copy made for the double feed is preferred to the page's own buffer. With neither, the
    // length becomes 0, which ShowDoubleFeedWindow later takes as a page that cannot be handed
    // over.
    side.data = page->doubleFeedCopy ? page->doubleFeedCopy : page->imageBuffer;
    side.length = side.data ? page->dataLength : 0;
    side.jpeg = page->dataKind == 2;
    side.width = static_cast<uint32_t>(page->imageInfo.ImageWidth);
    side.height = static_cast<uint32_t>(page->imageInfo.ImageLength);
    // Only two layouts are described: RGB as 24-bit colour, and every other pixel type as 8 bits
    // without colour.
    const bool rgb = page->imageInfo.PixelType == TWPT_RGB;
    side.bitsPerPixel = rgb ? 24 : 8;
    side.colour = rgb ? 1 : 0;
}

}  // namespace

void CScanEngine::SendErrorGuideRecord(const void* record) {
    // Without a running relay the notice is dropped silently; the double-feed decision does not
    // depend on it.
    if (!errorguide::IsRelayRunning()) return;
    errorguide::ErrorGuideRecord r{};
    // The record is untyped here but must be a full ErrorGuideRecord, since that many bytes are
    // read. Working on a copy leaves the caller's record unchanged; null sends a record with only
    // the fields set below.
    if (record) std::memcpy(&r, record, sizeof r);
    std::memset(r.productName, 0, sizeof r.productName);
    // The field is zeroed first and the copy stops one byte short, so the name stays terminated
    // however long the product ID is.
    plat::CopyPadded(r.productName, sizeof r.productName - 1, CTWAINDS_Vondra::m_ProductID);
    // The bit is added to the class the caller gave: 0x03 from OnDoubleFeed goes out as 0x83.
    r.errorClass |= 0x80;
    r.identify = 0;
    r.serialNumber = errorGuideId;
    errorguide::SendErrorGuideRecord(r);
}

int CScanEngine::PanelButtonState() {
    // The engine's own bridge comes first, then the owner's. No bridge or a failed status read
    // counts as no button pressed, so a broken poll never answers the window.
    CScanctlBridge* b = bridge ? bridge : (owner ? owner->getBridge() : nullptr);
    uint8_t status[64] = {};
    if (!b || b->CallDSEntry(DG_CONTROL, DAT_EXT_HWSTATUS_VONDRA, MSG_GET, status) != TWRC_SUCCESS) return 0;
    switch (feedalert::RelayMessageOfStatus(status)) {
    case 0x600: return 1;
    case 0x601: return 2;
    default: return 0;
    }
}

int CScanEngine::ShowDoubleFeedWindow(void*) {
    RawPageRecord* front = nullptr;
    RawPageRecord* back = nullptr;
    {
        // Only the pointers are copied under the lock. It is released before the window runs, so a
        // long wait for the user does not block other users of the lock, but the records must stay
        // valid until the window has closed.
        std::lock_guard<std::mutex> lock(g_keptLock);
        front = g_frontImage;
        back = g_backImage;
    }
    feedalert::SideImage sides[2];
    FillSide(sides[0], front);
    FillSide(sides[1], back);
    feedalert::LaunchRequest request;
    request.program = twsource::ModuleFile("scanctl/feedalert.exe");
    request.dialog = feedDialogHandle;
    // The buffer is one byte longer than the identity field and zeroed, so the text is terminated
    // even when the family name fills the whole field.
    char product[sizeof CTWAINDS_Vondra::m_DvnIPIdentity.ProductFamily + 1] = {};
    std::memcpy(product, CTWAINDS_Vondra::m_DvnIPIdentity.ProductFamily, sizeof product - 1);
    request.product = product;
    // Only a side that was kept gets a mapping name and an image. The name is made from the side
    // and the dialog handle, so front and back of one window are asked for separately.
    if (front) {
        std::snprintf(frontImageName, sizeof frontImageName, "%s", feedalert::ImageName(false, feedDialogHandle).c_str());
        request.frontName = frontImageName;
        request.front = &sides[0];
    }
    if (back) {
        std::snprintf(backImageName, sizeof backImageName, "%s", feedalert::ImageName(true, feedDialogHandle).c_str());
        request.backName = backImageName;
        request.back = &sides[1];
    }
    request.timeoutMs = feedAlertTimeoutMs;
    // Lets a cancelled scan end the window without an answer from the user. The callback uses this
    // engine, which must outlive the call.
    request.stopRequested = [this] { return cancelRequested != 0; };
    // The operation panel's button answers the window: with the status
    // detail bit set as its OK, else as its Rescan.
    request.buttonMessage = [this]() -> unsigned {
        switch (PanelButtonState()) {
        case 1: return 0x600;
        case 2: return 0x601;
        default: return 0;
        }
    };
    request.tickMs = kPanelPollMs;
    // A kept page without data cannot be handed over.
    const bool missing = (front && sides[0].length == 0) || (back && sides[1].length == 0);
    // In the missing case no window is started, and the result is mapped to 2 below, the same as a
    // cancel by the user.
    const int result = missing ? feedalert::kFailedNoMemory : feedalert::RunFeedAlert(request);
    // The window's results become the numbers a message box gives: 1 for OK, 2 for Cancel, 4 for
    // Retry. OnDoubleFeed can so treat the window and its message box alike.
    switch (result) {
    case feedalert::kAnswerContinue: return 1;
    case feedalert::kAnswerRetry: return 4;
    case 102:
    case feedalert::kFailed:
    case feedalert::kAnswerCancel: return 2;
    case feedalert::kFailedNoMemory: return 2;
    default: return result;
    }
}

// Finds the engine through the pipeline's host context. Every path returns 0, also the failing
// ones: the decision travels through the engine's events, the stored answer or CancelAll, not
// through the return value.
int32_t CScanEngine::OnDoubleFeed(uint32_t pl, uint32_t page) {
    const OnxipEntryTable& api = OnxipEntries();
    OnxipPipelineParam param{};
    param.size = sizeof param;
    if (!api.GetPipelineParam || api.GetPipelineParam(pl, &param) != ONXIP_OK) return 0;
    CScanEngine* engine = FromEngineId(param.hostContext);
    if (!engine) return 0;
    OnxipPageInfo info{};
    info.size = kOnxipPageInfoSize;
    if (!api.GetPageData || api.GetPageData(page, &info, ONXIP_KIND_NONE, nullptr) != ONXIP_OK) return 0;
    CTWAINDS_Vondra* ds = engine->owner;
    const uint32_t flags = info.flags;
    const int side = info.side;
    const int kind = info.splitKind;
    // Split kinds 0 and 1 accept either flag bit, kinds 2 and 3 only bit 4, and other kinds none.
    // Flags of 2 are thus a double feed for kind 0 but not for kind 2.
    const bool doubleFeed = ((kind == 0 || kind == 1) && (flags & 6)) || ((kind == 2 || kind == 3) && (flags & 4));
    // Capability reads below may leave a condition code for this callback's thread, so it is
    // dropped on the way out.
    auto done = [] {
        CTWAINDS_Vondra::deleteThreadConditionCode();
        return 0;
    };
    if (!doubleFeed) {
        plat::SetEvent(engine->doubleFeedResume);
        return done();
    }
    const int32_t action = engine_caps::ReadNumberOr(ds, CAP_EXT_DOUBLEFEEDACTION, 0);
    const int32_t check = engine_caps::ReadNumberOr(ds, ICAP_EXT_RQMX_CHECK, 0);
    const int32_t carrier = engine->snapshot.carrierSheetType;
    // Carrier types 2 and 3 are handled for either side, type 1 only in setting mode 2 and for
    // side 1.
    const bool handled = carrier == 2 || carrier == 3 || (carrier == 1 && ds->getSettingMode() == 2 && side == 1);
    RawPageRecord* rawRecord = nullptr;
    // Also leaves the result in rawRecord, null when the page is not found; the later call relies
    // on that and ignores the return value.
    auto findRaw = [&] {
        if (engine->FindTakenRawPage(info.hostPageKey, &rawRecord) != 0) rawRecord = nullptr;
        return rawRecord;
    };
    if (!handled) {
        if (action == 1) Remember(findRaw(), nullptr);
        return done();
    }
    int32_t control = engine_caps::ReadNumberOr(ds, CAP_EXT_DOUBLEFEEDCONTROL, 0);
    // A control of 1 defers to the value in the snapshot. With a snapshot of 3 the code goes on
    // with 3; if the snapshot also says 1, the range test below ends the call.
    if (control == 1) control = engine->snapshot.doubleFeedControl;
    if (control == 0) {
        plat::SetEvent(engine->doubleFeedResume);
        return done();
    }
    if (control < 0 || control > 4 || control == 1) return done();

    int answer = 1;
    // With action 2 or check bit 2 nobody is asked: no notice goes out and the answer stays 1,
    // which resumes the scan below.
    if (!(action == 2 || (check & 2))) {
        errorguide::ErrorGuideRecord notice{};
        notice.errorClass = 0x03;
        notice.asc = 0x80;
        notice.ascq = 7;
        // Bit 2 wins when both bits are set, so flags of 6 give 0x55.
        notice.hardwareCode = (flags & 2) ? 0x55 : (flags & 4) ? 0x56 : 0;
        engine->SendErrorGuideRecord(&notice);
        if (action == 1) {
            findRaw();
            if (carrier == 1) {
                Remember(nullptr, rawRecord);
            } else if (carrier == 3 && ds->m_XferCount != 1) {
                // Both sides are shown together here: the first side is only kept, and the window
                // opens when the other side's call arrives.
                if (side == 0) {
                    Remember(rawRecord, nullptr);
                    if (!GetAutoScanMode(ds)) {
                        // Set before the events, so a thread they wake already finds the pause.
                        engine->pausedForDoubleFeed = true;
                        plat::SetEvent(engine->handOverEvent);
                        plat::SetEvent(engine->continueScan);
                    }
                    plat::SetEvent(engine->doubleFeedDecided);
                    return 0;
                }
                // Adds the back to the front kept by the earlier call, which Remember would clear.
                // The guard ends with this branch; ShowDoubleFeedWindow takes the same
                // non-recursive mutex and would deadlock if it were still held.
                std::lock_guard<std::mutex> lock(g_keptLock);
                g_backImage = rawRecord;
            } else if (side == 0) {
                Remember(rawRecord, nullptr);
            } else {
                Remember(nullptr, rawRecord);
            }
            answer = engine->ShowDoubleFeedWindow(ds->m_hParent);
            // The records are not owned here, so the pointers are dropped as soon as the window is
            // done with them.
            Remember(nullptr, nullptr);
        } else {
            // While the box is up, a press of the scanner's panel button
            // answers it with Retry.
            engine->StartPanelWatch();
            answer = ds->displayErrMsg(100, 0x40002AF8, 0x601B6, 0x40002AF8);
            engine->StopPanelWatch();
        }
    }
    // The answer is stored before the event is set, so a thread woken by it reads this answer and
    // not the previous one.
    engine->doubleFeedAnswer = answer;
    engine->doubleFeedAnswerCopy = answer;
    // Retry always resumes. An answer of 1 resumes only for action 1 or 2 or with check bit 2;
    // with action 0 and check 0 it goes to CancelAll, as every other answer does.
    if (answer == 4 || (answer == 1 && (action == 1 || action == 2 || (check & 2))))
        plat::SetEvent(engine->doubleFeedResume);
    else
        engine->CancelAll();
    return done();
}
