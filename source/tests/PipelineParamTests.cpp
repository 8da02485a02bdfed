// The source against the real pipeline core (from the tree's RealCore
// folder, named by VondraPath) and the scanctl double: the core bound and
// started at every open and shut down at every close; the 84-byte pipeline
// record and the parameter passes over streams, sides and output kinds; and
// the unit parameters that the tone, binarisation and colour setters make of
// the source's capabilities, read back through the core's API.
#include "source/caps/tests/TwainBytes.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/PipelineBinding.h"
#include "source/engine/ScanEngine.h"
#include "source/engine/ScanctlBridge.h"

#include "platform/module/Module.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace pipeline_param_tests {

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

const std::string kModuleDir = TWSOURCE_TEST_DIR;
const std::string kCoreDir = TWSOURCE_REAL_CORE_DIR;
const std::string kCorePath = kCoreDir + "/OnxipCore.so";

TW_IDENTITY App(TW_UINT32 id, bool isis = false) {
    TW_IDENTITY a{};
    a.Id = id;
    a.ProtocolMajor = 2;
    a.ProtocolMinor = 2;
    a.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    std::strcpy(a.Manufacturer, "Korvane Tests");
    std::strcpy(a.ProductFamily, isis ? "ISIS-Linker Tests" : "Tests");
    std::strcpy(a.ProductName, "Pipeline Params");
    return a;
}

uint32_t Fix(double v) {
    const auto raw = static_cast<int32_t>(v * 65536.0);
    return (static_cast<uint32_t>(raw >> 16) & 0xFFFF) | (static_cast<uint32_t>(raw & 0xFFFF) << 16);
}

bool CoreLoaded() { return plat::GetModuleHandleA(kCorePath.c_str()) != nullptr; }

// One opened source object of the test.
struct OpenSource {
    TW_IDENTITY app{}, src{};
    std::unique_ptr<CTWAINDS_Vondra> ds;

    TW_UINT16 Open(TW_UINT16 scannerId, TW_UINT32 appId) {
        TW_IDENTITY helper = App(599);
        tagTW_EXT_SCANNERINFO info{scannerId, 0, 0, 1};
        DS_Entry(&helper, DG_CONTROL, DAT_EXT_SCANNERINFO_ID, MSG_SET, &info);
        app = App(appId);
        ds = std::make_unique<CTWAINDS_Vondra>(app);
        if (ds->Initialize() != 0) return TWRC_FAILURE;
        return ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src);
    }
    TW_UINT16 Close() {
        const TW_UINT16 rc = ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src);
        ds.reset();
        return rc;
    }
    TW_UINT16 Set(TW_UINT16 capId, TW_UINT16 itemType, uint32_t item) {
        capstest::AppCap a(capId, TWON_ONEVALUE, capstest::OneValue(itemType, item));
        const TW_UINT16 rc = ds->DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &a.cap);
        if (rc != TWRC_FAILURE) return rc;
        // Three rules adjust other values after the set (the frames after
        // rotation and automatic rotation, the carrier-sheet exclusion after
        // sRGB); where one refuses, the set keeps its value and answers
        // TWCC_BUMMER; these tests read what was stored.
        TW_STATUS status{};
        ds->DS_Entry(&app, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        const bool adjustingRule = capId == ICAP_ROTATION || capId == ICAP_AUTOMATICROTATE || capId == ICAP_EXT_SRGB;
        EXPECT_TRUE(adjustingRule) << std::hex << capId << " refused, condition " << std::dec << status.ConditionCode;
        return adjustingRule && status.ConditionCode == TWCC_BUMMER ? TWRC_SUCCESS : rc;
    }
    CScanEngine& Engine() { return *ds->getScanEngine(); }
};

