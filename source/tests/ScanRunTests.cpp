// A scan run of the engine: the scan thread, the device read thread and the
// real pipeline core with the test plug-in, against the scanctl double's
// generated pages. The test stands in for the transfer side of the
// application: it lets the read side go on after each page (the hand-over
// and continue events) and takes the output records.
#include "companions/feedalert/tests/FeedAlertAnswer.h"
#include "source/caps/CapabilityContainer.h"
#include "source/caps/tests/TwainBytes.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/PipelineBinding.h"
#include "source/engine/ScanEngine.h"

#include "platform/base/Time.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Thread.h"
#include "platform/kernel/Wait.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

const std::string kModuleDir = TWSOURCE_TEST_DIR;
const std::string kCoreDir = TWSOURCE_REAL_CORE_DIR;
const std::string kCorePath = kCoreDir + "/OnxipCore.so";
constexpr uint64_t kRunBoundMs = 20000;

bool PassAll(CScanEngine*, const char*, void*) { return true; }

struct Output {
    uint32_t kind, errClass, code, location, pageKey;
    int16_t count;
    TW_IMAGEINFO info;
    std::vector<uint8_t> firstBytes;
    TW_UINTPTR side = 0, paperCount = 0;
    std::string camera{};
};

class ScanRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(kModuleDir + "/vdScanner.id") << "12,Alpha\n36,Delta\n";
        std::ofstream(kModuleDir + "/vdwReadThreadParam.ini")
            << "[Common]\nVondraPath=" << kCorePath << "\nTransferMode=2\n";
        std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs") << "IPU|GeometryTestUnits\nIPU-END\n";
        setenv("KORVANE_SCANCTL_DOUBLE_SIDES", "2", 1);
    }
    // Stops the run and closes the source.
    void CloseSource() {
        if (!ds) return;
        Engine().StopScanThread();
        Engine().ClearOutputRecords(false);
        Engine().ClearOutputXfers(false);
        ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src);
        ds.reset();
    }
    void TearDown() override {
        CloseSource();
        for (const char* v : {"KORVANE_SCANCTL_DOUBLE_SHEETS", "KORVANE_SCANCTL_DOUBLE_FAIL",
                              "KORVANE_SCANCTL_DOUBLE_EXTRA_CAPS", "KORVANE_SCANCTL_DOUBLE_SIDES",
                              "KORVANE_SCANCTL_DOUBLE_STRIP_DELAY_MS", "KORVANE_SCANCTL_DOUBLE_MULTIFEED"})
            unsetenv(v);
        for (const char* f : {"vdwReadThreadParam.ini", "vdScanner.id"}) std::remove((kModuleDir + "/" + f).c_str());
        std::remove((kCoreDir + "/OnxipDefaultScan.onxs").c_str());
    }
    void Open(TW_UINT16 scannerId = 12, bool isis = false) {
        TW_IDENTITY helper{};
        helper.Id = 599;
        tagTW_EXT_SCANNERINFO scanner{scannerId, 0, 0, 1};
        DS_Entry(&helper, DG_CONTROL, DAT_EXT_SCANNERINFO_ID, MSG_SET, &scanner);
        app.Id = 740;
        app.ProtocolMajor = 2;
        app.ProtocolMinor = 2;
        app.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
        std::strcpy(app.ProductFamily, isis ? "ISIS-Linker Tests" : "Tests");
        std::strcpy(app.ProductName, "Scan Run");
        ds = std::make_unique<CTWAINDS_Vondra>(app);
        ASSERT_EQ(ds->Initialize(), 0);
        ASSERT_EQ(ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS);
        // Grey pages from both sides' grey camera, one image per page.
        capstest::AppCap pixel(ICAP_PIXELTYPE, TWON_ONEVALUE, capstest::OneValue(TWTY_UINT16, TWPT_GRAY));
        ds->DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &pixel.cap);
        ds->setSettingMode(SETTING_BOTH);
        ds->setIndividualMode(INDIVIDUAL_BOTH);
        ds->m_MultiImageMode[0] = ds->m_MultiImageMode[1] = 0;
        for (int i = 0; i < 6; ++i) ds->m_CameraEnabled[i] = i == 1 || i == 4;
        // The internal cropping mode, which the scan start's output-size step
        // sets: 0, the device crops nothing of its own.
        auto* cropping = static_cast<CTWAINContainerInt*>(ds->m_InternalCapMap[INTERNAL_ICAP_CROPPING]);
        ASSERT_NE(cropping, nullptr);
        cropping->AddItem(0, true);
        CScanEngine& engine = Engine();
        // The parameter setters are not under test here; the walk passes.
        engine.passSetterHook = &PassAll;
        engine.snapshot.feederEnabled = true;
    }
    CScanEngine& Engine() { return *ds->getScanEngine(); }
    // Starts the scan thread as the scan start does after its settings push.
    void StartRun() {
        CScanEngine& engine = Engine();
        engine.ResetForScan();
        engine.feederEnded = false;
        engine.scanThread = plat::CreateThread(nullptr, 0, &CScanEngine::ScanThreadStart, &engine, 0, nullptr);
        ASSERT_NE(engine.scanThread, nullptr);
        engine.SignalTransferRequested();
    }
    // The application's part: takes the output records as they come (freeing
    // their memory, as the transfers do) and, after each page taken, lets
    // the read side go on, until the scan thread ends (bounded). True when
    // it ended.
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
            if (ended) return true;
            if (plat::GetTickCount64() >= deadline) return false;
        }
    }
    // The number of page records taken.
    size_t TakeOutputs() {
        CScanEngine& engine = Engine();
        size_t pages = 0;
        plat::WaitForSingleObject(engine.outputListLock, plat::INFINITE);
        while (!engine.outputRecords.empty()) {
            _VD_IMAGEDATAVIP* r = engine.outputRecords.front();
            Output o{r->head.kind, r->head.errorClass, r->head.errorCode, r->head.errorLocation, r->pageKey, 0,
                     r->imageInfo, {}};
            if (!engine.outputXfers.empty()) {
                o.count = static_cast<int16_t>(engine.outputXfers.front().pending.Count);
                engine.outputXfers.pop_front();
            }
            if (r->pixels && r->dataSize >= 64 * 48) {
                const auto* p = static_cast<const uint8_t*>(r->pixels);
                o.firstBytes = {p[0], p[64], p[64 * 47]};
            }
            const TW_EXTIMAGEINFO* ext = r->extInfo;
            if (int at = FindExtImageInfo(TWEI_PAGESIDE, ext); at >= 0) o.side = ext->Info[at].Item;
            if (int at = FindExtImageInfo(TWEI_PAPERCOUNT, ext); at >= 0) o.paperCount = ext->Info[at].Item;
            if (int at = FindExtImageInfo(TWEI_CAMERA, ext); at >= 0 && ext->Info[at].Item)
                o.camera = reinterpret_cast<const char*>(ext->Info[at].Item);
            outputs.push_back(o);
            pages += o.kind == kRecordPage;
            engine.EraseOutputRecord(r);
        }
        plat::ReleaseMutex(engine.outputListLock);
        engine.SignalOutputFreed();
        return pages;
    }

    std::vector<Output> outputs;
    TW_IDENTITY app{}, src{};
    std::unique_ptr<CTWAINDS_Vondra> ds;
};

