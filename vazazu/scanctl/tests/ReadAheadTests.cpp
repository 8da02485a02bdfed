// The read-ahead of RAM cache mode against the real support library and the
// simulated scanner, and the double-feed check with the real feedalert
// answering headless.
#include "companions/feedalert/tests/FeedAlertAnswer.h"
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapabilityApply.h"
#include "vazazu/scanctl/caps/DatCapability.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/core/EnableDisable.h"
#include "vazazu/scanctl/core/PageHandOff.h"
#include "vazazu/scanctl/core/PendingParts.h"
#include "vazazu/scanctl/dialogs/ProgressWindows.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/params/OutputMode.h"
#include "vazazu/scanctl/params/SystemChecks.h"
#include "vazazu/scanctl/scan/DeviceErrorReport.h"
#include "vazazu/scanctl/scan/DeviceScanStart.h"
#include "vazazu/scanctl/scan/ImprinterRoutines.h"
#include "vazazu/scanctl/scan/JobControl.h"
#include "vazazu/scanctl/scan/ScanState.h"
#include "vazazu/scanctl/transfer/DoubleFeedCheck.h"
#include "vazazu/scanctl/transfer/ImageBuffer.h"
#include "vazazu/scanctl/transfer/ImageReader.h"
#include "vazazu/scanctl/transfer/PageConversion.h"
#include "vazazu/scanctl/transfer/PageList.h"
#include "vazazu/scanctl/transfer/RamCacheTransfer.h"
#include "vazazu/scanctl/transfer/ReadAhead.h"
#include "vazazu/scanctl/transfer/TransferSession.h"
#include "vazazu/scanctl/tests/ScanctlSession.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/kernel/IpcSupport.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace scanctltest;

// Polls until `done` holds, at most `ms`; whether it held.
bool Eventually(const std::function<bool()>& done, DWORD ms = 10000) {
    const ULONGLONG until = plat::GetTickCount64() + ms;
    while (!done()) {
        if (plat::GetTickCount64() >= until) return false;
        plat::Sleep(2);
    }
    return true;
}

class ReadAheadTest : public ScanctlSession {
public:
    using ScanctlSession::Call;
    void SetUp() override {
        ASSERT_TRUE(OpenSession(79, &ReadAheadTest::Notice));
        // A small grey page from the feeder, read ahead: 2 x 1.5 inches at 100 dpi.
        WorkingParam.PaperSupply = 0;
        WorkingParam.XResolution = WorkingParam.YResolution = 100;
        WorkingParam.ImageComposition = 2;
        WorkingParam.RegionLeft = WorkingParam.RegionTop = 0;
        WorkingParam.RegionWidth = 2 * 12000;
        WorkingParam.RegionLength = 18000;
        WorkingParam.DoubleSide = 0;
        WorkingParam.ReadAhead = 2;
    }
    void TearDown() override {
        SignalReadEvents();
        DestroyPageList();
        CloseSession();
    }
    static TW_UINT16 Notice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) {
        return TWRC_SUCCESS;
    }

    // Enables the source for a batch of `count` transfers (-1 any) with a
    // page list of `listPages` pages, and puts the plain window of the page
    // the image information describes in place of the window records the
    // settings built.
    void EnableBatch(int sheets, TW_INT16 count, DWORD listPages) {
        ASSERT_EQ(SimControl(("pages generated " + std::to_string(sheets)).c_str()), 0);
        ASSERT_EQ(SetTransferCount(count), TWRC_SUCCESS);
        TW_USERINTERFACE ui{0, 0, nullptr};
        ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
        // The page list's size: at most listPages pages (10 MiB hold more).
        WorkingParam.CacheSize = FrontSideStore.param.CacheSize = 10;
        WorkingParam.CachePage = FrontSideStore.param.CachePage = listPages;
        TW_IMAGEINFO info{};
        ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
        info_ = info;
        FillWindowRecords(info, ScanStart().FrontWindow, ScanStart().BackWindow, kWindowRecordBytes);
    }

    // Takes records from the page list until the end record; their statuses.
    std::vector<WORD> TakeAll() {
        std::vector<WORD> statuses;
        for (int guard = 0; guard < 100; ++guard) {
            PageRecord* page = WaitForNextPage(10000);
            if (page == nullptr) {
                ADD_FAILURE() << "no end record";
                break;
            }
            statuses.push_back(page->status);
            const bool image = page->status == 0 || page->status == 8;
            if (image) {
                EXPECT_EQ(page->width, info_.ImageWidth);
                EXPECT_EQ(page->length, info_.ImageLength);
                EXPECT_EQ(page->bufferSize, static_cast<DWORD>(page->width * page->length));
            }
            FreePageRecord(page);
            if (!image) break;
        }
        return statuses;
    }

    TW_IMAGEINFO info_{};
};

std::vector<WORD> Pages(int n, WORD end) {
    std::vector<WORD> v(n, 8);
    v.push_back(end);
    return v;
}

