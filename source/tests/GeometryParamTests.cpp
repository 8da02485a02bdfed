// The geometry, detection, recognition and endorsing setters of the scan
// engine against the real pipeline core (from the tree's RealCore folder)
// with a test plug-in that declares their units, and the scanctl double:
// the source's capabilities set through DS_Entry become unit parameters,
// read back through the core's API.
#include "source/caps/CapabilityContainer.h"
#include "source/caps/tests/TwainBytes.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/AssistContext.h"
#include "source/engine/PipelineBinding.h"
#include "source/engine/ScanEngine.h"
#include "platform/kernel/Sync.h"

#include "pipeline/include/OnxipParamIds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

const std::string kModuleDir = TWSOURCE_TEST_DIR;
const std::string kCoreDir = TWSOURCE_REAL_CORE_DIR;
const std::string kCorePath = kCoreDir + "/OnxipCore.so";

uint32_t Fix(double v) {
    const auto raw = static_cast<int32_t>(v * 65536.0);
    return (static_cast<uint32_t>(raw >> 16) & 0xFFFF) | (static_cast<uint32_t>(raw & 0xFFFF) << 16);
}

struct CodeList {
    uint32_t size, count;
    uint8_t codes[32];
};

class GeometryParams : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(kModuleDir + "/vdScanner.id") << "12,Alpha\n36,Delta\n";
        std::ofstream(kModuleDir + "/vdwReadThreadParam.ini") << "[Common]\nVondraPath=" << kCorePath << "\n";
        std::ofstream(kCoreDir + "/GeometryTest.onxs") << "IPU|GeometryTestUnits\nIPU-END\n";
    }
    void TearDown() override {
        if (ds) Close();
        unsetenv("KORVANE_SCANCTL_DOUBLE_EXTRA_CAPS");
        for (const char* f : {"vdwReadThreadParam.ini", "vdScanner.id"}) std::remove((kModuleDir + "/" + f).c_str());
        std::remove((kCoreDir + "/GeometryTest.onxs").c_str());
    }
    void Open(TW_UINT16 scannerId, TW_UINT32 appId) {
        TW_IDENTITY helper{};
        helper.Id = 599;
        tagTW_EXT_SCANNERINFO info{scannerId, 0, 0, 1};
        DS_Entry(&helper, DG_CONTROL, DAT_EXT_SCANNERINFO_ID, MSG_SET, &info);
        app = TW_IDENTITY{};
        app.Id = appId;
        app.ProtocolMajor = 2;
        app.ProtocolMinor = 2;
        app.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
        std::strcpy(app.ProductFamily, "Tests");
        std::strcpy(app.ProductName, "Geometry Params");
        ds = std::make_unique<CTWAINDS_Vondra>(app);
        ASSERT_EQ(ds->Initialize(), 0);
        ASSERT_EQ(ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS);
        pl = NewPipeline();
    }
    void Close() {
        if (pl) OnxipEntries().DeletePipeline(pl);
        pl = 0;
        ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src);
        ds.reset();
    }
    uint32_t NewPipeline() {
        uint32_t p = 0;
        EXPECT_EQ(OnxipEntries().CreatePipeline(&p), ONXIP_OK);
        EXPECT_EQ(OnxipEntries().LoadPipelineSetting(p, "GeometryTest"), ONXIP_OK);
        return p;
    }
    void Set(TW_UINT16 capId, TW_UINT16 itemType, uint32_t item) {
        SetBytes(capId, TWON_ONEVALUE, capstest::OneValue(itemType, item));
    }
    void SetArray(TW_UINT16 capId, TW_UINT16 itemType, const std::vector<uint16_t>& items) {
        capstest::Bytes b;
        b.u16(itemType).u32(static_cast<uint32_t>(items.size()));
        for (uint16_t i : items) b.u16(i);
        SetBytes(capId, TWON_ARRAY, b);
    }
    // Stored straight into the container the engine reads (the handler's
    // unit conversion and dependency rules are not under test here);
    // lengths are in the source's 1/1200 inch.
    void SetBytes(TW_UINT16 capId, TW_UINT16 conType, const std::vector<uint8_t>& bytes) {
        CTWAINContainer* c = ds->findCapability(capId, false, CALLMODE_GUI);
        ASSERT_NE(c, nullptr) << std::hex << capId;
        capstest::AppCap a(capId, conType, bytes);
        TW_UINT16 cc = 0;
        EXPECT_EQ(c->Set(&a.cap, &cc, CALLMODE_SOURCE), TWRC_SUCCESS) << std::hex << capId << " cc " << cc;
    }
    // A value set as the application sets it (through the source's handler).
    void AppSet(TW_UINT16 capId, TW_UINT16 itemType, uint32_t item) {
        capstest::AppCap a(capId, TWON_ONEVALUE, capstest::OneValue(itemType, item));
        const TW_UINT16 rc = ds->DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &a.cap);
        TW_STATUS status{};
        if (rc == TWRC_FAILURE) ds->DS_Entry(&app, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        EXPECT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) << std::hex << capId << " cc " << status.ConditionCode;
    }
    int32_t Param(uint32_t id) {
        OnxipParamNum p{};
        p.size = sizeof p;
        EXPECT_EQ(OnxipEntries().GetParamNum(pl, id >> 12, id, &p), ONXIP_OK) << std::hex << id;
        return p.value;
    }
    template <class Block>
    Block Struct(uint32_t id, uint32_t pipeline = 0) {
        Block b{};
        b.size = sizeof b;
        EXPECT_EQ(OnxipEntries().GetParamStruct(pipeline ? pipeline : pl, id >> 12, id, &b), ONXIP_OK)
            << std::hex << id;
        return b;
    }
    CScanEngine& Engine() { return *ds->getScanEngine(); }
    using Setter = bool (CScanEngine::*)(uint32_t, uint32_t*, uint32_t*, uint32_t*);
    void Run(Setter setter) {
        uint32_t c = 0, k = 0, l = 0;
        ASSERT_TRUE((Engine().*setter)(pl, &c, &k, &l)) << c << " " << std::hex << k << " " << l;
    }

    TW_IDENTITY app{}, src{};
    std::unique_ptr<CTWAINDS_Vondra> ds;
    uint32_t pl = 0;
};

