// Rules for capabilities the simulated scanner's model lacks, on a source
// opened against the scanctl double with them listed: the length-detection
// presets, the two views of the over/under crop margin, and the imprinter
// record sent to scanctl before a scan (read back from the double).
#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerRange.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanctlBridge.h"

#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <dlfcn.h>

// Drives one source object directly: a test writes values into capability containers, runs a
// dependency rule by hand and then reads back the containers that rule works on. The global entry
// point declared here serves SetUp alone, to hand over a scanner id before the object is built;
// later calls use the object's own method of the same name. The environment variable and the id
// file are in place before the source opens, and TearDown removes them. The imprinter test runs no
// rule: it has the source push a whole record and checks its raw bytes.
extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

// Holds the scanner id file the fixture writes, and the scanctl folder from which the double is
// looked up.
const std::string kModuleDir = TWSOURCE_TEST_DIR;

// Each test gets a fresh fixture and so a fresh source, but the environment, the id file and the
// static scanner id outlive it and have to be put back.
class EdgePresets : public ::testing::Test {
protected:
    // The capabilities the double lists beside its own.
    virtual const char* ExtraCaps() const { return "8108,80D7,80D8,80F0,A028"; }
    // SetUp runs after construction, so the virtual ExtraCaps call reaches a derived fixture's
    // list. An ASSERT that fails here leaves SetUp at once; the test body is then skipped, but
    // TearDown still runs.
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        setenv("KORVANE_SCANCTL_DOUBLE_EXTRA_CAPS", ExtraCaps(), 1);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the entry point is called.
        std::ofstream(kModuleDir + "/vdScanner.id") << "12,Alpha\n17,Beta\n";
        TW_IDENTITY helper{};
        helper.Id = 598;
        tagTW_EXT_SCANNERINFO info{12, 0, 0, 1};
        ASSERT_EQ(DS_Entry(&helper, DG_CONTROL, DAT_EXT_SCANNERINFO_ID, MSG_SET, &info), TWRC_SUCCESS);
        app.Id = 540;
        app.ProtocolMajor = 2;
        app.ProtocolMinor = 2;
        app.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
        std::strcpy(app.ProductFamily, "Tests");
        std::strcpy(app.ProductName, "Edge Presets");
        ds = std::make_unique<CTWAINDS_Vondra>(app);
        ASSERT_EQ(ds->Initialize(), 0);
        ASSERT_EQ(ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS);
        // Set last, so that TearDown closes the source only after an open that succeeded.
        open = true;
    }
    // The source is closed while its object still exists, and the object is destroyed before the
    // environment and the file go. After a failed SetUp the pointer may be null, which reset
    // accepts.
    void TearDown() override {
        if (open) {
            EXPECT_EQ(ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
        }
        ds.reset();
        unsetenv("KORVANE_SCANCTL_DOUBLE_EXTRA_CAPS");
        std::remove((kModuleDir + "/vdScanner.id").c_str());
    }
    // Looks the container up afresh on each call, so no helper keeps a pointer across a rule. The
    // result can be null, and callers check for that.
    CTWAINContainer* C(TW_UINT16 id) { return ds->findCapability(id, true, CALLMODE_GUI); }
    // Widens int and bool capabilities to one signed type, so one table column can hold either. A
    // missing capability or another container kind gives -1, which no table row expects.
    int64_t Now(TW_UINT16 id) {
        CTWAINContainer* c = C(id);
        if (!c) return -1;
        if (c->GetContainerKind() == CONTAINER_KIND_INT) {
            TW_UINT32 v = 0;
            return static_cast<CTWAINContainerInt*>(c)->GetCurrent(v) ? v : -1;
        }
        if (c->GetContainerKind() == CONTAINER_KIND_BOOL) {
            bool b = false;
            return static_cast<CTWAINContainerBool*>(c)->GetCurrent(b) ? b : -1;
        }
        return -1;
    }
    // The start value -99 lies outside every margin used here, so a missing or differently typed
    // container cannot pass for a real reading.
    float Margin() {
        float v = -99.0f;
        CTWAINContainer* c = C(ICAP_EXT_OVUDCROP);
        if (c && c->GetContainerKind() == CONTAINER_KIND_FIX32RANGE) static_cast<CTWAINContainerFix32Range*>(c)->GetCurrent(v);
        return v;
    }
    // Writes straight into the container; the tests run the dependent rule themselves through
    // Rule. Anything that is not a bool container is treated as an int one, so pass only those two
    // kinds. A failed ASSERT leaves this helper, not the calling test.
    void Put(TW_UINT16 id, uint32_t v) {
        CTWAINContainer* c = C(id);
        ASSERT_NE(c, nullptr) << std::hex << id;
        const bool ok = c->GetContainerKind() == CONTAINER_KIND_BOOL ? static_cast<CTWAINContainerBool*>(c)->SetCurrent(v != 0)
                                                                     : static_cast<CTWAINContainerInt*>(c)->SetCurrent(v);
        ASSERT_TRUE(ok) << std::hex << id;
    }
    void PutMargin(float v) {
        CTWAINContainer* c = C(ICAP_EXT_OVUDCROP);
        ASSERT_TRUE(c && c->GetContainerKind() == CONTAINER_KIND_FIX32RANGE &&
                    static_cast<CTWAINContainerFix32Range*>(c)->SetCurrent(v));
    }
    // Runs just the follow-up step of a set, in application mode and without data, on the values
    // already stored in the containers.
    TW_INT16 Rule(TW_UINT16 id) { return ds->updatePostDependencies(MSG_SET, id, nullptr, CALLMODE_APPLICATION); }

    TW_IDENTITY app{}, src{};
    std::unique_ptr<CTWAINDS_Vondra> ds;
    bool open = false;
};

