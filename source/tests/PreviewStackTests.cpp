// The preview road against the real stack below the source (scanctl, its
// support library, the pipeline core and the simulated scanner): a scan
// phase into the handle's raw files, a processing phase through the source's
// own file transfer into the BMP file the GUI names, and the raw files gone
// once the handle is closed.
#include "source/caps/tests/TwainBytes.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/engine/Preview.h"

#include "gui/preview/PreviewUtilClass.h"

#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace preview_stack_tests {

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

namespace fs = std::filesystem;

const std::string kCoreDir = std::string(TWSOURCE_TEST_DIR) + "/OnxipCore";

std::string ShownBoxes() {
    std::string all;
    for (const auto& box : plat::ShownMessageBoxes()) all += "\nbox: " + box.text;
    return all;
}

class PreviewStack : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs")
            << "IPU|GeometryTestUnits\nIPU|EngineTestUnits\nIPU-END\nSCAN-GRAY-DEVICE|ALL\nSCAN-COLOR-DEVICE|ALL\n";
        plat::SetMessageBoxHeadless(true);
        dir_ = plat::test::MakeTempDir();
        const std::string idFile = dir_ + "/models.id";
        ASSERT_TRUE(plat::test::WriteFile(idFile, "0,Model Under Test\n"));
        std::vector<char> rec(sizeof(tagTW_EXT_SCANNERINFO) + idFile.size() + 1, 0);
        const tagTW_EXT_SCANNERINFO info{0, 0, 0, 1};
        std::memcpy(rec.data(), &info, sizeof info);
        std::memcpy(rec.data() + sizeof info, idFile.c_str(), idFile.size() + 1);
        TW_IDENTITY loader{};
        ASSERT_EQ(DS_Entry(&loader, DG_CONTROL, DAT_EXT_SCANNERINFOFILE_ID, MSG_SET, rec.data()), TWRC_SUCCESS);
        app_.Id = 742;
        app_.ProtocolMajor = 2;
        app_.ProtocolMinor = 2;
        app_.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
        std::strcpy(app_.ProductFamily, "Tests");
        std::strcpy(app_.ProductName, "Preview");
        ds_ = std::make_unique<CTWAINDS_Vondra>(app_);
        ASSERT_EQ(ds_->Initialize(), 0);
        ASSERT_EQ(ds_->DS_Entry(&app_, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src_), TWRC_SUCCESS) << ShownBoxes();
        opened_ = true;
    }
    void TearDown() override {
        if (opened_) ds_->DS_Entry(&app_, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src_);
        ds_.reset();
        std::remove((kCoreDir + "/OnxipDefaultScan.onxs").c_str());
    }

    TW_IDENTITY app_{}, src_{};
    std::unique_ptr<CTWAINDS_Vondra> ds_;
    bool opened_ = false;
    std::string dir_;
};