TEST_F(GeometryParams, SimpleSettersMapTheirCapabilities) {
    Open(12, 700);
    Run(&CScanEngine::SetRotateEnableParam);
    EXPECT_EQ(Param(0x17001), 1);

    Set(ICAP_EXT_TRIMSIZE, TWTY_FIX32, Fix(1200));  // one inch
    Run(&CScanEngine::SetTrimParams);
    EXPECT_EQ(Param(0x19001), 2);
    for (uint32_t id = 0x19004; id <= 0x19007; ++id) EXPECT_EQ(Param(id), 2540) << std::hex << id;

    // The quality check is not offered by this model: missing counts as 0.
    Run(&CScanEngine::SetQualityCheckParams);
    EXPECT_EQ(Param(0x3001), 0);
    EXPECT_EQ(Param(0x3002), 0);

    Set(ICAP_FLIPROTATION, TWTY_UINT16, TWFR_FANFOLD);
    Run(&CScanEngine::SetSplitParams);
    EXPECT_EQ(Param(0x1A002), 2);

    // Streak removal follows the capability when this model lets it be set.
    Set(ICAP_EXT_VERTICALLINEREDUCTION, TWTY_BOOL, 0);
    Run(&CScanEngine::SetStreakRemovalParam);
    EXPECT_EQ(Param(0x21001), 0);
    Set(ICAP_EXT_VERTICALLINEREDUCTION, TWTY_BOOL, 1);
    ASSERT_TRUE(ds->isSettableCapValue(ICAP_EXT_VERTICALLINEREDUCTION, 1, 1.1754944e-38f));
    Run(&CScanEngine::SetStreakRemovalParam);
    EXPECT_EQ(Param(0x21001), 1);

    // Blank pages: automatic discard with the feeder on.
    Engine().snapshot.feederEnabled = true;
    Set(ICAP_AUTODISCARDBLANKPAGES, TWTY_INT32, static_cast<uint32_t>(TWBP_AUTO));
    Run(&CScanEngine::SetBlankPageParams);
    EXPECT_EQ(Param(0x5001), 1);
}

