// The grey classifier beside its classifier library alone: without the
// image library the binding reports 0x10017 and unloads the classifier
// library again before it is started.
#include "ocr/GrayText/GrayClassify.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(GreyClassifierBinding, WithoutTheImageLibraryTheClassifierLibraryGoesAgain) {
    const std::string log = plat::test::MakeTempDir() + "/grey_double.log";
    ::setenv("GREY_DOUBLE_LOG", log.c_str(), 1);
    EXPECT_EQ(gray_text_init(nullptr, nullptr, nullptr), 0x10017u);
    ::unsetenv("GREY_DOUBLE_LOG");
    EXPECT_FALSE(gray_text_bound());
    EXPECT_EQ(gray_text_mode, 2);
    EXPECT_EQ(plat::GetModuleHandleA("DualEigen1.dll"), nullptr);
    // Loaded and unloaded, never started nor released.
    EXPECT_EQ(plat::test::ReadFile(log), "DualEigen1 load\nDualEigen1 unload\n");
}

}  // namespace