class PipelineParams : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(kModuleDir + "/vdScanner.id") << "12,Alpha\n28,Gamma\n";
        std::ofstream(kModuleDir + "/vdwReadThreadParam.ini") << "[Common]\nVondraPath=" << kCorePath << "\n";
        std::ofstream(kCoreDir + "/EngineTest.onxs") << "IPU|EngineTestUnits\nIPU-END\n";
    }
    void TearDown() override {
        for (auto* s : {&a, &b})
            if (s->ds) s->Close();
        for (const char* f : {"vdwReadThreadParam.ini", "vdScanner.id"}) std::remove((kModuleDir + "/" + f).c_str());
        std::remove((kCoreDir + "/EngineTest.onxs").c_str());
    }
    // A pipeline of the bound core with the test units loaded.
    uint32_t NewPipeline() {
        uint32_t pl = 0;
        EXPECT_EQ(OnxipEntries().CreatePipeline(&pl), ONXIP_OK);
        EXPECT_EQ(OnxipEntries().LoadPipelineSetting(pl, "EngineTest"), ONXIP_OK);
        return pl;
    }
    void Scope(uint32_t pl, int stream, int side, uint32_t mask) {
        OnxipExtInfo ext{sizeof ext, static_cast<int8_t>(stream), static_cast<int8_t>(side), {0, 0}, mask};
        ASSERT_EQ(OnxipEntries().SetParamExtInfo(pl, &ext), ONXIP_OK);
    }
    int32_t Param(uint32_t pl, uint32_t id) {
        OnxipParamNum p{};
        p.size = sizeof p;
        EXPECT_EQ(OnxipEntries().GetParamNum(pl, id >> 12, id, &p), ONXIP_OK) << std::hex << id;
        return p.value;
    }

    OpenSource a, b;
};

// ---- binding ----

TEST_F(PipelineParams, CoreIsBoundAtEveryOpenAndShutDownAtEveryClose) {
    ASSERT_FALSE(CoreLoaded());
    ASSERT_EQ(a.Open(12, 610), TWRC_SUCCESS);
    EXPECT_TRUE(IsPipelineBound());
    EXPECT_TRUE(CoreLoaded());
    uint32_t pl = 0;
    EXPECT_EQ(OnxipEntries().CreatePipeline(&pl), ONXIP_OK);
    EXPECT_EQ(OnxipEntries().DeletePipeline(pl), ONXIP_OK);

    // A second source of the process (another scanner): the running core
    // counts as started.
    ASSERT_EQ(b.Open(28, 611), TWRC_SUCCESS);
    // Closing one stops the core for both; the other's calls reach the
    // stopped core.
    ASSERT_EQ(a.Close(), TWRC_SUCCESS);
    EXPECT_TRUE(CoreLoaded());
    uint32_t other = 0;
    EXPECT_EQ(OnxipEntries().CreatePipeline(&other), ONXIP_ERR_NOT_STARTED);
    ASSERT_EQ(b.Close(), TWRC_SUCCESS);
    EXPECT_FALSE(IsPipelineBound());
    EXPECT_FALSE(CoreLoaded());

    // Reopen and close again: nothing stays loaded.
    ASSERT_EQ(a.Open(12, 612), TWRC_SUCCESS);
    EXPECT_EQ(OnxipEntries().CreatePipeline(&pl), ONXIP_OK);
    EXPECT_EQ(OnxipEntries().DeletePipeline(pl), ONXIP_OK);
    ASSERT_EQ(a.Close(), TWRC_SUCCESS);
    EXPECT_FALSE(CoreLoaded());
}

TEST_F(PipelineParams, MissingCoreFailsTheOpenWithTheLoadError) {
    std::ofstream(kModuleDir + "/vdwReadThreadParam.ini") << "[Common]\nVondraPath=" << kCoreDir << "/None.so\n";
    EXPECT_EQ(a.Open(12, 613), TWRC_FAILURE);
    EXPECT_EQ(GetPipelineLoadError(), 126u);
    EXPECT_FALSE(IsPipelineBound());
    a.ds.reset();
}

// ---- the pipeline record and the passes ----

struct PassCall {
    std::string setter;
    int stream, side;
    uint32_t mask;
    int colour, capset;
};

