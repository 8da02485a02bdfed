// The grey classifier beside an image library that lacks one of its
// entries: the binding says so in an error box and releases everything.
// The box comes from the window layer, which the engine loads for it only;
// this program does not link that layer, so the engine must find it itself,
// and the box is read back from the ui log of the test's state root.
#include "ocr/GrayText/GrayClassify.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using InitExFn = uint32_t (*)(void*, void*, void*, void*, void*);

// The error box as the ui log holds it (answered, as no one sees it).
bool ErrorBoxLogged() {
    const std::string log = plat::test::ReadFile(plat::JoinPath(plat::test::CurrentStateRoot(), "eventlog/ui.log"));
    return log.find("type=0x00000010") != std::string::npos &&
           log.find("caption=\"API not found!\" text=\"ImageBase.dll loaded ok, but API not found!\"") !=
               std::string::npos;
}

// The engine of the installation tree, as the orientation plug-in loads it.
TEST(GreyClassifierBinding, TheInstalledEngineShowsTheErrorBoxOfAnIncompleteImageLibrary) {
    ::setenv("KORVANE_UI_HEADLESS", "1", 1);
    ASSERT_EQ(plat::GetModuleHandleA("plat_ui.so"), nullptr);
    plat::HMODULE engine =
        plat::LoadLibraryA((plat::test::TreeFile(KORVANE_OCR_DIR) + "/orientocr.so").c_str());
    ASSERT_NE(engine, nullptr);
    auto init_ex = reinterpret_cast<InitExFn>(plat::GetProcAddress(engine, "yobl_ocr_init_ex"));
    ASSERT_NE(init_ex, nullptr);
    EXPECT_EQ(init_ex(nullptr, nullptr, nullptr, nullptr, nullptr), 0x10000u);
    EXPECT_TRUE(ErrorBoxLogged());
    EXPECT_EQ(plat::GetModuleHandleA("DualEigen1.dll"), nullptr);
    EXPECT_EQ(plat::GetModuleHandleA("ImageBase.dll"), nullptr);
    plat::FreeLibrary(engine);
}

TEST(GreyClassifierBinding, AnImageLibraryWithoutItsEntriesIsReportedAndReleased) {
    ::setenv("KORVANE_UI_HEADLESS", "1", 1);
    EXPECT_EQ(gray_text_init(nullptr, nullptr, nullptr), 0x10000u);
    EXPECT_FALSE(gray_text_bound());
    EXPECT_EQ(gray_text_mode, 2);
    EXPECT_EQ(plat::GetModuleHandleA("DualEigen1.dll"), nullptr);
    EXPECT_EQ(plat::GetModuleHandleA("ImageBase.dll"), nullptr);
    EXPECT_TRUE(ErrorBoxLogged());
}

}  // namespace