TEST_F(GeometryParams, RecognitionCodeListsAndDirections) {
    Open(12, 701);
    Set(ICAP_BARCODEDETECTIONENABLED, TWTY_BOOL, 1);
    SetArray(ICAP_BARCODESEARCHPRIORITIES, TWTY_UINT16, {TWBT_QRCODE, TWBT_3OF9, TWBT_UPCE});
    Set(ICAP_BARCODESEARCHMODE, TWTY_UINT16, TWBD_VERTHORZ);
    Run(&CScanEngine::SetBarcodeParams);
    const CodeList types = Struct<CodeList>(0x1D001);
    ASSERT_EQ(types.count, 2u);
    EXPECT_EQ(types.codes[0], 17);
    EXPECT_EQ(types.codes[1], 6);
    const CodeList directions = Struct<CodeList>(0x1D003);
    ASSERT_EQ(directions.count, 4u);
    EXPECT_EQ(std::vector<uint8_t>(directions.codes, directions.codes + 4), (std::vector<uint8_t>{2, 4, 1, 3}));

    // Patch codes: the fixed order, whatever the array's; the direction
    // pairs are the barcode unit's exchanged.
    Set(ICAP_PATCHCODEDETECTIONENABLED, TWTY_BOOL, 1);
    SetArray(ICAP_PATCHCODESEARCHPRIORITIES, TWTY_UINT16, {TWPCH_PATCHT, TWPCH_PATCH1});
    Set(ICAP_PATCHCODESEARCHMODE, TWTY_UINT16, TWBD_HORZ);
    Run(&CScanEngine::SetPatchCodeParams);
    const CodeList patches = Struct<CodeList>(0x15001);
    ASSERT_EQ(patches.count, 2u);
    EXPECT_EQ(patches.codes[0], 1);
    EXPECT_EQ(patches.codes[1], 5);
    const CodeList patchDirections = Struct<CodeList>(0x15003);
    ASSERT_EQ(patchDirections.count, 2u);
    EXPECT_EQ(patchDirections.codes[0], 2);
    EXPECT_EQ(patchDirections.codes[1], 4);
}

TEST_F(GeometryParams, CropDeskewAndCarrierSheet) {
    // The double offers the carrier-sheet capabilities to this source.
    setenv("KORVANE_SCANCTL_DOUBLE_EXTRA_CAPS", "80FA,A04B,A04C,A04D,A05A", 1);
    Open(36, 702);
    // Deskew on: the unit crops and finds the document (crop kind 3, not the
    // fixed window 1), not the contents deskew.
    Set(ICAP_AUTOMATICDESKEW, TWTY_BOOL, 1);
    Run(&CScanEngine::SetCropDeskewParams);
    EXPECT_EQ(Param(0x2001), 1);
    EXPECT_EQ(Param(0x2003), 3);
    EXPECT_EQ(Param(0x23001), 0);
    // Border detection without deskew on scanner 36 (the over/under crop
    // capabilities are not offered here): mode 1, overscan off.
    Set(ICAP_AUTOMATICDESKEW, TWTY_BOOL, 0);
    Set(ICAP_AUTOMATICBORDERDETECTION, TWTY_BOOL, 1);
    AppSet(0xA05A, TWTY_UINT16, 0);
    Run(&CScanEngine::SetCropDeskewParams);
    EXPECT_EQ(Param(0x2001), 1);
    AppSet(0xA05A, TWTY_UINT16, 1);
    Run(&CScanEngine::SetCropDeskewParams);
    EXPECT_EQ(Param(0x2001), 2);

    // Carrier sheet with its own clipping size: the double-feed block.
    Set(ICAP_EXT_CARRIERSHEET, TWTY_UINT16, 0x1100);
    Set(0xA04C, TWTY_FIX32, Fix(2400));
    Set(0xA04D, TWTY_FIX32, Fix(3600));
    Run(&CScanEngine::SetCarrierSheetModeParams);
    EXPECT_EQ(Param(0x2015), 3);
    struct {
        uint32_t size, mode, length, width;
        CarrierDoubleFeedCallback callback;
        uint8_t zero[16];
    } block = Struct<decltype(block)>(0x2016);
    EXPECT_EQ(block.mode, 0x102u);
    EXPECT_EQ(block.length, 7620u);
    EXPECT_EQ(block.width, 5080u);
    EXPECT_EQ(block.callback, &CScanEngine::OnDoubleFeed);
}

