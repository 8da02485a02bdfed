// The endorser and imprinter counters: widths from the template, steps with
// their wrap in both directions, and the advance per transferred page on an
// opened source (digital endorser with and without synchronisation, the
// imprinter by side, the device's counter word and ext-info counter).
#include "source/engine/EndorserCounters.h"

#include "source/caps/CapabilityContainer.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ExtImageInfo.h"
#include "source/tests/XferTestSource.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace xfertest;

TEST(EndorserCounterArithmetic, WidthsStepsAndWrap) {
    struct WidthCase {
        const char* text;
        uint32_t width;
    };
    const WidthCase widths[] = {
        {"ABC%08ud", 100000000}, {"%07ud-x", 10000000}, {"%06ud", 1000000},  {"No.%05ud", 100000},
        {"%04ud", 10000},        {"%03ud", 1000},       {"%02ud", 0},        {"plain text", 0},
        {"", 0},                 {"%05u", 0},           {"%03ud %06ud", 1000000},  // the wider format is searched first
    };
    for (const WidthCase& c : widths) EXPECT_EQ(EndorserCounterWidth(c.text), c.width) << c.text;
    EXPECT_EQ(EndorserCounterWidth(nullptr), 0u);

    struct StepCase {
        uint32_t width, counter;
        int32_t step;
        uint32_t next;
    };
    const StepCase steps[] = {
        {100000, 99999, 1, 0},        {100000, 0, -1, 99999},       {100000, 99998, 2, 0},
        {100000, 99999, 2, 1},        {100000, 1, -2, 99999},       {100000, 500, 0, 500},
        {1000, 999, 1, 0},            {1000, 0, -2, 998},           {10000, 9999, 1, 0},
        {1000000, 999999, 1, 0},      {10000000, 0, -1, 9999999},   {100000000, 99999999, 1, 0},
        {100000000, 0, -1, 99999999}, {1000, 41, 1, 42},            {1000, 41, -1, 40},
        {1000, 5000, 1, 1},  // a counter beyond the width comes back into it
    };
    for (const StepCase& c : steps)
        EXPECT_EQ(StepEndorserCounter(c.counter, c.step, c.width), c.next)
            << c.counter << " + " << c.step << " in " << c.width;
}

class EndorserAdvance : public ::testing::Test {
protected:
    void TearDown() override { src.Close(); }

    void OpenWithUi(TW_UINT16 scanner = 12) {
        ASSERT_EQ(src.Open(scanner, 801), TWRC_SUCCESS);
        src.ds->m_ShowUI = 1;
    }
    CTWAINContainerInt* Internal(TW_UINT16 key) {
        auto it = src.ds->m_InternalCapMap.find(key);
        return it == src.ds->m_InternalCapMap.end() ? nullptr : static_cast<CTWAINContainerInt*>(it->second);
    }
    uint32_t Counter(TW_UINT16 key) {
        TW_UINT32 v = 0xDEAD;
        Internal(key)->GetCurrent(v);
        return v;
    }
    TARGET_STREAM DeviceStream() {
        return src.ds->findCapability(ICAP_EXT_DIGITALENDORSERENABLED, true, CALLMODE_GUI)->GetStream();
    }
    template <class C, class V>
    void AddDeviceCap(C* c, V value) {
        c->AddItem(value, true);
        src.ds->m_CapMap.emplace(c->GetCapId(), c);
    }
    void SetString(TW_UINT16 capId, const char* text) {
        auto* c = dynamic_cast<CTWAINContainerString*>(src.ds->findCapability(capId, true, CALLMODE_GUI));
        ASSERT_NE(c, nullptr) << std::hex << capId;
        c->SetCurrent(std::string(text));
    }
    // An output record of one side, completing its sheet or not, with the
    // device's imprinter counter when given. Its ext-info lives in ext: the
    // next Page replaces it.
    _VD_IMAGEDATAVIP Page(uint32_t side, bool sheetEnd, int64_t deviceCounter = -1) {
        ext.assign(ExtImageInfoRecordBytes(2), 0);
        auto* e = reinterpret_cast<TW_EXTIMAGEINFO*>(ext.data());
        e->NumInfos = deviceCounter >= 0 ? 2 : 1;
        e->Info[0] = {TWEI_PAGESIDE, TWTY_UINT16, 1, TWRC_SUCCESS, side};
        if (deviceCounter >= 0)
            e->Info[1] = {0x8007, TWTY_UINT32, 1, TWRC_SUCCESS, static_cast<TW_UINTPTR>(deviceCounter)};
        _VD_IMAGEDATAVIP r{};
        r.head.kind = kRecordPage;
        r.sheetEnd = sheetEnd ? 1 : 0;
        r.extInfo = e;
        return r;
    }

