// The preview functions: the handle and its raw files in the temporary
// folder, the refusals, the camera and resolution of a preview scan, and
// against the scanctl double and the real pipeline core the scan phase (the
// sheet read into the raw files, the application's settings put back) and
// the processing phase's pipeline run over a raw file into a BMP file.
#include "source/engine/Preview.h"

#include "gui/preview/CustomGraphicsView.h"
#include "gui/preview/PreviewWindow.h"
#include "gui/preview/Ui_PreviewWindow.h"
#include "gui/preview/PreviewUtilClass.h"

#include "source/caps/CapabilityContainer.h"
#include "source/caps/tests/TwainBytes.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ExtImageInfo.h"
#include "source/engine/ImageTransfer.h"
#include "source/engine/ScanEngine.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

namespace fs = std::filesystem;

const std::string kModuleDir = TWSOURCE_TEST_DIR;
const std::string kCoreDir = TWSOURCE_REAL_CORE_DIR;
const std::string kCorePath = kCoreDir + "/OnxipCore.so";

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Preview, HandleFilesLiveInTempAndGoAtClose) {
    PreviewHandle* h = OpenPreview(nullptr);
    ASSERT_NE(h, nullptr);
    const fs::path temp = fs::canonical(plat::GetTempPath());
    std::string names[2];
    for (int i = 0; i < 2; ++i) {
        names[i] = h->rawFile[i];
        EXPECT_TRUE(fs::exists(names[i]));
        EXPECT_EQ(fs::canonical(names[i]).parent_path(), temp);
        EXPECT_EQ(fs::path(names[i]).filename().string().rfind("KVI", 0), 0u);
    }
    EXPECT_NE(names[0], names[1]);
    TW_IMAGEINFO info{};
    TW_EXTIMAGEINFO* ext = nullptr;
    EXPECT_EQ(GetPreviewImageInfo(h, &info), 124u);
    EXPECT_EQ(GetPreviewExtImageInfo(h, &ext), 124u);
    int32_t a = 5, b = 5, c = 5;
    EXPECT_EQ(GetPreview(h, "out.bmp", 0, 0, &a, &b, &c), 87u);  // no raw image to process
    EXPECT_EQ(GetPreview(h, "", 0, 1, &a, &b, &c), 87u);
    EXPECT_EQ(GetPreview(h, "out.bmp", 0, 1, &a, nullptr, &c), 87u);
    EXPECT_EQ(a, 5);  // refused before the out values: they keep the caller's
    EXPECT_EQ(c, 5);
    EXPECT_EQ(ClosePreview(h), 0u);
    for (const auto& n : names) EXPECT_FALSE(fs::exists(n));
}

TEST(Preview, NullHandleRefused) {
    TW_IMAGEINFO info{};
    TW_EXTIMAGEINFO* ext = nullptr;
    EXPECT_EQ(GetPreviewImageInfo(nullptr, &info), 87u);
    EXPECT_EQ(GetPreviewExtImageInfo(nullptr, &ext), 87u);
    EXPECT_EQ(ClosePreview(nullptr), 87u);
    int32_t a, b, c;
    EXPECT_EQ(GetPreview(nullptr, "out.bmp", 0, 1, &a, &b, &c), 87u);
}

TEST(Preview, CameraByFeederSidesAndImageMode) {
    struct Case {
        bool feeder, duplex;
        int32_t order, mode;
        const char* name;  // null: none
    };
    const Case cases[] = {
        {false, true, 1, 26, "/Camera_Color_Top"},
        {true, true, 0, 15, "/Camera_Color_Top"},
        {true, true, 0, 22, "/Camera_Color_Top"},
        {true, true, 0, 26, "/Camera_Color_Bottom"},
        {true, true, 0, 33, "/Camera_Color_Bottom"},
        {true, true, 0, 23, "/Camera_Color_Both"},
        {true, true, 0, 0, "/Camera_Color_Both"},
        {true, false, 0, 26, "/Camera_Color_Top"},
        {true, false, 3, 0, "/Camera_Color_Top"},
        {true, false, 1, 0, "/Camera_Color_Bottom"},
        {true, false, 2, 0, "/Camera_Color_Bottom"},
        {true, false, 4, 0, nullptr},
    };
    for (const Case& c : cases) {
        const char* name = nullptr;
        const int found = GetPreviewCameraName(PreviewCameraState{c.feeder, c.duplex, c.order, c.mode}, &name);
        EXPECT_EQ(found, c.name ? 1 : 0) << c.feeder << c.duplex << c.order << " " << c.mode;
        if (c.name && name) {
            EXPECT_STREQ(name, c.name);
        }
    }
}