bool RecordCall(CScanEngine* engine, const char* setter, void* context) {
    auto* calls = static_cast<std::vector<PassCall>*>(context);
    OnxipExtInfo ext{sizeof ext, 0, 0, {0, 0}, 0};
    OnxipEntries().GetParamExtInfo(engine->mainPipeline, &ext);
    CTWAINDS_Vondra* ds = engine->GetOwner();
    calls->push_back({setter, ext.stream, ext.side, ext.outputKindMask, ds->getColorMode(), ds->getCapsetMode()});
    return true;
}

TEST_F(PipelineParams, RecordAndPassesWalkStreamsSidesAndKinds) {
    ASSERT_EQ(a.Open(12, 614), TWRC_SUCCESS);
    CTWAINDS_Vondra& ds = *a.ds;
    CScanEngine& engine = a.Engine();
    engine.mainPipeline = NewPipeline();
    uint32_t c = 0, k = 0, l = 0;
    // The back side's bitonal camera of capability set 0 is on, as the front's.
    ds.m_CameraEnabled[3] = 1;

    struct Case {
        const char* name;
        SETTING_MODE setting;
        INDIVIDUAL_MODE individual;
        int multiImage;
        std::vector<TW_UINT16> frontStreams;
        uint32_t masks[3][2];     // front and back kind mask per block
        uint8_t sideMasks[3][2];  // output-side and parameter-side mask per block
        int sequences;            // kind sequences the pass runs
        int commons;              // common sequences the pass runs
    } cases[] = {
        {"both sides shared, all kinds", SETTING_BOTH, INDIVIDUAL_BOTH, 6, {},
         {{0x1C, 0x1C}, {0, 0}, {0, 0}}, {{3, 1}, {0, 0}, {0, 0}}, 6, 2},
        {"front, three streams", SETTING_FRONT, INDIVIDUAL_BOTH, 2, {0x0000, 0x8001, 0x8102},
         {{0x10, 0}, {0x08, 0}, {0x04, 0}}, {{1, 1}, {1, 1}, {1, 1}}, 3, 3},
        {"back, colour and binary", SETTING_BACK, INDIVIDUAL_BOTH, 3, {},
         {{0, 0x14}, {0, 0}, {0, 0}}, {{2, 2}, {0, 0}, {0, 0}}, 2, 1},
        // Automatic colour with grey as the other pixel type (mode 4): colour
        // or grey; with black and white and grey (mode 5): no colour.
        {"front, grey or colour", SETTING_FRONT, INDIVIDUAL_BOTH, 4, {},
         {{0x0C, 0}, {0, 0}, {0, 0}}, {{1, 1}, {0, 0}, {0, 0}}, 2, 1},
        {"front, binary or grey", SETTING_FRONT, INDIVIDUAL_BOTH, 5, {},
         {{0x18, 0}, {0, 0}, {0, 0}}, {{1, 1}, {0, 0}, {0, 0}}, 2, 1},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        ds.setSettingMode(cs.setting);
        ds.setIndividualMode(cs.individual);
        for (int side = 0; side < 2; ++side) ds.m_MultiImageMode[side] = cs.multiImage;
        ds.m_CameraOrderCount[0] = static_cast<TW_UINT16>(cs.frontStreams.size());
        for (size_t i = 0; i < cs.frontStreams.size(); ++i) ds.m_CameraOrder[0][i] = cs.frontStreams[i];

        OnxipPipelineParam record{};
        record.size = sizeof record;
        ASSERT_TRUE(engine.FillPipelineRecord(&record, &c, &k, &l)) << c << " " << k;
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(record.streams[s].frontKindMask, cs.masks[s][0]) << s;
            EXPECT_EQ(record.streams[s].backKindMask, cs.masks[s][1]) << s;
            EXPECT_EQ(record.streams[s].outputSideMask, cs.sideMasks[s][0]) << s;
            EXPECT_EQ(record.streams[s].paramSideMask, cs.sideMasks[s][1]) << s;
        }
        EXPECT_EQ(ds.getIndividualMode(), cs.individual);

        std::vector<PassCall> calls;
        engine.passSetterHook = &RecordCall;
        engine.passSetterContext = &calls;
        ASSERT_TRUE(engine.RunParameterPass(engine.mainPipeline, &record, &c, &k, &l));
        engine.passSetterHook = nullptr;
        int sequences = 0, commons = 0;
        for (const PassCall& call : calls) {
            if (call.setter == "SetPresetParam") {
                ++sequences;
                // Each kind is scoped alone and read in its own colour mode.
                const int colour = call.mask == 0x10 ? 0 : call.mask == 0x08 ? 1 : 2;
                EXPECT_EQ(call.colour, colour);
                const uint32_t blockMask =
                    call.side == 0 ? record.streams[call.stream].frontKindMask : record.streams[call.stream].backKindMask;
                EXPECT_TRUE(blockMask & call.mask);
                if (!cs.frontStreams.empty()) {
                    EXPECT_EQ(call.capset, call.stream);
                }
            }
            if (call.setter == "SetCarrierSheetModeParams") {
                ++commons;
                EXPECT_EQ(call.mask, 0x1Cu);
            }
            if (call.setter == "SetStreakRemovalParam") {
                EXPECT_EQ(call.mask, 0x1Cu);
            }
        }
        EXPECT_EQ(sequences, cs.sequences);
        EXPECT_EQ(commons, cs.commons);
        EXPECT_EQ(ds.getIndividualMode(), cs.individual);
    }
    // Without the stand-in the pass stops at the first setter that fails,
    // with its error triple.
    ds.setSettingMode(SETTING_FRONT);
    ds.m_MultiImageMode[0] = 0;
    OnxipPipelineParam record{};
    record.size = sizeof record;
    ASSERT_TRUE(engine.FillPipelineRecord(&record, &c, &k, &l));
    c = k = l = 0;
    EXPECT_FALSE(engine.RunParameterPass(engine.mainPipeline, &record, &c, &k, &l));
    EXPECT_NE(c, 0u);
    EXPECT_EQ(l >> 16, 7u);
    EXPECT_EQ(OnxipEntries().DeletePipeline(engine.mainPipeline), ONXIP_OK);
}

