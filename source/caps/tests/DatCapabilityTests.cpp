// DAT_CAPABILITY on a small hand-built capability table: every message on a
// supported and an unsupported capability, the state rules, query support
// by state and protocol, the CAP_EXT_FRAME alias, profile and application
// call-mode rules, MSG_RESETALL's state rule and the resolution conversion.
#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerHelpers.h"
#include "source/caps/CapabilityContainerRange.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

constexpr TW_UINT32 kAllMsgs = 0x1F;  // GET, SET, GETDEFAULT, GETCURRENT, RESET
// 0x0D is 1 + 4 + 8: GET, GETDEFAULT and GETCURRENT without SET (2) and RESET (0x10).
// QuerySupportByStateAndProtocol expects it back as 13.
constexpr TW_UINT32 kReadOnly = 0x0D;
constexpr TW_UINT16 kPlainList = ICAP_BITORDER;

// Send fills the counts and indexes from an enumeration only; for a one-value reply they stay
// zero. current and deflt are indexes into the item list, not values.
struct Reply {
    TW_UINT16 conType = 0;
    TW_UINT16 itemType = 0;
    TW_UINT32 numItems = 0, current = 0, deflt = 0;
    TW_UINT32 item = 0;  // one value, or the item at CurrentIndex
};

class DatCapabilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The id is a static member, so it is not tied to one data source object and keeps its
        // value after the test ends.
        CTWAINDS_Vondra::m_ScannerID = 40;
        ds = std::make_unique<CTWAINDS_Vondra>(TW_IDENTITY{});
        ds->m_State = DS_STATE_OPEN;
        // The list starts empty and is filled further down, once the other containers exist.
        supported = AddInt(CAP_SUPPORTEDCAPS, TWTY_UINT16, TWON_ARRAY, {}, kReadOnly);
        units = AddInt(ICAP_UNITS, TWTY_UINT16, TWON_ENUMERATION, {0, 1, 2, 5}, kAllMsgs);
        // A list with no dependency rule after a set: its messages end in the handler.
        plain = AddInt(kPlainList, TWTY_UINT16, TWON_ENUMERATION, {0, 1, 2, 5}, kAllMsgs);
        overscan = AddInt(ICAP_OVERSCAN, TWTY_UINT16, TWON_ENUMERATION, {0, 4}, kAllMsgs);
        feedPage = AddBool(CAP_FEEDPAGE, false, kAllMsgs);
        feeder = AddBool(CAP_FEEDERENABLED, true, kAllMsgs);
        autofeed = AddBool(CAP_AUTOFEED, true, kAllMsgs);
        online = AddBool(CAP_DEVICEONLINE, true, kReadOnly);
        // CAP_DUPLEX is put in the table but left out of the supported list below. CallModeRules
        // relies on that gap.
        duplex = AddInt(CAP_DUPLEX, TWTY_UINT16, TWON_ONEVALUE, {1}, kReadOnly);
        for (TW_UINT16 id : {CAP_SUPPORTEDCAPS, ICAP_UNITS, kPlainList, ICAP_OVERSCAN, CAP_FEEDPAGE, CAP_FEEDERENABLED,
                             CAP_AUTOFEED, CAP_DEVICEONLINE})
            supported->AddItem(id, false);
        // The internal list gets its own copy of the ids, so an id added to supported later would
        // not appear here.
        auto* list = new CTWAINContainerInt(INTERNAL_CAP_SUPPORTEDCAPS, TWTY_UINT16, TWON_ARRAY, TARGET_DEVICE, 7, 0,
                                            kReadOnly);
        for (TW_UINT32 id : supported->GetFullList()) list->AddItem(id, false);
        ds->m_InternalCapMap.emplace(INTERNAL_CAP_SUPPORTEDCAPS, list);
        // The device's own list stays empty here. CallModeRules adds CAP_DUPLEX to it to show the
        // effect.
        auto* device =
            new CTWAINContainerInt(CAP_SUPPORTEDCAPS, TWTY_UINT16, TWON_ARRAY, TARGET_DEVICE, 7, 0, kReadOnly);
        ds->m_DeviceSupportedCaps = device;
    }

    // No entry is flagged while adding. The tests count on the first value then being both current
    // and default, which is 0 for the lists here.
    CTWAINContainerInt* AddInt(TW_UINT16 id, TW_UINT16 type, TW_UINT16 conType, std::initializer_list<TW_UINT32> v,
                               TW_UINT32 twqc) {
        auto* c = new CTWAINContainerInt(id, type, conType, TARGET_DEVICE, 7, 0, twqc);
        for (TW_UINT32 x : v) c->AddItem(x, false);
        ds->m_CapMap.emplace(id, c);
        return c;
    }
    // Both values are added so that either can be set later, and the flag goes to the entry equal
    // to value. For false the calls are AddItem(false, true) and AddItem(true, false).
    CTWAINContainerBool* AddBool(TW_UINT16 id, bool value, TW_UINT32 twqc) {
        auto* c = new CTWAINContainerBool(id, true, TARGET_DEVICE, 7, 0, twqc);
        c->AddItem(false, !value);
        c->AddItem(true, value);
        ds->m_CapMap.emplace(id, c);
        return c;
    }

    // TWAIN structures are packed, so the item follows the two-byte type at offset 2, and memcpy
    // avoids an unaligned access. Four bytes are written whatever the type; a 16-bit value sits in
    // the low half. The caller must free the handle.
    static TW_HANDLE OneValue(TW_UINT16 type, TW_UINT32 item) {
        TW_HANDLE h = _DSM_Alloc(sizeof(TW_ONEVALUE));
        auto* p = static_cast<uint8_t*>(_DSM_LockMemory(h));
        std::memcpy(p, &type, 2);
        std::memcpy(p + 2, &item, 4);
        _DSM_UnlockMemory(h);
        return h;
    }
    // Reads the full four bytes even for a 16-bit type, so a comparison with 0x80 also needs the
    // upper half to be zero.
    static TW_UINT32 OneValueItem(TW_HANDLE h) {
        auto* p = static_cast<uint8_t*>(_DSM_LockMemory(h));
        TW_UINT32 v = 0;
        std::memcpy(&v, p + 2, 4);
        _DSM_UnlockMemory(h);
        return v;
    }

    // Sends msg; the reply (if any) is read and freed.
    TW_UINT16 Send(TW_UINT16 msg, TW_UINT16 id, Reply* reply = nullptr, int mode = CALLMODE_APPLICATION) {
        // The record goes in without a container, so a handle found afterwards came from the data
        // source and is freed here. If none comes back, the caller's Reply keeps its old contents.
        // MSG_SET sent this way carries no value, which suits only calls that are refused before
        // the value is read.
        TW_CAPABILITY cap{id, TWON_DONTCARE16, nullptr};
        const TW_UINT16 rc = static_cast<TW_UINT16>(ds->dat_capability(msg, &cap, mode));
        // The id must come back unchanged even where the handler works on another capability, as
        // it does for CAP_EXT_FRAME.
        EXPECT_EQ(cap.Cap, id);
        if (cap.hContainer) {
            auto* p = static_cast<uint8_t*>(_DSM_LockMemory(cap.hContainer));
            Reply r;
            r.conType = cap.ConType;
            std::memcpy(&r.itemType, p, 2);
            // TW_BOOL is two bytes wide like TW_UINT16; other types are read as four bytes, which
            // fits the INT32 reply of MSG_QUERYSUPPORT.
            const TW_UINT32 width = r.itemType == TWTY_UINT16 || r.itemType == TWTY_BOOL ? 2 : 4;
            // In the packed enumeration the count is at offset 2, the current index at 6, the
            // default index at 10 and the items at 14. For 0, 1, 2, 5 as UINT16 with current index
            // 3, the item is read at 14 + 2 * 3 = 20 and gives 5.
            if (cap.ConType == TWON_ENUMERATION) {
                std::memcpy(&r.numItems, p + 2, 4);
                std::memcpy(&r.current, p + 6, 4);
                std::memcpy(&r.deflt, p + 10, 4);
                std::memcpy(&r.item, p + 14 + width * r.current, width);
            } else if (cap.ConType == TWON_ONEVALUE) {
                std::memcpy(&r.item, p + 2, width);
            }
            _DSM_UnlockMemory(cap.hContainer);
            _DSM_Free(cap.hContainer);
            if (reply) *reply = r;
        }
        return rc;
    }
    // conType only labels the record; the container behind it is a one-value in every case.
    // Passing TWON_ENUMERATION therefore tests the refusal of the label. The handle remains the
    // caller's after MSG_SET, so it is read for after first and then freed.
    TW_UINT16 Set(TW_UINT16 id, TW_UINT16 type, TW_UINT32 item, int mode = CALLMODE_APPLICATION,
                  TW_UINT16 conType = TWON_ONEVALUE, TW_UINT32* after = nullptr) {
        TW_CAPABILITY cap{id, conType, OneValue(type, item)};
        const TW_UINT16 rc = static_cast<TW_UINT16>(ds->dat_capability(MSG_SET, &cap, mode));
        EXPECT_EQ(cap.Cap, id);
        if (after) *after = OneValueItem(cap.hContainer);
        _DSM_Free(cap.hContainer);
        return rc;
    }
    static short Condition() { return CTWAINDS_Vondra::getConditionCode(); }
    static TW_UINT32 Current(CTWAINContainerInt* c) {
        // 0xFFFF is in none of the lists, so if GetCurrent leaves v alone the comparison fails
        // instead of matching a real value.
        TW_UINT32 v = 0xFFFF;
        c->GetCurrent(v);
        return v;
    }

    std::unique_ptr<CTWAINDS_Vondra> ds;
    // These pointers are set in SetUp and refer to the containers registered in ds, so a test can
    // look at or change a value without sending a message.
    CTWAINContainerInt *supported, *units, *plain, *overscan, *duplex;
    CTWAINContainerBool *feedPage, *feeder, *autofeed, *online;
};

