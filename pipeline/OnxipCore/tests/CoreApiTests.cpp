// The core's exported API: start and end, pipeline ids and slots, records
// with size words, memory across modules, memory limits and the log.
#include "pipeline/OnxipCore/tests/CoreFixture.h"
#include "pipeline/OnxipCore/tests/OwnProcess.h"

#include "pipeline/include/OnxLog.h"
#include "pipeline/include/OnxipCommon.h"
#include "platform/testsupport/TestSupport.h"

#include <filesystem>

namespace onxip::test {
namespace {


using CoreApiTest = CoreFixture;

TEST_F(CoreApiTest, StartsOnceAndRefusesCallsBeforeStart) {
    uint32_t pl = 0;
    EXPECT_EQ(api.CreatePipeline(&pl), ONXIP_ERR_NOT_STARTED);
    EXPECT_EQ(api.SetLogMask(3), ONXIP_ERR_NOT_STARTED);
    EXPECT_EQ(api.CheckMemSize(1, 1, 1, 1, 0), ONXIP_ERR_NOT_STARTED);
    EXPECT_EQ(api.GetMemStat(nullptr, nullptr, nullptr, nullptr), ONXIP_ERR_NOT_STARTED);
    uint32_t mask = 0;
    EXPECT_EQ(api.AcceptableImageKind(0x101, &mask), ONXIP_ERR_NOT_STARTED);

    OnxipCoreInfo info{sizeof(OnxipCoreInfo), 0, 0, 99};
    ASSERT_EQ(api.GetCoreInfo(&info), ONXIP_OK);
    EXPECT_EQ(info.coreCount, 0u);
    EXPECT_EQ(info.version, ONXIP_VERSION_WORD);
    EXPECT_EQ(info.build, ONXIP_BUILD_WORD);

    ASSERT_EQ(api.InitCore(), ONXIP_OK);
    EXPECT_EQ(api.InitCore(), ONXIP_ERR_ALREADY_STARTED);
    ASSERT_EQ(api.GetCoreInfo(&info), ONXIP_OK);
    EXPECT_EQ(info.coreCount, 1u);

    OnxipCoreInfo wrong{20, 1, 2, 3};
    EXPECT_EQ(api.GetCoreInfo(&wrong), ONXIP_ERR_RECORD_SIZE);
    EXPECT_EQ(wrong.version, 1u);
    EXPECT_EQ(wrong.coreCount, 3u);
    EXPECT_EQ(api.GetCoreInfo(nullptr), ONXIP_ERR_INVALID_ARG);

    EXPECT_EQ(api.ShutdownCore(), ONXIP_OK);
    EXPECT_EQ(api.ShutdownCore(), ONXIP_OK);
    ASSERT_EQ(api.GetCoreInfo(&info), ONXIP_OK);
    EXPECT_EQ(info.coreCount, 0u);
    // A restart works and starts from serial 1 again.
    ASSERT_EQ(api.InitCore(), ONXIP_OK);
    EXPECT_EQ(NewPipeline(), 0x101u);
}

TEST_F(CoreApiTest, PipelineIdsNameSlotAndSerial) {
    ASSERT_EQ(api.InitCore(), ONXIP_OK);
    for (uint32_t i = 1; i <= 4; ++i) EXPECT_EQ(NewPipeline(), (i << 8) | i);
    uint32_t pl = 7;
    EXPECT_EQ(api.CreatePipeline(&pl), ONXIP_ERR_TOO_MANY);
    EXPECT_EQ(pl, 0u);
    EXPECT_EQ(api.CreatePipeline(nullptr), ONXIP_ERR_INVALID_ARG);

    ASSERT_EQ(api.DeletePipeline(0x202), ONXIP_OK);
    EXPECT_EQ(NewPipeline(), 0x502u);

    // Ids that name nothing: zero, slot 0, slot above 4, an old id of a reused slot.
    for (uint32_t bad : {0x0u, 0x100u, 0x105u, 0x202u, 0x603u}) {
        OnxipPipelineParam param{};
        param.size = sizeof(param);
        EXPECT_EQ(api.GetPipelineParam(bad, &param), ONXIP_ERR_BAD_ID) << std::hex << bad;
        EXPECT_EQ(api.DeletePipeline(bad), ONXIP_ERR_BAD_ID) << std::hex << bad;
        uint32_t mask = 0;
        EXPECT_EQ(api.AcceptableImageKind(bad, &mask), ONXIP_OK);
        EXPECT_EQ(mask, ONXIP_KIND_MASK_COLOR);
    }
}

TEST_F(CoreApiTest, PipelineRecordDefaultsAndSizeWords) {
    ASSERT_EQ(api.InitCore(), ONXIP_OK);
    const uint32_t pl = NewPipeline();
    OnxipPipelineParam p{};
    p.size = sizeof(p);
    ASSERT_EQ(api.GetPipelineParam(pl, &p), ONXIP_OK);
    EXPECT_EQ(p.side, 0xFF);
    EXPECT_EQ(p.threadPriority, -1);
    EXPECT_EQ(p.streams[0].frontKindMask, ONXIP_KIND_MASK_MONO);
    EXPECT_EQ(p.streams[0].outputSideMask, 3);
    EXPECT_EQ(p.streams[0].paramSideMask, 1);
    EXPECT_EQ(p.streams[1].outputSideMask, 0);

    p.hostContext = 0x1234;
    p.streams[2].backKindMask = 0x08;
    for (uint32_t size : {83u, 85u}) {
        OnxipPipelineParam bad = p;
        bad.size = size;
        EXPECT_EQ(api.SetPipelineParam(pl, &bad), ONXIP_ERR_RECORD_SIZE);
    }
    EXPECT_EQ(api.SetPipelineParam(pl, nullptr), ONXIP_ERR_INVALID_ARG);
    OnxipPipelineParam check{};
    check.size = sizeof(check);
    ASSERT_EQ(api.GetPipelineParam(pl, &check), ONXIP_OK);
    EXPECT_EQ(check.hostContext, 0u);

    ASSERT_EQ(api.SetPipelineParam(pl, &p), ONXIP_OK);
    ASSERT_EQ(api.GetPipelineParam(pl, &check), ONXIP_OK);
    EXPECT_EQ(check.hostContext, 0x1234u);
    EXPECT_EQ(check.streams[2].backKindMask, 0x08u);
    check.size = 83;
    EXPECT_EQ(api.GetPipelineParam(pl, &check), ONXIP_ERR_RECORD_SIZE);
}

TEST_F(CoreApiTest, ExtInfoIsCheckedAndKept) {
    ASSERT_EQ(api.InitCore(), ONXIP_OK);
    const uint32_t pl = NewPipeline();
    OnxipExtInfo good{sizeof(OnxipExtInfo), 2, -1, {0, 0}, 0x18};
    ASSERT_EQ(api.SetParamExtInfo(pl, &good), ONXIP_OK);
    struct Case {
        int8_t stream, side;
        uint32_t mask, size;
        int32_t expected;
    } cases[] = {
        {3, 0, 0, 12, ONXIP_ERR_INVALID_ARG}, {0, 2, 0, 12, ONXIP_ERR_INVALID_ARG},
        {0, 0, 0x01, 12, ONXIP_ERR_INVALID_ARG}, {-2, 0, 0, 12, ONXIP_ERR_INVALID_ARG},
        {0, 0, 0, 11, ONXIP_ERR_RECORD_SIZE},   {0, 0, 0, 16, ONXIP_ERR_RECORD_SIZE},
    };
    for (const Case& c : cases) {
        OnxipExtInfo e{c.size, c.stream, c.side, {0, 0}, c.mask};
        EXPECT_EQ(api.SetParamExtInfo(pl, &e), c.expected) << int(c.stream) << "," << int(c.side);
    }
    EXPECT_EQ(api.SetParamExtInfo(pl, nullptr), ONXIP_ERR_RECORD_SIZE);
    OnxipExtInfo out{sizeof(OnxipExtInfo), 9, 9, {0, 0}, 9};
    ASSERT_EQ(api.GetParamExtInfo(pl, &out), ONXIP_OK);
    EXPECT_EQ(out.stream, 2);
    EXPECT_EQ(out.side, -1);
    EXPECT_EQ(out.outputKindMask, 0x18u);
    out.size = 13;
    EXPECT_EQ(api.GetParamExtInfo(pl, &out), ONXIP_ERR_RECORD_SIZE);
}

TEST_F(CoreApiTest, MemoryCrossesModules) {
    ASSERT_EQ(api.InitCore(), ONXIP_OK);
    int32_t before = 0;
    ASSERT_EQ(api.GetMemStat(&before, nullptr, nullptr, nullptr), ONXIP_OK);

    // Allocated here through OnxipCommon, freed by the core; and the reverse.
    void* mine = nullptr;
    ASSERT_EQ(OnxipCommonAllocMem(&mine, 4096), ONXIP_OK);
    void* theirs = nullptr;
    ASSERT_EQ(api.AllocMem(&theirs, 8192), ONXIP_OK);
    OnxipImageInfo image{};
    image.size = kOnxipImageInfoSize;
    image.bitsPerPixel = 24;
    image.alignment = 4;
    image.width = 10;
    image.height = 3;
    ASSERT_EQ(api.AllocImage(&image), ONXIP_OK);
    EXPECT_EQ(image.bytesPerLine, 32u);
    int32_t during = 0;
    ASSERT_EQ(api.GetMemStat(&during, nullptr, nullptr, nullptr), ONXIP_OK);
    EXPECT_EQ(during, before + 3);

    EXPECT_EQ(api.FreeMem(mine), ONXIP_OK);
    EXPECT_EQ(OnxipCommonFreeMem(theirs), ONXIP_OK);
    EXPECT_EQ(OnxipCommonFreeMem(image.data), ONXIP_OK);
    int32_t after = 0;
    ASSERT_EQ(api.GetMemStat(&after, nullptr, nullptr, nullptr), ONXIP_OK);
    EXPECT_EQ(after, before);
}

TEST_F(CoreApiTest, MemoryLimits) {
    ASSERT_EQ(api.InitCore(), ONXIP_OK);
    // Defaults: count check on with limit 10, no size check.
    EXPECT_EQ(api.CheckMemSize(6, 1000, 5, 1000, 0), ONXIP_ERR_NO_MEMORY);
    EXPECT_EQ(api.CheckMemSize(5, 1000, 5, 1000, 0), ONXIP_OK);
    EXPECT_EQ(api.CheckMemSize(0, 1000, 0, 1000, 0), ONXIP_OK);
    EXPECT_EQ(api.CheckMemSize(60, 0, 50, 0, 0), ONXIP_OK);
    EXPECT_EQ(api.CheckMemSize(1, 1ull << 40, 1, 1ull << 40, 0), ONXIP_OK);

    // A settings file turns the size check on and the count check off.
    WriteModuleFile("Limits.onxs", "CHECK-CACHE-SIZE|3\nCHECK-CACHE-NUM|0\nALLOC-A-LOT-OF-MEMORY|2\n");
    const uint32_t pl = NewPipeline();
    ASSERT_EQ(api.LoadPipelineSetting(pl, "Limits"), ONXIP_OK);
    EXPECT_EQ(api.CheckMemSize(60, 1 << 20, 50, 2 << 20, 0), ONXIP_OK);
    EXPECT_EQ(api.CheckMemSize(1, 2 << 20, 1, 2 << 20, 0), ONXIP_ERR_NO_MEMORY);

    // The reserve is pipeline memory until the core ends.
    uint64_t inUse = 0;
    ASSERT_EQ(api.GetMemStat(nullptr, nullptr, &inUse, nullptr), ONXIP_OK);
    EXPECT_GE(inUse, 2u << 20);
    ASSERT_EQ(api.ShutdownCore(), ONXIP_OK);
    uint64_t afterUse = 0;
    OnxipCommonGetMemStat(nullptr, nullptr, &afterUse, nullptr);
    EXPECT_LT(afterUse, 1u << 20);
}

TEST_F(CoreApiTest, CoreSettingsFileSetsLogMaskAndSize) {
    OnxLogSetMask(ONXLOG_DEFAULT_MASK);
    // The greatest name is read.
    WriteModuleFile("OnxipCoreA.onxs", "LogMask|00000007\n");
    WriteModuleFile("OnxipCoreB.onxs", "# comment\n;comment\nLogMask | 0000000F\nLogSize|20\n");
    ASSERT_EQ(api.InitCore(), ONXIP_OK);
    EXPECT_EQ(OnxLogGetMask(), 0x0Fu);
    ASSERT_EQ(api.ShutdownCore(), ONXIP_OK);

    // Ten lines of other keys stop the reading: the mask line after them is not read.
    std::string text;
    for (int i = 0; i < 10; ++i) text += "Threads|4\n";
    WriteModuleFile("OnxipCoreC.onxs", text + "LogMask|00000005\n");
    OnxLogSetMask(ONXLOG_DEFAULT_MASK);
    ASSERT_EQ(api.InitCore(), ONXIP_OK);
    EXPECT_EQ(OnxLogGetMask(), ONXLOG_DEFAULT_MASK);
}

TEST_F(CoreApiTest, LogWritesHostTextUnderTheMask) {
    ONXIP_TEST_IN_OWN_PROCESS();
    OnxLogSetMask(ONXLOG_DEFAULT_MASK);
    ASSERT_EQ(api.InitCore(), ONXIP_OK);
    ASSERT_EQ(api.SetLogMask(ONXLOG_TRACE), ONXIP_OK);
    EXPECT_EQ(OnxLogGetMask(), ONXLOG_TRACE);
    EXPECT_EQ(api.Log(ONXLOG_TRACE, "host line %s %d %n"), ONXIP_OK);
    EXPECT_EQ(api.Log(ONXLOG_PARAM, "masked line"), ONXIP_OK);
    EXPECT_EQ(api.Log(ONXLOG_UNEXPECTED, "always line"), ONXIP_OK);
    EXPECT_EQ(api.SetLogFileSizeMB(5), ONXIP_OK);
    const std::string log = CoreLogText();
    EXPECT_NE(log.find("host line %s %d %n"), std::string::npos);
    EXPECT_EQ(log.find("masked line"), std::string::npos);
    EXPECT_NE(log.find("always line"), std::string::npos);
}

}  // namespace
}  // namespace onxip::test
