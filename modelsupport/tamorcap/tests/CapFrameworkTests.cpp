// The CAP_* exports as scanctl calls them: the supported check, the id
// registry, the message protocol of every capability class of the
// resolution and pixel-type families on two master models and the generic
// row, and the per-capability exports.
#include <gtest/gtest.h>

#include "modelsupport/tamorcap/tests/CapTestSupport.h"

namespace {

using namespace captest;

// Drives the capability exports with containers built in global memory and compares the return
// code, the condition code and the container that comes back. Most tests go through Dispatch,
// which hands one record to CAP_DispatchCapability; the others call an export directly and watch
// its output variable. The fixture selects model 0x24 and resets all capabilities before a test,
// which is where expected values such as TWPT_BW and 300 dpi come from, and puts the process-wide
// model and published defaults back afterwards. The parameterised suite at the end replays one
// message sequence over a table of capabilities, once per model.
class CapFramework : public CapsTest {};

TEST_F(CapFramework, UnsupportedCapabilitiesAnswerOnlyTheQuery) {
    Cap deskew(ICAP_AUTOMATICDESKEW);  // not in the master model's list
    Status s = Dispatch(MSG_QUERYSUPPORT, deskew);
    EXPECT_EQ(s.rc, TWRC_SUCCESS);
    Answer a = Read(deskew);
    EXPECT_EQ(a.conType, TWON_ONEVALUE);
    EXPECT_EQ(a.itemType, TWTY_INT32);
    // A mask of 0 has no operation bit set: the query itself succeeds, and its answer says that
    // nothing else will.
    EXPECT_EQ(a.items, std::vector<TW_UINT32>{0});
    // Dispatch does not free what the record holds, so the query's answer is released before the
    // same record is used again.
    deskew.Clear();
    s = Dispatch(MSG_GET, deskew);
    EXPECT_EQ(s.rc, TWRC_FAILURE);
    EXPECT_EQ(s.cc, TWCC_CAPUNSUPPORTED);

    // A custom id passes the check; without an object it is still refused.
    for (TW_UINT16 id : {TW_UINT16{0x8004}, TW_UINT16{0x8119}}) {
        Cap c(id);
        s = Dispatch(MSG_QUERYSUPPORT, c);
        EXPECT_EQ(s.rc, TWRC_FAILURE) << id;
        EXPECT_EQ(s.cc, TWCC_CAPUNSUPPORTED) << id;
        // EXPECT_EQ takes its operands by reference, which a possibly misaligned packed member
        // cannot give, so the pointer is copied to a local first.
        const void* container = c->hContainer;  // the record is 2-byte packed
        EXPECT_EQ(container, nullptr);
    }
}

TEST_F(CapFramework, NullRecordIsAProtocolError) {
    TW_UINT16 cc = 0;
    EXPECT_EQ(CAP_DispatchCapability(nullptr, &cc), TWRC_FAILURE);
    EXPECT_EQ(cc, TWCC_BADPROTOCOL);
}

TEST_F(CapFramework, WrongItemTypeIsCheckStatusAndChangesNothing) {
    Cap c(ICAP_PIXELTYPE);
    // The value is one the capability accepts, as the UINT8 set below shows, so only the item type
    // can cause the refusal.
    OneValue(c, TWTY_INT32, TWPT_GRAY);
    Status s = Dispatch(MSG_SET, c);
    EXPECT_EQ(s.rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(s.cc, TWCC_BADVALUE);
    EXPECT_EQ(CurrentU16(ICAP_PIXELTYPE), TWPT_BW);

    OneValue(c, TWTY_UINT8, TWPT_GRAY);  // 8-bit items fit 16-bit capabilities
    s = Dispatch(MSG_SET, c);
    EXPECT_EQ(s.rc, TWRC_SUCCESS);
    EXPECT_EQ(CurrentU16(ICAP_PIXELTYPE), TWPT_GRAY);

    Cap x(ICAP_XRESOLUTION);  // resolutions take FIX32 only
    // A plain 200 in a 16-bit item, not the packed form that Fix would give; the 300 dpi of the
    // reset must survive it.
    OneValue(x, TWTY_UINT16, 200);
    s = Dispatch(MSG_SET, x);
    EXPECT_EQ(s.rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(s.cc, TWCC_BADVALUE);
    EXPECT_EQ(CurrentDouble(ICAP_XRESOLUTION), 300.0);
}

TEST_F(CapFramework, ContainerFormsAClassDoesNotTakeAreBadOperations) {
    struct Case {
        TW_UINT16 capId;
        TW_UINT16 conType;
    };
    const Case cases[] = {{ICAP_PIXELTYPE, TWON_RANGE},   {ICAP_PIXELTYPE, TWON_ARRAY},
                          {ICAP_PIXELFLAVOR, TWON_ENUMERATION}, {ICAP_BITORDER, TWON_ENUMERATION},
                          {ICAP_CUSTHALFTONE, TWON_ONEVALUE}};
    for (const Case& k : cases) {
        Cap c(k.capId);
        // Custom halftone items are bytes; the other capabilities in the table have 16-bit items.
        const TW_UINT16 itemType = k.capId == ICAP_CUSTHALFTONE ? TWTY_UINT8 : TWTY_UINT16;
        if (k.conType == TWON_RANGE) {
            Range(c, itemType, 0, 3, 1, 0, 1);
        } else {
            Enumeration(c, itemType, {0, 1}, 1, 0);
            // Only the tag changes; the block keeps its enumeration layout. It is still large
            // enough for the form it claims: two 16-bit items make 14 + 4 = 18 bytes, while an
            // array of two needs 6 + 4 = 10.
            c->ConType = k.conType;
        }
        // Read afresh for each case, so the comparison does not depend on what the default is.
        const TW_UINT16 before = CurrentU16(k.capId);
        const Status s = Dispatch(MSG_SET, c);
        EXPECT_EQ(s.rc, TWRC_FAILURE) << k.capId << " " << k.conType;
        EXPECT_EQ(s.cc, TWCC_CAPBADOPERATION) << k.capId;
        EXPECT_EQ(CurrentU16(k.capId), before);
    }
}

TEST_F(CapFramework, OtherMessagesAreBadOperations) {
    // MSG_RESETALL is refused as a message on a single capability; these tests reset everything
    // through CAP_ResetAll.
    for (TW_UINT16 msg : {MSG_GETFIRST, MSG_GETNEXT, MSG_GETHELP, MSG_GETLABEL, MSG_SETCONSTRAINT, MSG_RESETALL}) {
        Cap c(ICAP_BITDEPTH);
        const Status s = Dispatch(msg, c);
        EXPECT_EQ(s.rc, TWRC_FAILURE) << msg;
        EXPECT_EQ(s.cc, TWCC_CAPBADOPERATION) << msg;
    }
}

TEST_F(CapFramework, LimitationFollowsTheApplicationsRestriction) {
    Cap c(ICAP_PIXELTYPE);
    // A one-item enumeration narrows the choice to grey; both indexes are 0 because there is no
    // other item.
    Enumeration(c, TWTY_UINT16, {TWPT_GRAY}, 0, 0);
    ASSERT_EQ(Dispatch(MSG_SET, c).rc, TWRC_SUCCESS);
    // Starts at -1, which is neither answer, so a call that writes nothing fails the check.
    int limited = -1;
    CAP_GetLimitationMode(ICAP_PIXELTYPE, &limited);
    EXPECT_EQ(limited, 1);
    EXPECT_EQ(CAP_ResetAll(), 0);
    CAP_GetLimitationMode(ICAP_PIXELTYPE, &limited);
    EXPECT_EQ(limited, 0);
    // The reset also brings back the full list, four pixel types on this model, and not just the
    // flag.
    EXPECT_EQ(Ask(ICAP_PIXELTYPE, MSG_GET).items.size(), 4u);
}

TEST_F(CapFramework, ResetAnswersTheFullContainerOrTheCurrentValue) {
    Answer a = Ask(ICAP_PIXELTYPE, MSG_RESET);
    EXPECT_EQ(a.conType, TWON_ENUMERATION);
    // Same model, but with compliance flags 0x20 instead of 0: from here on MSG_RESET answers with
    // the current value alone.
    UseModel(0x24, 0x20);
    a = Ask(ICAP_PIXELTYPE, MSG_RESET);
    EXPECT_EQ(a.conType, TWON_ONEVALUE);
    EXPECT_EQ(a.items, std::vector<TW_UINT32>{TWPT_BW});
    a = Ask(ICAP_XRESOLUTION, MSG_RESET);
    EXPECT_EQ(a.conType, TWON_ONEVALUE);
    EXPECT_DOUBLE_EQ(Unfix(a.items[0]), 300.0);
    EXPECT_EQ(CAP_ResetAll(), 0);  // builds no container at all
}

TEST_F(CapFramework, ExportsForIdsWithoutAnObject) {
    constexpr TW_UINT16 kNoObject = 0x8004, kNoObject2 = 0x8119;
    // The odd start values here and below tell an output left untouched (still 0xABCD or 7) from
    // one that was set to 0.
    DWORD value = 0xABCD;
    CAP_GetSettingData(kNoObject, &value);
    EXPECT_EQ(value, 0xABCDu);
    CAP_SetUpdatingData(kNoObject2, &value);
    CAP_InitCapability(0, nullptr);
    int isCurrent = 7, out = 7;
    EXPECT_EQ(CAP_CheckItemExist(kNoObject, &value, &isCurrent), 0);
    EXPECT_EQ(isCurrent, 7);
    CAP_CheckSetCaps(kNoObject, &out);
    EXPECT_EQ(out, 0);
    // Set to 7 again because the call before left 0, which would hide a call that writes nothing.
    out = 7;
    CAP_GetLimitationMode(kNoObject2, &out);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(CAP_Escape(kNoObject, 3, &value), 1);
    TW_CAPABILITY cap{kNoObject, 0, nullptr};
    CAP_CapsOperation(MSG_GET, &cap);
    const void* container = cap.hContainer;
    EXPECT_EQ(container, nullptr);
}

TEST_F(CapFramework, CapsOperationSkipsTheSupportedCheckAndKeepsTheCodes) {
    Cap c(ICAP_BITDEPTHREDUCTION);
    // No status is checked for this export, so the container left in the record is the evidence
    // that the operation ran.
    CAP_CapsOperation(MSG_GET, c.get());
    const Answer a = Read(c);
    EXPECT_EQ(a.conType, TWON_ENUMERATION);
    EXPECT_EQ(a.items, (std::vector<TW_UINT32>{TWBR_THRESHOLD, TWBR_HALFTONE, TWBR_CUSTHALFTONE, TWBR_DIFFUSION}));
}

// Every message on every class of the two families, for two master models
// and the generic row: the result and the container that comes back.
struct Expect {
    TW_UINT16 capId;
    TW_UINT16 getCon;  // container of MSG_GET
    // When set, MSG_SET and MSG_RESET must be refused and the support mask is the smaller one.
    bool readOnly;
};

class EveryMessage : public CapsTest, public ::testing::WithParamInterface<TW_UINT16> {};

// Parameter 0: a model that offers its resolutions as a list.
TEST_P(EveryMessage, AnswersTheProtocol) {
    // 0 is not a model id here but the switch to the list model, which UseListModel derives from
    // the generic row.
    if (GetParam() == 0)
        UseListModel();
    else
        UseModel(GetParam());
    // Affects only the two resolution rows of the table: a range for the real ids, an enumeration
    // for the list model.
    const bool rangeMode = GetParam() != 0;
    const Expect classes[] = {
        {ICAP_PIXELTYPE, TWON_ENUMERATION, false},
        {ICAP_JPEGPIXELTYPE, TWON_ENUMERATION, false},
        {ICAP_BITDEPTH, TWON_ENUMERATION, false},
        {ICAP_BITDEPTHREDUCTION, TWON_ENUMERATION, false},
        {ICAP_PIXELFLAVOR, TWON_ENUMERATION, false},
        {ICAP_PIXELFLAVORCODES, TWON_ENUMERATION, false},
        {ICAP_BITORDER, TWON_ENUMERATION, false},
        {ICAP_BITORDERCODES, TWON_ENUMERATION, false},
        {ICAP_PLANARCHUNKY, TWON_ENUMERATION, false},
        {ICAP_HALFTONES, TWON_ENUMERATION, false},
        {ICAP_CUSTHALFTONE, TWON_ARRAY, false},
        {ICAP_UNITS, TWON_ENUMERATION, false},
        {ICAP_XRESOLUTION, rangeMode ? TWON_RANGE : TWON_ENUMERATION, false},
        {ICAP_YRESOLUTION, rangeMode ? TWON_RANGE : TWON_ENUMERATION, false},
        {ICAP_XNATIVERESOLUTION, TWON_ONEVALUE, true},
        {ICAP_YNATIVERESOLUTION, TWON_ONEVALUE, true},
    };
    for (const Expect& e : classes) {
        // Adds the capability id to any failure in this pass, since the same checks run for each
        // row.
        SCOPED_TRACE(e.capId);
        Status s{};
        Answer get = Ask(e.capId, MSG_GET, &s);
        EXPECT_EQ(s.rc, TWRC_SUCCESS);
        EXPECT_EQ(get.conType, e.getCon);
        // A custom halftone is a matrix, so even its current and default values come as an array.
        const TW_UINT16 single = e.capId == ICAP_CUSTHALFTONE ? TWON_ARRAY : TWON_ONEVALUE;
        Answer current = Ask(e.capId, MSG_GETCURRENT, &s);
        EXPECT_EQ(s.rc, TWRC_SUCCESS);
        EXPECT_EQ(current.conType, single);
        Answer def = Ask(e.capId, MSG_GETDEFAULT, &s);
        EXPECT_EQ(s.rc, TWRC_SUCCESS);
        EXPECT_EQ(def.conType, single);

        // MSG_SET with the current value as the application got it.
        Cap set(e.capId);
        if (e.capId == ICAP_CUSTHALFTONE) {
            // An array header takes 6 bytes, the item type in 2 and the count in 4, so the two
            // data bytes sit at offsets 6 and 7.
            unsigned char* p = set.Block(TWON_ARRAY, 6 + 2);
            Put(p, TWTY_UINT8);
            Put(p + 2, TW_UINT32{2});
            p[6] = 0x11;
            p[7] = 0x22;
            set.Done();
        } else if (e.capId == ICAP_HALFTONES) {
            // 2 bytes of item type and the 34 bytes of a TW_STR32.
            unsigned char* p = set.Block(TWON_ONEVALUE, 36);
            Put(p, TWTY_STR32);
            std::strcpy(reinterpret_cast<char*>(p + 2), current.strings.at(0).c_str());
            set.Done();
        } else {
            // The item type is taken from the answer too, so a resolution goes back as the packed
            // FIX32 it came as.
            OneValue(set, current.itemType, current.items.at(0));
        }
        s = Dispatch(MSG_SET, set);
        EXPECT_EQ(s.rc, e.readOnly ? TWRC_FAILURE : TWRC_SUCCESS);
        if (e.readOnly) {
            EXPECT_EQ(s.cc, TWCC_CAPBADOPERATION);
        }

        Answer reset = Ask(e.capId, MSG_RESET, &s);
        EXPECT_EQ(s.rc, e.readOnly ? TWRC_FAILURE : TWRC_SUCCESS);
        if (!e.readOnly) {
            // Holds because the models are selected with compliance 0; with 0x20 a reset answers a
            // single value.
            EXPECT_EQ(reset.conType, e.getCon);
        }

        Answer query = Ask(e.capId, MSG_QUERYSUPPORT, &s);
        EXPECT_EQ(s.rc, TWRC_SUCCESS);
        // The mask adds up the TWQC bits: get 1, get default 4 and get current 8 make 13; set 2
        // and reset 16 bring it to 31.
        EXPECT_EQ(query.items, std::vector<TW_UINT32>{e.readOnly ? 13u : 31u});

        Ask(e.capId, MSG_GETFIRST, &s);
        EXPECT_EQ(s.rc, TWRC_FAILURE);
        EXPECT_EQ(s.cc, TWCC_CAPBADOPERATION);
    }
}

INSTANTIATE_TEST_SUITE_P(MasterModelsAndGenericRow, EveryMessage, ::testing::Values(0x24, 0x26, 0xFFFF, 0));

}  // namespace
