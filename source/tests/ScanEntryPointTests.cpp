// The scan entry point as the settings window calls it, the progress
// dialog's activation and the camera selection by name, on a source opened on the simulated scanner through the real scanctl, support
// library and pipeline core: the pages they start arrive at the application.
#include "source/tests/RealStackSource.h"

#include "source/engine/Preview.h"
#include "source/engine/ScanEngine.h"

#include "platform/base/Errors.h"
#include "platform/window/Window.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <cstdio>
#include <fstream>

namespace {

using realstack::RealStackSource;

const std::string kCoreDir = std::string(TWSOURCE_TEST_DIR) + "/OnxipCore";

class ScanEntryPoints : public RealStackSource {
public:
    void SetUp() override {
        // The pipeline's default settings name the test plug-ins beside the core.
        std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs")
            << "IPU|GeometryTestUnits\nIPU|EngineTestUnits\nIPU-END\nSCAN-GRAY-DEVICE|ALL\n";
        RealStackSource::SetUp();
    }
    void TearDown() override {
        if (ds && ds->getScanEngine()) ds->getScanEngine()->StopScanThread();
        RealStackSource::TearDown();
        std::remove((kCoreDir + "/OnxipDefaultScan.onxs").c_str());
    }
    TW_UINT16 Image(TW_UINT16 dat, TW_UINT16 msg, void* data) { return ds->DS_Entry(&app, DG_IMAGE, dat, msg, data); }
    // A grey simplex batch of count pages at the default window.
    void SetUpBatch(int count) {
        ASSERT_EQ(Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS) << Status();
        Set(CAP_FEEDERENABLED, TWTY_BOOL, 1);
        Set(CAP_DUPLEXENABLED, TWTY_BOOL, 0);
        ASSERT_EQ(Set(ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE), TWRC_SUCCESS) << Status();
        ASSERT_EQ(Set(CAP_XFERCOUNT, TWTY_INT16, static_cast<uint32_t>(count)), TWRC_SUCCESS) << Status();
    }
    // Takes count pages by native transfer, as the application does after
    // MSG_XFERREADY.
    void TakePages(int count) {
        for (int page = 0; page < count; ++page) {
            SCOPED_TRACE(page);
            TW_IMAGEINFO info{};
            ASSERT_EQ(Image(DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Status();
            EXPECT_EQ(+info.PixelType, TWPT_GRAY);
            EXPECT_GT(info.ImageWidth, 0);
            TW_HANDLE dib = nullptr;
            ASSERT_EQ(Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE) << Status();
            EXPECT_FALSE(capstest::Take(dib).empty());
            TW_PENDINGXFERS p{};
            ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS) << Status();
            EXPECT_EQ(+p.Count, page + 1 < count ? 0xFFFF : 0);
        }
    }
};

// The Scan button of the window: the source enabled with its window, the
// scan started, MSG_XFERREADY (here the state it leaves), the pages taken.
TEST_F(ScanEntryPoints, ScanButtonStartsABatchWhosePagesArrive) {
    SetUpBatch(2);
    ds->m_State = DS_STATE_ENABLED;
    ds->m_ShowUI = 1;
    ASSERT_TRUE(ds->StartScanning()) << Status();
    EXPECT_FALSE(ds->IsPreviewing());
    ds->m_State = DS_STATE_XFER_READY;
    TakePages(2);
    EXPECT_EQ(ds->getState(), DS_STATE_ENABLED);
}

// Bringing the progress dialog forward during an assisted scan: before the
// assisted-scan window has reported its handle the activation waits for it;
// a known window is brought to the front in its own process.
TEST_F(ScanEntryPoints, ActivationWaitsForTheAssistedScanWindow) {
    ds->m_hAssistWnd = nullptr;
    ds->m_ActivatePending = false;
    ds->activateIndicator();
    EXPECT_TRUE(ds->m_ActivatePending);

    std::mutex lock;
    std::condition_variable raised;
    int raises = 0;
    plat::HWND window = plat::CreateCommandWindow("ScanAssist", "Assisted Scan", [](WORD) {});
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(plat::SetWindowActivateHandler(window, [&] {
        std::lock_guard<std::mutex> g(lock);
        ++raises;
        raised.notify_all();
    }));
    ds->m_hAssistWnd = window;
    ds->m_ActivatePending = false;
    ds->activateIndicator();
    EXPECT_FALSE(ds->m_ActivatePending);
    {
        std::unique_lock<std::mutex> g(lock);
        EXPECT_TRUE(raised.wait_for(g, std::chrono::seconds(5), [&] { return raises == 1; }));
    }
    ds->m_hAssistWnd = nullptr;
    plat::DestroyWindow(window);
}

// A preview saves the split-image value while it scans without splitting;
// afterwards the value is the capability's again, and a scan with the split
// image on runs and delivers both halves of its sheet.
TEST_F(ScanEntryPoints, PreviewThenAScanWithSplitImage) {
    SetUpBatch(1);
    ASSERT_EQ(Set(ICAP_EXT_SPLITIMAGE, TWTY_UINT16, 1), TWRC_SUCCESS) << Status();
    ASSERT_EQ(Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), TWRC_SUCCESS) << Status();
    PreviewHandle* handle = OpenPreview(ds.get());
    ASSERT_NE(handle, nullptr);
    const std::string out = plat::test::MakeTempDir() + "/preview.bmp";
    int32_t readFailed = -1, notCounted = -1, showError = -1;
    EXPECT_EQ(GetPreview(handle, out.c_str(), 0, 1, &readFailed, &notCounted, &showError), 0u);
    EXPECT_EQ(ClosePreview(handle), 0u);
    EXPECT_EQ(ds->getScanEngine()->previewCapture, -1);
    EXPECT_EQ(Now(ICAP_EXT_SPLITIMAGE), 1);