// The reading thread runs ahead of the transfers by the page list's capacity
// plus the ring's two readers, and no further until a page is taken; taking
// the pages lets it read the rest, and the empty feeder ends the batch with
// one record of status 273.
TEST_F(ReadAheadTest, RunsAheadByListAndRingThenEndsAtTheEmptyFeeder) {
    EnableBatch(7, -1, 2);
    ASSERT_EQ(StartPageReadThread(DeviceHandle, 0, 0, 0, 0, 0, 0, 0), 1);
    ASSERT_NE(ReadCache, nullptr);
    EXPECT_EQ(PageListCapacity(), 2u);
    // Once the list is full the worker waits for room and the reader for a
    // free ring entry: the count stays where it is.
    ASSERT_TRUE(Eventually([] { return ReadCache->PagesQueued >= 4 && PageListCount() == 2; }));
    EXPECT_EQ(ReadCache->PagesQueued, 4);
    EXPECT_EQ(PageListCount(), 2u);
    EXPECT_TRUE(IsReadAheadRunning());
    // A second start while the object exists changes nothing.
    CAsyncReadCache* running = ReadCache;
    EXPECT_EQ(StartPageReadThread(DeviceHandle, 0, 0, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(ReadCache, running);

    EXPECT_EQ(TakeAll(), Pages(7, 273));
    EXPECT_TRUE(Eventually([] { return !IsReadAheadRunning(); }));
    EXPECT_EQ(ReadCache->ExitCode, 273);
    SignalReadEvents();
    EXPECT_EQ(ReadCache, nullptr);
    EXPECT_EQ(ReadStopEvent, nullptr);
}

// A transfer count ends the reading at its limit: the rest stays in the
// feeder and the end record (273) follows the last image.
TEST_F(ReadAheadTest, TransferCountLimitsTheSheetsRead) {
    EnableBatch(6, 3, 5);
    const DWORD sheets = Job().SheetCounter;
    ASSERT_EQ(StartPageReadThread(DeviceHandle, 0, 0, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(TakeAll(), Pages(3, 273));
    EXPECT_TRUE(Eventually([] { return !IsReadAheadRunning(); }));
    EXPECT_EQ(Job().SheetCounter, sheets + 3);
}

// A jam while the thread reads ahead reaches the application after the
// pages read before it, as the status of the record in its place.
TEST_F(ReadAheadTest, JamReachesTheApplicationAtItsPage) {
    EnableBatch(6, -1, 1);
    ASSERT_EQ(StartPageReadThread(DeviceHandle, 0, 0, 0, 0, 0, 0, 0), 1);
    // The thread holds three sheets (one listed, two in the ring) and waits;
    // a sheet is counted once the device has ended it.
    ASSERT_TRUE(Eventually([] { return ReadCache->PagesQueued == 3; }));
    // The user answers the jam's error box with Cancel.
    plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
    ASSERT_EQ(SimControl("jam"), 0);
    const std::vector<WORD> statuses = TakeAll();
    ASSERT_EQ(statuses.size(), 4u);
    EXPECT_EQ(std::vector<WORD>(statuses.begin(), statuses.begin() + 3), std::vector<WORD>(3, 8));
    EXPECT_EQ(statuses[3], 271) << "jam status";
    EXPECT_TRUE(Eventually([] { return !IsReadAheadRunning(); }));
}

// A sheet start that fails for good while the thread reads ahead (the cover
// opens before the third sheet) leaves the pages read before it to the
// application: the transfer count stays as it was, and the failure follows
// the two pages as the end record's status.
TEST_F(ReadAheadTest, StartFailingAheadKeepsThePagesReadBefore) {
    EnableBatch(5, 3, 5);
    for (int i = 0; i < 3; ++i) plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
    ASSERT_EQ(SimControl("at 3 cover"), 0);
    const LONG remaining = RemainingTransferCount;
    ASSERT_EQ(StartPageReadThread(DeviceHandle, 0, 0, 0, 0, 0, 0, 0), 1);
    ASSERT_TRUE(Eventually([] { return !IsReadAheadRunning(); }));
    EXPECT_EQ(RemainingTransferCount, remaining);
    const std::vector<WORD> statuses = TakeAll();
    ASSERT_EQ(statuses.size(), 3u);
    EXPECT_EQ(statuses[0], 8);
    EXPECT_EQ(statuses[1], 8);
    EXPECT_EQ(statuses[2], 272) << "the open cover";
}

// A separator sheet (the first of three, as the simulated scanner's load
// reports it) under each job-control setting: TWJC_JSIC reads it as a page
// and goes on, the separator marking only its own page; TWJC_JSXC takes it
// out unread and goes on, marking the sheet after it; TWJC_JSIS reads
// exactly the separator sheet's image and ends with 273; TWJC_JSXS takes it
// out and ends with a record of status 4 that marks the job's end.
TEST_F(ReadAheadTest, JobSeparatorDecidesWhatIsRead) {
    struct Case {
        WORD job;
        std::vector<WORD> statuses;
        std::vector<DWORD> eoj;
        DWORD flagAfter;
    };
    const Case cases[] = {
        {TWJC_JSIC, {8, 8, 8, 273}, {1, 0, 0, 0}, 0},
        {TWJC_JSXC, {8, 8, 273}, {1, 0, 0}, 0},
        {TWJC_JSIS, {8, 273}, {1, 0}, 1},
        {TWJC_JSXS, {4}, {1}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.job);
        EnableBatch(3, -1, 5);
        WorkingParam.JobSeparation = FrontSideStore.param.JobSeparation = k.job;
        ASSERT_EQ(SimControl("separatorat 1"), 0);
        ASSERT_EQ(StartPageReadThread(DeviceHandle, 0, 0, 0, 0, 0, 0, 0), 1);
        std::vector<WORD> statuses;
        std::vector<DWORD> eoj;
        for (PageRecord* page = WaitForNextPage(10000); page != nullptr; page = WaitForNextPage(10000)) {
            statuses.push_back(page->status);
            eoj.push_back(page->EOJ);
            const bool image = page->status == 0 || page->status == 8;
            FreePageRecord(page);
            if (!image) break;
        }
        EXPECT_EQ(statuses, k.statuses);
        EXPECT_EQ(eoj, k.eoj);
        EXPECT_TRUE(Eventually([] { return !IsReadAheadRunning(); }));
        EXPECT_EQ(SeparatorDetected, k.flagAfter);
        if (k.job == TWJC_JSXS) {
            EXPECT_EQ(ReadCache->PageLimit, 0);
        }
        SignalReadEvents();
        DestroyPageList();
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
        SimControl("pages generated 0");
    }
    SeparatorDetected = 0;
    WorkingParam.JobSeparation = FrontSideStore.param.JobSeparation = 0;
}

// The application stops the read-ahead while it waits for room: both
// threads end, the object goes and every page is freed (the sanitizer's
// leak check covers the rest); outside cache mode 2 no start happens.
TEST_F(ReadAheadTest, StopEndsBothThreadsAndFreesEverything) {
    EnableBatch(8, -1, 1);
    ASSERT_EQ(StartPageReadThread(DeviceHandle, 0, 0, 0, 0, 0, 0, 0), 1);
    ASSERT_TRUE(Eventually([] { return ReadCache->PagesQueued == 3; }));
    SignalReadEvents();
    EXPECT_EQ(ReadCache, nullptr);
    EXPECT_FALSE(IsReadAheadRunning());
    // The page listed before the stop stays for its owner; nothing more comes.
    EXPECT_EQ(PageListCount(), 1u);
    DestroyPageList();
    EXPECT_EQ(WaitForNextPage(1000), nullptr);

    WorkingParam.ReadAhead = 0;
    EXPECT_EQ(StartPageReadThread(DeviceHandle, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(ReadCache, nullptr);
    EXPECT_FALSE(PageListExists());
}

// Transfers the current page by memory strips; the final return code and
// the bytes delivered.
TW_UINT16 TransferPage(ReadAheadTest& t, DWORD rowBytes, size_t* bytes);

// A batch through DS_Entry, by memory strips and by native DIBs: each
// transfer takes its page from the read-ahead's list, MSG_ENDXFER counts on
// while pages follow and ends the batch at the end record (state 5, the
// read-ahead gone).
TEST_F(ReadAheadTest, BatchThroughMemoryAndNativeTransfers) {
    for (const bool native : {false, true}) {
        SCOPED_TRACE(native ? "native" : "memory");
        EnableBatch(4, -1, 2);
        const DWORD row = PaddedRowBytes(info_.ImageWidth, info_.BitsPerPixel);
        for (int page = 1; page <= 4; ++page) {
            SCOPED_TRACE(page);
            if (native) {
                void* dib = nullptr;
                ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE);
                ASSERT_NE(dib, nullptr);
                const auto* header = static_cast<const int32_t*>(plat::GlobalLock(dib));
                EXPECT_EQ(header[1], info_.ImageWidth);
                EXPECT_EQ(header[2], info_.ImageLength);
                plat::GlobalUnlock(dib);
                plat::GlobalFree(dib);
            } else {
                size_t bytes = 0;
                ASSERT_EQ(TransferPage(*this, row * 16, &bytes), TWRC_XFERDONE);
                EXPECT_EQ(bytes, size_t(row) * info_.ImageLength);
            }
            TW_IMAGEINFO after{};
            ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &after), TWRC_SUCCESS);
            EXPECT_EQ(after.ImageLength, info_.ImageLength);
            TW_PENDINGXFERS p{};
            ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
            EXPECT_EQ(static_cast<int>(p.Count), page < 4 ? 0xFFFF : 0);
        }
        EXPECT_EQ(DsState, 5);
        EXPECT_EQ(ReadCache, nullptr);
        EXPECT_FALSE(PageListExists());
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
}

// A jam while the thread reads ahead of the application: the pages read
// before it are all delivered, and the batch ends at the jammed sheet.
TEST_F(ReadAheadTest, JamEndsTheBatchAtItsPageThroughDsEntry) {
    EnableBatch(8, -1, 1);
    const DWORD row = PaddedRowBytes(info_.ImageWidth, info_.BitsPerPixel);
    size_t bytes = 0;
    ASSERT_EQ(TransferPage(*this, row * 16, &bytes), TWRC_XFERDONE);
    // The thread holds all it may (the application's page, one listed, two
    // in the ring) and waits for room: a sheet is counted once the device
    // has ended it, so the jam meets the next sheet's feed.
    constexpr int32_t held = 4;
    ASSERT_TRUE(Eventually([] { return ReadCache->PagesQueued >= held; })) << ReadCache->PagesQueued;
    ASSERT_EQ(ReadCache->PagesQueued, held);
    plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
    ASSERT_EQ(SimControl("jam"), 0);
    int delivered = 1;
    for (;;) {
        TW_PENDINGXFERS p{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
        if (p.Count == 0) break;
        ASSERT_EQ(TransferPage(*this, row * 16, &bytes), TWRC_XFERDONE);
        ASSERT_LE(++delivered, held);
    }
    EXPECT_EQ(delivered, held);
    EXPECT_EQ(DsState, 5);
    EXPECT_EQ(ReadCache, nullptr);
}

// The read-ahead meets a fault at the start of a sheet while the application
// still holds an earlier page: the failed start ends the reading, not the
// application's transfers, so the pages read before the fault are delivered
// and the batch ends at the faulted sheet.
TEST_F(ReadAheadTest, PagesReadBeforeAFailedSheetStartAreDelivered) {
    for (const char* fault : {"jam", "doublefeed"}) {
        SCOPED_TRACE(fault);
        EnableBatch(6, -1, 4);
        ASSERT_EQ(SimControl((std::string("at 3 ") + fault).c_str()), 0);
        plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
        const DWORD row = PaddedRowBytes(info_.ImageWidth, info_.BitsPerPixel);
        size_t bytes = 0;
        ASSERT_EQ(TransferPage(*this, row * 16, &bytes), TWRC_XFERDONE);
        // The reading ends at the third sheet before the first page is ended.
        ASSERT_TRUE(Eventually([] { return !IsReadAheadRunning(); }));
        TW_PENDINGXFERS p{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
        EXPECT_EQ(p.Count, 0xFFFF);
        ASSERT_EQ(TransferPage(*this, row * 16, &bytes), TWRC_XFERDONE);
        EXPECT_EQ(bytes, size_t(row) * info_.ImageLength);
        ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
        EXPECT_EQ(p.Count, 0);
        EXPECT_EQ(DsState, 5);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
}

// The application resets the batch while the thread reads ahead: the
// thread ends and every page it read is freed.
TEST_F(ReadAheadTest, ResetStopsTheReadAhead) {
    EnableBatch(6, -1, 1);
    const DWORD row = PaddedRowBytes(info_.ImageWidth, info_.BitsPerPixel);
    size_t bytes = 0;
    ASSERT_EQ(TransferPage(*this, row * 16, &bytes), TWRC_XFERDONE);
    TW_PENDINGXFERS p{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &p), TWRC_SUCCESS);
    EXPECT_EQ(p.Count, 0);
    EXPECT_EQ(ReadCache, nullptr);
    EXPECT_FALSE(PageListExists());
    EXPECT_EQ(CurrentPage(), nullptr);
}

TW_UINT16 TransferPage(ReadAheadTest& t, DWORD bufferBytes, size_t* bytes) {
    std::vector<BYTE> buffer(bufferBytes);
    *bytes = 0;
    TW_UINT16 rc = TWRC_SUCCESS;
    for (int guard = 0; guard < 10000 && rc == TWRC_SUCCESS; ++guard) {
        TW_IMAGEMEMXFER x{};
        x.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, bufferBytes, buffer.data()};
        rc = t.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
        if (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) *bytes += x.BytesWritten;
    }
    return rc;
}

// A grey page of 40 x 30 pixels in a page buffer's named mapping, as the
// page reader leaves it for the double-feed window.
struct WindowPage {
    ImageBuffer buffer;
    SheetImageBuffer side;
    WindowPage() {
        CreateImageBuffer(kPixelGray, &buffer, 40, 30, kImageModeGray, 8, 0x80);
        CreatePageMapping(40 * 30, &buffer, 0);
        FillImageBuffer(buffer);
        side.page = &buffer;
        side.bytes = 40 * 30;
        side.width = 40;
        side.length = 30;
    }
};

// The double-feed window, shown through scanctl's launcher and the real
// feedalert on the page buffer's mapping, answered by its buttons: each
// answer and the window's own failure (a window that could not be shown
// answered nothing: the sheet ends the batch as the scanner's double feed).
TEST_F(ReadAheadTest, DoubleFeedWindowAnswers) {
    ASSERT_EQ(SimControl("pages generated 2"), 0);
    WindowPage front;
    ASSERT_NE(front.buffer.MappingBytes, 0u);
    struct Case {
        const char* answer;
        bool programThere;
        WORD result;
        int lastAnswer;  // -1: unchanged
        WORD markCount;
        int stop;
    };
    const Case cases[] = {
        {"continue", true, 0, -1, 0, 0},
        {"retry", true, 10, 4, 1, 0},
        {"cancel", true, 10, 2, 0, 1},
        {"continue", false, 10, -1, 0, 0},
    };
    const std::string empty = plat::test::MakeTempDir("nofeedalert");
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.answer) + (k.programThere ? "" : " without the program"));
        feedalerttest::FeedAlertAnswerer user(feedalerttest::ButtonForAnswer(k.answer));
        ScanctlModule().moduleFolder = k.programThere ? SCANCTL_BIN_DIR : empty;
        ErrorReportMemory().lastAnswer = 7;
        SheetMarkCount = 0;
        TransferStopRequested = 0;
        CImageReader reader;
        SheetReadMultifeed = 1;
        EXPECT_EQ(ShowMultifeedCheck(nullptr, &reader, DeviceHandle, &front.side, 0, 0), k.result);
        EXPECT_EQ(ErrorReportMemory().lastAnswer, k.lastAnswer == -1 ? 7 : k.lastAnswer);
        EXPECT_EQ(SheetMarkCount, k.markCount);
        EXPECT_EQ(TransferStopRequested, k.stop);
        EXPECT_EQ(reader.CheckState, 0);
    }
    TransferStopRequested = 0;
    ScanctlModule().moduleFolder = SCANCTL_BIN_DIR;
}

// Nobody at the window: the scanner's buttons answer it. The launcher reads
// the device's hardware status every second and relays a pressed button to
// feedalert: the start button continues, the second one rescans.
TEST_F(ReadAheadTest, TheScannersButtonsAnswerTheDoubleFeedWindow) {
    ASSERT_EQ(SimControl("pages generated 2"), 0);
    WindowPage front;
    for (const auto& [button, result, lastAnswer] :
         {std::tuple{"button start 0", 0, 7}, std::tuple{"button second", 10, 4}}) {
        SCOPED_TRACE(button);
        ASSERT_EQ(SimControl(button), 0);
        ErrorReportMemory().lastAnswer = 7;
        CImageReader reader;
        SheetReadMultifeed = 1;
        EXPECT_EQ(ShowMultifeedCheck(nullptr, &reader, DeviceHandle, &front.side, 0, 0), result);
        EXPECT_EQ(ErrorReportMemory().lastAnswer, lastAnswer);
    }
    ASSERT_EQ(SimControl("button none"), 0);
    SheetMarkCount = 0;
}

// With an imprinter counter in use the window offers the device's counter,
// and the counter it leaves on OK is marked for the next sheets.
TEST_F(ReadAheadTest, TheWindowsCounterBecomesTheNextScansCounter) {
    const ScannerTableEntry savedModel = CurrentModelRecord;
    const ImprinterWords savedImprinter = Imprinter();
    // Paper in the feeder, no button down: the device's counter reads 0.
    ASSERT_EQ(SimControl("pages generated 2"), 0);
    ASSERT_EQ(SimControl("button none"), 0);
    static const DWORD kFunctions[] = {1, 0x80000035};
    CurrentModelRecord.ExtendedFunctions = kFunctions;
    CurrentModelRecord.ImprinterSupport = 1;
    Imprinter().Enabled = 1;
    std::snprintf(Imprinter().Template, sizeof Imprinter().Template, "%%05ud");
    const ImprinterCounterState offered = ReadImprinterCounterState();
    ASSERT_TRUE(offered.enabled);
    EXPECT_EQ(offered.maximum, 99999u);
    EXPECT_EQ(offered.value, 0u);
    WindowPage front;
    feedalerttest::FeedAlertAnswerer user(feedalerttest::kPressOk);
    CImageReader reader;
    SheetReadMultifeed = 1;
    SheetMarkCount = 0;
    SheetMarkValue = 4321;  // replaced by what the window leaves
    EXPECT_EQ(ShowMultifeedCheck(nullptr, &reader, DeviceHandle, &front.side, 0, 0), 0);
    EXPECT_EQ(SheetMarkCount, 2);
    EXPECT_EQ(SheetMarkValue, offered.value);
    SheetMarkCount = 0;
    SheetMarkValue = 0;
    CurrentModelRecord = savedModel;
    Imprinter() = savedImprinter;
}

// With the image-check value's bit 1 the double feed only marks the check
// words and the pages' status; no window is shown (the answer set for it
// would stop the batch). Without a double feed nothing is marked.
TEST_F(ReadAheadTest, ImageCheckModeMarksWithoutWindow) {
    feedalerttest::FeedAlertAnswerer user(feedalerttest::kPressCancel);
    CapNegotiation().ImageQualityCheck = 2;
    for (const int found : {1, 0}) {
        SCOPED_TRACE(found);
        TransferStopRequested = 0;
        CImageReader reader;
        reader.CheckState = 2;
        WindowPage front, back;
        front.buffer.PageStatus = back.buffer.PageStatus = 2;
        SheetReadMultifeed = found;
        EXPECT_EQ(ShowMultifeedCheck(&back.side, &reader, DeviceHandle, &front.side, 0, 0), 0);
        EXPECT_EQ(reader.CheckState, found ? 2 : 0);
        EXPECT_EQ(front.side.checkWord, found ? 2 : 0);
        EXPECT_EQ(back.side.checkWord, found ? 2 : 0);
        EXPECT_EQ(front.buffer.PageStatus, found ? 2 : 0);
        EXPECT_EQ(back.buffer.PageStatus, found ? 2 : 0);
        EXPECT_EQ(BackCheckState, found ? 2 : 0);
        EXPECT_EQ(TransferStopRequested, 0);
    }
    CapNegotiation().ImageQualityCheck = 0;
}

// The images of one read-ahead batch of `sheets` sheets: their bytes, in order.
std::vector<std::vector<BYTE>> ReadAheadImages(ReadAheadTest& t, int sheets, std::vector<LONG>* lengths,
                                               std::vector<int>* backSides = nullptr,
                                               const std::function<void()>& afterEnable = {},
                                               DWORD pageWaitMs = 10000) {
    t.EnableBatch(sheets, -1, 4);
    if (afterEnable) afterEnable();
    std::vector<std::vector<BYTE>> images;
    if (StartPageReadThread(DeviceHandle, 0, 0, 0, 0, 0, 0, 0) != 1) return images;
    for (int guard = 0; guard < 20; ++guard) {
        PageRecord* page = WaitForNextPage(pageWaitMs);
        if (page == nullptr) break;
        const bool image = page->status == 0 || page->status == 8;
        if (image) {
            images.emplace_back(page->imageBuffer, page->imageBuffer + page->bufferSize);
            lengths->push_back(page->length);
            if (backSides) backSides->push_back(page->backSide);
        }
        FreePageRecord(page);
        if (!image) break;
    }
    SignalReadEvents();
    DestroyPageList();
    TW_USERINTERFACE off{};
    t.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    return images;
}

// A split page reaches the list as two records: the top half, then the
// rest of the same image, each at the halved image length; together they
// are the page read whole.
TEST_F(ReadAheadTest, SplitPageGivesBothHalvesInOrder) {
    std::vector<LONG> wholeLengths, halfLengths;
    const auto whole = ReadAheadImages(*this, 2, &wholeLengths);
    ASSERT_EQ(whole.size(), 2u);

    CurrentModelRecord.CapabilityWord3 |= 0x1000;
    WorkingParam.DivideMode = 1;
    const auto halves = ReadAheadImages(*this, 2, &halfLengths);
    ASSERT_EQ(halves.size(), 4u);
    for (int sheet = 0; sheet < 2; ++sheet) {
        SCOPED_TRACE(sheet);
        EXPECT_EQ(halfLengths[2 * sheet], wholeLengths[sheet] / 2);
        EXPECT_EQ(halfLengths[2 * sheet + 1], wholeLengths[sheet] - wholeLengths[sheet] / 2);
        std::vector<BYTE> joined = halves[2 * sheet];
        joined.insert(joined.end(), halves[2 * sheet + 1].begin(), halves[2 * sheet + 1].end());
        EXPECT_TRUE(joined == whole[sheet]);
    }
    WorkingParam.DivideMode = 0;
}

// With the double-feed window in use, both images of a duplex sheet are
// read at the front's turn: the front is delivered first and the back
// follows from the pending buffer, each as read and each with its side;
// nothing stays pending after the batch.
TEST_F(ReadAheadTest, TwoImageSheetWithTheWindowReadTogether) {
    WorkingParam.DoubleSide = 1;
    std::vector<LONG> plainLengths, windowLengths;
    std::vector<int> plainSides, windowSides;
    const auto plain = ReadAheadImages(*this, 2, &plainLengths, &plainSides);
    ASSERT_EQ(plain.size(), 4u);
    EXPECT_EQ(plainSides, (std::vector<int>{0, 1, 0, 1}));

    feedalerttest::FeedAlertAnswerer user(feedalerttest::ButtonForAnswer("continue"));
    bool windowInUse = false;
    const auto window = ReadAheadImages(*this, 2, &windowLengths, &windowSides, [&windowInUse] {
        WorkingParam.DoubleFeed = 1;
        ScanState().MultifeedOptionBits |= 2;
        windowInUse = GetFeedAlertMode(WorkingParam) != 0;
    }, 60000);  // each sheet waits for the double-feed window's process to start and answer
    ScanState().MultifeedOptionBits &= ~2u;
    WorkingParam.DoubleFeed = 0;
    EXPECT_TRUE(windowInUse);
    ASSERT_EQ(window.size(), 4u);
    EXPECT_EQ(windowSides, plainSides);
    EXPECT_EQ(windowLengths, plainLengths);
    for (size_t k = 0; k < 4; ++k) EXPECT_TRUE(window[k] == plain[k]) << "image " << k;
    EXPECT_EQ(SheetPending, 0u);
    EXPECT_EQ(PendingImage, nullptr);
}

// A batch whose only sheet jams, or whose hopper is empty: the reading
// thread reports the fault and the user's answer decides. Retry asks again
// (the jammed sheet left the hopper empty); Cancel ends the read-ahead
// without an image, and the first transfer answers at once with its end:
// cancelled with condition 0, the fault's code kept as the internal error,
// and MSG_ENDXFER ends the batch in state 5 with the read-ahead gone.
TEST_F(ReadAheadTest, SheetlessEndReachesTheFirstTransferAtOnce) {
    struct Case {
        const char* fault;
        std::vector<int> answers;
        std::vector<std::string> boxes;  // the start of each box's text
        WORD internal;
    };
    const std::string jam = "Paper jammed", noPaper = "No paper";
    const Case cases[] = {
        {"jam", {plat::IDCANCEL}, {jam}, 271},
        {"jam", {plat::IDRETRY, plat::IDCANCEL}, {jam, noPaper}, 273},
        {"empty", {plat::IDCANCEL}, {noPaper}, 273},
        {"empty", {plat::IDRETRY, plat::IDRETRY, plat::IDCANCEL}, {noPaper, noPaper, noPaper}, 273},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + " answered " + std::to_string(c.answers.size()) + " times");
        EnableBatch(1, -1, 2);
        ASSERT_EQ(SimControl(c.fault), 0);
        plat::ClearShownMessageBoxes();
        ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);  // the last batch's report is forgotten
        for (const int answer : c.answers) plat::PushHeadlessMessageBoxAnswer(answer);
        InternalErrorCode = 0;
        const DWORD row = PaddedRowBytes(info_.ImageWidth, info_.BitsPerPixel);
        const ULONGLONG start = plat::GetTickCount64();
        size_t bytes = 0;
        EXPECT_EQ(TransferPage(*this, row * 16, &bytes), TWRC_CANCEL);
        EXPECT_LT(plat::GetTickCount64() - start, 10000u) << "the transfer waited for a page that never comes";
        EXPECT_EQ(bytes, 0u);
        TW_STATUS status{};
        Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        EXPECT_EQ(status.ConditionCode, TWCC_SUCCESS);
        EXPECT_EQ(InternalErrorCode, c.internal);
        const auto shown = plat::ShownMessageBoxes();
        ASSERT_EQ(shown.size(), c.boxes.size());
        for (size_t k = 0; k < shown.size(); ++k) EXPECT_EQ(shown[k].text.rfind(c.boxes[k], 0), 0u) << shown[k].text;
        TW_PENDINGXFERS p{};
        EXPECT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
        EXPECT_EQ(p.Count, 0);
        EXPECT_EQ(DsState, 5);
        EXPECT_EQ(ReadCache, nullptr);
        TW_USERINTERFACE off{};
        Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    }
}