// The sign of the margin gives the mode (1 positive, 2 negative) and its whole part the size, cut
// toward zero: -2.7 becomes mode 2, size 2. Whole parts outside 1 to 5 give 0 and 0. The 6.0 row
// follows 5.9, so its zeros must come from the rule and not from the starting state.
TEST_F(EdgePresets, OverUnderCropMarginHasTwoViews) {
    const struct {
        float margin;
        int64_t mode, size;
    } fromMargin[] = {{-2.7f, 2, 2}, {5.9f, 1, 5}, {6.0f, 0, 0}, {0.4f, 0, 0}, {-5.0f, 2, 5}};
    for (const auto& c : fromMargin) {
        PutMargin(c.margin);
        ASSERT_EQ(Rule(ICAP_EXT_OVUDCROP), TWRC_SUCCESS) << c.margin;
        EXPECT_EQ(Now(ICAP_EXT_OVER_UNDER_CROP), c.mode) << c.margin;
        EXPECT_EQ(Now(ICAP_EXT_OVER_UNDER_CROPSIZE), c.size) << c.margin;
    }
    const struct {
        uint32_t mode, size;
        float margin;
    } fromMode[] = {{1, 3, 3.0f}, {2, 4, -4.0f}, {2, 6, 0.0f}, {0, 3, 0.0f}, {1, 0, 0.0f}};
    // Both halves are stored before the rule runs once, since the margin depends on the pair: mode
    // 2 with size 4 gives -4.0. The container accepts size 6, and it is the rule that turns it
    // into margin 0.
    for (const auto& c : fromMode) {
        Put(ICAP_EXT_OVER_UNDER_CROP, c.mode);
        Put(ICAP_EXT_OVER_UNDER_CROPSIZE, c.size);
        ASSERT_EQ(Rule(ICAP_EXT_OVER_UNDER_CROPSIZE), TWRC_SUCCESS) << c.mode << "/" << c.size;
        EXPECT_FLOAT_EQ(Margin(), c.margin) << c.mode << "/" << c.size;
    }
}