TEST(Preview, ScanResolutionAtMost600AndForModel28AtLeast75) {
    EXPECT_EQ(CScanEngine::PreviewScanResolution(1200.0f, 12), 600);
    EXPECT_EQ(CScanEngine::PreviewScanResolution(600.9f, 12), 600);
    EXPECT_EQ(CScanEngine::PreviewScanResolution(299.7f, 12), 299);
    EXPECT_EQ(CScanEngine::PreviewScanResolution(50.0f, 12), 50);
    EXPECT_EQ(CScanEngine::PreviewScanResolution(50.0f, 28), 75);
    EXPECT_EQ(CScanEngine::PreviewScanResolution(1200.0f, 28), 600);
}

// A source opened against the scanctl double with the real pipeline core.
class PreviewRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(kModuleDir + "/vdScanner.id") << "12,Alpha\n36,Delta\n";
        std::ofstream(kModuleDir + "/vdwReadThreadParam.ini") << "[Common]\nVondraPath=" << kCorePath << "\n";
        std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs") << "IPU|GeometryTestUnits\nIPU-END\n";
        setenv("KORVANE_SCANCTL_DOUBLE_SIDES", "2", 1);
        dir = fs::temp_directory_path() / ("korvane_preview_" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (handle) ClosePreview(handle);
        handle = nullptr;
        if (ds) {
            Engine().CancelAll();
            Engine().StopScanThread();
            Engine().ClearOutputRecords(false);
            Engine().ClearOutputXfers(false);
            ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src);
            ds.reset();
        }
        for (const char* v : {"KORVANE_SCANCTL_DOUBLE_SHEETS", "KORVANE_SCANCTL_DOUBLE_SIDES"}) unsetenv(v);
        for (const char* f : {"vdwReadThreadParam.ini", "vdScanner.id"}) std::remove((kModuleDir + "/" + f).c_str());
        std::remove((kCoreDir + "/OnxipDefaultScan.onxs").c_str());
        fs::remove_all(dir);
    }
    void Open() {
        TW_IDENTITY helper{};
        helper.Id = 599;
        tagTW_EXT_SCANNERINFO scanner{12, 0, 0, 1};
        DS_Entry(&helper, DG_CONTROL, DAT_EXT_SCANNERINFO_ID, MSG_SET, &scanner);
        app.Id = 742;
        app.ProtocolMajor = 2;
        app.ProtocolMinor = 2;
        app.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
        std::strcpy(app.ProductFamily, "Tests");
        std::strcpy(app.ProductName, "Preview");
        ds = std::make_unique<CTWAINDS_Vondra>(app);
        ASSERT_EQ(ds->Initialize(), 0);
        ASSERT_EQ(ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS);
        ds->m_ErrorMsgMode = 0;
        ds->setSettingMode(SETTING_BOTH);
        ds->setIndividualMode(INDIVIDUAL_BOTH);
        ds->m_MultiImageMode[0] = ds->m_MultiImageMode[1] = 0;
        auto* cropping = static_cast<CTWAINContainerInt*>(ds->m_InternalCapMap[INTERNAL_ICAP_CROPPING]);
        ASSERT_NE(cropping, nullptr);
        cropping->AddItem(0, true);
        Engine().passSetterHook = [](CScanEngine*, const char*, void*) { return true; };
        handle = OpenPreview(ds.get());
        ASSERT_NE(handle, nullptr);
    }
    CScanEngine& Engine() { return *ds->getScanEngine(); }
    uint32_t Current(TW_UINT16 capId) {
        uint32_t v = 0xFFFFFFFF;
        ds->getCurrentCapValue(capId, CALLMODE_SOURCE, &v);
        return v;
    }
    void Set(TW_UINT16 capId, TW_UINT16 type, uint32_t value) {
        capstest::AppCap a(capId, TWON_ONEVALUE, capstest::OneValue(type, value));
        ds->DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &a.cap);
    }

    TW_IDENTITY app{}, src{};
    std::unique_ptr<CTWAINDS_Vondra> ds;
    PreviewHandle* handle = nullptr;
    fs::path dir;
};