TEST_F(ScanRun, DuplexBatchReachesTheOutputQueueInOrder) {
    setenv("KORVANE_SCANCTL_DOUBLE_SHEETS", "10", 1);
    Open();
    StartRun();
    ASSERT_TRUE(RunToEnd());
    const std::vector<Output>& out = outputs;
    ASSERT_FALSE(out.empty());
    std::vector<Output> images;
    for (const Output& o : out) {
        if (o.kind == kRecordPage) images.push_back(o);
        EXPECT_NE(o.kind, kRecordOutputError) << o.errClass << " " << std::hex << o.code << " " << o.location;
    }
    ASSERT_EQ(images.size(), 20u);
    for (size_t n = 0; n < images.size(); ++n) {
        SCOPED_TRACE(n);
        const Output& o = images[n];
        EXPECT_EQ(o.pageKey, n + 1);
        // The record is packed: its fields are copied before they are compared.
        const TW_INT32 width = o.info.ImageWidth, length = o.info.ImageLength;
        const TW_INT16 pixelType = o.info.PixelType;
        EXPECT_EQ(width, 64);
        EXPECT_EQ(length, 48);
        EXPECT_EQ(pixelType, TWPT_GRAY);
        // Every row of page n holds (n * 16 + row): the pages kept their order.
        const uint8_t base = static_cast<uint8_t>(n * 16);
        EXPECT_EQ(o.firstBytes, (std::vector<uint8_t>{base, static_cast<uint8_t>(base + 1), static_cast<uint8_t>(base + 47)}));
        EXPECT_EQ(o.side, n % 2 ? 2u : 1u);
        EXPECT_EQ(o.camera, n % 2 ? "/Camera_Grayscale_Rear" : "/Camera_Grayscale_Front");
        // Both sides are set together: the paper counter moves on after each back page.
        EXPECT_EQ(o.paperCount, n / 2 + 1);
        // More follows after every page but the last, whose count ends the batch.
        if (n + 1 < images.size()) {
            EXPECT_EQ(o.count, -1);
        }
    }
    EXPECT_EQ(out.back().kind, kRecordEnd);
    // Every thread joined: the feeder ended, the read side released the device.
    EXPECT_TRUE(Engine().feederEnded);
    EXPECT_FALSE(Engine().deviceReadActive);
}

