// The preview road against the real stack below the source (scanctl, its
// support library, the pipeline core and the simulated scanner): a scan
// phase into the handle's raw files, a processing phase through the source's
// own file transfer into the BMP file the GUI names, and the raw files gone
// once the handle is closed.
#include "source/caps/tests/TwainBytes.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/engine/Preview.h"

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

}  // namespace