TEST_F(PipelineParams, RecordBytesOfFeedBackgroundAndOrientation) {
    ASSERT_EQ(a.Open(12, 615), TWRC_SUCCESS);
    CScanEngine& engine = a.Engine();
    uint32_t c = 0, k = 0, l = 0;
    OnxipPipelineParam record{};
    record.size = sizeof record;
    ASSERT_TRUE(engine.SetRecordFeed(&record, &c, &k, &l));
    EXPECT_EQ(record.feed, 1);
    ASSERT_EQ(a.Set(ICAP_AUTOMATICROTATE, TWTY_BOOL, 0), TWRC_SUCCESS);
    struct {
        double rotation;
        int8_t orientation;
    } rotations[] = {{0, 1}, {90, 2}, {180, 3}, {270, 4}, {-90, 4}};
    for (const auto& r : rotations) {
        if (a.Set(ICAP_ROTATION, TWTY_FIX32, Fix(r.rotation)) != TWRC_SUCCESS) continue;
        record.orientation = -1;
        ASSERT_TRUE(engine.SetRecordOrientation(&record, &c, &k, &l));
        EXPECT_EQ(record.orientation, r.orientation) << r.rotation;
    }
    ASSERT_EQ(a.Close(), TWRC_SUCCESS);

    // On a flatbed the background byte is 0.
    ASSERT_EQ(a.Open(28, 616), TWRC_SUCCESS);
    record.bgColor = 9;
    ASSERT_TRUE(a.Engine().SetRecordBackground(&record, &c, &k, &l));
    EXPECT_EQ(record.bgColor, 0);
    ASSERT_TRUE(a.Engine().SetRecordFeed(&record, &c, &k, &l));
    EXPECT_EQ(record.feed, 2);
}

// ---- unit parameters ----