// Only id 17 with overscan 1 or 4 gets the preset: mode 1, size 5, margin 5.0. Every row starts
// from zero, so the other rows show that no preset was applied.
TEST_F(EdgePresets, OverscanPresetOfOneModel) {
    const struct {
        TW_UINT16 scannerId;
        uint32_t overscan;
        int64_t mode;
    } cases[] = {{17, 1, 1}, {17, 4, 1}, {17, 2, 0}, {12, 1, 0}};
    // The id is a static member shared by all sources in the process, so a changed value would
    // leak into later tests.
    const TW_UINT16 saved = CTWAINDS_Vondra::m_ScannerID;
    for (const auto& c : cases) {
        Put(ICAP_EXT_OVER_UNDER_CROP, 0);
        Put(ICAP_EXT_OVER_UNDER_CROPSIZE, 0);
        PutMargin(0.0f);
        Put(ICAP_EXT_OVERSCAN, c.overscan);
        CTWAINDS_Vondra::m_ScannerID = c.scannerId;
        // EXPECT rather than ASSERT, because a failure must not return before the next line
        // restores the id.
        EXPECT_EQ(Rule(ICAP_EXT_OVERSCAN), TWRC_SUCCESS);
        CTWAINDS_Vondra::m_ScannerID = saved;
        EXPECT_EQ(Now(ICAP_EXT_OVER_UNDER_CROP), c.mode) << c.scannerId << "/" << c.overscan;
        EXPECT_EQ(Now(ICAP_EXT_OVER_UNDER_CROPSIZE), c.mode ? 5 : 0) << c.scannerId << "/" << c.overscan;
        EXPECT_FLOAT_EQ(Margin(), c.mode ? 5.0f : 0.0f) << c.scannerId << "/" << c.overscan;
    }
}

TEST_F(EdgePresets, LengthDetectionPresets) {
    const struct {
        uint32_t detection;
        int64_t background, undefinedSize, overscan, border, deskew;
    } cases[] = {
        // Undefined image size then turns deskew and border detection off.
        {7, 0x20, 1, 4, 0, 0},
        {5, 0x20, 1, 0, 0, 0},
        {11, 0x10, 1, 4, 0, 0},
        {0, 0x10, 0, 0, 0, 0},
    };
    // Background, undefined size and overscan carry over from row to row, so detection 5 after 7
    // also shows overscan falling from 4 to 0. Deskew and border detection are switched on again
    // each time; the last row expects them off even though undefined size is off.
    for (const auto& c : cases) {
        Put(ICAP_AUTOMATICDESKEW, 1);
        Put(ICAP_AUTOMATICBORDERDETECTION, 1);
        Put(ICAP_EXT_LENGTHDETECTION, c.detection);
        EXPECT_EQ(Rule(ICAP_EXT_LENGTHDETECTION), TWRC_SUCCESS) << c.detection;
        EXPECT_EQ(Now(ICAP_EXT_BACKGROUNDCOLOR), c.background) << c.detection;
        EXPECT_EQ(Now(ICAP_UNDEFINEDIMAGESIZE), c.undefinedSize) << c.detection;
        EXPECT_EQ(Now(ICAP_OVERSCAN), c.overscan) << c.detection;
        EXPECT_EQ(Now(ICAP_AUTOMATICBORDERDETECTION), c.border) << c.detection;
        EXPECT_EQ(Now(ICAP_AUTOMATICDESKEW), c.deskew) << c.detection;
    }
}

// ---- the imprinter record sent to scanctl before a scan ----