TEST_F(ScanRun, CancelDuringReadingEndsTheRunAndJoinsEveryThread) {
    setenv("KORVANE_SCANCTL_DOUBLE_SHEETS", "50", 1);
    setenv("KORVANE_SCANCTL_DOUBLE_STRIP_DELAY_MS", "2", 1);
    Open();
    StartRun();
    CScanEngine& engine = Engine();
    bool cancelled = false;
    ASSERT_TRUE(RunToEnd([&](size_t outputs) {
        if (!cancelled && outputs >= 3) {
            cancelled = true;
            engine.CancelAll();
            engine.CancelDeviceRead();
        }
    }));
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(engine.feederEnded);
    EXPECT_FALSE(engine.deviceReadActive);
    size_t images = 0;
    for (const Output& o : outputs) images += o.kind == kRecordPage;
    EXPECT_LT(images, 100u);
}

TEST_F(ScanRun, CancelWithPagesWaitingInTheOutputQueue) {
    setenv("KORVANE_SCANCTL_DOUBLE_SHEETS", "20", 1);
    Open();
    StartRun();
    CScanEngine& engine = Engine();
    // Pages pile up in the output queue until four are there.
    const uint64_t deadline = plat::GetTickCount64() + kRunBoundMs;
    size_t waiting = 0;
    while (waiting < 4 && plat::GetTickCount64() < deadline) {
        // The pages are handed over without being taken.
        plat::SetEvent(engine.handOverEvent);
        plat::SetEvent(engine.continueScan);
        plat::Sleep(2);
        plat::WaitForSingleObject(engine.outputListLock, plat::INFINITE);
        waiting = engine.outputRecords.size();
        plat::ReleaseMutex(engine.outputListLock);
    }
    ASSERT_GE(waiting, 4u);
    engine.CancelAll();
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(engine.feederEnded);
    EXPECT_FALSE(engine.deviceReadActive);
    // No raw page of the cancelled run is left (end records stay until the
    // next start); the waiting pages were delivered before the run's end.
    for (const RawPageRecord* r : engine.rawRecords) EXPECT_EQ(r->head.kind, kRecordEnd);
    size_t images = 0;
    for (const Output& o : outputs) images += o.kind == kRecordPage;
    EXPECT_GE(images, 4u);
}

TEST_F(ScanRun, RefusedEnableBecomesAReadSideError) {
    setenv("KORVANE_SCANCTL_DOUBLE_SHEETS", "2", 1);
    setenv("KORVANE_SCANCTL_DOUBLE_FAIL", "ENABLEDS", 1);
    Open();
    StartRun();
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0].kind, kRecordReadError);
    EXPECT_EQ(outputs[0].errClass, 4u);
    EXPECT_EQ(outputs[0].code, (static_cast<uint32_t>(TWRC_FAILURE) << 16) | TWCC_OPERATIONERROR);
    EXPECT_EQ(outputs[0].location, 0x6116Eu);
    EXPECT_EQ(outputs[1].kind, kRecordEnd);
    EXPECT_FALSE(Engine().deviceReadActive);
}

