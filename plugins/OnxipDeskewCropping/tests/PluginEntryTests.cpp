// The plug-in's entry, its trace events and the GorbCrop engine's exports,
// on the built plug-in.
#include "pipeline/include/OnxLog.h"
#include "plugins/OnxipDeskewCropping/gorbcrop/Records.h"
#include "plugins/OnxipDeskewCropping/tests/PluginPipeline.h"
#include "plugins/OnxipDeskewCropping/tests/TestPages.h"
#include "plugins/OnxipDeskewCropping/UnitParams.h"
#include "platform/base/Guid.h"
#include "platform/log/Etw.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include <unistd.h>

namespace {

using namespace onxdc_test;

// The pipeline log goes to the file of the process's first OnxLogInit, so
// this program names it before any test (the core's start names one too):
// one file for the whole program, kept while it runs.
class PipelineLogFile : public ::testing::Environment {
public:
    static const std::string& Path() {
        static const std::string path =
            (std::filesystem::temp_directory_path() / ("onxdc_pipeline_" + std::to_string(::getpid()) + ".log"))
                .string();
        return path;
    }
    void SetUp() override {
        OnxLogInit(Path().c_str(), 64);
        OnxLogTerm();
    }
    void TearDown() override { std::filesystem::remove(Path()); }
};
[[maybe_unused]] ::testing::Environment* const kLogFile = ::testing::AddGlobalTestEnvironment(new PipelineLogFile);

constexpr plat::GUID kProvider = {0xBA912BAB, 0xAA55, 0x4E6D, {0xA7, 0x9B, 0x58, 0x7D, 0x5E, 0x8E, 0x70, 0xAF}};

// The plug-in loaded on its own from a copy in the test's folder.
class PluginModule : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LoadImportedLibraries());
        folder_ = plat::test::MakeTempDir("Plugin");
        std::filesystem::copy_file(ONXDC_TEST_PLUGIN_PATH, folder_ + "/OnxipDeskewCropping.onxu");
        module_ = plat::LoadLibraryA((folder_ + "/OnxipDeskewCropping.onxu").c_str());
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        if (module_) plat::FreeLibrary(module_);
    }
    template <typename F>
    F Bind(const char* name) {
        return reinterpret_cast<F>(plat::GetProcAddress(module_, name));
    }

    std::string folder_;
    plat::HMODULE module_ = nullptr;
};

// Null and wrong-sized descriptors are refused untouched; a second init
// fills the same values and logs the initialisation line no second time.
TEST_F(PluginModule, EntryFillsTheDescriptorOnce) {
    // This test's part of the program's log.
    const std::string log = PipelineLogFile::Path();
    const size_t before = plat::test::ReadFile(log).size();
    OnxLogInit(log.c_str(), 64);
    const uint32_t mask = OnxLogGetMask();
    OnxLogSetMask(ONXLOG_ERROR | ONXLOG_TRACE);
    auto init = Bind<OnxipIpunitInitProc>("OnxipIpunitInit");
    ASSERT_NE(init, nullptr);
    EXPECT_EQ(init(nullptr), ONXIP_ERR_INVALID_ARG);
    for (uint32_t size : {kOnxipIpunitInfoSize - 1, kOnxipIpunitInfoSize + 1}) {
        OnxipIpunitInfo info{};
        info.size = size;
        EXPECT_EQ(init(&info), ONXIP_ERR_RECORD_SIZE);
        EXPECT_EQ(info.version, 0u);
        EXPECT_EQ(info.units, nullptr);
    }
    for (int round = 0; round < 2; ++round) {
        OnxipIpunitInfo info{};
        info.size = kOnxipIpunitInfoSize;
        std::strcpy(info.name, "as given");
        ASSERT_EQ(init(&info), ONXIP_OK);
        EXPECT_EQ(info.version, 0x00070001u);
        EXPECT_EQ(info.build, 0x000D0000u);
        EXPECT_EQ(info.interfaceVersion, 1u);
        EXPECT_STREQ(info.name, "as given");
        ASSERT_EQ(info.unitCount, 7);
        ASSERT_EQ(info.paramCount, 16);
        EXPECT_STREQ(info.units[3].name, "Deskew-Crop");
        EXPECT_EQ(info.units[3].order, 0x12000u);
        EXPECT_EQ(info.units[4].logSwitch, 0);  // the RQMX unit never changes the image
        EXPECT_EQ(info.params[3].id, 0x2003u);
        EXPECT_EQ(info.params[3].value, 3);
        EXPECT_NE(info.shutdown, nullptr);
    }
    OnxLogSetMask(mask);
    OnxLogTerm();
    const std::string whole = plat::test::ReadFile(log);
    const std::string text = whole.size() > before ? whole.substr(before) : std::string();
    const std::string line = "OnxipDeskewCropping initialized 1.7.0.13";
    const size_t first = text.find(line);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.find(line, first + 1), std::string::npos);
}