    RealCoreSettings settings;
    OpenSource src;
    std::vector<uint8_t> ext;
};

TEST_F(EndorserAdvance, DigitalEndorserAdvancesPerPageAndWrapsAtItsWidth) {
    OpenWithUi();
    CScanEngine& engine = src.Engine();
    ASSERT_EQ(src.Set(ICAP_EXT_DIGITALENDORSERENABLED, TWTY_BOOL, 1), TWRC_SUCCESS);
    SetString(ICAP_EXT_DIGITALENDORSERSTRING, "Batch %05ud");
    ASSERT_NE(Internal(INTERNAL_CAP_DIGITALENDORSER), nullptr);
    Internal(INTERNAL_CAP_DIGITALENDORSER)->SetCurrent(99998u);
    src.Set(CAP_PRINTERENABLED, TWTY_BOOL, 0);  // a model without the imprinter has none to turn off

    struct Step {
        int32_t step;
        uint32_t side;
        bool sheetEnd;
        uint32_t after;
    };
    // Without the imprinter every image advances, front or back.
    const Step run[] = {{1, 1, false, 99999}, {1, 2, true, 0}, {1, 1, false, 1}, {-1, 2, true, 0}, {-1, 1, true, 99999},
                        {0, 1, true, 99999},  {2, 1, true, 1}, {-2, 1, true, 99999}};
    for (const Step& s : run) {
        ASSERT_EQ(src.Set(ICAP_EXT_DIGITALENDORSERCOUNTERSTEP, TWTY_INT16, static_cast<uint32_t>(s.step)), TWRC_SUCCESS);
        _VD_IMAGEDATAVIP page = Page(s.side, s.sheetEnd);
        EXPECT_EQ(engine.AdvanceEndorserCounters(&page), 0);
        EXPECT_EQ(Counter(INTERNAL_CAP_DIGITALENDORSER), s.after) << "step " << s.step << " side " << s.side;
    }

    // A template without a counter format leaves the counter as it is.
    SetString(ICAP_EXT_DIGITALENDORSERSTRING, "no counter");
    ASSERT_EQ(src.Set(ICAP_EXT_DIGITALENDORSERCOUNTERSTEP, TWTY_INT16, 1), TWRC_SUCCESS);
    _VD_IMAGEDATAVIP page = Page(1, true);
    EXPECT_EQ(engine.AdvanceEndorserCounters(&page), 0);
    EXPECT_EQ(Counter(INTERNAL_CAP_DIGITALENDORSER), 99999u);

    // Without the source's user interface (and no ISIS, no continued reading) nothing moves.
    SetString(ICAP_EXT_DIGITALENDORSERSTRING, "%03ud");
    src.ds->m_ShowUI = 0;
    EXPECT_EQ(engine.AdvanceEndorserCounters(&page), 0);
    EXPECT_EQ(Counter(INTERNAL_CAP_DIGITALENDORSER), 99999u);
    ASSERT_EQ(src.Set(CAP_EXT_CONTINUEREADENABLED, TWTY_BOOL, 1), TWRC_SUCCESS);
    EXPECT_EQ(engine.AdvanceEndorserCounters(&page), 0);
    EXPECT_EQ(Counter(INTERNAL_CAP_DIGITALENDORSER), 0u);  // 99999 + 1 in a width of 1000
}