    // The scan, in the colour the preview read (the test pipeline makes no
    // grey of a colour page).
    ds->m_State = DS_STATE_ENABLED;
    ds->m_ShowUI = 1;
    ASSERT_TRUE(ds->StartScanning()) << Status();
    ds->m_State = DS_STATE_XFER_READY;
    for (int half = 0; half < 2; ++half) {
        SCOPED_TRACE(half);
        TW_HANDLE dib = nullptr;
        ASSERT_EQ(Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE) << Status();
        EXPECT_FALSE(capstest::Take(dib).empty());
        TW_PENDINGXFERS p{};
        ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS) << Status();
        EXPECT_EQ(+p.Count, half == 0 ? 0xFFFF : 0);
    }
    EXPECT_EQ(Now(ICAP_EXT_SPLITIMAGE), 1);
}

// A scan for which the feeder rule set the cropping priority aside (an
// automatic-sense-medium scan that found the feeder empty) puts it back to
// 1 once the device read ends; the next scan keeps the value it was given.
TEST_F(ScanEntryPoints, CropPriorityIsPutBackAfterTheScanThatSetItAside) {
    SetUpBatch(1);
    CTWAINContainer* priority = Container(ICAP_EXT_A059);
    ASSERT_NE(priority, nullptr);
    ASSERT_EQ(priority->GetContainerKind(), CONTAINER_KIND_INT);
    // As the feeder rule leaves it: the priority 0 for this scan, the restore flagged.
    static_cast<CTWAINContainerInt*>(priority)->SetCurrent(TW_UINT32{0});
    ds->m_CropPriorityRestore = true;
    ds->m_State = DS_STATE_ENABLED;
    ds->m_ShowUI = 1;
    ASSERT_TRUE(ds->StartScanning()) << Status();
    ds->m_State = DS_STATE_XFER_READY;
    TakePages(1);
    EXPECT_EQ(Now(ICAP_EXT_A059), 1);
    EXPECT_FALSE(ds->m_CropPriorityRestore);

    // A normal scan: the priority stays as it is.
    static_cast<CTWAINContainerInt*>(priority)->SetCurrent(TW_UINT32{0});
    ds->m_State = DS_STATE_ENABLED;
    ASSERT_TRUE(ds->StartScanning()) << Status();
    ds->m_State = DS_STATE_XFER_READY;
    TakePages(1);
    EXPECT_EQ(Now(ICAP_EXT_A059), 0);
}

// Every one of the 27 camera names selects its side, setting set and pixel
// type; the next capability call addresses that camera.
TEST_F(ScanEntryPoints, EveryCameraNameSelectsItsCamera) {
    const struct {
        const char* word;
        int32_t colour;
        int64_t pixelType;
    } pixels[] = {{"Bitonal", COLOR_MODE_BW, TWPT_BW}, {"Gray", COLOR_MODE_GRAY, TWPT_GRAY}, {"Color", COLOR_MODE_RGB, TWPT_RGB}};
    const struct {
        const char* word;
        int64_t cameraSide;
    } sides[] = {{"Top", TWCS_TOP}, {"Bottom", TWCS_BOTTOM}, {"Both", TWCS_BOTH}};
    const struct {
        const char* suffix;
        int32_t capset;
    } suffixes[] = {{"", CAPSET_MODE_0}, {"_Ext1", CAPSET_MODE_1}, {"_Ext2", CAPSET_MODE_2}};
    for (const auto& x : suffixes)
        for (const auto& p : pixels)
            for (const auto& side : sides) {
                const std::string name = std::string("/Camera_") + p.word + "_" + side.word + x.suffix;
                SCOPED_TRACE(name);
                TW_FILESYSTEM fs{};
                std::strncpy(fs.InputName, name.c_str(), sizeof fs.InputName - 1);
                ASSERT_EQ(Call(DAT_FILESYSTEM, MSG_CHANGEDIRECTORY, &fs), TWRC_SUCCESS) << "cc " << Status();
                EXPECT_EQ(ds->getCapsetMode(), x.capset);
                EXPECT_EQ(ds->getColorMode(), p.colour);
                EXPECT_EQ(Now(CAP_CAMERASIDE), side.cameraSide);
                EXPECT_EQ(Now(ICAP_PIXELTYPE), p.pixelType);
            }
}

}  // namespace
