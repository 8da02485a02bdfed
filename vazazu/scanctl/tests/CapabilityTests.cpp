// Capability negotiation of scanctl against the real support library: the
// handler called as the DAT table calls it, so that the capability store and
// the records can be looked at; the model row is the library's, changed per
// case where a gate depends on it.
#include "vazazu/scanctl/binding/ScEntryPoints.h"
#include "vazazu/scanctl/binding/SupportBinding.h"
#include "vazazu/scanctl/caps/CapStore.h"
#include "vazazu/scanctl/caps/DatCapability.h"
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/devices/DeviceList.h"
#include "vazazu/scanctl/params/ImageSlotParam.h"
#include "vazazu/scanctl/settings/ModuleSettings.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/twain/Twain.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A container built for a MSG_SET, freed with the object.
class Container {
public:
    // Takes a plain record by bytes: the block is as large as the record and is filled under the
    // lock, then unlocked so that the handler can lock it itself. The destructor frees the handle,
    // so an object must outlive the calls that use it and must not be copied.
    template <typename T>
    explicit Container(const T& record) : handle_(plat::GlobalAlloc(plat::GHND, sizeof record)) {
        std::memcpy(plat::GlobalLock(handle_), &record, sizeof record);
        plat::GlobalUnlock(handle_);
    }
    ~Container() { plat::GlobalFree(handle_); }
    TW_HANDLE get() const { return handle_; }
    // Copies the record back out after a call, which shows what the handler rewrote in the
    // application's container. T has to be the type the container was built from, or at least no
    // larger.
    template <typename T>
    T Read() const {
        T out;
        std::memcpy(&out, plat::GlobalLock(handle_), sizeof out);
        plat::GlobalUnlock(handle_);
        return out;
    }

private:
    plat::HGLOBAL handle_;
};

// The item travels as 32 raw bits, whatever the type says; a TWTY_FIX32 value has to be packed
// with Fix first.
TW_ONEVALUE One(TW_UINT16 type, TW_UINT32 item) { return TW_ONEVALUE{type, item}; }

// Packs a whole number into a TW_FIX32 with a zero fraction and hands back its four bytes as an
// item. The number must fit a signed 16-bit integer. Items made this way can be compared directly
// with what Current returns.
TW_UINT32 Fix(int whole) {
    TW_FIX32 f{static_cast<TW_INT16>(whole), 0};
    TW_UINT32 out;
    std::memcpy(&out, &f, sizeof out);
    return out;
}