TEST_F(EndorserAdvance, SynchronisedEndorserAndImprinterFollowTheSheet) {
    OpenWithUi();
    CScanEngine& engine = src.Engine();
    // The scanctl double lists no imprinter: its capabilities join the
    // source's table as the model's device lists would add them.
    AddDeviceCap(new CTWAINContainerBool(CAP_PRINTERENABLED, true, DeviceStream(), 0xFFFF, 0, 0x1F), true);
    AddDeviceCap(new CTWAINContainerBool(ICAP_EXT_ENDORSERSYNCHRONIZATION, true, DeviceStream(), 0xFFFF, 0, 0x1F), true);
    AddDeviceCap(new CTWAINContainerInt(ICAP_EXT_ENDORSERCOUNTERSTEP, TWTY_INT16, TWON_ONEVALUE, DeviceStream(), 0xFFFF,
                                        0, 0x1F),
                 1);
    auto* printerString =
        new CTWAINContainerString(CAP_PRINTERSTRING, TWTY_STR255, TWON_ONEVALUE, DeviceStream(), 0xFFFF, 0, 0x1F);
    printerString->AddItem(std::string(), true);
    src.ds->m_CapMap.emplace(CAP_PRINTERSTRING, printerString);
    ASSERT_NE(Internal(INTERNAL_CAP_ENDORSER), nullptr);
    ASSERT_EQ(src.Set(CAP_PRINTERENABLED, TWTY_BOOL, 1), TWRC_SUCCESS);
    ASSERT_EQ(src.Set(ICAP_EXT_ENDORSERSYNCHRONIZATION, TWTY_BOOL, 1), TWRC_SUCCESS);
    ASSERT_EQ(src.Set(ICAP_EXT_ENDORSERCOUNTERSTEP, TWTY_INT16, 1), TWRC_SUCCESS);
    ASSERT_EQ(src.Set(ICAP_EXT_DIGITALENDORSERENABLED, TWTY_BOOL, 1), TWRC_SUCCESS);
    ASSERT_EQ(src.Set(ICAP_EXT_DIGITALENDORSERCOUNTERSTEP, TWTY_INT16, 1), TWRC_SUCCESS);
    SetString(ICAP_EXT_DIGITALENDORSERSTRING, "%04ud");
    SetString(CAP_PRINTERSTRING, "P%03ud");
    Internal(INTERNAL_CAP_DIGITALENDORSER)->SetCurrent(9999u);
    Internal(INTERNAL_CAP_ENDORSER)->SetCurrent(998u);
    ASSERT_TRUE(src.ds->setSettingMode(static_cast<SETTING_MODE>(0)));

    struct Case {
        uint32_t side;
        bool sheetEnd;
        int64_t device;
        uint32_t endorser, imprinter;
    };
    const Case cases[] = {
        {1, false, -1, 9999, 998},  // the front of a duplex sheet: the sheet is not complete
        {2, true, -1, 9999, 998},   // its back completes it, but the back does not advance either counter
        {1, true, -1, 0, 999},      // a simplex front completes its sheet: both advance and wrap
        {1, true, -1, 1, 0},
        {1, true, 41, 2, 42},       // the device's own imprinter counter replaces the stored one
    };
    for (const Case& c : cases) {
        _VD_IMAGEDATAVIP page = Page(c.side, c.sheetEnd, c.device);
        EXPECT_EQ(engine.AdvanceEndorserCounters(&page), 0);
        EXPECT_EQ(Counter(INTERNAL_CAP_DIGITALENDORSER), c.endorser) << "side " << c.side << " end " << c.sheetEnd;
        EXPECT_EQ(Counter(INTERNAL_CAP_ENDORSER), c.imprinter) << "side " << c.side << " end " << c.sheetEnd;
    }

    // Setting modes 1 and 2 stamp on the back; step 0 keeps the counter
    // unless the device counted the page.
    ASSERT_TRUE(src.ds->setSettingMode(static_cast<SETTING_MODE>(1)));
    _VD_IMAGEDATAVIP back = Page(2, true);
    EXPECT_EQ(engine.AdvanceEndorserCounters(&back), 0);
    EXPECT_EQ(Counter(INTERNAL_CAP_ENDORSER), 43u);
    ASSERT_EQ(src.Set(ICAP_EXT_ENDORSERCOUNTERSTEP, TWTY_INT16, 0), TWRC_SUCCESS);
    EXPECT_EQ(engine.AdvanceEndorserCounters(&back), 0);
    EXPECT_EQ(Counter(INTERNAL_CAP_ENDORSER), 43u);
    _VD_IMAGEDATAVIP counted = Page(2, true, 7);  // back is no longer valid from here
    EXPECT_EQ(engine.AdvanceEndorserCounters(&counted), 0);
    EXPECT_EQ(Counter(INTERNAL_CAP_ENDORSER), 7u);
    static_cast<CTWAINContainerInt*>(src.ds->findCapability(ICAP_EXT_ENDORSERCOUNTERSTEP, true, CALLMODE_GUI))
        ->SetCurrent(static_cast<TW_UINT32>(-1));
    _VD_IMAGEDATAVIP front = Page(1, true);
    EXPECT_EQ(engine.AdvanceEndorserCounters(&front), 0);
    EXPECT_EQ(Counter(INTERNAL_CAP_ENDORSER), 7u);  // the front is not the stamped side in mode 1
    back = Page(2, true);
    EXPECT_EQ(engine.AdvanceEndorserCounters(&back), 0);
    EXPECT_EQ(Counter(INTERNAL_CAP_ENDORSER), 6u);
}

}  // namespace