// Nobody answers the read-ahead thread's boxes (their default is Retry), so
// a jammed single sheet is retried on and on; disabling the source stops the
// read side and ends the retries at once instead of after the paper wait.
TEST_F(ReadAheadTest, DisableEndsRetriesThatNobodyAnswers) {
    EnableBatch(1, -1, 2);
    ASSERT_EQ(SimControl("jam"), 0);
    ShowDeviceError(0xFFFF, nullptr, 0, 0, 0);
    plat::ClearShownMessageBoxes();
    ASSERT_EQ(StartPageReadThread(DeviceHandle, 0, 0, 0, 0, 0, 0, 0), 1);
    // The thread meets the jam, and its box is answered Retry at least once.
    ASSERT_TRUE(Eventually([] { return plat::ShownMessageBoxes().size() >= 2; }));
    EXPECT_TRUE(IsReadAheadRunning());
    const ULONGLONG start = plat::GetTickCount64();
    TW_USERINTERFACE off{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
    EXPECT_LT(plat::GetTickCount64() - start, 10000u);
    EXPECT_EQ(ReadCache, nullptr);
}

// A multi-image output whose slot images the device reads one by one: the
// read-ahead labels each image with its slot in the sheet's sequence, and
// MSG_ENDXFER takes the next image's slot from its page, so that each image
// is described by its own slot; the batch ends on the first slot.
TEST_F(ReadAheadTest, FlaggedMultiImageSlotsFollowTheirPages) {
    const ScannerTableEntry savedModel = CurrentModelRecord;
    const WORD savedFlag = MultiImageScanFlag;
    CurrentModelRecord.MultiImageFlags |= 1;
    WorkingParam.ImageComposition = 5;
    WorkingParam.Multistream = 1;
    for (int slot = 0; slot < 4; ++slot) {
        MultiImageParam.Slot[slot] = WorkingParam;
        MultiImageParam.SlotEx[slot] = WorkingParamEx;
        MultiImageParam.Slot[slot].ImageComposition = slot % 2 == 0 ? 5 : 0;
    }
    MultiImageParam.CurrentSlot = 0;
    ASSERT_TRUE(IsFlaggedMultiImageOutput());
    // A back side read outside RAM cache mode before: the camera's side is
    // the page's own.
    BackSideFlag = 1;
    EnableBatch(4, -1, 2);
    const DWORD row = PaddedRowBytes(info_.ImageWidth, info_.BitsPerPixel);
    for (int image = 0; image < 4; ++image) {
        SCOPED_TRACE(image);
        size_t bytes = 0;
        ASSERT_EQ(TransferPage(*this, row * 16, &bytes), TWRC_XFERDONE);
        const PageRecord* page = CurrentPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->multiImageIndex, image % 2);
        EXPECT_EQ(MultiImageParam.CurrentSlot, image % 2);
        BYTE block[sizeof(TW_EXTIMAGEINFO)] = {};
        auto* ext = reinterpret_cast<TW_EXTIMAGEINFO*>(block);
        ext->NumInfos = 1;
        ext->Info[0].InfoID = TWEI_CAMERA;
        ASSERT_EQ(Call(DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, ext), TWRC_SUCCESS);
        void* h = reinterpret_cast<void*>(ext->Info[0].Item);
        ASSERT_NE(h, nullptr);
        EXPECT_STREQ(static_cast<const char*>(plat::GlobalLock(h)),
                     image % 2 == 0 ? "/Camera_Color_Front" : "/Camera_Bitonal_Front");
        plat::GlobalUnlock(h);
        plat::GlobalFree(h);
        TW_PENDINGXFERS p{};
        ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
        EXPECT_EQ(static_cast<int>(p.Count), image < 3 ? 0xFFFF : 0);
    }
    EXPECT_EQ(DsState, 5);
    EXPECT_EQ(MultiImageParam.CurrentSlot, 0);
    WorkingParam.Multistream = 0;
    MultiImageScanFlag = savedFlag;
    CurrentModelRecord = savedModel;
    BackSideFlag = 0;
}

