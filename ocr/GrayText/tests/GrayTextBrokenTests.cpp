// The grey classifier beside an image library that lacks one of its
// entries: the binding says so in an error box and releases everything.
#include "ocr/GrayText/GrayClassify.h"
#include "platform/module/Module.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(GreyClassifierBinding, AnImageLibraryWithoutItsEntriesIsReportedAndReleased) {
    ::setenv("KORVANE_UI_HEADLESS", "1", 1);
    plat::ClearShownMessageBoxes();
    EXPECT_EQ(gray_text_init(nullptr, nullptr, nullptr), 0x10000u);
    EXPECT_FALSE(gray_text_bound());
    EXPECT_EQ(gray_text_mode, 2);
    EXPECT_EQ(plat::GetModuleHandleA("DualEigen1.dll"), nullptr);
    EXPECT_EQ(plat::GetModuleHandleA("ImageBase.dll"), nullptr);
    const auto boxes = plat::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "ImageBase.dll loaded ok, but API not found!");
    EXPECT_EQ(boxes[0].caption, "API not found!");
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].type, plat::MB_OK | plat::MB_ICONERROR);
}

}  // namespace