// The preview reads in colour. The application's pixel type is colour too:
// the test pipeline has no unit that turns a colour page into grey or line
// art, so another output kind would leave the page without an image.
TEST_F(PreviewStack, ScanAndProcessIntoABmpThenTheRawFilesGoAtClose) {
    capstest::AppCap colour(ICAP_PIXELTYPE, TWON_ONEVALUE, capstest::OneValue(TWTY_UINT16, TWPT_RGB));
    ASSERT_EQ(ds_->DS_Entry(&app_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &colour.cap), TWRC_SUCCESS);
    PreviewHandle* handle = OpenPreview(ds_.get());
    ASSERT_NE(handle, nullptr);
    const std::string raw[2] = {handle->rawFile[0], handle->rawFile[1]};
    for (const std::string& f : raw) EXPECT_TRUE(fs::exists(f)) << f;
    TW_IMAGEINFO info{};
    EXPECT_EQ(GetPreviewImageInfo(handle, &info), 124u);

    const std::string out = dir_ + "/preview.bmp";
    int32_t readFailed = -1, notCounted = -1, showError = -1;
    const uint32_t rc = GetPreview(handle, out.c_str(), 0, 1, &readFailed, &notCounted, &showError);
    EXPECT_EQ(rc, 0u) << ShownBoxes();
    EXPECT_EQ(readFailed, 0);
    if (rc == 0) {
        // The front page of the sheet is kept raw; the processed preview is a BMP.
        EXPECT_GT(fs::file_size(raw[0]), 0u);
        ASSERT_EQ(GetPreviewImageInfo(handle, &info), 0u);
        EXPECT_GT(info.ImageWidth, 0);
        EXPECT_GT(info.ImageLength, 0);
        std::ifstream in(out, std::ios::binary);
        const std::vector<char> bmp{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_GT(bmp.size(), 54u);
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        int32_t width = 0;
        std::memcpy(&width, bmp.data() + 18, 4);
        EXPECT_EQ(width, info.ImageWidth);
        // The processing phase again, on the same raw images.
        EXPECT_EQ(GetPreview(handle, out.c_str(), 0, 0, &readFailed, &notCounted, &showError), 0u) << ShownBoxes();
    }
    EXPECT_EQ(ClosePreview(handle), 0u);
    for (const std::string& f : raw) EXPECT_FALSE(fs::exists(f)) << f;
}

// The GUI's fetch: the preview scanned on the fetch thread with its image
// information, then processed again on the caller's thread; a fetch that
// fails leaves the image fields as they were.
TEST_F(PreviewStack, TheGuiFetchReadsThePageAndItsInformation) {
    capstest::AppCap colour(ICAP_PIXELTYPE, TWON_ONEVALUE, capstest::OneValue(TWTY_UINT16, TWPT_RGB));
    ASSERT_EQ(ds_->DS_Entry(&app_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &colour.cap), TWRC_SUCCESS);
    PreviewUtilClass fetcher(ds_.get());
    // Before any fetch: 300 dpi, 300 x 300, black and white, front side, stream 1, not blank.
    const PreviewImageInfo& info = fetcher.Info();
    EXPECT_FALSE(info.valid);
    EXPECT_EQ(info.resolution, 300.0f);
    EXPECT_EQ(info.width, 300);
    EXPECT_EQ(info.length, 300);
    EXPECT_EQ(info.pixelType, TWPT_BW);
    EXPECT_EQ(info.pageSide, 0);
    EXPECT_EQ(info.streamNumber, 1);
    EXPECT_FALSE(info.blank);
    ASSERT_TRUE(fetcher.EnsureOpen());

    std::string file = dir_ + "/prv0001.tmp";
    std::ofstream(file).close();  // the GUI names an empty file
    fetcher.Start(file.data(), 0, 1);
    fetcher.wait();
    ASSERT_EQ(fetcher.Result(), 0) << ShownBoxes();
    ASSERT_TRUE(info.valid);
    EXPECT_FALSE(info.incomplete);
    EXPECT_EQ(info.fileName, file.data());
    EXPECT_EQ(info.pixelType, TWPT_RGB);
    EXPECT_EQ(info.samplesPerPixel, 3);
    EXPECT_EQ(info.bitsPerPixel, 24);
    EXPECT_GT(info.resolution, 0.0f);
    EXPECT_GE(info.streamNumber, 1);
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bmp{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(bmp.size(), 54u);
    int32_t width = 0, height = 0;
    std::memcpy(&width, bmp.data() + 18, 4);
    std::memcpy(&height, bmp.data() + 22, 4);
    EXPECT_EQ(width, info.width);
    EXPECT_EQ(height < 0 ? -height : height, info.length);

    // Processed again from the kept raw page, synchronously.
    EXPECT_EQ(fetcher.FetchPreview(file.data(), 0, 0), 0) << ShownBoxes();
    EXPECT_TRUE(info.valid);
    const int32_t keptWidth = info.width;
    // A missing file name is refused: nothing of the image changes.
    char empty[1] = "";
    EXPECT_EQ(fetcher.FetchPreview(empty, 0, 0), 87);
    EXPECT_FALSE(info.valid);
    EXPECT_EQ(info.width, keptWidth);
    EXPECT_FALSE(info.sourceClosed);
    EXPECT_TRUE(fetcher.Close());
    // Without a handle the source answers 87.
    EXPECT_EQ(fetcher.FetchPreview(file.data(), 0, 0), 87);
}

}  // namespace

}  // namespace preview_stack_tests
