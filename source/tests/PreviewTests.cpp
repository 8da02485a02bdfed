// The preview handle: its raw files in the temporary folder, the refusals
// of the preview functions, and the files gone after close.
#include "source/engine/Preview.h"

#include "platform/base/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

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

}  // namespace