// Binds the support library afresh for each test and works on a private copy of its model row.
// Call is the one way into the handler; Set and Current are built on it, so both overwrite rc as
// well.
class CapNegotiation_ : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        saved_ = ScanctlModule().helpPath;
        // Has to come before BindSupportDll, because the library is looked for in the folder of
        // the help file.
        ScanctlModule().helpPath = plat::JoinPath(SCANCTL_BIN_DIR, "kvrtw32.chm");
        SelectedModelId = 0;
        SelectedDevice[0] = {};
        SelectedDevice[1] = {};
        SelectedDevice[1].modelId = 0xFFFF;
        // A failed binding ends the setup here. The test body is then skipped, but TearDown still
        // runs.
        ASSERT_EQ(BindSupportDll(), 1);
        const SupportModelRow* row = FindSupportModelRow(0);
        const ScannerTableEntry* entry = supportlib::CAP_GetScannerTablePtr(row->modelCode, nullptr);
        ASSERT_NE(entry, nullptr);
        // Copying the row, instead of pointing at it, lets a test change its gate fields without
        // touching the library's table; the next setup starts from an unchanged row again.
        std::memcpy(&CurrentModelRecord, entry, kScannerTableEntryCopySize);
        // The library keeps the current values and the source keeps its own record of what was
        // set, so both are reset; otherwise a set made in one test could show in the next.
        supportlib::CAP_ResetAll();
        ClearCapStore();
        CapNegotiation() = {};
        ModuleSettings() = {};
        WorkingParam = {};
        // Capabilities are negotiated in state 4. The strict-compliance test moves to state 5 to
        // see a reset refused.
        DsState = 4;
    }
    void TearDown() override {
        UnbindSupportDll();
        // Clears the entry table along with the binding, so that no pointer into the library is
        // left behind for the tests that follow.
        for (EntryProc& p : CapEntryPoints) p = nullptr;
        SelectedModelId = 0xFFFF;
        CurrentModelRecord = {};
        ClearCapStore();
        DsState = 3;
        ScanctlModule().helpPath = saved_;
    }

    // One DAT_CAPABILITY triplet; the condition code it left.
    TW_UINT16 Call(TW_UINT16 msg, TW_CAPABILITY& cap) {
        // Set to success first, so that an error code found after the call was written by this
        // call and not by an earlier one.
        DsStatus.ConditionCode = TWCC_SUCCESS;
        TripletRecord t{nullptr, DG_CONTROL, DAT_CAPABILITY, msg, &cap};
        rc = DatCapability(t);
        return DsStatus.ConditionCode;
    }
    // The current value the library answers for a ONEVALUE-form GETCURRENT.
    TW_UINT32 Current(TW_UINT16 id) {
        TW_CAPABILITY cap{id, TWON_DONTCARE16, nullptr};
        EXPECT_EQ(Call(MSG_GETCURRENT, cap), TWCC_SUCCESS) << id;
        // A call that succeeds without a container gives all ones, which the comparisons with real
        // values will not match.
        if (!cap.hContainer) return 0xFFFFFFFF;
        TW_ONEVALUE one;
        std::memcpy(&one, plat::GlobalLock(cap.hContainer), sizeof one);
        plat::GlobalUnlock(cap.hContainer);
        plat::GlobalFree(cap.hContainer);
        return one.Item;
    }
    // The container lives only for the duration of the call. A test that wants to see how the
    // handler changed it, or the capability record, builds its own.
    TW_UINT16 Set(TW_UINT16 id, const TW_ONEVALUE& value) {
        Container c(value);
        TW_CAPABILITY cap{id, TWON_ONEVALUE, c.get()};
        return Call(MSG_SET, cap);
    }

    // Return code of the latest call, to be checked before the next Call, Set or Current replaces
    // it.
    TW_UINT16 rc = 0;
    std::string saved_;
};

using CapNegotiationTest = CapNegotiation_;

