// The length-detection presets and the two views of the over/under crop
// margin, on a source opened against the scanctl double with those
// capabilities listed (the simulated scanner's model has none of them).
#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerRange.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"

#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

// Checks three dependency rules on a source object without a data source manager in between. Each
// row of a table stores its inputs in the containers, calls the rule for one capability and
// compares the containers that rule writes. Storing and running the rule are separate steps, so a
// test can build a state first and then see the effect of a single rule. SetUp prepares the
// environment, the id file and the scanner id before it opens the source, and TearDown undoes this
// in reverse.
extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

// Folder in which SetUp writes the scanner id file and TearDown deletes it.
const std::string kModuleDir = TWSOURCE_TEST_DIR;

// The source is rebuilt for each test, while rows inside one test share it and see what earlier
// rows left behind.
class EdgePresets : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        // The list is process-wide, so it is set before the source is created and unset after it
        // is destroyed.
        setenv("KORVANE_SCANCTL_DOUBLE_EXTRA_CAPS", "8108,80D7,80D8,80F0,A028", 1);
        // Ids 12 and 17 are the two the overscan test switches between; 12 is also the one handed
        // over below.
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
        open = true;
    }
    // Runs even when SetUp stopped early; the flag then prevents a close on a source that was not
    // opened or not even created.
    void TearDown() override {
        if (open) EXPECT_EQ(ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
        ds.reset();
        unsetenv("KORVANE_SCANCTL_DOUBLE_EXTRA_CAPS");
        std::remove((kModuleDir + "/vdScanner.id").c_str());
    }
    CTWAINContainer* C(TW_UINT16 id) { return ds->findCapability(id, true, CALLMODE_GUI); }
    // The container kind decides the cast, so it is tested first. Kinds other than int and bool,
    // and a missing capability, give -1.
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
    // Returns -99 when there is no margin container of the range kind; the tables stay between -5
    // and 6.
    float Margin() {
        float v = -99.0f;
        CTWAINContainer* c = C(ICAP_EXT_OVUDCROP);
        if (c && c->GetContainerKind() == CONTAINER_KIND_FIX32RANGE) static_cast<CTWAINContainerFix32Range*>(c)->GetCurrent(v);
        return v;
    }
    // For a bool container any nonzero value counts as true; every other kind is cast to an int
    // container, so the margin needs PutMargin instead.
    void Put(TW_UINT16 id, uint32_t v) {
        CTWAINContainer* c = C(id);
        ASSERT_NE(c, nullptr) << std::hex << id;
        const bool ok = c->GetContainerKind() == CONTAINER_KIND_BOOL ? static_cast<CTWAINContainerBool*>(c)->SetCurrent(v != 0)
                                                                     : static_cast<CTWAINContainerInt*>(c)->SetCurrent(v);
        ASSERT_TRUE(ok) << std::hex << id;
    }
    void PutMargin(float v) {
        CTWAINContainer* c = C(ICAP_EXT_OVUDCROP);
        // The checks run left to right, so the cast is reached only for a container that exists
        // and has the range kind.
        ASSERT_TRUE(c && c->GetContainerKind() == CONTAINER_KIND_FIX32RANGE &&
                    static_cast<CTWAINContainerFix32Range*>(c)->SetCurrent(v));
    }
    // Has to follow Put or PutMargin, as it takes no value and works from what the containers
    // hold.
    TW_INT16 Rule(TW_UINT16 id) { return ds->updatePostDependencies(MSG_SET, id, nullptr, CALLMODE_APPLICATION); }

    TW_IDENTITY app{}, src{};
    std::unique_ptr<CTWAINDS_Vondra> ds;
    bool open = false;
};

// One setting is seen as a signed margin and as a mode with a size. From 5.9 the rule makes mode
// 1, size 5; a whole part of 0 or above 5, as in 0.4 and 6.0, makes both zero.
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
    // The way back: mode 1 with size 3 gives 3.0. Mode 0, size 0 or a size above 5 gives margin 0,
    // and the row with size 6 follows -4.0, so the old margin has to be overwritten.
    for (const auto& c : fromMode) {
        Put(ICAP_EXT_OVER_UNDER_CROP, c.mode);
        Put(ICAP_EXT_OVER_UNDER_CROPSIZE, c.size);
        ASSERT_EQ(Rule(ICAP_EXT_OVER_UNDER_CROPSIZE), TWRC_SUCCESS) << c.mode << "/" << c.size;
        EXPECT_FLOAT_EQ(Margin(), c.margin) << c.mode << "/" << c.size;
    }
}

// The preset depends on the scanner id as well as the value: 17 with overscan 4 gives size 5 and
// margin 5.0, while 17 with 2, or 12 with 1, leaves all three at zero.
TEST_F(EdgePresets, OverscanPresetOfOneModel) {
    const struct {
        TW_UINT16 scannerId;
        uint32_t overscan;
        int64_t mode;
    } cases[] = {{17, 1, 1}, {17, 4, 1}, {17, 2, 0}, {12, 1, 0}};
    const TW_UINT16 saved = CTWAINDS_Vondra::m_ScannerID;
    for (const auto& c : cases) {
        Put(ICAP_EXT_OVER_UNDER_CROP, 0);
        Put(ICAP_EXT_OVER_UNDER_CROPSIZE, 0);
        PutMargin(0.0f);
        Put(ICAP_EXT_OVERSCAN, c.overscan);
        // Swapped around the rule call alone, so the setup and the read-back run under the real
        // id. The static must be restored before any statement that could leave the test.
        CTWAINDS_Vondra::m_ScannerID = c.scannerId;
        EXPECT_EQ(Rule(ICAP_EXT_OVERSCAN), TWRC_SUCCESS);
        CTWAINDS_Vondra::m_ScannerID = saved;
        EXPECT_EQ(Now(ICAP_EXT_OVER_UNDER_CROP), c.mode) << c.scannerId << "/" << c.overscan;
        EXPECT_EQ(Now(ICAP_EXT_OVER_UNDER_CROPSIZE), c.mode ? 5 : 0) << c.scannerId << "/" << c.overscan;
        EXPECT_FLOAT_EQ(Margin(), c.mode ? 5.0f : 0.0f) << c.scannerId << "/" << c.overscan;
    }
}

// The overscan checked here is ICAP_OVERSCAN, a different capability from the ICAP_EXT_OVERSCAN of
// the test before.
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
    for (const auto& c : cases) {
        // Put bypasses the rules, so deskew and border detection can both be on at once; a 0
        // afterwards is then the work of the rule under test.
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

}  // namespace
