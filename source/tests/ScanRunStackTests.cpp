// Scan runs of the engine on the whole stack below it: the source opened on
// the simulated scanner through the real scanctl and its support library,
// started with the real scan start (the settings push to scanctl, then the
// scan thread), the device read thread reading scanctl's memory strips, and
// the real pipeline core with the test plug-ins beside the source. The test
// stands in for the transfer side of the application: it lets the read side
// go on after each page and takes the output records.
#include "companions/feedalert/tests/FeedAlertAnswer.h"
#include "source/tests/RealStackSource.h"

#include "source/engine/ExtImageInfo.h"
#include "source/engine/PipelineBinding.h"
#include "source/engine/ScanEngine.h"

#include "platform/base/Paths.h"
#include "platform/base/SystemInfo.h"
#include "platform/base/Time.h"
#include "platform/config/Ini.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::string kCoreDir = std::string(TWSOURCE_TEST_DIR) + "/OnxipCore";
constexpr uint64_t kRunBoundMs = 60000;
constexpr int kDpi = 100;

// A command to the simulated scanner ("pages generated N", "reset"); -1 when it cannot be reached.
int SimControl(const std::string& command) {
    plat::HMODULE sim = plat::LoadLibraryA(TWSOURCE_TEST_DIR "/../../platform/simscanner.so");
    if (!sim) return -1;
    auto control = reinterpret_cast<int (*)(int, const char*)>(plat::GetProcAddress(sim, "SimScannerControl"));
    const int rc = control ? control(0, command.c_str()) : -1;
    plat::FreeLibrary(sim);
    return rc;
}

struct Output {
    uint32_t kind, errClass, code, location, pageKey;
    int count;
    TW_IMAGEINFO info;
    bool pixels;
    TW_UINTPTR side = 0, paperCount = 0, stream = 0;
    int frameAt = -1;
    std::string camera{};
};