TEST_F(DatCapabilityTest, EveryMessageOnASupportedCapability) {
    Reply r;
    ASSERT_EQ(Send(MSG_GET, kPlainList, &r), TWRC_SUCCESS);
    EXPECT_EQ(r.conType, TWON_ENUMERATION);
    EXPECT_EQ(r.numItems, 4u);
    EXPECT_EQ(r.item, 0u);

    ASSERT_EQ(Set(kPlainList, TWTY_UINT16, 5), TWRC_SUCCESS);
    ASSERT_EQ(Send(MSG_GETCURRENT, kPlainList, &r), TWRC_SUCCESS);
    EXPECT_EQ(r.conType, TWON_ONEVALUE);
    EXPECT_EQ(r.item, 5u);
    // The current value is 5 by now, so a default of 0 shows that a set does not move the default.
    ASSERT_EQ(Send(MSG_GETDEFAULT, kPlainList, &r), TWRC_SUCCESS);
    EXPECT_EQ(r.item, 0u);

    // The reset answers the new current value.
    ASSERT_EQ(Send(MSG_RESET, kPlainList, &r), TWRC_SUCCESS);
    EXPECT_EQ(r.conType, TWON_ONEVALUE);
    EXPECT_EQ(r.item, 0u);
    EXPECT_EQ(Current(plain), 0u);

    // The reset above already brought the value back to 0. It is moved to 1 again so that the walk
    // of MSG_RESETALL has something visible to undo.
    ASSERT_EQ(Set(kPlainList, TWTY_UINT16, 1, CALLMODE_APPLICATION, TWON_ONEVALUE), TWRC_SUCCESS);
    ASSERT_EQ(Send(MSG_RESETALL, 0), TWRC_FAILURE);  // no CAP_CAMERAENABLED in this table
    EXPECT_EQ(Current(plain), 0u);                   // but the reset walk ran
}