TEST_F(PipelineParams, ToneBinarisationAndColourSettingsBecomeUnitParameters) {
    ASSERT_EQ(a.Open(12, 617), TWRC_SUCCESS);
    CScanEngine& engine = a.Engine();
    using Setter = bool (CScanEngine::*)(uint32_t, uint32_t*, uint32_t*, uint32_t*);
    struct Cap {
        TW_UINT16 id, type;
        uint32_t item;
    };
    struct Case {
        const char* name;
        COLOR_MODE colour;
        std::vector<Cap> caps;
        Setter setter;
        std::vector<std::pair<uint32_t, int32_t>> params;
    } cases[] = {
        {"brightness, inverted mode", COLOR_MODE_GRAY,
         {{ICAP_BRIGHTNESS, TWTY_FIX32, Fix(100)}, {ICAP_EXT_BRIGHTNESSMODE, TWTY_UINT16, 1}},
         &CScanEngine::SetBrightnessParam, {{0xB004, 89}}},
        {"brightness", COLOR_MODE_GRAY,
         {{ICAP_BRIGHTNESS, TWTY_FIX32, Fix(-127)}, {ICAP_EXT_BRIGHTNESSMODE, TWTY_UINT16, 0}},
         &CScanEngine::SetBrightnessParam, {{0xB004, 100}}},
        {"contrast", COLOR_MODE_GRAY, {{ICAP_CONTRAST, TWTY_FIX32, Fix(0)}}, &CScanEngine::SetContrastParam,
         {{0xB005, 50}}},
        {"gamma", COLOR_MODE_GRAY, {{ICAP_GAMMA, TWTY_FIX32, Fix(2.2)}}, &CScanEngine::SetGammaParam,
         {{0xB065, 100}, {0xB006, 220}}},
        {"shadow", COLOR_MODE_GRAY, {{ICAP_SHADOW, TWTY_FIX32, Fix(10)}}, &CScanEngine::SetShadowParam,
         {{0xB002, 10}}},
        {"highlight", COLOR_MODE_GRAY, {{ICAP_HIGHLIGHT, TWTY_FIX32, Fix(200)}}, &CScanEngine::SetHighlightParam,
         {{0xB003, 200}}},
        {"automatic brightness", COLOR_MODE_GRAY, {{ICAP_AUTOBRIGHT, TWTY_BOOL, 1}},
         &CScanEngine::SetAutoBrightParam, {{0xFFD001, 2}}},
        {"preset", COLOR_MODE_GRAY, {{ICAP_EXT_PRESET, TWTY_UINT16, 3}}, &CScanEngine::SetPresetParam,
         {{0xB001, 5}}},
        {"diffusion", COLOR_MODE_BW, {{ICAP_BITDEPTHREDUCTION, TWTY_UINT16, TWBR_DIFFUSION}},
         &CScanEngine::SetBitDepthReductionParam, {{0xFFE003, 6}}},
        {"threshold", COLOR_MODE_BW,
         {{ICAP_THRESHOLD, TWTY_FIX32, Fix(100)}, {ICAP_BITDEPTHREDUCTION, TWTY_UINT16, TWBR_THRESHOLD}},
         &CScanEngine::SetThresholdParam, {{0xF001, 100}}},
        {"binary emphasis", COLOR_MODE_BW, {{ICAP_EXT_BINEMPHASIS, TWTY_UINT16, 4}},
         &CScanEngine::SetBinaryEmphasisParam, {{0xD001, 8}}},
        // The filter is scanctl's: the double reports green.
        {"dropout green", COLOR_MODE_GRAY, {}, &CScanEngine::SetDropoutColorParams, {{0xC001, 1}, {0xC002, 2}}},
        {"background smoothing off", COLOR_MODE_RGB, {{ICAP_EXT_BACKGROUNDSMOOTHING, TWTY_UINT16, 0}},
         &CScanEngine::SetBackgroundSmoothingParams, {{0x9001, 0}}},
        {"sRGB", COLOR_MODE_RGB, {{ICAP_EXT_SRGB, TWTY_BOOL, 1}}, &CScanEngine::SetSrgbParam, {{0x16001, 1}}},
        {"image inverse", COLOR_MODE_BW, {{ICAP_EXT_IMAGEINVERSE, TWTY_BOOL, 1}},
         &CScanEngine::SetImageInverseParam, {{0x1E001, 1}}},
        {"resolution", COLOR_MODE_BW, {{ICAP_XRESOLUTION, TWTY_FIX32, Fix(300)}}, &CScanEngine::SetResolutionParam,
         {{0x1F001, 300}}},
    };
    static constexpr uint32_t kMaskOf[3] = {0x10, 0x08, 0x04};
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        const uint32_t pl = NewPipeline();
        a.ds->setColorMode(cs.colour);
        bool set = true;
        for (const Cap& cap : cs.caps) {
            const TW_UINT16 rc = a.Set(cap.id, cap.type, cap.item);
            EXPECT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) << std::hex << cap.id;
            set = set && (rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS);
        }
        if (!set) continue;
        a.ds->setColorMode(cs.colour);
        Scope(pl, 0, 0, kMaskOf[cs.colour]);
        uint32_t c = 0, k = 0, l = 0;
        ASSERT_TRUE((engine.*cs.setter)(pl, &c, &k, &l)) << c << " " << std::hex << k << " " << l;
        for (const auto& [id, value] : cs.params) EXPECT_EQ(Param(pl, id), value) << std::hex << id;
        EXPECT_EQ(OnxipEntries().DeletePipeline(pl), ONXIP_OK);
    }

    // A unit that is not loaded refuses the parameter: error class 1.
    uint32_t bare = 0;
    ASSERT_EQ(OnxipEntries().CreatePipeline(&bare), ONXIP_OK);
    uint32_t c = 0, k = 0, l = 0;
    EXPECT_FALSE(engine.SetContrastParam(bare, &c, &k, &l));
    EXPECT_EQ(c, 1u);
    EXPECT_NE(k, 0u);
    EXPECT_EQ(l >> 16, 7u);
    EXPECT_EQ(OnxipEntries().DeletePipeline(bare), ONXIP_OK);
    // The scanner name at pipeline level.
    const uint32_t pl = NewPipeline();
    EXPECT_TRUE(engine.SetScannerNameParam(pl, &c, &k, &l));
    struct {
        uint32_t size;
        char name[36];
    } name{40, {}};
    ASSERT_EQ(OnxipEntries().GetParamStruct(pl, 0xFFF, 0xFFF001, &name), ONXIP_OK);
    // "Dummy" names no model, so the core keeps no model designation.
    EXPECT_STREQ(name.name, "");
    EXPECT_EQ(OnxipEntries().DeletePipeline(pl), ONXIP_OK);
}

}  // namespace