class EngineStack : public realstack::RealStackSource {
public:
    void SetUp() override {
        WriteSettings("");
        RealStackSource::SetUp();
    }
    void TearDown() override {
        if (open) {
            Engine().StopScanThread();
            Engine().ClearOutputRecords(false);
            Engine().ClearOutputXfers(false);
        }
        RealStackSource::TearDown();
        std::remove((kCoreDir + "/OnxipDefaultScan.onxs").c_str());
    }

protected:
    // The pipeline's default settings: the test plug-ins, and extra lines.
    static void WriteSettings(const std::string& extra) {
        std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs")
            << "IPU|GeometryTestUnits\nIPU|EngineTestUnits\nIPU-END\nSCAN-GRAY-DEVICE|ALL\n" << extra;
    }
    CScanEngine& Engine() { return *ds->getScanEngine(); }
    // A grey batch of sheets from the feeder, both sides when duplex.
    void SetUpBatch(int sheets, bool duplex, int dpi = kDpi) {
        ASSERT_EQ(SimControl("pages generated " + std::to_string(sheets)), 0);
        ASSERT_EQ(Set(CAP_FEEDERENABLED, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
        ASSERT_EQ(Set(CAP_DUPLEXENABLED, TWTY_BOOL, duplex ? 1 : 0), TWRC_SUCCESS) << Status();
        ASSERT_EQ(Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS) << Status();
        // Small pages: the default letter frame at 100 dpi.
        ASSERT_EQ(Set(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES), TWRC_SUCCESS) << Status();
        for (TW_UINT16 id : {ICAP_XRESOLUTION, ICAP_YRESOLUTION}) {
            capstest::AppCap res(id, TWON_ONEVALUE, capstest::Bytes().u16(TWTY_FIX32).fix(static_cast<int16_t>(dpi), 0));
            ASSERT_EQ(Call(DAT_CAPABILITY, MSG_SET, &res.cap), TWRC_SUCCESS) << Status();
        }
    }
    // The scan start an application's enable makes, then its first transfer request.
    void StartScan() {
        ASSERT_TRUE(ds->StartScanning()) << "condition " << CTWAINDS_Vondra::getConditionCode();
        ASSERT_NE(Engine().scanThread, nullptr);
        Engine().SignalTransferRequested();
    }
    // Takes the output records as they come (freeing them, as the transfers
    // do) and lets the read side go on after each page, until the scan
    // thread ends (bounded). True when it ended; the thread is joined.
    bool RunToEnd(const std::function<void(size_t)>& onOutput = {}) {
        CScanEngine& engine = Engine();
        const uint64_t deadline = plat::GetTickCount64() + kRunBoundMs;
        for (;;) {
            const bool ended = plat::WaitForSingleObject(engine.scanThread, 5) == plat::WAIT_OBJECT_0;
            if (TakeOutputs()) {
                plat::SetEvent(engine.handOverEvent);
                plat::SetEvent(engine.continueScan);
            }
            if (onOutput) onOutput(outputs.size());
            if (ended) {
                TakeOutputs();
                return true;
            }
            if (plat::GetTickCount64() >= deadline) return false;
        }
    }
    size_t TakeOutputs() {
        CScanEngine& engine = Engine();
        size_t pages = 0;
        plat::WaitForSingleObject(engine.outputListLock, plat::INFINITE);
        while (!engine.outputRecords.empty()) {
            _VD_IMAGEDATAVIP* r = engine.outputRecords.front();
            Output o{r->head.kind, r->head.errorClass, r->head.errorCode, r->head.errorLocation, r->pageKey, 0,
                     r->imageInfo, r->pixels != nullptr && r->dataSize > 0};
            if (!engine.outputXfers.empty()) {
                o.count = static_cast<int16_t>(engine.outputXfers.front().pending.Count);
                engine.outputXfers.pop_front();
            }
            const TW_EXTIMAGEINFO* ext = r->extInfo;
            if (int at = FindExtImageInfo(TWEI_PAGESIDE, ext); at >= 0) o.side = ext->Info[at].Item;
            if (int at = FindExtImageInfo(TWEI_PAPERCOUNT, ext); at >= 0) o.paperCount = ext->Info[at].Item;
            if (int at = FindExtImageInfo(0x8808, ext); at >= 0) o.stream = ext->Info[at].Item;
            o.frameAt = FindExtImageInfo(TWEI_FRAME, ext);
            if (int at = FindExtImageInfo(TWEI_CAMERA, ext);
                at >= 0 && ext->Info[at].ReturnCode == TWRC_SUCCESS && ext->Info[at].Item)
                o.camera = reinterpret_cast<const char*>(ext->Info[at].Item);
            outputs.push_back(o);
            pages += o.kind == kRecordPage;
            engine.EraseOutputRecord(r);
        }
        plat::ReleaseMutex(engine.outputListLock);
        engine.SignalOutputFreed();
        return pages;
    }
    std::vector<Output> Pages() const {
        std::vector<Output> pages;
        for (const Output& o : outputs)
            if (o.kind == kRecordPage) pages.push_back(o);
        return pages;
    }
    // Every thread joined and nothing of the run left on the raw side.
    void ExpectRunClosed(bool feederStarted = true) {
        CScanEngine& engine = Engine();
        EXPECT_EQ(engine.feederEnded, feederStarted);
        EXPECT_FALSE(engine.deviceReadActive);
        for (const RawPageRecord* r : engine.rawRecords) EXPECT_EQ(r->head.kind, kRecordEnd);
    }

    std::vector<Output> outputs;
};

// Ten sheets, both sides: twenty pages in order, each with its image and
// extended image information, the batch closed by an end record.
TEST_F(EngineStack, DuplexBatchOfTenSheetsReachesTheOutputQueue) {
    SetUpBatch(10, true);
    StartScan();
    ASSERT_TRUE(RunToEnd());
    for (const Output& o : outputs)
        EXPECT_NE(o.kind, kRecordOutputError) << o.errClass << " " << std::hex << o.code << " " << o.location;
    const std::vector<Output> pages = Pages();
    ASSERT_EQ(pages.size(), 20u);
    size_t backs = 0;
    for (size_t n = 0; n < pages.size(); ++n) {
        SCOPED_TRACE(n);
        const Output& o = pages[n];
        EXPECT_EQ(o.pageKey, n + 1);
        EXPECT_TRUE(o.pixels);
        const TW_INT32 width = o.info.ImageWidth, length = o.info.ImageLength;  // packed record
        const TW_INT16 pixelType = o.info.PixelType, bits = o.info.BitsPerPixel;
        EXPECT_NEAR(width, kDpi * 85 / 10, 4);
        EXPECT_EQ(length, kDpi * 11);
        EXPECT_EQ(pixelType, TWPT_GRAY);
        EXPECT_EQ(bits, 8);
        // The side is the one scanctl reports for the page; the camera and
        // the paper counter (moved on after each back page) follow it.
        EXPECT_EQ(o.camera, o.side == 2 ? "/Camera_Grayscale_Rear" : "/Camera_Grayscale_Front");
        EXPECT_EQ(o.paperCount, backs + 1);
        backs += o.side == 2;
        EXPECT_EQ(o.stream, 1u);
        EXPECT_GE(o.frameAt, 0);
        // More follows after every page but the last (whose count the
        // read side's end settles once the page has been handed over).
        if (n + 1 < pages.size()) {
            EXPECT_EQ(o.count, -1);
        }
    }
    size_t ends = 0;
    for (const Output& o : outputs) ends += o.kind == kRecordEnd;
    EXPECT_EQ(ends, 1u);
    EXPECT_EQ(outputs.back().kind, kRecordEnd);
    ExpectRunClosed();
}

// The pages waiting in the pipeline's queues are bounded by their bytes as
// well as by the core's page count: with pages left untaken, a batch at a
// resolution whose pages are large stops reading at a few pages, where the
// same bound lets a low resolution go on to the page count. Every page still
// arrives once the application takes them. (The bound is set small here so
// that small pages show it.)
TEST_F(EngineStack, PagesWaitingInThePipelineAreBoundedByTheirBytes) {
    const std::string ini = std::string(TWSOURCE_TEST_DIR) + "/vdwReadThreadParam.ini";
    struct Removed {
        std::string path;
        ~Removed() { std::remove(path.c_str()); }
    } removed{ini};
    std::ofstream(ini) << "[Common]\nQueuedPagesMaxMB=40\n";
    Open();  // the engine reads its settings when the source is made
    const struct {
        int dpi;
        bool bytesBound;  // the bytes stop the read side, not the page count
    } cases[] = {
        {200, true},   // 11.2 MB a page (as the queue counts them): three fit, the next read waits
        {kDpi, false}, // 2.8 MB a page: the core's count of ten is met first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        outputs.clear();
        SetUpBatch(7, true, c.dpi);
        if (HasFatalFailure()) return;
        StartScan();
        if (HasFatalFailure()) return;
        CScanEngine& engine = Engine();
        // Nothing is taken until the read side waits for room, or (for the
        // small pages) holds as many as the page count lets it.
        const uint64_t deadline = plat::GetTickCount64() + kRunBoundMs;
        while (engine.pipelineMemoryWaits.load() == 0 && engine.peakQueuedPages.load() < 9 &&
               plat::GetTickCount64() < deadline) {
            plat::SetEvent(engine.handOverEvent);
            plat::SetEvent(engine.continueScan);
            plat::WaitForSingleObject(engine.scanThread, 2);
        }
        // Three pages fit, and with room left the read side reads a whole
        // sheet (the back follows its front whatever the room): five; one
        // more may be on its way between the pipeline's input and its output
        // when it looks.
        constexpr uint32_t kMostHeld = 6;
        if (c.bytesBound) {
            ASSERT_GT(engine.pipelineMemoryWaits.load(), 0u);
            EXPECT_GE(engine.peakQueuedPages.load(), 2u);
            EXPECT_LE(engine.peakQueuedPages.load(), kMostHeld);
        } else {
            EXPECT_GE(engine.peakQueuedPages.load(), 9u);
        }
        ASSERT_TRUE(RunToEnd());
        EXPECT_EQ(Pages().size(), 14u);
        if (c.bytesBound) { EXPECT_LE(engine.peakQueuedPages.load(), kMostHeld); }
        EXPECT_EQ(outputs.back().kind, kRecordEnd);
        ExpectRunClosed();
    }
}

// The pages the pipeline has taken count towards the core's page count as
// long as their raw records are in the queue: with the finished pages held
// back in the pipeline (the double-feed hold), the read side stops at the
// count, not at the count plus one page per worker; once they go on, every
// page arrives in order.
TEST_F(EngineStack, PagesThePipelineHoldsCountTowardsThePageCount) {
    WriteSettings("THREAD-NUM|4\n");
    SetUpBatch(10, true);
    CScanEngine& engine = Engine();
    plat::ResetEvent(engine.doubleFeedResume);
    StartScan();
    if (HasFatalFailure()) return;
    const uint64_t deadline = plat::GetTickCount64() + kRunBoundMs;
    // Until the read side waits for room, or has read the whole batch.
    while (engine.pipelineMemoryWaits.load() == 0 && engine.runPagesRead.load() < 20 &&
           plat::GetTickCount64() < deadline) {
        plat::SetEvent(engine.handOverEvent);
        plat::SetEvent(engine.continueScan);
        plat::WaitForSingleObject(engine.scanThread, 2);
    }
    ASSERT_GT(engine.pipelineMemoryWaits.load(), 0u);
    // Until the workers have taken their pages (on a slow machine the read
    // side can reach the count first); the read side must stay at the count
    // meanwhile. The pipeline runs no more workers than the processors this
    // process may use.
    const size_t workers = std::min<size_t>(4, plat::GetProcessProcessorCount());
    size_t taken = 0, held = 0;
    for (;;) {
        taken = held = 0;
        plat::WaitForSingleObject(engine.rawListLock, plat::INFINITE);
        for (const RawPageRecord* r : engine.rawRecords) {
            held += r->head.kind != kRecordEnd;
            taken += r->head.kind != kRecordEnd && r->head.state != kRecordQueued;
        }
        plat::ReleaseMutex(engine.rawListLock);
        if (taken >= workers || plat::GetTickCount64() >= deadline) break;
        plat::SetEvent(engine.handOverEvent);
        plat::SetEvent(engine.continueScan);
        plat::WaitForSingleObject(engine.scanThread, 2);
    }
    // The core's count of ten lets one more page be read; the workers hold
    // pages of their own among them.
    EXPECT_GE(taken, workers);
    EXPECT_LE(held, 11u);
    EXPECT_LE(engine.peakQueuedPages.load(), 11u);
    plat::SetEvent(engine.doubleFeedResume);
    ASSERT_TRUE(RunToEnd());
    const std::vector<Output> pages = Pages();
    ASSERT_EQ(pages.size(), 20u);
    for (size_t n = 0; n < pages.size(); ++n) EXPECT_EQ(pages[n].pageKey, n + 1) << n;
    EXPECT_EQ(outputs.back().kind, kRecordEnd);
    ExpectRunClosed();
}

// Four pipeline workers: the pages still leave the pipeline in their order.
TEST_F(EngineStack, SeveralPipelineWorkersKeepThePageOrder) {
    WriteSettings("THREAD-NUM|4\n");
    SetUpBatch(6, true);
    StartScan();
    ASSERT_TRUE(RunToEnd());
    const std::vector<Output> pages = Pages();
    ASSERT_EQ(pages.size(), 12u);
    for (size_t n = 0; n < pages.size(); ++n) EXPECT_EQ(pages[n].pageKey, n + 1) << n;
    EXPECT_EQ(outputs.back().kind, kRecordEnd);
    ExpectRunClosed();
}

// A pipeline that cannot start (its settings file is missing) becomes a
// queued error with the run's end; no page is read.
TEST_F(EngineStack, PipelineFailureBecomesAQueuedError) {
    std::remove((kCoreDir + "/OnxipDefaultScan.onxs").c_str());
    SetUpBatch(2, false);
    StartScan();
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0].kind, kRecordOutputError);
    EXPECT_EQ(outputs[0].errClass, 1u);
    EXPECT_EQ(outputs[0].code, static_cast<uint32_t>(ONXIP_ERR_SETTINGS_FILE));
    EXPECT_EQ(outputs[0].location, 0x623F5u);
    EXPECT_EQ(outputs[1].kind, kRecordEnd);
    ExpectRunClosed(false);
}