TEST_F(DatCapabilityTest, RefusalsLeaveTheValueAndSetTheCondition) {
    // 2 is neither the default nor a value sent below, so an unwanted set or reset would show up
    // in the check after each case.
    ASSERT_EQ(Set(kPlainList, TWTY_UINT16, 2), TWRC_SUCCESS);
    const struct {
        const char* what;
        TW_UINT16 msg, id, type;
        TW_UINT32 item;
        TW_UINT16 cc;
    } cases[] = {
        {"value outside the list", MSG_SET, kPlainList, TWTY_UINT16, 3, TWCC_BADVALUE},
        {"item type too wide", MSG_SET, kPlainList, TWTY_UINT32, 1, TWCC_BADVALUE},
        {"FIX32 for an integer", MSG_SET, kPlainList, TWTY_FIX32, 0x10000, TWCC_BADVALUE},
        {"unknown id", MSG_SET, 0x1190, TWTY_UINT16, 1, TWCC_CAPUNSUPPORTED},
        {"read-only", MSG_SET, CAP_DEVICEONLINE, TWTY_BOOL, 0, TWCC_CAPBADOPERATION},
        {"MSG_GETFIRST", MSG_GETFIRST, kPlainList, TWTY_UINT16, 1, TWCC_CAPBADOPERATION},
        {"reset of read-only", MSG_RESET, CAP_DEVICEONLINE, TWTY_BOOL, 0, TWCC_CAPBADOPERATION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The record is built by hand because Send passes no container and Set always sends
        // MSG_SET, while these cases vary both the message and the item type.
        TW_CAPABILITY cap{c.id, TWON_ONEVALUE, OneValue(c.type, c.item)};
        EXPECT_EQ(ds->dat_capability(c.msg, &cap, CALLMODE_APPLICATION), TWRC_FAILURE);
        EXPECT_EQ(Condition(), c.cc);
        _DSM_Free(cap.hContainer);
        EXPECT_EQ(Current(plain), 2u);
    }
    // Send and Set always supply a record, so the null one has to go to dat_capability directly.
    EXPECT_EQ(ds->dat_capability(MSG_GET, nullptr, CALLMODE_APPLICATION), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADVALUE);
}

TEST_F(DatCapabilityTest, UnsupportedCapabilityForEveryMessage) {
    constexpr TW_UINT16 kUnknown = 0x1190;
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET, MSG_RESET, MSG_SETCONSTRAINT}) {
        SCOPED_TRACE(msg);
        EXPECT_EQ(Send(msg, kUnknown), TWRC_FAILURE);
        EXPECT_EQ(Condition(), TWCC_CAPUNSUPPORTED);
    }
    Reply r;
    // 0xEE marks the reply as unwritten. If the query succeeded without returning a container, r
    // would still hold it and the check for 0 would fail.
    r.item = 0xEE;
    ASSERT_EQ(Send(MSG_QUERYSUPPORT, kUnknown, &r), TWRC_SUCCESS);
    EXPECT_EQ(Condition(), TWCC_SUCCESS);
    EXPECT_EQ(r.item, 0u);
}