TEST_F(ScanRun, AssistedPipelineTurnsInputPagesIntoAssistedOutput) {
    Open();
    CScanEngine& engine = Engine();
    engine.ResetForScan();
    // Three grey pages in the assisted input queue, then its end.
    for (int n = 0; n < 3; ++n) {
        void* pixels = nullptr;
        ASSERT_EQ(OnxipEntries().AllocMem(&pixels, 64 * 48), ONXIP_OK);
        for (int row = 0; row < 48; ++row) std::memset(static_cast<uint8_t*>(pixels) + 64 * row, n * 16 + row, 64);
        TW_IMAGEINFO info{};
        info.ImageWidth = 64;
        info.ImageLength = 48;
        info.BitsPerPixel = 8;
        info.PixelType = TWPT_GRAY;
        ASSERT_EQ(engine.PushAssistInputPage(64 * 48, pixels, info, nullptr, 0, 0), 0);
        DeviceXferRecord x{};
        x.pending.Count = static_cast<TW_UINT16>(2 - n);
        ASSERT_EQ(engine.PushAssistInputXfer(x), 0);
    }
    ASSERT_EQ(engine.PushAssistInputEnd(), 0);
    engine.scanThread = plat::CreateThread(nullptr, 0, &CScanEngine::AssistPipelineThread, &engine, 0, nullptr);
    ASSERT_NE(engine.scanThread, nullptr);
    ASSERT_EQ(plat::WaitForSingleObject(engine.scanThread, kRunBoundMs), plat::WAIT_OBJECT_0);
    // Each page: one image record (Count 0 in this run kind) and an end record.
    std::vector<const _VD_ASSISTIMAGEIP*> images;
    size_t ends = 0;
    for (const _VD_ASSISTIMAGEIP* r : engine.assistOutputRecords) {
        if (r->head.kind == kRecordPage) images.push_back(r);
        ends += r->head.kind == kRecordEnd;
        EXPECT_NE(r->head.kind, kRecordOutputError) << r->head.errorClass << " " << r->head.errorLocation;
    }
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(ends, 3u);
    for (size_t n = 0; n < images.size(); ++n) {
        const _VD_ASSISTIMAGEIP* r = images[n];
        EXPECT_EQ(r->pageKey, n + 1);
        EXPECT_EQ(r->one, 1u);
        EXPECT_EQ(r->sheetEnd, 1u);
        ASSERT_NE(r->pixels, nullptr);
        EXPECT_EQ(static_cast<const uint8_t*>(r->pixels)[64 * 5], static_cast<uint8_t>(n * 16 + 5));
        const int stream = FindExtImageInfo(0x8808, r->extInfo);
        ASSERT_GE(stream, 0);
        const TW_UINTPTR item = r->extInfo->Info[stream].Item;  // packed record
        EXPECT_EQ(item, 1u);
    }
    for (const PendingXferRecord& p : engine.assistOutputXfers) EXPECT_EQ(p.pending.Count, 0);
    EXPECT_TRUE(engine.assistInputRecords.empty());
    engine.ClearAssistOutputRecords();
    engine.ClearAssistOutputXfers();
}

TEST_F(ScanRun, ImagesQueuedBeforeAFailedImageKeepTheirPixels) {
    setenv("KORVANE_SCANCTL_DOUBLE_SHEETS", "1", 1);
    setenv("KORVANE_SCANCTL_DOUBLE_SIDES", "1", 1);
    Open();
    // Two streams per side: grey, then bitonal, for which no unit of this
    // pipeline makes an image.
    for (int side = 0; side < 2; ++side) {
        ds->m_MultiImageMode[side] = MULTIIMAGE_CAMERAORDER;
        ds->m_CameraOrderCount[side] = 2;
        ds->m_CameraOrder[side][0] = 1;
        ds->m_CameraOrder[side][1] = 0;
    }
    StartRun();
    ASSERT_TRUE(RunToEnd());
    // The failed image ends the job with one end record, also when the read
    // side reaches the end of the batch before it sees the stop.
    ASSERT_EQ(outputs.size(), 3u);
    EXPECT_EQ(outputs[0].kind, kRecordPage);
    // Read after the page was deleted: the pixels went to the record.
    EXPECT_EQ(outputs[0].firstBytes, (std::vector<uint8_t>{0, 1, 47}));
    EXPECT_EQ(outputs[1].kind, kRecordOutputError);
    EXPECT_EQ(outputs[1].errClass, 1u);
    EXPECT_EQ(outputs[1].code, static_cast<uint32_t>(ONXIP_ERR_NO_IMAGE));
    EXPECT_EQ(outputs[1].location, 411154u);
    EXPECT_EQ(outputs[2].kind, kRecordEnd);
}