// Cancels at three points of a run: while the device is read, while pages
// are in the pipeline, and with pages waiting untaken in the output queue.
// Each run ends, joins its threads and leaves no raw page behind; the
// source then starts the next run normally.
TEST_F(EngineStack, CancelEndsTheRunAtEachPoint) {
    enum When { kReading, kInPipeline, kWaitingInOutput };
    for (When when : {kReading, kInPipeline, kWaitingInOutput}) {
        SCOPED_TRACE(when);
        outputs.clear();
        SetUpBatch(12, true);
        if (HasFatalFailure()) return;
        StartScan();
        if (HasFatalFailure()) return;
        CScanEngine& engine = Engine();
        if (when == kWaitingInOutput) {
            // Pages pile up untaken until three wait.
            const uint64_t deadline = plat::GetTickCount64() + kRunBoundMs;
            size_t waiting = 0;
            while (waiting < 3 && plat::GetTickCount64() < deadline) {
                plat::SetEvent(engine.handOverEvent);
                plat::SetEvent(engine.continueScan);
                plat::Sleep(2);
                plat::WaitForSingleObject(engine.outputListLock, plat::INFINITE);
                waiting = engine.outputRecords.size();
                plat::ReleaseMutex(engine.outputListLock);
            }
            ASSERT_GE(waiting, 3u);
            engine.CancelAll();
            ASSERT_TRUE(RunToEnd());
        } else {
            bool cancelled = false;
            ASSERT_TRUE(RunToEnd([&](size_t) {
                if (cancelled) return;
                const bool reading = when == kReading && engine.deviceReadActive;
                const bool inPipeline = when == kInPipeline && !Pages().empty();
                if (!reading && !inPipeline) return;
                cancelled = true;
                engine.CancelAll();
                if (when == kReading) engine.CancelDeviceRead();
            }));
            EXPECT_TRUE(cancelled);
        }
        EXPECT_LT(Pages().size(), 24u);
        ExpectRunClosed();
        // Whatever the sheets left in the hopper, the next run starts from a fresh one.
        engine.StopScanThread();
        engine.ClearOutputRecords(false);
        engine.ClearOutputXfers(false);
    }
    outputs.clear();
    SetUpBatch(1, false);
    StartScan();
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Pages().size(), 1u);
}