class EndorserPush : public EdgePresets {
protected:
    const char* ExtraCaps() const override { return "1026,1027,1016,102A,1029,102B,1045,80F8,80FA"; }
    // RTLD_NOLOAD returns a handle only if the library is already loaded, so this reads the
    // instance the source pushed to. The dlclose gives back just the reference taken here.
    std::vector<uint8_t> AtScanctl() {
        void* scanctl = dlopen((kModuleDir + "/scanctl/scanctl.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        auto fn = scanctl ? reinterpret_cast<void (*)(uint8_t*)>(dlsym(scanctl, "ScanctlDoubleEndorserRecord")) : nullptr;
        // The filler makes an untouched field stand out, and the fixed length keeps the caller's
        // indexing in range even when the lookup fails.
        std::vector<uint8_t> r(104, 0xEE);
        if (fn) fn(r.data());
        EXPECT_NE(fn, nullptr);
        if (scanctl) dlclose(scanctl);
        return r;
    }
};

// Values that live in scanctl are pushed there (the double answers them as
// one values); the source's own ones are set in their containers.
TEST_F(EndorserPush, RecordForScanctlFromTheCapabilities) {
    // Enable is expected to be 0 in both rows: once because the imprinter is off, once because of
    // the carrier sheet although it is on.
    const struct {
        const char* what;
        uint32_t enabled, carrierSheet;
    } cases[] = {{"imprinter off", 0, 0}, {"imprinter on beside a carrier sheet", 1, 0x1002}};
    for (const auto& c : cases) {
        CScanctlBridge* bridge = ds->getBridge();
        ASSERT_TRUE(bridge->SetOneValueCap(CAP_PRINTERENABLED, TWTY_BOOL, c.enabled));
        ASSERT_TRUE(bridge->SetOneValueCap(ICAP_EXT_CARRIERSHEET, TWTY_UINT16, c.carrierSheet));
        Put(ICAP_EXT_ENDORSERCOUNTERSTEP, 0xFFFE);  // -2
        // This counter is kept in the internal map and not reached through C; at() throws if the
        // entry is missing, which fails the test.
        auto* counter = static_cast<CTWAINContainerInt*>(ds->m_InternalCapMap.at(INTERNAL_CAP_ENDORSER));
        ASSERT_TRUE(counter->SetCurrent(4711));
        Put(ICAP_EXT_ENDORSEFONT, 1);
        Put(ICAP_EXT_ENDORSEBOLDFONT, 2);
        Put(ICAP_EXT_ENDORSEDIRECT, 1);
        CTWAINContainer* offset = C(CAP_PRINTERVERTICALOFFSET);
        ASSERT_TRUE(offset && offset->GetContainerKind() == CONTAINER_KIND_FIX32 &&
                    static_cast<CTWAINContainerFix32*>(offset)->SetCurrent(600.0f));  // half an inch

        ASSERT_EQ(ds->setEndorserCapsByDatToKvrtwain(), TWRC_SUCCESS)
            << c.what << " cc " << CTWAINDS_Vondra::getConditionCode();
        const std::vector<uint8_t> r = AtScanctl();
        // Two-byte fields are put together low byte first: 4711 is 0x1267, so r[4] holds 0x67 and
        // r[5] holds 0x12.
        EXPECT_EQ(r[0] | r[1] << 8, 0) << c.what << ": Enable";
        EXPECT_EQ(r[4] | r[5] << 8, 4711 & 0xFFFF) << c.what << ": InitialCount";
        EXPECT_EQ(r[6], 1) << c.what << ": Stamp stays as scanctl had it";
        // The step of -2 is split: Descr marks the downward direction and Ctstep holds the amount,
        // 2.
        EXPECT_EQ(r[8], 1) << c.what << ": Descr";
        EXPECT_EQ(r[9], 2) << c.what << ": Ctstep";
        // A TW_FIX32 is Whole plus Frac / 65536, so 0x8000 is 0.5, the half inch set above as 600.
        TW_FIX32 y{};
        std::memcpy(&y, &r[14], 4);
        EXPECT_EQ(y.Whole, 0) << c.what;
        EXPECT_EQ(y.Frac, 0x8000) << c.what << ": UpperLeftY in inches";
        EXPECT_EQ(r[18], 0x11) << c.what << ": Font";
        EXPECT_EQ(r[21], 3) << c.what << ": Dirs";
        // The record has 16 bits for the counter; the full 32-bit value travels separately as a
        // capability and is read back here.
        uint32_t pushed = 0;
        ASSERT_TRUE(bridge->GetCurrentCap(CAP_ENDORSER, TWTY_UINT32, &pushed));
        EXPECT_EQ(pushed, 4711u) << c.what << ": the counter reaches scanctl";
    }
}

}  // namespace