// Whether the caller holds the page of the batch's `index`th hand-over
// instead of giving it back at once.
using KeepHandedPage = std::function<bool(int index, const ScanctlHandedPage& page)>;

// The images of a batch of `sheets` sheets by memory transfer in strips of
// `stripBytes`, with the hand-off asked for from each page's call `askFrom`
// on (-1: never), and how many were handed over. A page handed over is
// answered at its first call as its last strip would be (rows from 0 to its
// end) and its block is given back through its own release, or put in
// `kept` where `keep` says so.
std::vector<std::vector<BYTE>> MemoryImages(ReadAheadTest& t, int askFrom, int* handed,
                                            size_t stripBytes = 64 * 1024, int sheets = 2,
                                            const KeepHandedPage& keep = {},
                                            std::vector<ScanctlHandedPage>* kept = nullptr) {
    t.EnableBatch(sheets, -1, 4);
    std::vector<std::vector<BYTE>> images;
    *handed = 0;
    std::vector<BYTE> strip(stripBytes);
    for (int guard = 0; guard < 4 * sheets; ++guard) {
        std::vector<BYTE> image;
        ScanctlHandedPage page{};
        TW_UINT16 rc = TWRC_SUCCESS;
        for (int calls = 0; calls < 10000 && rc == TWRC_SUCCESS; ++calls) {
            if (calls == askFrom) SetPageHandOffRequest(&page);
            TW_IMAGEMEMXFER x{};
            x.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, static_cast<TW_UINT32>(strip.size()), strip.data()};
            rc = t.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &x);
            if (page.data != nullptr) {
                const int index = (*handed)++;
                TW_IMAGEINFO info{};
                t.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
                // The record is packed: its fields are read as values.
                const TW_UINT32 yOffset = x.YOffset, rows = x.Rows, written = x.BytesWritten, row = x.BytesPerRow;
                EXPECT_EQ(rc, TWRC_XFERDONE);
                EXPECT_EQ(yOffset, 0u);
                EXPECT_EQ(rows, static_cast<TW_UINT32>(info.ImageLength));
                EXPECT_EQ(written, page.bytes);
                EXPECT_EQ(row * rows, page.bytes);
                const BYTE* data = static_cast<const BYTE*>(page.data);
                image.assign(data, data + page.bytes);
                if (keep && kept && keep(index, page))
                    kept->push_back(page);
                else
                    page.release(page.context, page.data);
                page = ScanctlHandedPage{};
                break;
            }
            if (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) image.insert(image.end(), strip.begin(), strip.begin() + x.BytesWritten);
        }
        SetPageHandOffRequest(nullptr);
        EXPECT_EQ(rc, TWRC_XFERDONE);
        images.push_back(std::move(image));
        TW_PENDINGXFERS p{};
        EXPECT_EQ(t.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
        if (p.Count == 0) break;
    }
    EXPECT_EQ(DsState, 5) << "the batch ended";
    TW_USERINTERFACE off{};
    t.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &off);
    return images;
}