// The carrier-sheet setter runs for real; every other setter is passed.
bool PassAllButCarrier(CScanEngine* engine, const char* setter, void*) {
    if (std::strcmp(setter, "SetCarrierSheetModeParams") != 0) return true;
    uint32_t c = 0, k = 0, l = 0;
    return engine->SetCarrierSheetModeParams(engine->mainPipeline, &c, &k, &l);
}

TEST_F(ScanRun, DoubleFeedAnsweredInTheWindow) {
    struct Case {
        const char* answer;
        std::vector<uint32_t> keys;  // raw pages that became images
        bool stopped;                // the run ended with the double-feed stop
    } cases[] = {
        {"continue", {1, 2, 3}, false},
        {"retry", {1, 3}, false},
        {"cancel", {1}, true},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.answer);
        setenv("KORVANE_SCANCTL_DOUBLE_SHEETS", "3", 1);
        setenv("KORVANE_SCANCTL_DOUBLE_SIDES", "1", 1);
        setenv("KORVANE_SCANCTL_DOUBLE_MULTIFEED", "2", 1);
        setenv("KORVANE_SCANCTL_DOUBLE_EXTRA_CAPS", "80FA,A046,8031", 1);
        feedalerttest::FeedAlertAnswerer user(feedalerttest::ButtonForAnswer(cs.answer));
        // Through the ISIS connector, which offers the double-feed action here.
        Open(36, true);
        CScanEngine& engine = Engine();
        auto store = [&](TW_UINT16 capId, uint32_t item) {
            CTWAINContainer* c = ds->findCapability(capId, false, CALLMODE_GUI);
            ASSERT_NE(c, nullptr) << std::hex << capId << " cc " << CTWAINDS_Vondra::getConditionCode();
            capstest::AppCap a(capId, TWON_ONEVALUE, capstest::OneValue(TWTY_UINT16, item));
            TW_UINT16 cc = 0;
            ASSERT_EQ(c->Set(&a.cap, &cc, CALLMODE_SOURCE), TWRC_SUCCESS) << std::hex << capId;
        };
        // A carrier-sheet run that shows the double-feed window.
        store(CAP_EXT_DOUBLEFEEDACTION, 1);
        store(CAP_EXT_DOUBLEFEEDCONTROL, 2);
        store(ICAP_EXT_CARRIERSHEET, 0x1001);
        if (HasFatalFailure()) return;
        engine.snapshot.carrierSheetType = 2;
        engine.passSetterHook = &PassAllButCarrier;
        outputs.clear();
        StartRun();
        ASSERT_TRUE(RunToEnd());
        std::vector<uint32_t> keys;
        bool stopped = false;
        for (const Output& o : outputs) {
            if (o.kind == kRecordPage) keys.push_back(o.pageKey);
            if (o.kind == kRecordOutputError) stopped = o.errClass == 100 && o.location == 412339u;
        }
        EXPECT_EQ(keys, cs.keys);
        EXPECT_EQ(stopped, cs.stopped);
        EXPECT_EQ(engine.feedAlertProcess, nullptr);
        EXPECT_TRUE(engine.feederEnded);
        CloseSource();
    }
}

TEST_F(ScanRun, MissingDefaultSettingsBecomeAQueuedError) {
    std::remove((kCoreDir + "/OnxipDefaultScan.onxs").c_str());
    setenv("KORVANE_SCANCTL_DOUBLE_SHEETS", "1", 1);
    Open();
    StartRun();
    ASSERT_TRUE(RunToEnd());
    const std::vector<Output>& out = outputs;
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].kind, kRecordOutputError);
    EXPECT_EQ(out[0].errClass, 1u);
    EXPECT_EQ(out[0].code, static_cast<uint32_t>(ONXIP_ERR_SETTINGS_FILE));
    EXPECT_EQ(out[0].location, 0x623F5u);
    EXPECT_EQ(out[1].kind, kRecordEnd);
}

}  // namespace