// The linear scan writes each page of the sheet to its raw file as the
// device sent it: two pages when the double sends both sides, one when
// the pending count is 0 after the front.
TEST_F(PreviewRun, LinearScanKeepsEachPageOfTheSheetInItsRawFile) {
    for (int sides : {2, 1}) {
        SCOPED_TRACE(sides);
        setenv("KORVANE_SCANCTL_DOUBLE_SIDES", std::to_string(sides).c_str(), 1);
        setenv("KORVANE_SCANCTL_DOUBLE_SHEETS", "1", 1);
        Open();
        Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY);
        TW_IMAGEINFO infos[2]{};
        TW_EXTIMAGEINFO* exts[2]{};
        uint32_t rows[2]{};
        bool readFailed = true;
        ASSERT_TRUE(ds->ScanLinearImageForPreview(handle->rawFile, infos, exts, rows, &readFailed, 1200.0f));
        EXPECT_FALSE(readFailed);
        EXPECT_EQ(Engine().previewResolution, 600);
        for (int page = 0; page < 2; ++page) {
            SCOPED_TRACE(page);
            const std::vector<uint8_t> raw = ReadAll(handle->rawFile[page]);
            if (page >= sides) {
                EXPECT_EQ(exts[page], nullptr);
                EXPECT_TRUE(raw.empty());
                continue;
            }
            ASSERT_NE(exts[page], nullptr);
            const int32_t length = infos[page].ImageLength;
            ASSERT_GT(length, 0);
            ASSERT_EQ(raw.size(), size_t(rows[page]) * size_t(length));
            // The double's row r of page n holds n * 16 + r in every byte.
            for (int32_t row = 0; row < length; ++row)
                ASSERT_EQ(raw[size_t(row) * rows[page]], uint8_t(page * 16 + row)) << row;
        }
        for (auto& e : exts) clearExtImageInfo(&e);
        TearDown();
        SetUp();
    }
}

// Whatever the scan phase meets, the application's values are as before
// afterwards and nothing of the preview's split-image value stays kept.
TEST_F(PreviewRun, ScanPhasePutsTheApplicationsValuesBack) {
    Open();
    Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY);
    Set(CAP_DUPLEXENABLED, TWTY_BOOL, 1);
    Set(ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY);
    const uint32_t before[] = {Current(ICAP_PIXELTYPE), Current(ICAP_XFERMECH), Current(ICAP_XRESOLUTION),
                               Current(ICAP_IMAGEFILEFORMAT), Current(CAP_XFERCOUNT)};
    const INDIVIDUAL_MODE individual = ds->getIndividualMode();
    const FEEDMEDIA_TYPE feedMedia = ds->getFeedmediaType();
    setenv("KORVANE_SCANCTL_DOUBLE_SHEETS", "1", 1);
    int32_t readFailed = 5, notCounted = 5, showError = 5;
    const std::string out = (dir / "preview.bmp").string();
    const uint32_t rc = GetPreview(handle, out.c_str(), 0, 1, &readFailed, &notCounted, &showError);
    const uint32_t after[] = {Current(ICAP_PIXELTYPE), Current(ICAP_XFERMECH), Current(ICAP_XRESOLUTION),
                              Current(ICAP_IMAGEFILEFORMAT), Current(CAP_XFERCOUNT)};
    for (size_t i = 0; i < std::size(before); ++i) EXPECT_EQ(after[i], before[i]) << i;
    EXPECT_EQ(ds->getIndividualMode(), individual);
    EXPECT_EQ(ds->getFeedmediaType(), feedMedia);
    EXPECT_EQ(Engine().previewCapture, -1);
    EXPECT_FALSE(ds->IsPreviewing());
    // A failed preview leaves no processed image. (Whether the GUI is told
    // to show the error depends on the phase that failed; with the scanctl
    // double the scan phase now succeeds and the processing phase fails.)
    if (rc != 0) {
        TW_IMAGEINFO info{};
        EXPECT_EQ(GetPreviewImageInfo(handle, &info), 124u);
        EXPECT_FALSE(fs::exists(out));
    }
}

