// The engine as its callers load it: the shared library copied into a "CS"
// folder with its settings file beside it, and the four detection exports
// asked about a drawn carrier sheet and a plain page.
#include "imaging/carrierip/UniteImage.h"

#include <gtest/gtest.h>

#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using IsSheet = int32_t (*)(const UniteImage*, int32_t*, int32_t*);
using IsSheetNew = int32_t (*)(const UniteImage*, int32_t*, int32_t*, const JobOverride*);
using IsSheet2 = int32_t (*)(const UniteImage*, int32_t*, int32_t*, const SheetArea*, int32_t);
using IsSheet2New = int32_t (*)(const UniteImage*, int32_t*, int32_t*, const SheetArea*, int32_t, const JobOverride*);

// A grey A4-wide page at 200 dpi; with a band of 4 mm rectangles on top.
struct Page {
    static constexpr int32_t kW = 1700, kH = 1000;
    std::vector<uint8_t> bits = std::vector<uint8_t>(static_cast<size_t>(kW) * kH, 255);
    explicit Page(bool band) {
        if (band)
            for (int32_t y = 0; y < 120; ++y)
                for (int32_t x = 0; x < kW; ++x)
                    if ((x / 31) % 2 == 0) bits[static_cast<size_t>(y) * kW + x] = 0;
    }
    UniteImage Record() { return {bits.data(), 8, 0, kW, kH, kW, kW * kH, 200, 200, 0, 0, kW - 1, kH - 1}; }
};

TEST(CarrierEngineExports, DetectionThroughTheLoadedLibrary) {
    const std::string folder = plat::test::MakeTempDir("plugin") + "/CS";
    ASSERT_TRUE(plat::CreateDirectories(folder));
    std::filesystem::copy_file(CARRIERIP_MODULE_PATH, folder + "/carrierip.so");
    // Settings beside the engine: the text log on.
    ASSERT_TRUE(plat::test::WriteFile(folder + "/tz4unite.ini", "[COMMON]\nLOG_MODE=1\n"));
    ASSERT_TRUE(plat::test::WriteFile(plat::GetTempPath() + "tz4uniset.cfg", "[TZ4UNISET]\nPROC=1\nSIZE=3\n"));
    plat::HMODULE module = plat::LoadLibraryA((folder + "/carrierip.so").c_str());
    ASSERT_NE(module, nullptr);
    const auto isSheet = reinterpret_cast<IsSheet>(plat::GetProcAddress(module, "tz4unite_isCarrierSheet"));
    const auto isSheetNew = reinterpret_cast<IsSheetNew>(plat::GetProcAddress(module, "tz4unite_isCarrierSheetNew"));
    const auto isSheet2 = reinterpret_cast<IsSheet2>(plat::GetProcAddress(module, "tz4unite_isCarrierSheet2"));
    const auto isSheet2New =
        reinterpret_cast<IsSheet2New>(plat::GetProcAddress(module, "tz4unite_isCarrierSheet2New"));
    ASSERT_TRUE(isSheet && isSheetNew && isSheet2 && isSheet2New);

    Page sheet(true), plain(false);
    UniteImage s = sheet.Record(), p = plain.Record();
    const SheetArea area{15, 500, 150, 2010};
    int32_t proc = -5, size = -5;
    EXPECT_EQ(isSheet(&s, &proc, &size), 1);
    EXPECT_EQ(proc, 1);
    EXPECT_EQ(size, 3);
    const JobOverride job{0, 32771};
    EXPECT_EQ(isSheetNew(&s, &proc, &size, &job), 1);
    EXPECT_EQ(proc, 0);
    EXPECT_EQ(size, 100);
    EXPECT_EQ(isSheet2(&s, &proc, &size, &area, 18), 1);
    EXPECT_EQ(proc, 1);
    EXPECT_EQ(size, 99);
    proc = size = -5;
    EXPECT_EQ(isSheet2New(&s, &proc, &size, &area, 18, nullptr), 1);
    EXPECT_EQ(isSheet(&p, &proc, &size), 0);
    EXPECT_EQ(isSheet2New(&p, &proc, &size, &area, 18, nullptr), 0);
    const JobOverride off{-1, 0};
    EXPECT_EQ(isSheet2New(&s, &proc, &size, &area, 18, &off), 0);
    plat::FreeLibrary(module);

    // The log level came from the settings beside the engine.
    const std::string log = plat::test::ReadFile(
        plat::JoinPath(plat::StateFolder("C/WINDOWS/TEMP"), "tz4unite.log"));
    EXPECT_NE(log.find("========== tz4unite_isCarrierSheet2New FINISH ==========\n"), std::string::npos);
    EXPECT_NE(log.find("[RESULT]isCarrierSheetFirstStep : NOT_CARRIER_SHEET"), std::string::npos);
}

}  // namespace