// The GorbCrop engine's exports under their C++ names.
TEST_F(PluginModule, GorbCropExports) {
    auto initialize = Bind<int (*)()>("_Z10Initializev");
    auto uninitialize = Bind<void (*)()>("_Z12Uninitializev");
    auto perfData = Bind<void (*)(_PRFMDATA*)>("_Z19GorbCrp_GetPrfmDataP9_PRFMDATA");
    ASSERT_NE(initialize, nullptr);
    ASSERT_NE(uninitialize, nullptr);
    ASSERT_NE(perfData, nullptr);
    EXPECT_EQ(initialize(), 1);
    EXPECT_EQ(initialize(), 1);
    uninitialize();
    uninitialize();
    perfData(nullptr);
    _PRFMDATA perf;
    std::memset(&perf, 0xAB, sizeof perf);
    perfData(&perf);
    EXPECT_EQ(perf.dwCropImg, 0u);  // no crop ran in this process
    EXPECT_EQ(perf.dwConv2BW, 0u);
}

class TraceEvents : public PluginPipeline {};

// With the provider enabled before the plug-in loads, every unit writes its
// start event and a stop event carrying its result.
TEST_F(TraceEvents, EveryUnitWritesStartAndStop) {
    ASSERT_TRUE(plat::EnableTraceProvider(kProvider, 4, 0x8000000000000000ull, 0));
    StartCore();
    SetParam(ONXIP_PARAM_CROP_MODE, 1);
    SetParam(ONXIP_PARAM_CROP_FLAGS, 1);
    PageSpec spec;
    spec.width = 200;
    spec.height = 100;
    spec.dpi = 254;
    spec.docWidth = 100;
    spec.docHeight = 50;
    PageIn in;
    in.image = DrawPage(spec);
    in.cropState = 0;
    in.pageWidth = 1000;
    in.pageLength = 500;
    ASSERT_EQ(Run({in}).size(), 1u);

    std::map<int, std::vector<uint8_t>> events;
    for (const plat::TraceEventRecord& e : plat::ReadTraceEvents(kProvider)) {
        EXPECT_EQ(e.descriptor.Opcode, e.descriptor.Id % 2 ? 10 : 11);
        EXPECT_EQ(e.descriptor.Level, 4);
        EXPECT_EQ(e.descriptor.Channel, 9);
        EXPECT_EQ(e.descriptor.Keyword, 0x8000000000000000ull);
        events[e.descriptor.Id] = e.Payload();
    }
    // Each unit's result: nothing done (1), except the cropped page (0).
    for (int id = 101; id <= 114; id += 2) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(events.count(id));
        EXPECT_TRUE(events[id].empty());
        ASSERT_EQ(events[id + 1].size(), 4u);
        int32_t result = -1;
        std::memcpy(&result, events[id + 1].data(), 4);
        EXPECT_EQ(result, id == 107 ? 0 : 1);
    }
}

// A disabled provider gets no events; the units run all the same.
TEST_F(TraceEvents, NoEventsWhileDisabled) {
    StartCore();
    PageSpec spec;
    spec.width = 64;
    spec.height = 32;
    spec.docWidth = 32;
    spec.docHeight = 16;
    PageIn in;
    in.image = DrawPage(spec);
    const auto out = Run({in});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].resultCode, 0u);
    EXPECT_TRUE(plat::ReadTraceEvents(kProvider).empty());
}

}  // namespace
