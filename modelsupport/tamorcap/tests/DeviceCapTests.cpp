// Transfer count, buffers, device state, device events, the serial number
// and the capability lists; the supported list of each model row against
// what the classes answer to MSG_QUERYSUPPORT.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "modelsupport/tamorcap/tests/CapTestSupport.h"

namespace {

using namespace captest;

class Device : public CapsTest {
protected:
    void TearDown() override {
        tamorcap::g_autoRotationFlag = 0;
        tamorcap::g_offModeWord = 0;
        tamorcap::g_duplexUnitFlag = 0;
        const TW_UINT16 unlocked = 0;
        CAP_SetUpdatingData(CAP_DEVICEEVENT, &unlocked);
        CapsTest::TearDown();
    }
    // CAP_DEVICEEVENT is not in the master models' list: scanctl's own
    // path, CAP_CapsOperation, reaches it.
    static Status Operate(TW_UINT16 msg, Cap& c) {
        tamorcap::g_capResult = TWRC_SUCCESS;
        tamorcap::g_capCondition = TWCC_SUCCESS;
        CAP_CapsOperation(msg, c.get());
        return {tamorcap::g_capResult, tamorcap::g_capCondition};
    }
    static Status SetArray(TW_UINT16 capId, const std::vector<TW_UINT16>& items) {
        Cap c(capId);
        unsigned char* p = c.Block(TWON_ARRAY, 6 + 2 * items.size());
        Put(p, TWTY_UINT16);
        Put(p + 2, static_cast<TW_UINT32>(items.size()));
        for (size_t i = 0; i < items.size(); ++i) Put(p + 6 + 2 * i, items[i]);
        c.Done();
        return Operate(MSG_SET, c);
    }
    static Answer Events(TW_UINT16 msg, Status* s = nullptr) {
        Cap c(CAP_DEVICEEVENT);
        const Status r = Operate(msg, c);
        if (s != nullptr) *s = r;
        return Read(c);
    }
};

TEST_F(Device, TransferCountAndClearBuffers) {
    EXPECT_EQ(static_cast<TW_INT16>(CurrentU16(CAP_XFERCOUNT)), -1);
    Status s = SetOne(CAP_XFERCOUNT, TWTY_INT16, 0);
    EXPECT_EQ(s.rc, TWRC_FAILURE);
    EXPECT_EQ(s.cc, TWCC_BADVALUE);
    EXPECT_EQ(static_cast<TW_INT16>(CurrentU16(CAP_XFERCOUNT)), -1);
    EXPECT_EQ(SetOne(CAP_XFERCOUNT, TWTY_INT16, 7).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU16(CAP_XFERCOUNT), 7);
    EXPECT_EQ(SetOne(CAP_XFERCOUNT, TWTY_INT16, 0xFFFF).rc, TWRC_SUCCESS);
    EXPECT_EQ(static_cast<TW_INT16>(One(Ask(CAP_XFERCOUNT, MSG_GETDEFAULT))), -1);

    EXPECT_EQ(SetOne(CAP_CLEARBUFFERS, TWTY_UINT16, TWCB_NOCLEAR).rc, TWRC_SUCCESS);
    s = SetOne(CAP_CLEARBUFFERS, TWTY_UINT16, 3);
    EXPECT_EQ(s.rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(s.cc, TWCC_BADVALUE);
    EXPECT_EQ(One(Ask(CAP_CLEARBUFFERS, MSG_GETDEFAULT)), TWCB_NOCLEAR);
    EXPECT_EQ(One(Ask(CAP_CLEARBUFFERS, MSG_RESET)), TWCB_AUTO);
}

// Batch buffers cross the containers as packed fixed-point values (Whole in
// the low 16 bits, Frac in the high 16 bits) under item type TWTY_UINT32.
TEST_F(Device, MaxBatchBuffersArePackedFixedPoint) {
    const Answer range = Ask(CAP_MAXBATCHBUFFERS, MSG_GET);
    EXPECT_EQ(range.itemType, TWTY_UINT32);
    EXPECT_EQ(range.items, (std::vector<TW_UINT32>{Fix(1), Fix(99), Fix(1), Fix(5), Fix(5)}));
    EXPECT_EQ(One(Ask(CAP_MAXBATCHBUFFERS, MSG_GETCURRENT)), Fix(5));
    Status s = SetOne(CAP_MAXBATCHBUFFERS, TWTY_UINT32, Fix(150));
    EXPECT_EQ(s.rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(s.cc, TWCC_BADVALUE);
    EXPECT_EQ(CurrentU32(CAP_MAXBATCHBUFFERS), 99u);
    s = SetOne(CAP_MAXBATCHBUFFERS, TWTY_UINT32, Fix(0.5));  // truncated to 0, below the minimum
    EXPECT_EQ(s.rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(CurrentU32(CAP_MAXBATCHBUFFERS), 1u);
    EXPECT_EQ(SetOne(CAP_MAXBATCHBUFFERS, TWTY_UINT32, Fix(12.7)).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU32(CAP_MAXBATCHBUFFERS), 12u);
    Cap q(CAP_MAXBATCHBUFFERS);
    Dispatch(MSG_QUERYSUPPORT, q);
    EXPECT_EQ(Read(q).itemType, TWTY_UINT32);
    EXPECT_EQ(Read(q).items, std::vector<TW_UINT32>{31});
}

TEST_F(Device, StateBooleans) {
    struct Row {
        TW_UINT16 capId;
        TW_UINT32 initial;
        TW_UINT32 queryMask;
    };
    const Row rows[] = {{CAP_AUTOSCAN, 0, 31},       {CAP_INDICATORS, 1, 31},      {CAP_UICONTROLLABLE, 1, 13},
                        {CAP_ENABLEDSUIONLY, 1, 13}, {CAP_DEVICEONLINE, 0, 13},    {CAP_CUSTOMDSDATA, 1, 13},
                        {ICAP_EXTIMAGEINFO, 1, 13}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.capId);
        EXPECT_EQ(One(Ask(row.capId, MSG_GETCURRENT)), row.initial);
        TW_UINT32 mask = 0;
        Query(row.capId, &mask);
        EXPECT_EQ(mask, row.queryMask);
        if (row.queryMask == 13) {
            EXPECT_EQ(SetOne(row.capId, TWTY_BOOL, 0).cc, TWCC_CAPBADOPERATION);
        }
    }
    // Auto scan takes any non-zero value as TRUE.
    ASSERT_EQ(SetOne(CAP_AUTOSCAN, TWTY_BOOL, 5).rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU32(CAP_AUTOSCAN), 1u);
    // Indicators reset to the library's TRUE whatever scanctl published.
    const TW_UINT32 off = 0;
    CAP_InitCapability(CAP_INDICATORS, &off);
    EXPECT_EQ(One(Ask(CAP_INDICATORS, MSG_RESET)), 1u);
    // Online comes from scanctl; the custom-data flag stays the library's.
    const TW_UINT32 on = 1;
    CAP_SetUpdatingData(CAP_DEVICEONLINE, &on);
    EXPECT_EQ(One(Ask(CAP_DEVICEONLINE, MSG_GETDEFAULT)), 1u);
    CAP_SetUpdatingData(CAP_CUSTOMDSDATA, &off);
    CAP_InitCapability(CAP_CUSTOMDSDATA, &off);
    EXPECT_EQ(CurrentU32(CAP_CUSTOMDSDATA), 1u);
}

TEST_F(Device, DeviceEventsAndTheirLock) {
    Status s = SetArray(CAP_DEVICEEVENT, {TWDE_PAPERJAM, TWDE_DEVICEREADY});
    EXPECT_EQ(s.rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(s.cc, TWCC_BADVALUE);
    EXPECT_EQ(Events(MSG_GET).items, std::vector<TW_UINT32>{TWDE_PAPERJAM});
    s = SetArray(CAP_DEVICEEVENT, {TWDE_DEVICEREADY});
    EXPECT_EQ(s.rc, TWRC_FAILURE);
    EXPECT_EQ(s.cc, TWCC_BADVALUE);
    EXPECT_EQ(SetArray(CAP_DEVICEEVENT, {TWDE_PAPERDOUBLEFEED, TWDE_PAPERJAM}).rc, TWRC_SUCCESS);
    struct {
        TW_UINT32 count;
        TW_UINT16 codes[16];
    } out{};
    CAP_GetSettingData(CAP_DEVICEEVENT, &out);
    EXPECT_EQ(out.count, 2u);
    EXPECT_EQ(out.codes[1], TWDE_PAPERJAM);
    const TW_UINT16 locked = 1;
    CAP_SetUpdatingData(CAP_DEVICEEVENT, &locked);
    EXPECT_EQ(SetArray(CAP_DEVICEEVENT, {TWDE_PAPERJAM}).cc, TWCC_CAPSEQERROR);
    Status r{};
    Events(MSG_RESET, &r);
    EXPECT_EQ(r.cc, TWCC_CAPSEQERROR);
    EXPECT_EQ(Events(MSG_GET).items.size(), 2u);  // reading stays open
    const TW_UINT16 unlocked = 0;
    CAP_InitCapability(CAP_DEVICEEVENT, &unlocked);
    EXPECT_EQ(Events(MSG_RESET).items.size(), 0u);
}

TEST_F(Device, SerialNumberComesFromScanctl) {
    CAP_SetUpdatingData(CAP_SERIALNUMBER, "KV-0042");
    const Answer a = Ask(CAP_SERIALNUMBER, MSG_GET);
    EXPECT_EQ(a.itemType, TWTY_STR255);
    EXPECT_EQ(a.strings, std::vector<std::string>{"KV-0042"});
    const std::string longer(300, 'x');
    CAP_InitCapability(CAP_SERIALNUMBER, longer.c_str());
    char out[256] = {};
    CAP_GetSettingData(CAP_SERIALNUMBER, out);
    EXPECT_EQ(std::string(out), std::string(255, 'x'));
    Status s{};
    Ask(CAP_SERIALNUMBER, MSG_RESET, &s);
    EXPECT_EQ(s.cc, TWCC_CAPBADOPERATION);
}

TEST_F(Device, ExtendedCapsAndResetOrderEscape) {
    EXPECT_EQ(Ask(CAP_EXTENDEDCAPS, MSG_GET).items,
              (std::vector<TW_UINT32>{CAP_FEEDPAGE, CAP_CLEARPAGE, CAP_REWINDPAGE}));
    const WORD* order = nullptr;
    EXPECT_EQ(CAP_Escape(CAP_SUPPORTEDCAPS, 3, &order), 1);
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order[0], 0x8100);
}

// The supported list of each model row: what the filter drops, and that
// every listed id answers MSG_QUERYSUPPORT while the dropped ones that the
// model lacks are refused by their classes.
TEST_F(Device, SupportedCapsMatchTheClassesPerModelRow) {
    struct Row {
        TW_UINT16 model;
        std::set<TW_UINT32> dropped;
    };
    // Dropped on every master row: pausing, off mode and automatic rotation
    // (no escape words), paper protection, over/under cropping and the
    // multifeed error mode (control word).
    const std::set<TW_UINT32> always = {0x8106, 0x8107, 0x8112, ICAP_AUTOMATICROTATE, 0x80FE, 0x80D7, 0x80D8, 0x8111};
    auto with = [&](std::set<TW_UINT32> more) {
        more.insert(always.begin(), always.end());
        return more;
    };
    const Row rows[] = {
        {0x24, with({CAP_AUTOMATICSENSEMEDIUM})},
        {0x25, with({})},
        {0x26, with({CAP_DUPLEX, CAP_DUPLEXENABLED, CAP_ENDORSER, CAP_PRINTER, CAP_PRINTERENABLED,
                     CAP_PRINTERINDEX, CAP_PRINTERMODE, CAP_PRINTERSTRING, CAP_PRINTERSUFFIX,
                     CAP_AUTOMATICSENSEMEDIUM, 0x80FD})},
        {0x27, with({0x80FD})},
    };
    const WORD* stored = tamorcap::SupportedCapabilityList();
    // Ids whose class gate follows the same model data as the filter.
    const std::set<TW_UINT32> gated = {CAP_DUPLEX,   CAP_DUPLEXENABLED, CAP_PRINTER, CAP_PRINTERENABLED,
                                       CAP_PRINTERINDEX, CAP_PRINTERMODE, CAP_PRINTERSTRING, CAP_PRINTERSUFFIX,
                                       CAP_AUTOMATICSENSEMEDIUM, 0x80FD, 0x80FE, 0x80D7, 0x80D8, 0x8112};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.model);
        UseModel(row.model);
        const Answer list = Ask(CAP_SUPPORTEDCAPS, MSG_GET);
        EXPECT_EQ(list.conType, TWON_ARRAY);
        std::set<TW_UINT32> dropped;
        for (WORD i = 0; i < stored[0]; ++i) {
            if (std::find(list.items.begin(), list.items.end(), stored[1 + i]) == list.items.end()) {
                dropped.insert(stored[1 + i]);
            }
        }
        EXPECT_EQ(dropped, row.dropped);
        for (TW_UINT32 id : list.items) {
            TW_UINT32 mask = 0;
            const Status s = Query(static_cast<TW_UINT16>(id), &mask);
            EXPECT_EQ(s.rc, TWRC_SUCCESS) << std::hex << id;
            EXPECT_NE(mask, 0u) << std::hex << id;
        }
        for (TW_UINT32 id : dropped) {
            if (gated.count(id) == 0) continue;
            TW_UINT32 mask = 0;
            EXPECT_EQ(Query(static_cast<TW_UINT16>(id), &mask).cc, TWCC_CAPUNSUPPORTED) << std::hex << id;
        }
    }
    // The escape words bring their capabilities in.
    UseModel(0x26);
    tamorcap::g_autoRotationFlag = 1;
    tamorcap::g_offModeWord = 1;
    tamorcap::g_duplexUnitFlag = 1;
    const Answer list = Ask(CAP_SUPPORTEDCAPS, MSG_GETCURRENT);
    for (TW_UINT32 id : {TW_UINT32{ICAP_AUTOMATICROTATE}, TW_UINT32{0x8112}, TW_UINT32{CAP_DUPLEX}}) {
        EXPECT_NE(std::find(list.items.begin(), list.items.end(), id), list.items.end()) << std::hex << id;
    }
    TW_UINT32 mask = 0;
    EXPECT_EQ(Query(0x8112, &mask).rc, TWRC_SUCCESS);
}

}  // namespace
