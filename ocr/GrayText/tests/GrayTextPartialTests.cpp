// The grey classifier whose library lacks one of its entries (set_range_JP)
// beside a complete image library: the binding answers 0x10000, shows no
// box, never starts the classifier and releases both libraries.
#include "ocr/GrayText/GrayClassify.h"
#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(GreyClassifierBinding, AClassifierWithoutAnEntryIsReleasedWithoutABox) {
    ::setenv("KORVANE_UI_HEADLESS", "1", 1);
    const std::string log = plat::test::MakeTempDir() + "/grey_double.log";
    ::setenv("GREY_DOUBLE_LOG", log.c_str(), 1);
    EXPECT_EQ(gray_text_init(nullptr, nullptr, nullptr), 0x10000u);
    ::unsetenv("GREY_DOUBLE_LOG");
    EXPECT_FALSE(gray_text_bound());
    EXPECT_EQ(gray_text_mode, 2);
    EXPECT_EQ(plat::GetModuleHandleA("DualEigen1.dll"), nullptr);
    EXPECT_EQ(plat::GetModuleHandleA("ImageBase.dll"), nullptr);
    EXPECT_EQ(plat::test::ReadFile(log),
              "DualEigen1 load\nImageBase load\nrelease\nImageBase unload\nDualEigen1 unload\n");
    const std::string ui = plat::test::ReadFile(plat::JoinPath(plat::test::CurrentStateRoot(), "eventlog/ui.log"));
    EXPECT_EQ(ui.find("MessageBox"), std::string::npos);
}

}  // namespace