TEST_F(GeometryParams, EdgeFillerOutputAreaAndEndorser) {
    Open(12, 703);
    Set(ICAP_EXT_PAGEEDGEFILLERENABLED, TWTY_BOOL, 1);
    Set(ICAP_EXT_PAGEEDGEFILLERCOLOR, TWTY_UINT16, 1);
    // The widths, left, top, right and bottom in the capability, reach the
    // edge unit's parameter of the same edge, in hundredths of a millimetre.
    Set(0xA027, TWTY_UINT16, TWUN_CENTIMETERS);
    capstest::Bytes widths;
    widths.u16(TWTY_FIX32).u32(4).u32(Fix(1)).u32(Fix(2)).u32(Fix(3)).u32(Fix(4));
    SetBytes(ICAP_EXT_PAGEEDGEFILLERSIZE, TWON_ARRAY, widths);
    Run(&CScanEngine::SetEdgeFillerParams);
    EXPECT_EQ(Param(0x18001), 1);
    EXPECT_EQ(Param(0x18003), 0);
    EXPECT_EQ(Param(ONXIP_PARAM_ERASE_EDGE_LEFT), 1000);
    EXPECT_EQ(Param(ONXIP_PARAM_ERASE_EDGE_TOP), 2000);
    EXPECT_EQ(Param(ONXIP_PARAM_ERASE_EDGE_RIGHT), 3000);
    EXPECT_EQ(Param(ONXIP_PARAM_ERASE_EDGE_BOTTOM), 4000);

    // The output-area kind comes from the internal cropping capability.
    Engine().snapshot.carrierSheetType = 1;
    uint32_t c = 0, k = 0, l = 0;
    EXPECT_GE(Engine().GetOutputAreaMode(&c, &k, &l), 0) << c;
    c = 0;
    EXPECT_TRUE(Engine().SetOutputAreaParams(pl, &c, &k, &l)) << c << " " << k << " " << l;

    // The digital endorser: on, with the mask of an unsynchronised printer.
    Set(ICAP_EXT_DIGITALENDORSERENABLED, TWTY_BOOL, 1);
    Run(&CScanEngine::SetDigitalEndorserParams);
    EXPECT_EQ(Param(0x1B001), 1);
    EXPECT_EQ(Param(0x1B002), 0xF0F);
}

