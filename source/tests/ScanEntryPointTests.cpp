// The scan entry point as the settings window calls it, the progress
// dialog's activation and the camera selection by name, on a source opened on the simulated scanner through the real scanctl, support
// library and pipeline core: the pages they start arrive at the application.
#include "source/tests/RealStackSource.h"

#include "source/engine/ScanEngine.h"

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
// assisted-scan window has reported its handle the activation waits for it.
TEST_F(ScanEntryPoints, ActivationWaitsForTheAssistedScanWindow) {
    ds->m_hAssistWnd = nullptr;
    ds->m_ActivatePending = false;
    ds->activateIndicator();
    EXPECT_TRUE(ds->m_ActivatePending);

    int window = 0;
    ds->m_hAssistWnd = &window;
    ds->m_ActivatePending = false;
    ds->activateIndicator();
    EXPECT_FALSE(ds->m_ActivatePending);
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