TEST_F(CapNegotiationTest, PixelTypeThroughEveryMessage) {
    TW_CAPABILITY query{ICAP_PIXELTYPE, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(Call(MSG_QUERYSUPPORT, query), TWCC_SUCCESS);
    EXPECT_EQ(rc, TWRC_SUCCESS);
    ASSERT_NE(static_cast<void*>(query.hContainer), nullptr);
    // A container answered by the source belongs to the application, so the test frees it.
    plat::GlobalFree(query.hContainer);

    TW_CAPABILITY get{ICAP_PIXELTYPE, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(Call(MSG_GET, get), TWCC_SUCCESS);
    EXPECT_EQ(TW_UINT16{get.ConType}, TWON_ENUMERATION);
    plat::GlobalFree(get.hContainer);

    const TW_UINT32 initial = Current(ICAP_PIXELTYPE);
    TW_CAPABILITY def{ICAP_PIXELTYPE, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(Call(MSG_GETDEFAULT, def), TWCC_SUCCESS);
    plat::GlobalFree(def.hContainer);

    // A set that the library takes is remembered, under both pixel-type ids.
    const TW_UINT32 other = initial == TWPT_GRAY ? TWPT_BW : TWPT_GRAY;
    // The value sent is gray, or black and white if the library started at gray, so the read-back
    // below cannot pass on an unchanged value.
    EXPECT_EQ(Set(ICAP_PIXELTYPE, One(TWTY_UINT16, other)), TWCC_SUCCESS);
    EXPECT_EQ(rc, TWRC_SUCCESS);
    EXPECT_EQ(Current(ICAP_PIXELTYPE), other);
    // The store holds a mark that the application set the capability, not the pixel type itself,
    // so 1 is expected whichever type was sent.
    EXPECT_EQ(FindCapValue(ICAP_PIXELTYPE), 1u);
    EXPECT_EQ(FindCapValue(ICAP_JPEGPIXELTYPE), 1u);

    // MSG_RESET puts the default back and forgets the set.
    TW_CAPABILITY reset{ICAP_PIXELTYPE, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(Call(MSG_RESET, reset), TWCC_SUCCESS);
    // The reset may answer with a container or without one; both are accepted.
    if (reset.hContainer) plat::GlobalFree(reset.hContainer);
    EXPECT_EQ(Current(ICAP_PIXELTYPE), initial);
    EXPECT_EQ(FindCapValue(ICAP_PIXELTYPE), 0u);
}

TEST_F(CapNegotiationTest, RefusedSetsLeaveNothingBehind) {
    const TW_UINT32 pixel = Current(ICAP_PIXELTYPE);
    const TW_UINT32 xres = Current(ICAP_XRESOLUTION);
    TW_RANGE range{TWTY_UINT16, 0, 2, 1, 0, 0};
    Container rangeContainer(range);

    // The library answers a value it cannot take with TWRC_CHECKSTATUS and
    // keeps its current value; the source counts any answer but a failure as
    // a set of the application. A one value outside the list the library
    // offers is refused (TWRC_FAILURE, TWCC_BADVALUE). A failure leaves
    // nothing remembered.
    struct Case {
        const char* what;
        TW_UINT16 cap;
        TW_UINT16 conType;
        TW_HANDLE container;
        TW_UINT16 rc, cc;
        // What FindCapValue must give after the call. The string-typed resolution shows the
        // difference: it is answered with TWRC_CHECKSTATUS and marked 1, although the library's
        // resolution stays as it was.
        DWORD remembered;
    };
    // The table below stores bare handles, so these containers are declared ahead of it and live
    // until the loop is done.
    Container outsideList(One(TWTY_UINT16, 77));
    Container hugeResolution(One(TWTY_FIX32, Fix(7777)));
    Container wrongType(One(TWTY_STR32, 1));
    const Case cases[] = {
        {"no container", ICAP_PIXELTYPE, TWON_ONEVALUE, nullptr, TWRC_FAILURE, TWCC_BADVALUE, 0},
        {"wrong container for the feeder", CAP_FEEDERENABLED, TWON_RANGE, rangeContainer.get(), TWRC_FAILURE,
         TWCC_CAPBADOPERATION, 0},
        {"wrong container for the pixel type", ICAP_PIXELTYPE, TWON_RANGE, rangeContainer.get(), TWRC_FAILURE,
         TWCC_CAPBADOPERATION, 0},
        {"value outside the model's list", ICAP_PIXELTYPE, TWON_ONEVALUE, outsideList.get(), TWRC_FAILURE,
         TWCC_BADVALUE, 0},
        {"item of the wrong type", ICAP_XRESOLUTION, TWON_ONEVALUE, wrongType.get(), TWRC_CHECKSTATUS,
         TWCC_BADVALUE, 1},
        {"resolution outside the model's list", ICAP_XRESOLUTION, TWON_ONEVALUE, hugeResolution.get(),
         TWRC_FAILURE, TWCC_BADVALUE, 0},
    };
    for (const Case& c : cases) {
        // Cleared per row because ids repeat: the string-typed resolution leaves its mark at 1,
        // and the next row expects 0 for the same id.
        ClearCapStore();
        TW_CAPABILITY cap{c.cap, c.conType, c.container};
        EXPECT_EQ(Call(MSG_SET, cap), c.cc) << c.what;
        EXPECT_EQ(rc, c.rc) << c.what;
        EXPECT_EQ(FindCapValue(c.cap), c.remembered) << c.what;
    }
    // Read back after all rows, so a refused value that had reached the library in any of them
    // would show here.
    EXPECT_EQ(Current(ICAP_PIXELTYPE), pixel);
    EXPECT_EQ(Current(ICAP_XRESOLUTION), xres);
}

TEST_F(CapNegotiationTest, ResetAllRestoresTheDefaults) {
    const TW_UINT32 pixel = Current(ICAP_PIXELTYPE);
    const TW_UINT32 xres = Current(ICAP_XRESOLUTION);
    ASSERT_EQ(Set(ICAP_PIXELTYPE, One(TWTY_UINT16, pixel == TWPT_GRAY ? TWPT_BW : TWPT_GRAY)), TWCC_SUCCESS);
    // Picks 200 dpi, or 300 if the library already stands at 200, so the set is a real change.
    ASSERT_EQ(Set(ICAP_XRESOLUTION, One(TWTY_FIX32, Fix(xres == Fix(200) ? 300 : 200))), TWCC_SUCCESS);
    // Without a visible change beforehand, the comparison after the reset would prove nothing.
    ASSERT_NE(Current(ICAP_XRESOLUTION), xres);

    // MSG_RESETALL concerns no single capability, hence id 0.
    TW_CAPABILITY all{0, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(Call(MSG_RESETALL, all), TWCC_SUCCESS);
    EXPECT_EQ(rc, TWRC_SUCCESS);
    EXPECT_EQ(Current(ICAP_PIXELTYPE), pixel);
    EXPECT_EQ(Current(ICAP_XRESOLUTION), xres);
}

TEST_F(CapNegotiationTest, YResolutionFollowsXOnModelsThatTieThem) {
    // Bit 0 of ModelType is what ties the two resolutions together. It is set by hand, so the test
    // does not depend on the row the library supplies.
    CurrentModelRecord.ModelType |= 0x1;
    const TW_UINT32 xres = Current(ICAP_XRESOLUTION);
    const TW_UINT32 wanted = xres == Fix(200) ? Fix(300) : Fix(200);
    Container c(One(TWTY_FIX32, wanted));
    TW_CAPABILITY cap{ICAP_YRESOLUTION, TWON_ONEVALUE, c.get()};
    EXPECT_EQ(Call(MSG_SET, cap), TWCC_SUCCESS);
    EXPECT_EQ(TW_UINT16{cap.Cap}, ICAP_YRESOLUTION);  // restored for the application
    // The value sent under the Y id arrives at the X id, in the library and in the store: from 200
    // dpi it becomes 300, from anything else 200.
    EXPECT_EQ(Current(ICAP_XRESOLUTION), wanted);
    EXPECT_EQ(FindCapValue(ICAP_XRESOLUTION), 1u);
    for (const ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param})
        EXPECT_EQ(r->ResolutionMode, 0);
}

TEST_F(CapNegotiationTest, ModelGatesRefuseBeforeTheLibrary) {
    struct Case {
        const char* what;
        TW_UINT16 cap;
        TW_UINT16 msg;
        DWORD featureWord;  // the model's feature-flag word at 330
        TW_UINT16 cc;
    };
    const Case cases[] = {
        {"overscan without the model flag", 0x80F0, MSG_GET, 0, TWCC_CAPUNSUPPORTED},
        {"overscan asked for its value", 0x80F0, MSG_GET, 0x10000, TWCC_CAPBADOPERATION},
        {"pause scanning without the panel", 0x8106, MSG_GET, 0, TWCC_CAPUNSUPPORTED},
        {"pause state without the panel", 0x8107, MSG_GETCURRENT, 0, TWCC_CAPUNSUPPORTED},
        {"high-quality printing", 0x8109, MSG_GET, 0, TWCC_CAPUNSUPPORTED},
        {"multifeed paper length without the extra capability", 0x8115, MSG_GET, 0, TWCC_CAPUNSUPPORTED},
        {"panel disable without the extra capability", 0x8118, MSG_GET, 0, TWCC_CAPUNSUPPORTED},
        {"automatic rotation while the setting is off", ICAP_AUTOMATICROTATE, MSG_GET, 0, TWCC_CAPUNSUPPORTED},
    };
    for (const Case& c : cases) {
        // The two overscan rows show the order of the gates. With the word at 0 the capability is
        // unsupported; with 0x10000 it gets past that gate, and then the MSG_GET itself is refused
        // as a bad operation.
        CurrentModelRecord.CapabilityWord2 = c.featureWord;
        // Takes away the model's extra capabilities, which the rows for paper length and panel
        // disable rely on.
        CurrentModelRecord.ExtendedFunctions = nullptr;
        TW_CAPABILITY cap{c.cap, TWON_DONTCARE16, nullptr};
        EXPECT_EQ(Call(c.msg, cap), c.cc) << c.what;
        EXPECT_EQ(rc, TWRC_FAILURE) << c.what;
        EXPECT_EQ(static_cast<void*>(cap.hContainer), nullptr) << c.what;
    }

    // Deskew hangs on a field of its own instead of the feature word, so it is checked outside the
    // table.
    CurrentModelRecord.SizeDetectOptionA = 0;
    TW_CAPABILITY deskew{ICAP_AUTOMATICDESKEW, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(Call(MSG_GET, deskew), TWCC_CAPUNSUPPORTED);

    // Overscan is answered by the source alone: 1 and 4 ask for it.
    CurrentModelRecord.CapabilityWord2 = 0x10000;
    // The order matters: 4 raises the request, 2 has to take it back, and 1 raises it again, so
    // each pass changes the flag.
    for (TW_UINT32 value : {4u, 2u, 1u}) {
        EXPECT_EQ(Set(0x80F0, One(TWTY_UINT16, value)), TWCC_SUCCESS);
        EXPECT_EQ(rc, TWRC_SUCCESS);
        EXPECT_EQ(CapNegotiation().OverscanRequest, value == 2 ? 0 : 1) << value;
    }
}

TEST_F(CapNegotiationTest, FeederGatesFollowThePaperSources) {
    struct Case {
        const char* what;
        DWORD sourceFlags;
        TW_UINT32 value;
        TW_UINT32 afterwards;  // the application's container after the call
    };
    const Case cases[] = {
        {"feeder only: the feeder cannot be switched off", 0xE, 0, 0},
        {"flatbed only: TRUE is rewritten to FALSE", 0x1, 1, 0},
    };
    for (const Case& c : cases) {
        CurrentModelRecord.SourceFlags = c.sourceFlags;
        // Built here instead of through Set, because the container is read again after the call.
        Container container(One(TWTY_BOOL, c.value));
        TW_CAPABILITY cap{CAP_FEEDERENABLED, TWON_ONEVALUE, container.get()};
        EXPECT_EQ(Call(MSG_SET, cap), TWCC_BADVALUE) << c.what;
        EXPECT_EQ(rc, TWRC_FAILURE) << c.what;
        // In the flatbed row 1 goes in and 0 is read back, although the call still fails with
        // TWCC_BADVALUE.
        EXPECT_EQ(TW_UINT32{container.Read<TW_ONEVALUE>().Item}, c.afterwards) << c.what;
        EXPECT_EQ(FindCapValue(CAP_FEEDERENABLED), 0u) << c.what;
    }
}

TEST_F(CapNegotiationTest, WithoutALibraryOnlyDeviceOnlineAnswers) {
    // Undoes the binding made by SetUp. TearDown unbinds a second time, so UnbindSupportDll has to
    // bear a repeated call.
    UnbindSupportDll();
    for (EntryProc& p : CapEntryPoints) p = nullptr;

    TW_CAPABILITY online{CAP_DEVICEONLINE, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(Call(MSG_GET, online), TWCC_SUCCESS);
    EXPECT_EQ(rc, TWRC_SUCCESS);
    ASSERT_NE(static_cast<void*>(online.hContainer), nullptr);
    EXPECT_EQ(TW_UINT16{online.ConType}, TWON_ONEVALUE);
    TW_ONEVALUE value;
    std::memcpy(&value, plat::GlobalLock(online.hContainer), sizeof value);
    plat::GlobalUnlock(online.hContainer);
    plat::GlobalFree(online.hContainer);
    EXPECT_EQ(TW_UINT16{value.ItemType}, TWTY_BOOL);
    // With no library there is no device to ask, and the answer is a plain FALSE instead of an
    // error.
    EXPECT_EQ(TW_UINT32{value.Item}, 0u);

    // CAP_DEVICEONLINE is in this list too: its MSG_GET is answered without the library, but
    // MSG_GETCURRENT is refused like the rest.
    for (auto [cap, msg] : {std::pair{CAP_DEVICEONLINE, MSG_GETCURRENT}, std::pair{ICAP_PIXELTYPE, MSG_GET},
                            std::pair{CAP_FEEDERLOADED, MSG_GET}, std::pair{CAP_PAPERDETECTABLE, MSG_GET}}) {
        TW_CAPABILITY c{cap, TWON_DONTCARE16, nullptr};
        EXPECT_EQ(Call(msg, c), TWCC_SEQERROR) << cap;
        EXPECT_EQ(rc, TWRC_FAILURE);
    }

    // MSG_RESETALL succeeds whatever could be reset.
    TW_CAPABILITY all{0, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(Call(MSG_RESETALL, all), TWCC_SUCCESS);
    EXPECT_EQ(rc, TWRC_SUCCESS);
}

TEST_F(CapNegotiationTest, StrictComplianceRefusesAResetOutsideState4) {
    DsState = 5;
    TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(Call(MSG_RESET, cap), TWCC_SEQERROR);
    // SetUp left the level at zero, where the reset in state 5 is refused; at 0x6A the same call
    // goes through.
    CapNegotiation().ComplianceLevel = 0x6A;
    EXPECT_EQ(Call(MSG_RESET, cap), TWCC_SUCCESS);
    if (cap.hContainer) plat::GlobalFree(cap.hContainer);
}

// Works on the store alone, with neither fixture nor library, and so clears it at both ends
// itself.
TEST(CapStore, KnownIdsKeepTheirOwnFlags) {
    ClearCapStore();
    // The size is 150 straight after clearing: ClearCapStore drops the marks, not the known ids.
    EXPECT_EQ(CapStoreSize(), 150);
    EXPECT_EQ(SetCapValue(0x8010, 1), nullptr);  // not a known capability
    EXPECT_EQ(FindCapValue(0x8010), 0u);

    ASSERT_NE(SetCapValue(ICAP_JPEGPIXELTYPE, 1), nullptr);
    EXPECT_EQ(FindCapValue(ICAP_PIXELTYPE), 1u);

    // ICAP_PIXELTYPE and CAP_EXT_DUALSIDE share bucket 1.
    EXPECT_EQ(FindCapValue(0x8001), 0u);
    SetCapValue(0x8001, 1);
    // Taking back one mark must leave its neighbour in the bucket alone, so a lookup has to
    // compare the id and not just the bucket.
    SetCapValue(ICAP_PIXELTYPE, 0);
    EXPECT_EQ(FindCapValue(0x8001), 1u);
    EXPECT_EQ(FindCapValue(ICAP_PIXELTYPE), 0u);

    ClearCapStore();
    EXPECT_EQ(FindCapValue(0x8001), 0u);
}

}  // namespace