// The second of three sheets is fed double: the scanner reads it whole and
// then reports the double feed in its hardware status. With a carrier-sheet
// type, double-feed control and the window as the double-feed action, the
// window (answering headless) comes up for its page and the answer decides:
// continue keeps the page, retry drops it and reads on, cancel ends the run
// with the double-feed stop in its place.
//
// The carrier-sheet start sets the multifeed error mode and length mode 11,
// which the device offers through its vendor page (bytes 114 and 118).
TEST_F(EngineStack, DoubleFeedAnsweredInTheWindow) {
    const std::string devices = plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini");
    ASSERT_TRUE(plat::WritePrivateProfileString("Device0", "VendorPage", "114=0x10 118=0x01", devices.c_str()));
    Open();
    struct Case {
        const char* answer;
        std::vector<uint32_t> keys;  // pages that reached the output queue
        bool stopped;                // the run ended with the double-feed stop
    } cases[] = {
        {"continue", {1, 2, 3}, false},
        {"retry", {1, 3}, false},
        {"cancel", {1}, true},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.answer);
        outputs.clear();
        SetUpBatch(3, false);
        if (HasFatalFailure()) return;
        ASSERT_EQ(SimControl("doublefeedat 2"), 0);
        ASSERT_EQ(Set(ICAP_EXT_CARRIERSHEETTYPE, TWTY_UINT16, 2), TWRC_SUCCESS) << Status();
        ASSERT_EQ(Set(CAP_EXT_DOUBLEFEEDCONTROL, TWTY_UINT16, 2), TWRC_SUCCESS) << Status();
        ASSERT_EQ(Set(CAP_EXT_DOUBLEFEEDACTION, TWTY_UINT16, 1), TWRC_SUCCESS) << Status();
        feedalerttest::FeedAlertAnswerer user(feedalerttest::ButtonForAnswer(cs.answer));
        StartScan();
        const bool ended = !HasFatalFailure() && RunToEnd();
        ASSERT_TRUE(ended);
        std::vector<uint32_t> keys;
        bool stopped = false;
        for (const Output& o : outputs) {
            if (o.kind == kRecordPage) keys.push_back(o.pageKey);
            if (o.kind == kRecordOutputError) stopped = o.errClass == 100 && o.location == 0x64AB3u && o.pageKey == 2;
        }
        EXPECT_EQ(keys, cs.keys);
        EXPECT_EQ(stopped, cs.stopped);
        EXPECT_EQ(outputs.back().kind, kRecordEnd);
        EXPECT_EQ(Engine().feedAlertProcess, nullptr);
        ExpectRunClosed();
        Engine().StopScanThread();
        Engine().ClearOutputRecords(false);
        Engine().ClearOutputXfers(false);
        Open();
    }
}

}  // namespace