// Whole pages (held in the readers' page mappings) and the halves of split
// pages (copied into page buffers) are handed over whole when asked for, and
// are the bytes their strips give without the hand-off; the next page and
// the batch's end follow as after the strips.
TEST_F(ReadAheadTest, PagesHandedOverAreThoseTheStripsGive) {
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split ? "split pages" : "whole pages");
        const DWORD savedWord = CurrentModelRecord.CapabilityWord3;
        if (split) {
            CurrentModelRecord.CapabilityWord3 |= 0x1000;
            WorkingParam.DivideMode = 1;
        }
        int handed = 0, copied = 0;
        const auto strips = MemoryImages(*this, -1, &copied);
        const auto whole = MemoryImages(*this, 0, &handed);
        EXPECT_EQ(copied, 0);
        EXPECT_EQ(strips.size(), split ? 4u : 2u);
        EXPECT_EQ(handed, static_cast<int>(strips.size()));
        EXPECT_TRUE(whole == strips);
        WorkingParam.DivideMode = 0;
        CurrentModelRecord.CapabilityWord3 = savedWord;
    }
}

// The block is handed over only where the transfer's rows are the rows as
// read, from the page's first row: rows padded for the transfer (a width of
// 201 grey pixels, rows of 204 bytes) and a request made after the page's
// first strip keep the strips, with the bytes they give without it.
TEST_F(ReadAheadTest, PagesNotHandedOverKeepTheirStrips) {
    struct Case {
        const char* name;
        DWORD regionWidth;
        int askFrom;
        size_t stripBytes;
    };
    const Case cases[] = {
        {"padded rows", 201 * 120, 0, 64 * 1024},
        {"asked for after the first strip", 2 * 12000, 1, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkingParam.RegionWidth = c.regionWidth;
        int handed = 0, copied = 0;
        const auto strips = MemoryImages(*this, -1, &copied, c.stripBytes);
        const auto asked = MemoryImages(*this, c.askFrom, &handed, c.stripBytes);
        EXPECT_EQ(copied, 0);
        EXPECT_EQ(handed, 0);
        ASSERT_EQ(strips.size(), 2u);
        EXPECT_FALSE(strips[0].empty());
        EXPECT_TRUE(asked == strips);
    }
    WorkingParam.RegionWidth = 2 * 12000;
}

// The page mappings of the process that live now (their shared-memory
// objects).
size_t PageMappingFiles() {
    size_t n = 0;
    for (const auto& name : plat::ipc::MappingObjectNames()) n += name.rfind("fm.mfui_", 0) == 0;
    return n;
}

// The source holds the pages handed over for a while (its pipeline reads
// ahead of the application): the read-ahead makes spare mappings for them
// as the source comes to hold them, up to ReadAheadBounds().sourceHeldPages
// more than its own stages take, and reuses them. A source that holds that
// many pages at a time gets every page in a mapping (none copied, and the
// back side of the next sheet still goes straight into a reader's page);
// one that holds every page gets mappings up to the bound and copies after
// it, so their number stays bounded however many pages the source holds.
TEST_F(ReadAheadTest, PagesTheSourceHoldsGetSpareMappingsUpToABound) {
    constexpr int kSheets = 40, kGivenBack = 12;
    const size_t heldPages = ReadAheadBounds().sourceHeldPages;
    int copied = 0;
    const auto strips = MemoryImages(*this, -1, &copied, 64 * 1024, kSheets);
    EXPECT_EQ(copied, 0);
    for (const bool holdsAll : {false, true}) {
        SCOPED_TRACE(holdsAll ? "every page held" : "the bound's pages held at a time");
        int handed = 0, keptMapped = 0, keptCopied = 0;
        size_t early = 0, late = 0;  // the mappings while pages are given back, the most while they are held
        std::vector<ScanctlHandedPage> kept;  // given back (data null) or held
        const auto whole = MemoryImages(
            *this, 0, &handed, 64 * 1024, kSheets,
            [&](int index, const ScanctlHandedPage& page) {
                if (index < kGivenBack) {
                    early = PageMappingFiles();
                    return false;
                }
                ++(page.context != nullptr ? keptMapped : keptCopied);
                late = std::max(late, PageMappingFiles());
                if (!holdsAll && kept.size() >= heldPages) {
                    ScanctlHandedPage& oldest = kept[kept.size() - heldPages];
                    oldest.release(oldest.context, oldest.data);
                    oldest.data = nullptr;
                }
                return true;
            },
            &kept);
        for (const ScanctlHandedPage& page : kept)
            if (page.data != nullptr) page.release(page.context, page.data);
        EXPECT_EQ(handed, kSheets);
        EXPECT_TRUE(whole == strips);
        EXPECT_GT(late, early) << "pages the source holds get mappings of their own";
        EXPECT_LE(late, early + heldPages) << "no more than the bound";
        EXPECT_GT(keptMapped, 0);
        if (holdsAll)
            EXPECT_GT(keptCopied, 0) << "past the bound the pages are copied";
        else
            EXPECT_EQ(keptCopied, 0) << "every page held in a mapping";
    }
}

// The spare mappings hold no more memory than their bound, whatever the
// page count allows: with every page held by the source, a bound below one
// page's bytes leaves one spare (so fewer mappings than the default bound
// and fewer pages handed over in a mapping); the pages beyond it are copied,
// and every page arrives whole.
TEST_F(ReadAheadTest, SpareMappingsAreBoundedByTheirBytes) {
    constexpr int kSheets = 12;
    const uint64_t saved = ReadAheadBounds().spareMappingBytes;
    size_t most[2] = {};
    int keptMapped[2] = {};
    std::vector<std::vector<BYTE>> images[2];
    for (int bounded = 0; bounded < 2; ++bounded) {
        SCOPED_TRACE(bounded ? "below a page" : "default bound");
        ReadAheadBounds().spareMappingBytes = bounded ? 1024 : saved;
        int handed = 0;
        std::vector<ScanctlHandedPage> kept;
        images[bounded] = MemoryImages(
            *this, 0, &handed, 64 * 1024, kSheets,
            [&](int, const ScanctlHandedPage& page) {
                most[bounded] = std::max(most[bounded], PageMappingFiles());
                keptMapped[bounded] += page.context != nullptr;
                return true;
            },
            &kept);
        for (const ScanctlHandedPage& page : kept) page.release(page.context, page.data);
        EXPECT_EQ(handed, kSheets);
    }
    ReadAheadBounds().spareMappingBytes = saved;
    EXPECT_LT(most[1], most[0]);
    EXPECT_EQ(keptMapped[1], 1);
    EXPECT_GT(keptMapped[0], 1);
    EXPECT_TRUE(images[0] == images[1]);
}

// The application's read cancel ends the batch with a record of status 9.
// On a model that buffers pages in its own memory, with that memory in use,
// the device's buffered read is set back (MODE SELECT) and, on models that
// cancel a transfer, the transfer is cancelled (SCANNER CONTROL, code 1,
// value 4); otherwise the device hears neither.
TEST_F(ReadAheadTest, ReadCancelEndsTheBatchAndTheDevicesBufferedRead) {
    struct Case {
        DWORD scannerMemory;
        WORD hardwareCache;
        DWORD cancelFlag;
        bool modeSelect, cancel;
    };
    const Case cases[] = {
        {1, 1, 0x80, true, true},
        {1, 1, 0, true, false},
        {1, 0, 0x80, false, false},
        {0, 1, 0x80, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "memory " << c.scannerMemory << " cache " << c.hardwareCache << " flag "
                                        << c.cancelFlag);
        // Each case on a device as it starts: the buffered-read mode that a
        // case set stays on the device.
        if (&c != cases) {
            TearDown();
            ASSERT_EQ(SimControl("reset"), 0);
            SetUp();
        }
        const auto savedModel = CurrentModelRecord;
        CurrentModelRecord.ScannerMemoryCapable = c.scannerMemory;
        CurrentModelRecord.ControlFlags = (savedModel.ControlFlags & ~DWORD{0x80}) | c.cancelFlag;
        EnableBatch(8, -1, 1);
        WorkingParam.HardwareCache = FrontSideStore.param.HardwareCache = c.hardwareCache;
        ASSERT_EQ(StartPageReadThread(DeviceHandle, 0, 0, 0, 0, 0, 0, 0), 1);
        ASSERT_TRUE(Eventually([] { return ReadCache->PagesQueued == 3; }));
        TakeDeviceCommands();
        ScanState().ReadCancelRequest = 1;
        const std::vector<WORD> statuses = TakeAll();
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(statuses.back(), 9);
        EXPECT_LT(statuses.size(), 9u);  // the rest stays in the feeder
        ASSERT_TRUE(Eventually([] { return !IsReadAheadRunning(); }));
        bool modeSelect = false, cancel = false;
        for (const std::vector<uint8_t>& cdb : TakeDeviceCommands()) {
            modeSelect = modeSelect || cdb[0] == 0x15 || cdb[0] == 0x55;
            cancel = cancel || (cdb[0] == 0xF1 && (cdb[1] & 0x0F) == 1 && cdb[5] == 4);
        }
        EXPECT_EQ(modeSelect, c.modeSelect);
        EXPECT_EQ(cancel, c.cancel);
        ScanState().ReadCancelRequest = 0;
    }
}

// The progress window's Cancel in the middle of a read-ahead batch ends it
// with a record of status 9, and the sheets not yet read stay in the feeder.
TEST_F(ReadAheadTest, ProgressWindowCancelEndsTheBatch) {
    EnableBatch(8, -1, 1);
    CScanDialog* dialog = CreateScanDialog(nullptr);
    ASSERT_NE(dialog, nullptr);
    const auto indicators = CapabilityValues().Indicators;
    CapabilityValues().Indicators = 1;
    ASSERT_EQ(StartPageReadThread(DeviceHandle, 0, 0, 0, 0, 0, 0, 0), 1);
    ASSERT_TRUE(Eventually([] { return ReadCache->PagesQueued == 3; }));
    dialog->OnCancel();
    EXPECT_TRUE(ScanDialogCancelPressed());
    const std::vector<WORD> statuses = TakeAll();
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), 9);
    EXPECT_LT(statuses.size(), 9u);
    ASSERT_TRUE(Eventually([] { return !IsReadAheadRunning(); }));
    CapabilityValues().Indicators = indicators;
    ScanState().ReadCancelRequest = 0;
    DestroyScanDialog();
}

}  // namespace