namespace {

// Reopening scanctl sets back what lived only in the old instance: the
// reloaded double starts from its defaults.
TEST_F(PipelineParams, ReopenedScanctlGetsTheSavedValuesBack) {
    ASSERT_EQ(a.Open(12, 617), TWRC_SUCCESS);
    CScanctlBridge* bridge = a.ds->getBridge();
    ASSERT_NE(bridge, nullptr);
    ASSERT_TRUE(bridge->SetOneValueCap(CAP_DUPLEXENABLED, TWTY_BOOL, 1));
    ASSERT_EQ(a.Set(CAP_DUPLEXENABLED, TWTY_BOOL, 1), TWRC_SUCCESS);
    TW_UINT16 duplex = 0;
    ASSERT_TRUE(bridge->GetCurrentCap(CAP_DUPLEXENABLED, TWTY_BOOL, &duplex));
    ASSERT_EQ(duplex, 1);

    ASSERT_EQ(a.Engine().ReopenScanctl(), 0);
    EXPECT_TRUE(bridge->IsLoaded());
    duplex = 0;
    ASSERT_TRUE(bridge->GetCurrentCap(CAP_DUPLEXENABLED, TWTY_BOOL, &duplex));
    EXPECT_EQ(duplex, 1);
    EXPECT_EQ(a.Close(), TWRC_SUCCESS);
}

}  // namespace

}  // namespace pipeline_param_tests
