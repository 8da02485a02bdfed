// The engine as its callers load it: the shared library copied into a "CS"
// folder with its settings file beside it: the four detection exports asked
// about a drawn carrier sheet and a plain page, and the processing exports
// rebuilding a drawn sheet's page.
#include "imaging/carrierip/PageDrivers.h"
#include "imaging/carrierip/UniteImage.h"
#include "imaging/carrierip/tests/DrawnSheet.h"

#include <gtest/gtest.h>

#include "platform/base/GlobalMemory.h"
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
    // The engine's folder of the tree: its run path finds the platform there.
    const std::string folder = plat::test::MakeTreeFolder("twain_32/Kvrvondra/OnxipCore/CS", "plugin");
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

using ProcessStructure = int32_t (*)(UniteImage*, void**, int32_t*, UniteImage, UniteImage, int32_t, int32_t, int32_t,
                                     int32_t, const JobOverride*, ToneParam* const*, UniteResult*);
using ProcessNew = int32_t (*)(UniteImage*, void**, int32_t*, UniteImage, UniteImage, int32_t, int32_t, int32_t,
                               int32_t);
using Process = int32_t (*)(UniteImage*, void**, int32_t*, UniteImage, UniteImage, int32_t, int32_t, int32_t);
using Process2 = int32_t (*)(UniteImage*, void**, int32_t, UniteImage, UniteImage, int32_t, int32_t, int32_t,
                             const SheetArea*, int32_t, int32_t*);

// The processing exports of the engine loaded from its CS folder with the
// outside libraries beside it, on a drawn carrier sheet.
TEST(CarrierEngineExports, ProcessingThroughTheLoadedLibrary) {
    // The engine's folder of the tree: its run path finds the platform there.
    const std::string folder = plat::test::MakeTreeFolder("twain_32/Kvrvondra/OnxipCore/CS", "plugin");
    const std::filesystem::path built = std::filesystem::path(CARRIERIP_MODULE_PATH).parent_path();
    for (const char* name : {"carrierip.so", "Tz4gr2mo.so", "Tz4ERSDW.so", "TZ4BSKEW.so", "TZ4JDGWP.so"})
        std::filesystem::copy_file(built / name, folder + "/" + name);
    ASSERT_TRUE(plat::test::WriteFile(plat::GetTempPath() + "tz4uniset.cfg", "[TZ4UNISET]\nPROC=0\n"));
    plat::HMODULE module = plat::LoadLibraryA((folder + "/carrierip.so").c_str());
    ASSERT_NE(module, nullptr);
    const auto structure = reinterpret_cast<ProcessStructure>(
        plat::GetProcAddress(module, "tz4unite_processCarrierSheetImageNew_StructureMode"));
    const auto processNew =
        reinterpret_cast<ProcessNew>(plat::GetProcAddress(module, "tz4unite_processCarrierSheetImageNew"));
    const auto process = reinterpret_cast<Process>(plat::GetProcAddress(module, "tz4unite_processCarrierSheetImage"));
    const auto process2 = reinterpret_cast<Process2>(plat::GetProcAddress(module, "tz4unite_processCarrierSheetImage2"));
    ASSERT_TRUE(structure && processNew && process && process2);

    drawn::SheetSpec spec;
    spec.content = {{40, 40, 180, 240}};
    const drawn::Side sheet = drawn::Draw(spec);
    const UniteImage none{};
    const auto release = [](void* handle) {
        plat::GlobalUnlock(handle);
        plat::GlobalFree(handle);
    };
    // One side with the caller's PROC and tone records: an A5 page.
    ToneParam front{10, 0, 255}, back{10, 0, 255};
    ToneParam* const tones[2] = {&front, &back};
    const JobOverride oneSide{1, 0};
    UniteImage page{};
    void* handle = nullptr;
    int32_t kind = -7;
    ASSERT_EQ(structure(&page, &handle, &kind, sheet.image, none, 0, 1, 0, 0, &oneSide, tones, nullptr), 0);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(page.width, 584);  // A5 at 100 dpi in whole bytes of 8 pixels
    EXPECT_EQ(page.height, 832);
    EXPECT_EQ(page.bitsPerPixel, 24);
    release(handle);
    // The shorter forms read PROC 0 from the job file: join 0 is one side.
    handle = nullptr;
    EXPECT_EQ(processNew(&page, &handle, &kind, sheet.image, none, 0, 0, 0, 0), 0);
    EXPECT_EQ(page.width, 584);
    release(handle);
    // The fixed-geometry extraction: a band below the sheet's line.
    const SheetArea area{30, 3000, 0, 2150};
    int32_t noContent = -1;
    handle = nullptr;
    ASSERT_EQ(process2(&page, &handle, 0, sheet.image, none, 0, 0, 0, &area, 10, &noContent), 0);
    EXPECT_EQ(noContent, 0);
    EXPECT_EQ(page.height % 8, 0);
    release(handle);
    plat::FreeLibrary(module);
}

}  // namespace