// The processing phase's pipeline run over a raw file: the finished image
// is taken by the source's file transfer (the preview's caller kind) as a
// BMP file holding the raw rows.
TEST_F(PreviewRun, ProcessingRunWritesTheRawImageAsBmp) {
    Open();
    Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY);
    constexpr uint32_t kW = 64, kH = 48;
    std::vector<uint8_t> pixels(kW * kH);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) pixels[y * kW + x] = uint8_t(x * 3 + y);
    std::ofstream(handle->rawFile[0], std::ios::binary).write(reinterpret_cast<const char*>(pixels.data()),
                                                               std::streamsize(pixels.size()));
    TW_IMAGEINFO infos[2]{};
    infos[0].ImageWidth = kW;
    infos[0].ImageLength = kH;
    infos[0].SamplesPerPixel = 1;
    infos[0].BitsPerSample[0] = 8;
    infos[0].BitsPerPixel = 8;
    infos[0].PixelType = TWPT_GRAY;
    infos[0].XResolution.Whole = infos[0].YResolution.Whole = 300;
    auto* ext = static_cast<TW_EXTIMAGEINFO*>(plat::GlobalAlloc(plat::GPTR, ExtImageInfoRecordBytes(1)));
    ext->NumInfos = 1;
    ext->Info[0] = TW_INFO{TWEI_PAGESIDE, TWTY_UINT16, 1, TWRC_SUCCESS, 1};
    TW_EXTIMAGEINFO* exts[2] = {ext, nullptr};
    uint32_t rows[2] = {kW, 0};
    char files[2][260] = {};
    std::strcpy(files[0], handle->rawFile[0]);
    ASSERT_TRUE(ds->PrepareForGettingPreviewImage(files, infos, exts, rows)) << ds->getConditionCode();
    EXPECT_TRUE(Engine().fileMode);
    TransferSession session;
    session.fileName = (dir / "preview.bmp").string();
    session.fileFormat = TWFF_BMP;
    ds->ChangeStatusToXferReady();
    ASSERT_EQ(TransferImageFile(ds.get(), session, 2), TWRC_XFERDONE) << ds->getConditionCode();
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(Engine().EndOutputPage(&pending), 0);
    EXPECT_EQ(pending.Count, 0);
    session.EndTransfer();
    const std::vector<uint8_t> bmp = ReadAll(session.fileName);
    ASSERT_EQ(bmp.size(), 14u + 40u + 1024u + kW * kH);
    const uint8_t* bottomUp = bmp.data() + 14 + 40 + 1024;
    for (uint32_t y = 0; y < kH; ++y)
        ASSERT_EQ(0, std::memcmp(bottomUp + (kH - 1 - y) * kW, &pixels[y * kW], kW)) << y;
}

// The settings GUI's fetch: without a raw image and without a scan the
// source refuses, and the fetch counts as incomplete with no information.
TEST_F(PreviewRun, GuiFetchWithoutARawImageIsRefused) {
    Open();
    PreviewUtilClass util(ds.get());
    ASSERT_TRUE(util.EnsureOpen());
    std::string file = (dir / "prv.bmp").string();
    EXPECT_EQ(util.FetchPreview(file.data(), 0, 0), 87);
    EXPECT_TRUE(util.Info().incomplete);
    EXPECT_FALSE(util.Info().valid);
    EXPECT_EQ(util.Info().width, 300);  // the previous (initial) values stay
    EXPECT_TRUE(util.Close());
    EXPECT_TRUE(util.Close());  // nothing held any more
}

// The fetch runs on its thread while the GUI thread goes on; the preview
// window then shows the processed page on its canvas, or refuses a file
// that is not an image.
TEST_F(PreviewRun, PreviewWindowShowsTheFetchedPage) {
    static int argc = 1;
    static char name[] = "twsource_preview_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    Open();
    setenv("KORVANE_SCANCTL_DOUBLE_SHEETS", "1", 1);
    PreviewUtilClass fetcher(ds.get());
    ASSERT_TRUE(fetcher.EnsureOpen());
    std::string file = (dir / "prv.tmp").string();
    std::ofstream(file).close();
    QEventLoop loop;
    QObject::connect(&fetcher, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    fetcher.Start(file.data(), 0, 1);
    loop.exec();
    ASSERT_TRUE(fetcher.isFinished());
    PreviewWindow window;
    CustomGraphicsView* canvas = window.GetUi()->graphicsView;
    if (fetcher.Result() == 0 && fetcher.Info().valid) {
        const PreviewImageInfo& info = fetcher.Info();
        ASSERT_TRUE(window.LoadPreviewImage(QString::fromStdString(file), info.rotation, info.resolution, 1, true));
        EXPECT_TRUE(canvas->HasImage());
        EXPECT_EQ(canvas->GetImageRect().size(), QSizeF(info.width, info.length));
        EXPECT_TRUE(window.GetUi()->FitAreaButton->isChecked());
    } else {
        EXPECT_FALSE(window.LoadPreviewImage(QString::fromStdString(file), 0, 300, 1, true));
        EXPECT_FALSE(canvas->HasImage());
    }
    EXPECT_TRUE(fetcher.Close());
    EXPECT_FALSE(ds->IsPreviewing());
}

}  // namespace