TEST_F(DatCapabilityTest, QuerySupportByStateAndProtocol) {
    // The masks add up the message bits. 13 is read access, 31 adds SET (2) and RESET (16), and 63
    // adds SETCONSTRAINT (32). ICAP_UNITS falls from 63 to 13 once the source is enabled, and a
    // read-only capability stays at 13 even for a 2.2 application.
    const struct {
        TW_UINT16 id;
        DS_State state;
        int protocolClass;  // 3: TWAIN 2.2 application
        TW_UINT32 mask;
    } cases[] = {
        {CAP_DEVICEONLINE, DS_STATE_ENABLED, 0, 13}, {ICAP_UNITS, DS_STATE_ENABLED, 0, 13},
        {ICAP_UNITS, DS_STATE_OPEN, 0, 31},          {ICAP_UNITS, DS_STATE_OPEN, 3, 63},
        {ICAP_UNITS, DS_STATE_ENABLED, 3, 13},       {CAP_DEVICEONLINE, DS_STATE_OPEN, 3, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        ds->m_State = c.state;
        ds->m_AppProtocolClass = c.protocolClass;
        Reply r;
        ASSERT_EQ(Send(MSG_QUERYSUPPORT, c.id, &r), TWRC_SUCCESS);
        EXPECT_EQ(r.conType, TWON_ONEVALUE);
        EXPECT_EQ(r.itemType, TWTY_INT32);
        EXPECT_EQ(r.item, c.mask);
    }
    // CAP_AUTOFEED is supported only while the feeder is enabled.
    ds->m_State = DS_STATE_OPEN;
    // The value is changed in the container itself, so no message handling runs. CAP_AUTOFEED
    // keeps its container and its place in the supported list, yet must now answer as unsupported.
    feeder->SetCurrent(false);
    Reply r;
    ASSERT_EQ(Send(MSG_QUERYSUPPORT, CAP_AUTOFEED, &r), TWRC_SUCCESS);
    EXPECT_EQ(r.item, 0u);
    EXPECT_EQ(Send(MSG_GET, CAP_AUTOFEED), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_CAPUNSUPPORTED);
}

TEST_F(DatCapabilityTest, StateRules) {
    // Page capabilities are refused in state 4, applied in state 6.
    EXPECT_EQ(Set(CAP_FEEDPAGE, TWTY_BOOL, 1), TWRC_FAILURE);
    // The page capability runs opposite to the others: too early in state 4, fine in state 6,
    // whereas ordinary sets are refused to applications from state 5.
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    ds->m_State = DS_STATE_XFER_READY;
    EXPECT_EQ(Set(CAP_FEEDPAGE, TWTY_BOOL, 1), TWRC_SUCCESS);

    // Other sets and resets: refused to applications from state 5, allowed to the GUI.
    ds->m_State = DS_STATE_ENABLED;
    EXPECT_EQ(Set(kPlainList, TWTY_UINT16, 1), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    EXPECT_EQ(Current(plain), 0u);
    EXPECT_EQ(Send(MSG_RESET, kPlainList), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    EXPECT_EQ(Set(kPlainList, TWTY_UINT16, 1, CALLMODE_GUI), TWRC_SUCCESS);
    EXPECT_EQ(Current(plain), 1u);

    // MSG_RESETALL only in state 4; nothing changes.
    EXPECT_EQ(Send(MSG_RESETALL, 0), TWRC_FAILURE);
    // The value is 1 at this point, not the default 0, so a reset walk that ran despite the
    // refusal would be noticed.
    EXPECT_EQ(Condition(), TWCC_SEQERROR);
    EXPECT_EQ(Current(plain), 1u);
}

TEST_F(DatCapabilityTest, ExtFrameIsOverscanWithItsOwnAllValue) {
    // ICAP_OVERSCAN's dependency rule comes with the cropping rules: only the
    // stored value and the caller's record are checked here.
    TW_UINT32 after = 0;
    // The overscan list offers just 0 and 4, so 0x80 has to be translated to TWOV_ALL (4) before
    // it can be stored. The return code is left unchecked because the dependency rule may affect
    // it.
    Set(CAP_EXT_FRAME, TWTY_UINT16, 0x80, CALLMODE_APPLICATION, TWON_ONEVALUE, &after);
    EXPECT_EQ(Current(overscan), TWOV_ALL);
    EXPECT_EQ(after, 0x80u);  // the caller finds its own value again

    Reply r;
    // Reading through the alias gives a single value although ICAP_OVERSCAN is an enumeration, and
    // it gives the stored 4 rather than the 0x80 that was set.
    ASSERT_EQ(Send(MSG_GET, CAP_EXT_FRAME, &r), TWRC_SUCCESS);
    EXPECT_EQ(r.conType, TWON_ONEVALUE);
    EXPECT_EQ(r.itemType, TWTY_UINT16);
    EXPECT_EQ(r.item, TWOV_ALL);

    EXPECT_EQ(Set(CAP_EXT_FRAME, TWTY_UINT16, 0, CALLMODE_APPLICATION, TWON_ENUMERATION), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_CAPBADOPERATION);
    EXPECT_EQ(Current(overscan), TWOV_ALL);
}

TEST_F(DatCapabilityTest, CallModeRules) {
    // A profile leaves the units alone.
    EXPECT_EQ(Set(ICAP_UNITS, TWTY_UINT16, 2, CALLMODE_PROFILE), TWRC_SUCCESS);
    // The set reports success but the value stays at 0, so a success code does not prove that a
    // profile's units were stored.
    EXPECT_EQ(Current(units), 0u);
    // Applications reach CAP_DUPLEX only when scanctl lists it; the GUI always.
    EXPECT_EQ(Send(MSG_GET, CAP_DUPLEX), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_CAPUNSUPPORTED);
    EXPECT_EQ(Send(MSG_GET, CAP_DUPLEX, nullptr, CALLMODE_GUI), TWRC_SUCCESS);
    // The cast is valid because SetUp stored a CTWAINContainerInt here. Adding the id to this list
    // alone opens CAP_DUPLEX to applications; the supported list still lacks it.
    static_cast<CTWAINContainerInt*>(ds->m_DeviceSupportedCaps)->AddItem(CAP_DUPLEX, false);
    Reply r;
    EXPECT_EQ(Send(MSG_GET, CAP_DUPLEX, &r), TWRC_SUCCESS);
    EXPECT_EQ(r.item, 1u);
}

TEST_F(DatCapabilityTest, ResolutionUnitsOfApplications) {
    // The expected values come from 118.11 * 2.54 = 299.9994, cut to 299, and from 3.0 * 100 = 300
    // for pixels. Fractions are dropped, not rounded, so 200.5 gives 200. Results above 32767, the
    // largest TW_INT16, stop there.
    const struct {
        TW_UINT16 conType, units;
        double value;
        int dpi;
    } cases[] = {
        {TWON_ONEVALUE, TWUN_CENTIMETERS, 118.11, 299},  // 299.9994 truncated
        {TWON_ONEVALUE, TWUN_PIXELS, 3.0, 300},
        {TWON_ONEVALUE, TWUN_INCHES, 200.5, 200},
        // Beyond the field's whole values: the largest, not a wrapped negative one.
        {TWON_ONEVALUE, TWUN_INCHES, 32767.99998, 32767},
        {TWON_ONEVALUE, TWUN_CENTIMETERS, 20000, 32767},  // 50800 dots per inch
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        // The application's value as its 16.16 fields hold it (a float would round 32767.99998 up).
        const auto fixed = static_cast<int32_t>(std::min(c.value * 65536.0, 2147483647.0));
        // The high 16 bits become the whole part and the low 16 the fraction: 200.5 * 65536 =
        // 13139968 splits into 200 and 32768. The cap at 2147483647 above keeps the product within
        // int32_t, since converting a larger double would be undefined.
        const TW_FIX32 in{static_cast<TW_INT16>(fixed >> 16), static_cast<TW_UINT16>(fixed & 0xFFFF)};
        const TW_FIX32 out = ds->convertResolution(c.conType, c.units, in);
        EXPECT_EQ(out.Whole, c.dpi);
        EXPECT_EQ(out.Frac, 0);
    }
}

}  // namespace