// The assisted pipeline's sides take the endorser counter where the main
// pipeline's endorser has got to, not the counter the scan began with.
TEST_F(GeometryParams, TheAssistedPipelineTakesTheMainPipelinesEndorserCounter) {
    Open(12, 705);
    Set(ICAP_EXT_DIGITALENDORSERENABLED, TWTY_BOOL, 1);
    Run(&CScanEngine::SetDigitalEndorserParams);
    OnxipParamNum counter{};
    counter.size = sizeof counter;
    counter.value = 57;
    ASSERT_EQ(OnxipEntries().SetParamNum(pl, 0x1B, 0x1B003, &counter), ONXIP_OK);
    const uint32_t assist = NewPipeline();
    CScanEngine& engine = Engine();
    engine.mainPipeline = pl;
    engine.assistPipeline = assist;
    plat::SetEvent(engine.assistPipelineDone);
    EXPECT_TRUE(engine.PrepareImageFromFileSides());
    OnxipParamNum copied{};
    copied.size = sizeof copied;
    EXPECT_EQ(OnxipEntries().GetParamNum(assist, 0x1B, 0x1B003, &copied), ONXIP_OK);
    EXPECT_EQ(copied.value, 57);
    engine.mainPipeline = engine.assistPipeline = 0;
    OnxipEntries().DeletePipeline(assist);
}

// The variants a step asks for are the ones the assisted unit makes: the
// request reaches the unit's variant list, not its default set of nine.
TEST_F(GeometryParams, AnAssistedImageRequestReachesTheUnit) {
    Open(12, 706);
    CScanEngine& engine = Engine();
    const uint32_t assist = NewPipeline();
    engine.assistPipeline = assist;
    engine.assistPipelineParam.streams[0].frontKindMask = 0x08;  // grey
    plat::SetEvent(engine.assistPipelineDone);
    AS_OUTPUTIMAGE request{};
    request.centreValue1 = 3;
    request.centreValue2 = -2;
    request.count = 2;
    request.offsets[0][0] = request.offsets[0][1] = -1;
    request.offsets[1][0] = 1;
    ASSERT_TRUE(engine.PrepareImageFromFile(&request, 3));
    struct {
        uint32_t size;
        uint8_t bytes[104];
    } list = Struct<decltype(list)>(0x22002, assist);
    EXPECT_EQ((std::vector<uint8_t>(list.bytes, list.bytes + 12)),
              (std::vector<uint8_t>{3, 0xFE, 1, 0xFF, 0xFF, 0, 1, 1, 0, 0, 0, 0}));
    engine.assistPipeline = 0;
    OnxipEntries().DeletePipeline(assist);
}

TEST_F(GeometryParams, AssistedScanValuesByReduction) {
    Open(12, 704);
    CScanEngine& engine = Engine();
    engine.scanKind = 3;
    for (uint16_t i = 0; i < 11; ++i) engine.assistValues[i] = static_cast<uint16_t>(100 + i);
    // An assisted-image block with two entries and its mark set.
    uint8_t block[16 + 2 * 8] = {};
    block[0] = 7;
    block[4] = 9;
    block[8] = 2;
    block[12] = 1;
    block[16] = 11, block[20] = 12, block[24] = 21, block[28] = 22;
    Set(ICAP_BITDEPTHREDUCTION, TWTY_UINT16, 0x8002);
    uint32_t c = 0, k = 0, l = 0;
    ASSERT_TRUE(engine.SetAssistScanBinaryParams(pl, block, &c, &k, &l)) << c << " " << std::hex << k;
    EXPECT_EQ(Param(0x22001), 1);
    EXPECT_EQ(Param(0x2201C), 105);
    EXPECT_EQ(Param(0x22015), 0);
    struct {
        uint32_t size;
        uint8_t bytes[104];
    } adjust = Struct<decltype(adjust)>(0x22002);
    EXPECT_EQ(adjust.bytes[0], 7);
    EXPECT_EQ(adjust.bytes[1], 9);
    EXPECT_EQ((std::vector<uint8_t>(adjust.bytes + 2, adjust.bytes + 10)),
              (std::vector<uint8_t>{1, 11, 12, 0, 1, 21, 22, 0}));
    ASSERT_TRUE(engine.SetAssistScanToneParams(pl, nullptr, &c, &k, &l));
    EXPECT_EQ(Param(0x2200F), 100);
    EXPECT_EQ(Param(0x2200D), 104);
}

}  // namespace
