// The capabilities with behaviour of their own, seen through DS_Entry by an
// application (and, where the settings GUI is meant, through the object's
// DAT_CAPABILITY handler with the GUI's call mode), against the scanctl
// double (ScanctlDouble.cpp: every id but 28 a duplex feeder with 50..600
// dpi, id 28 a flatbed with a feeder, 50..1200 dpi, feeder off by default;
// the device status and device memory records from its environment
// variables). The sets that prepare a case are checked to succeed.
#include "source/caps/tests/TwainBytes.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanEngine.h"

#include "source/caps/CapabilityContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using capstest::AppCap;
using capstest::Bytes;

// The scanner list file is written here in SetUp and removed in TearDown; the directory comes from
// the build.
const std::string kModuleDir = TWSOURCE_TEST_DIR;

// The two kinds of application differ in Id and product family. The flag for a version 2
// application is set in both.
TW_IDENTITY App(bool isis) {
    TW_IDENTITY a{};
    a.Id = isis ? 611 : 610;
    a.ProtocolMajor = 2;
    a.ProtocolMinor = 2;
    a.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    std::strcpy(a.Manufacturer, "Korvane Tests");
    std::strcpy(a.ProductFamily, isis ? "ISIS-Linker Tests" : "Tests");
    std::strcpy(a.ProductName, "Capability Classes");
    return a;
}

// A decoded answer: list items, a range as min, max, step, default, current;
// a frame as its four edges.
struct Reply {
    // Starts as a failure, so a Reply that was never filled reads as a refusal and not as a
    // success.
    TW_UINT16 rc = TWRC_FAILURE;
    TW_UINT16 cc = TWCC_SUCCESS;
    TW_UINT16 conType = 0, itemType = 0;
    std::vector<double> items;
    // Positions in the item list, not values, and filled in for an enumeration alone.
    uint32_t current = 0, deflt = 0;
    // For an enumeration this is the current item, otherwise the first one, which for a range is
    // its minimum. The checked access throws on a reply without items, so the test fails instead
    // of reading past the end.
    double Item() const { return conType == TWON_ENUMERATION ? items.at(current) : items.at(0); }
};

// Copies bytes instead of casting the pointer, because the packed records put four-byte items at
// offsets such as 2 or 6. A FIX32 of -0.5 is stored as whole -1 and fraction 32768, and the sum
// gives -0.5 again.
double ItemAt(TW_UINT16 type, const uint8_t* p) {
    switch (type) {
    case TWTY_INT16: { int16_t v; std::memcpy(&v, p, 2); return v; }
    case TWTY_UINT16:
    case TWTY_BOOL: { uint16_t v; std::memcpy(&v, p, 2); return v; }
    case TWTY_UINT8: return *p;
    case TWTY_INT32: { int32_t v; std::memcpy(&v, p, 4); return v; }
    case TWTY_UINT32: { uint32_t v; std::memcpy(&v, p, 4); return v; }
    case TWTY_FIX32: { TW_FIX32 f; std::memcpy(&f, p, 4); return f.Whole + f.Frac / 65536.0; }
    default: return 0;
    }
}

// Gives the distance between list items. The default of 4 covers the 32-bit integers and FIX32; a
// frame takes 16 bytes, four FIX32 edges.
size_t WidthOf(TW_UINT16 type) {
    switch (type) {
    case TWTY_INT8:
    case TWTY_UINT8: return 1;
    case TWTY_INT16:
    case TWTY_UINT16:
    case TWTY_BOOL: return 2;
    case TWTY_FRAME: return 16;
    default: return 4;
    }
}

// Expects packed little-endian records and needs the container type from the caller, since the
// bytes carry only the item type. Items are appended, so the Reply should come in empty.
void Decode(TW_UINT16 conType, const std::vector<uint8_t>& b, Reply& r) {
    r.conType = conType;
    // Too short for an item type: the reply keeps its container type and has no items.
    if (b.size() < 2) return;
    std::memcpy(&r.itemType, b.data(), 2);
    const bool frame = r.itemType == TWTY_FRAME;
    const TW_UINT16 scalar = frame ? TWTY_FIX32 : r.itemType;
    const size_t w = WidthOf(r.itemType);
    // One list entry becomes one number, or four for a frame, so the item count of a frame reply
    // is four times its entries.
    auto take = [&](size_t at) {
        if (frame)
            for (int i = 0; i < 4; ++i) r.items.push_back(ItemAt(scalar, b.data() + at + 4 * i));
        else
            r.items.push_back(ItemAt(scalar, b.data() + at));
    };
    uint32_t n = 0;
    switch (conType) {
    case TWON_ONEVALUE: take(2); break;
    case TWON_ARRAY:
        std::memcpy(&n, b.data() + 2, 4);
        // Items start behind the type (2 bytes) and the count (4 bytes). The third UINT16
        // therefore lies at 6 + 2 * 2 = 10.
        for (uint32_t i = 0; i < n; ++i) take(6 + i * w);
        break;
    case TWON_ENUMERATION:
        std::memcpy(&n, b.data() + 2, 4);
        std::memcpy(&r.current, b.data() + 6, 4);
        std::memcpy(&r.deflt, b.data() + 10, 4);
        // Count, current index and default index take 12 bytes behind the type, which puts the
        // first item at 14.
        for (uint32_t i = 0; i < n; ++i) take(14 + i * w);
        break;
    case TWON_RANGE:
        // A range stores its five fields four bytes apart whatever the item type, so the item
        // width plays no part here.
        for (int i = 0; i < 5; ++i) r.items.push_back(ItemAt(scalar, b.data() + 2 + 4 * i));
        break;
    default: break;
    }
}

std::vector<uint8_t> Fix(double v) {
    // The cast cuts towards zero, so half a unit is added away from zero to round. -0.5 becomes
    // -32768, or 0xFFFF8000, which is split into whole 0xFFFF and fraction 0x8000.
    const auto raw = static_cast<int32_t>(v * 65536.0 + (v < 0 ? -0.5 : 0.5));
    Bytes b;
    b.u16(static_cast<uint16_t>(raw >> 16)).u16(static_cast<uint16_t>(raw & 0xFFFF));
    return b;
}
std::vector<uint8_t> OneFix(double v) {
    std::vector<uint8_t> out = Bytes().u16(TWTY_FIX32);
    const auto f = Fix(v);
    out.insert(out.end(), f.begin(), f.end());
    return out;
}
// The type can be replaced by another one, but the items stay two bytes wide. An empty list gives
// a valid record with count 0, which some tests send to clear a setting.
std::vector<uint8_t> Array16(std::initializer_list<uint16_t> items, TW_UINT16 type = TWTY_UINT16) {
    Bytes b;
    b.u16(type).u32(static_cast<uint32_t>(items.size()));
    for (uint16_t v : items) b.u16(v);
    return b;
}
// Writes no count, so it fits the records of fixed length: five values make a range, four a frame.
std::vector<uint8_t> FixRecord(TW_UINT16 type, std::initializer_list<double> values) {
    std::vector<uint8_t> out = Bytes().u16(type);
    for (double v : values) {
        const auto f = Fix(v);
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

// Holds one source object at a time. Tests choose the path by what they check: Get and Send pass
// through the message handler with its follow-up rules, Direct asks the capability class alone,
// and Gui reads the internal capabilities.
class CapabilityClasses : public ::testing::Test {
protected:
    void SetUp() override {
        // Lists the model ids the tests open. The temporary stream is destroyed at the end of the
        // statement, which closes the file before a source is opened.
        std::ofstream(kModuleDir + "/vdScanner.id") << "2,Alpha\n12,Beta\n21,Gamma\n28,Delta\n36,Zeta\n64,Epsilon\n";
        // Environment variables outlive a test within the same process, so they are cleared before
        // and after each one.
        unsetenv("KORVANE_SCANCTL_DOUBLE_HWSTATUS");
        unsetenv("KORVANE_SCANCTL_DOUBLE_EEPROM");
    }
    void TearDown() override {
        // A failed assertion leaves the test body early with the source still open; it is closed
        // here while the scanner list still exists.
        if (ds) Close();
        std::remove((kModuleDir + "/vdScanner.id").c_str());
        unsetenv("KORVANE_SCANCTL_DOUBLE_HWSTATUS");
        unsetenv("KORVANE_SCANCTL_DOUBLE_EEPROM");
    }

    // Opens the source for a model through a data-source object the test
    // holds, so that the GUI's call mode and the stream tables can be reached.
    void Open(TW_UINT16 scannerId, bool isis = false) {
        TW_IDENTITY helper = App(false);
        // The model is chosen under an identity of its own, so this message does not come from the
        // application that opens the source afterwards.
        helper.Id = 699;
        tagTW_EXT_SCANNERINFO info{scannerId, 0, 0, 1};
        // Has to precede the creation and opening of the source, so that the opening finds the
        // chosen model.
        ASSERT_EQ(ds_entry(&helper, DG_CONTROL, DAT_EXT_SCANNERINFO_ID, MSG_SET, &info), TWRC_SUCCESS);
        app = App(isis);
        ds = std::make_unique<CTWAINDS_Vondra>(app);
        ASSERT_EQ(ds->Initialize(), 0);
        ASSERT_EQ(ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS) << Status();
    }
    void Close() {
        // A non-fatal check, so the object is released even when the close is refused.
        EXPECT_EQ(ds->DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
        ds.reset();
    }
    // Reaches the exported entry point. It is declared here and defined below the class, behind
    // the declaration of that function.
    static TW_UINT16 ds_entry(TW_IDENTITY* o, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data);
    TW_UINT16 Status() {
        TW_STATUS st{};
        ds->DS_Entry(&app, DG_CONTROL, DAT_STATUS, MSG_GET, &st);
        return st.ConditionCode;
    }

    // A get message of the application (mode 0) or the settings GUI (mode 1).
    Reply Get(TW_UINT16 capId, TW_UINT16 msg = MSG_GET, int mode = CALLMODE_APPLICATION) {
        // Leaves the choice of container to the source; the type it fills in is what Decode is
        // given.
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        Reply r;
        // The application's path runs through the entry point and reports its condition code by a
        // status message. The GUI's path calls the handler itself and reads the code from the
        // class, because no application message is involved.
        r.rc = mode == CALLMODE_APPLICATION ? ds->DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, msg, &cap)
                                            : static_cast<TW_UINT16>(ds->dat_capability(msg, &cap, mode));
        // A refused get has nothing to decode, so the items stay empty and Item() would throw.
        if (r.rc != TWRC_SUCCESS) {
            r.cc = mode == CALLMODE_APPLICATION ? Status() : static_cast<TW_UINT16>(CTWAINDS_Vondra::getConditionCode());
            return r;
        }
        Decode(cap.ConType, capstest::Take(cap.hContainer), r);
        return r;
    }
    // The settings GUI's view of an internal capability.
    Reply Gui(TW_UINT16 capId) {
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        Reply r;
        r.rc = static_cast<TW_UINT16>(ds->GetCapContainer(&cap));
        if (r.rc == TWRC_SUCCESS) Decode(cap.ConType, capstest::Take(cap.hContainer), r);
        else r.cc = static_cast<TW_UINT16>(CTWAINDS_Vondra::getConditionCode());
        return r;
    }
    Reply Send(TW_UINT16 capId, TW_UINT16 conType, const std::vector<uint8_t>& record,
               int mode = CALLMODE_APPLICATION) {
        AppCap a(capId, conType, record);
        Reply r;
        r.rc = mode == CALLMODE_APPLICATION ? ds->DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &a.cap)
                                            : static_cast<TW_UINT16>(ds->dat_capability(MSG_SET, &a.cap, mode));
        // Asks for the condition code on a check status too, since a value that was adjusted
        // carries one as well.
        r.cc = r.rc == TWRC_SUCCESS ? TWCC_SUCCESS
               : mode == CALLMODE_APPLICATION ? Status()
                                              : static_cast<TW_UINT16>(CTWAINDS_Vondra::getConditionCode());
        return r;
    }
    Reply SetOne(TW_UINT16 capId, TW_UINT16 type, uint32_t item, int mode = CALLMODE_APPLICATION) {
        return Send(capId, TWON_ONEVALUE, capstest::OneValue(type, item), mode);
    }
    // The class's own answer to a set, without the rules that follow it.
    Reply Direct(TW_UINT16 capId, TW_UINT16 conType, const std::vector<uint8_t>& record,
                 int mode = CALLMODE_APPLICATION) {
        // The lookup is made in the GUI's mode whatever mode the set uses, so an internal or
        // hidden capability is found too. If there is none, the reply is a failure with condition
        // code success, which no refusal case expects.
        CTWAINContainer* c = ds->findCapability(capId, true, CALLMODE_GUI);
        Reply r;
        if (!c) return r;
        AppCap a(capId, conType, record);
        r.rc = c->Set(&a.cap, &r.cc, mode);
        return r;
    }
    double Current(TW_UINT16 capId, int mode = CALLMODE_APPLICATION) {
        const Reply r = Get(capId, MSG_GETCURRENT, mode);
        // Reports the failed id and goes on; the -1 below then stands in for the missing value.
        EXPECT_EQ(r.rc, TWRC_SUCCESS) << std::hex << capId;
        return r.items.empty() ? -1 : r.items[0];
    }

    TW_IDENTITY app{}, src{};
    std::unique_ptr<CTWAINDS_Vondra> ds;
};

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);
TW_UINT16 CapabilityClasses::ds_entry(TW_IDENTITY* o, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    return DS_Entry(o, dg, dat, msg, data);
}

// Compares exactly, which holds for the integer codes it is used with; measured values are
// compared with a tolerance instead.
bool Has(const std::vector<double>& v, double x) { return std::find(v.begin(), v.end(), x) != v.end(); }

// ---- supported capabilities ----

TEST_F(CapabilityClasses, SupportedCapsLeaveOutAutofeedWhileTheFeederIsOffAndEveryIdAnswers) {
    // Model 12 covers the list with the feeder on, model 28 the list with it off and the change
    // when it is switched on.
    for (TW_UINT16 id : {12, 28}) {
        SCOPED_TRACE(id);
        Open(id);
        const bool feeder = Current(CAP_FEEDERENABLED) != 0;  // 12: on; 28: off at open
        const Reply list = Get(CAP_SUPPORTEDCAPS);
        ASSERT_EQ(list.rc, TWRC_SUCCESS);
        EXPECT_EQ(list.conType, TWON_ARRAY);
        // The capability has to be present exactly when the feeder is on, so the same line checks
        // both models.
        EXPECT_EQ(Has(list.items, CAP_AUTOFEED), feeder);
        EXPECT_TRUE(std::is_sorted(list.items.begin(), list.items.end()));
        // The default is the full list, filtered the same way.
        EXPECT_EQ(Get(CAP_SUPPORTEDCAPS, MSG_GETDEFAULT).items, list.items);
        // The source's own list (the settings GUI's) has CAP_AUTOFEED always.
        const auto& own = static_cast<CTWAINContainerInt*>(ds->m_InternalCapMap.at(INTERNAL_CAP_SUPPORTEDCAPS))->GetValueList();
        // Shows that the filter works on the answer and not on the stored list, which therefore
        // needs no repair when the feeder is switched on.
        EXPECT_NE(std::find(own.begin(), own.end(), TW_UINT32{CAP_AUTOFEED}), own.end());
        // Every reported id has a container the application can ask about.
        for (double d : list.items) {
            TW_CAPABILITY cap{static_cast<TW_UINT16>(d), TWON_DONTCARE16, nullptr};
            EXPECT_EQ(ds->DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT, &cap), TWRC_SUCCESS)
                << std::hex << d;
            if (cap.hContainer) capstest::Take(cap.hContainer);
        }
        if (!feeder) {
            // Switching the feeder on must bring the entry back at once, without the source being
            // opened again.
            EXPECT_EQ(SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1).rc, TWRC_SUCCESS);
            EXPECT_TRUE(Has(Get(CAP_SUPPORTEDCAPS).items, CAP_AUTOFEED));
        }
        Close();
    }
}

// The double does not know ICAP_SUPPORTEDEXTIMAGEINFO: without scanctl's
// default list the source answers nothing rather than a partial list.
TEST_F(CapabilityClasses, SupportedExtImageInfoNeedsTheDeviceList) {
    Open(12);
    const Reply r = Get(ICAP_SUPPORTEDEXTIMAGEINFO);
    EXPECT_EQ(r.rc, TWRC_FAILURE);
}

// ---- resolution, scaling and measured values ----

struct ResolutionCase {
    // One value sent to a freshly opened model: what is asked for, what is kept, and whether the
    // caller is told of a change.
    TW_UINT16 scannerId;
    double asked, stored;
    TW_UINT16 rc;
};

TEST_F(CapabilityClasses, ApplicationResolutionIsCutToAWholeDpiAndClampedToTheModelsRange) {
    const ResolutionCase cases[] = {
        {12, 300.7, 300, TWRC_SUCCESS}, {12, 20, 50, TWRC_CHECKSTATUS}, {12, 700, 600, TWRC_CHECKSTATUS},
        {28, 1100, 1100, TWRC_SUCCESS}, {28, 1300, 1200, TWRC_CHECKSTATUS},
    };
    // Cutting the fraction is not reported: 300.7 is kept as 300 with plain success. Clamping is:
    // 20 becomes 50 and 700 becomes 600, each with check status and a bad value. The larger model
    // takes 1100 as it is.
    for (const ResolutionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scannerId << " " << c.asked);
        Open(c.scannerId);
        const Reply direct = Direct(ICAP_XRESOLUTION, TWON_ONEVALUE, OneFix(c.asked));
        EXPECT_EQ(direct.rc, c.rc);
        EXPECT_EQ(direct.cc, c.rc == TWRC_SUCCESS ? TWCC_SUCCESS : TWCC_BADVALUE);
        EXPECT_EQ(Current(ICAP_XRESOLUTION), c.stored);
        Close();
    }
}

TEST_F(CapabilityClasses, ResolutionRangeSetSnapsTheCurrentValueToTheStep) {
    Open(12);
    // The steps run 100, 150 and so on up to 400. The current value 333 lies between 300 and 350
    // and is stored as 350, which is why the set answers check status; the default sent as 0 comes
    // back as 300.
    const Reply r = Direct(ICAP_XRESOLUTION, TWON_RANGE, FixRecord(TWTY_FIX32, {100, 400, 50, 0, 333}));
    EXPECT_EQ(r.rc, TWRC_CHECKSTATUS);
    const Reply range = Get(ICAP_XRESOLUTION);
    ASSERT_EQ(range.conType, TWON_RANGE);
    EXPECT_EQ(range.items, (std::vector<double>{100, 400, 50, 300, 350}));
    // A current value outside the minimum and maximum is refused.
    EXPECT_EQ(Direct(ICAP_XRESOLUTION, TWON_RANGE, FixRecord(TWTY_FIX32, {100, 200, 50, 0, 300})).rc, TWRC_FAILURE);
}

TEST_F(CapabilityClasses, GuiSeesAResolutionMaximumOf1200As600AndItsZeroEndsAnExpansion) {
    Open(28);
    // Puts the value above the GUI's limit first, so that the later zero has something to bring
    // back.
    Direct(ICAP_XRESOLUTION, TWON_ONEVALUE, OneFix(1200));
    EXPECT_EQ(Get(ICAP_XRESOLUTION, MSG_GET).items.at(1), 1200);
    EXPECT_EQ(Get(ICAP_XRESOLUTION, MSG_GET, CALLMODE_GUI).items.at(1), 600);
    // Zero is below the range, yet the GUI may send it: it is taken as a signal and leaves the
    // current resolution at 600.
    EXPECT_EQ(Direct(ICAP_XRESOLUTION, TWON_ONEVALUE, OneFix(0), CALLMODE_GUI).rc, TWRC_SUCCESS);
    EXPECT_EQ(Current(ICAP_XRESOLUTION), 600);
}

TEST_F(CapabilityClasses, ExpandedResolutionOffersOnly600Or1200AboveTheNormalRange) {
    Open(28);  // 50..1200 dpi
    // With the flag set, the part between 600 and 1200 is a gap: 1000 falls back to 600 and 1300
    // is clamped to 1200, while 400 lies in the normal range and passes unchanged.
    ds->m_ExpandResolution = true;
    const struct {
        double asked, stored;
        TW_UINT16 rc;
    } cases[] = {{1000, 600, TWRC_CHECKSTATUS}, {1200, 1200, TWRC_SUCCESS}, {1300, 1200, TWRC_CHECKSTATUS},
                 {400, 400, TWRC_SUCCESS}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(Direct(ICAP_XRESOLUTION, TWON_ONEVALUE, OneFix(c.asked)).rc, c.rc);
        EXPECT_EQ(Current(ICAP_XRESOLUTION), c.stored);
    }
}

TEST_F(CapabilityClasses, ScalingSetsBothResolutionsOfTheStream) {
    Open(12);
    // Scaling is measured against the model's 600 dpi: 0.5 gives 300 in both directions. Setting
    // the Y scaling to 0.25 next moves X as well, to 150.
    Send(ICAP_XSCALING, TWON_ONEVALUE, OneFix(0.5));
    EXPECT_EQ(Current(ICAP_XRESOLUTION), 300);
    EXPECT_EQ(Current(ICAP_YRESOLUTION), 300);
    Send(ICAP_YSCALING, TWON_ONEVALUE, OneFix(0.25));
    EXPECT_EQ(Current(ICAP_XRESOLUTION), 150);
    EXPECT_EQ(Current(ICAP_YSCALING), 0.25);
    const Reply range = Get(ICAP_XSCALING);
    ASSERT_EQ(range.conType, TWON_RANGE);
    // The lowest scaling follows from the lowest resolution, 50 / 600 or about 0.0833. FIX32 holds
    // that only to 1/65536, hence the tolerance.
    EXPECT_NEAR(range.items[0], 50.0 / 600, 1e-4);
    EXPECT_EQ(range.items[1], 1.0);
}

struct ValueCase {
    // One record sent to a capability, with the expected answer and the value read back
    // afterwards.
    TW_UINT16 capId;
    std::vector<uint8_t> record;
    TW_UINT16 rc, cc;
    double stored;  // ignored for a refusal
};

TEST_F(CapabilityClasses, RotationJpegQualityAndGammaApplyTheirOwnRules) {
    Open(12);
    const ValueCase cases[] = {
        {ICAP_ROTATION, OneFix(90), TWRC_SUCCESS, TWCC_SUCCESS, 90},
        {ICAP_ROTATION, OneFix(100), TWRC_CHECKSTATUS, TWCC_BADVALUE, 90},
        {ICAP_ROTATION, OneFix(-100), TWRC_CHECKSTATUS, TWCC_BADVALUE, -90},
        {ICAP_ROTATION, OneFix(135.5), TWRC_CHECKSTATUS, TWCC_BADVALUE, 180},
        {ICAP_ROTATION, OneFix(500), TWRC_CHECKSTATUS, TWCC_BADVALUE, 360},
        {ICAP_JPEGQUALITY, capstest::OneValue(TWTY_INT16, 0xFFFD), TWRC_SUCCESS, TWCC_SUCCESS, 90},
        {ICAP_JPEGQUALITY, capstest::OneValue(TWTY_INT16, 0xFFFE), TWRC_SUCCESS, TWCC_SUCCESS, 75},
        {ICAP_JPEGQUALITY, capstest::OneValue(TWTY_INT16, 0xFFFF), TWRC_SUCCESS, TWCC_SUCCESS, 50},
        {ICAP_JPEGQUALITY, capstest::OneValue(TWTY_INT16, 0xFFFC), TWRC_FAILURE, TWCC_BADVALUE, 0},
        {ICAP_JPEGQUALITY, capstest::OneValue(TWTY_INT16, 70), TWRC_SUCCESS, TWCC_SUCCESS, 70},
        {ICAP_GAMMA, OneFix(0.05), TWRC_CHECKSTATUS, TWCC_BADVALUE, 0.1},
        {ICAP_GAMMA, OneFix(12), TWRC_CHECKSTATUS, TWCC_BADVALUE, 10},
        {ICAP_GAMMA, OneFix(2.5), TWRC_SUCCESS, TWCC_SUCCESS, 2.5},
    };
    // Rotation goes to the nearest quarter turn within 360: 100 becomes 90, 135.5 lies just past
    // the middle and becomes 180, 500 becomes 360. The negative JPEG codes -3, -2 and -1 stand for
    // 90, 75 and 50, and -4 is refused.
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.capId << " case " << (&c - cases));
        const Reply r = Direct(c.capId, TWON_ONEVALUE, c.record);
        EXPECT_EQ(r.rc, c.rc);
        EXPECT_EQ(r.cc, c.cc);
        // A check status has stored an adjusted value, so it is read back like a success; only a
        // failure has nothing to compare.
        if (c.rc != TWRC_FAILURE) {
            EXPECT_NEAR(Current(c.capId), c.stored, 1e-4);
        }
    }
    // A rotation range keeps its step at 90.
    EXPECT_EQ(Direct(ICAP_ROTATION, TWON_RANGE, FixRecord(TWTY_FIX32, {-360, 360, 45, 0, 90})).rc, TWRC_CHECKSTATUS);
    // The range asked for a step of 45; it is answered with 90, which explains the check status
    // above.
    EXPECT_EQ(Get(ICAP_ROTATION).items.at(2), 90);
    // The GUI sees negative angles as 0..360.
    const Reply gui = Get(ICAP_ROTATION, MSG_GET, CALLMODE_GUI);
    EXPECT_EQ(gui.items.at(0), 0);
    EXPECT_EQ(gui.items.at(1), 360);
    // -90 is read back twice: the GUI gets 360 - 90 = 270, the application still gets -90. The
    // conversion touches the answer and leaves the stored value alone.
    Direct(ICAP_ROTATION, TWON_ONEVALUE, OneFix(-90));
    const Reply current = Get(ICAP_ROTATION, MSG_GETCURRENT, CALLMODE_GUI);
    EXPECT_EQ(current.conType, TWON_ONEVALUE);
    EXPECT_EQ(current.Item(), 270);
    EXPECT_EQ(Current(ICAP_ROTATION), -90);
}

struct LengthCase {
    // One unit with a length in inches and the same length in that unit.
    TW_UINT16 units;  // of the capability's unit capability
    double inches;    // stored length
    double expected;  // the application's answer in those units
};

TEST_F(CapabilityClasses, LengthsAreHeldIn1200thInchAndAnsweredInTheSelectedUnits) {
    Open(12);
    // Read before the loop, because the expected pixel values are computed from it: half an inch
    // is x / 2 pixels.
    const double x = Current(ICAP_XRESOLUTION);  // pixels use the stream's X resolution
    const LengthCase cases[] = {{TWUN_INCHES, 1.0, 1.0}, {TWUN_CENTIMETERS, 1.0, 2.54}, {TWUN_PIXELS, 0.5, 0.5 * x}};
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.units);
        // The patch-code offset set in inches, read in the unit.
        EXPECT_EQ(SetOne(ICAP_EXT_PATCHCODEOFFSETUNIT, TWTY_UINT16, TWUN_INCHES).rc, TWRC_SUCCESS);
        EXPECT_EQ(Send(ICAP_EXT_PATCHCODEOFFSET, TWON_ONEVALUE, OneFix(c.inches)).rc, TWRC_SUCCESS);
        // The unit changes after the length was set, so the answer shows a conversion on reading
        // and not a number handed back as it was sent.
        EXPECT_EQ(SetOne(ICAP_EXT_PATCHCODEOFFSETUNIT, TWTY_UINT16, c.units).rc, TWRC_SUCCESS);
        EXPECT_NEAR(Current(ICAP_EXT_PATCHCODEOFFSET), c.expected, 1e-3);
        // The page-edge filler's default of 61/1200 inch in the unit.
        EXPECT_EQ(SetOne(ICAP_EXT_PAGEEDGEFILLERSIZEUNIT, TWTY_UINT16, c.units).rc, TWRC_SUCCESS);
        const Reply filler = Get(ICAP_EXT_PAGEEDGEFILLERSIZE);
        ASSERT_EQ(filler.items.size(), 4u);
        // Dividing the expected answer by the inches gives units per inch. For centimetres that is
        // 2.54, so the filler reads 61 / 1200 * 2.54, about 0.129.
        EXPECT_NEAR(filler.items[0], 61.0 / 1200 * c.expected / c.inches, 1e-3);
    }
    EXPECT_EQ(SetOne(ICAP_EXT_PATCHCODEOFFSETUNIT, TWTY_UINT16, TWUN_INCHES).rc, TWRC_SUCCESS);
    // Negative offsets are refused, not clamped.
    EXPECT_EQ(Send(ICAP_EXT_PATCHCODEOFFSET, TWON_ONEVALUE, OneFix(-1)).cc, TWCC_BADVALUE);
    // The GUI's pixels are sixteenths.
    EXPECT_EQ(SetOne(ICAP_EXT_PAGEEDGEFILLERSIZEUNIT, TWTY_UINT16, TWUN_PIXELS).rc, TWRC_SUCCESS);
    // The same stored 61/1200 inch is x * 61 / 1200 pixels, shown to the GUI divided by 16.
    EXPECT_NEAR(Get(ICAP_EXT_PAGEEDGEFILLERSIZE, MSG_GET, CALLMODE_GUI).items.at(0), 61.0 / 1200 * x / 16, 1e-3);
}

TEST_F(CapabilityClasses, PageEdgeFillerJustAboveTheLargestSizeIsCutAndAProfileIsClamped) {
    Open(12);
    EXPECT_EQ(SetOne(ICAP_EXT_PAGEEDGEFILLERSIZEUNIT, TWTY_UINT16, TWUN_INCHES).rc, TWRC_SUCCESS);
    // 473.3/1200 inch becomes 473; -1 and 2 inches pass for the application.
    Bytes b;
    b.u16(TWTY_FIX32).u32(3);
    std::vector<uint8_t> record = b;
    // One value just above the limit, one below zero and one far above it (2 inches are 2400 units
    // against 473).
    for (double v : {473.3 / 1200, -1.0, 2.0}) {
        const auto f = Fix(v);
        record.insert(record.end(), f.begin(), f.end());
    }
    EXPECT_EQ(Direct(ICAP_EXT_PAGEEDGEFILLERSIZE, TWON_ARRAY, record).rc, TWRC_SUCCESS);
    Reply r = Get(ICAP_EXT_PAGEEDGEFILLERSIZE);
    EXPECT_NEAR(r.items[0], 473.0 / 1200, 1e-4);
    EXPECT_NEAR(r.items[1], -1.0, 1e-4);
    EXPECT_NEAR(r.items[2], 2.0, 1e-4);
    // The same record read as a profile is held to 0..473 units: -1 becomes 0 and 2 inches become
    // 473/1200.
    EXPECT_EQ(Direct(ICAP_EXT_PAGEEDGEFILLERSIZE, TWON_ARRAY, record, CALLMODE_PROFILE).rc, TWRC_SUCCESS);
    r = Get(ICAP_EXT_PAGEEDGEFILLERSIZE);
    EXPECT_NEAR(r.items[1], 0.0, 1e-4);
    EXPECT_NEAR(r.items[2], 473.0 / 1200, 1e-4);
}

TEST_F(CapabilityClasses, BarcodeAreaWithLeftBeyondRightByCaller) {
    Open(12);
    EXPECT_EQ(SetOne(ICAP_EXT_BARCODEAREAUNIT, TWTY_UINT16, TWUN_INCHES).rc, TWRC_SUCCESS);
    // The edges are left 3, top 1, right 2, bottom 4, so left lies beyond right.
    const auto frame = FixRecord(TWTY_FRAME, {3, 1, 2, 4});
    // The application is refused and the area stays at its zeros.
    EXPECT_EQ(Direct(ICAP_EXT_BARCODEAREA, TWON_ONEVALUE, frame).cc, TWCC_BADVALUE);
    EXPECT_EQ(Get(ICAP_EXT_BARCODEAREA, MSG_GETCURRENT).items, (std::vector<double>{0, 0, 0, 0}));
    // The GUI may store the edges as they stand.
    EXPECT_EQ(Direct(ICAP_EXT_BARCODEAREA, TWON_ONEVALUE, frame, CALLMODE_GUI).rc, TWRC_SUCCESS);
    EXPECT_EQ(Get(ICAP_EXT_BARCODEAREA, MSG_GETCURRENT).items, (std::vector<double>{3, 1, 2, 4}));
    // From a profile the left edge is reset to 0 and the other three are kept.
    EXPECT_EQ(Direct(ICAP_EXT_BARCODEAREA, TWON_ONEVALUE, frame, CALLMODE_PROFILE).rc, TWRC_SUCCESS);
    EXPECT_EQ(Get(ICAP_EXT_BARCODEAREA, MSG_GETCURRENT).items, (std::vector<double>{0, 1, 2, 4}));
    // In centimetres.
    EXPECT_EQ(SetOne(ICAP_EXT_BARCODEAREAUNIT, TWTY_UINT16, TWUN_CENTIMETERS).rc, TWRC_SUCCESS);
    EXPECT_NEAR(Get(ICAP_EXT_BARCODEAREA, MSG_GETCURRENT).items.at(3), 4 * 2.54, 1e-3);
}

TEST_F(CapabilityClasses, CustomResolutionNeverOffersMoreThan600) {
    Open(28);
    CTWAINContainer* custom = ds->m_InternalCapMap.at(0xC400);  // stream 3
    const Reply r = [&] {
        Reply out;
        // Asks the container itself, so no handler reports the container type and Decode has to be
        // told that it is a range.
        TW_HANDLE h = custom->GetContainer(MSG_GET, CALLMODE_GUI);
        Decode(TWON_RANGE, capstest::Take(h), out);
        return out;
    }();
    EXPECT_EQ(r.items.at(0), 50);
    // The model goes up to 1200 dpi, so this limit comes from the capability and not from the
    // device.
    EXPECT_LE(r.items.at(1), 600);
}

// ---- streams, cameras and pixel types ----

TEST_F(CapabilityClasses, CameraOrderDropsRepeatsAndUnknownIdsPerSide) {
    Open(12);
    // The second 1 is a repeat and 7 is no known id. Two entries remain, which is enough to store
    // the order, but the caller is told by check status.
    Reply r = Send(CAP_CAMERAORDER, TWON_ARRAY, Array16({1, 1, 0x8001, 7}));
    EXPECT_EQ(r.rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(r.cc, TWCC_BADVALUE);
    EXPECT_EQ(Get(CAP_CAMERAORDER).items, (std::vector<double>{1, 0x8001}));
    const int side = ds->getCurrentSide();
    EXPECT_EQ(ds->m_CameraOrderCount[side], 2);
    EXPECT_EQ(ds->m_CameraOrder[side][1], 0x8001);
    // Here nothing valid remains, so the set is refused and the previous order stays instead of
    // becoming empty.
    r = Send(CAP_CAMERAORDER, TWON_ARRAY, Array16({5}));
    EXPECT_EQ(r.cc, TWCC_BADVALUE);
    EXPECT_EQ(Get(CAP_CAMERAORDER).items, (std::vector<double>{1, 0x8001}));
    // Addressing the back side alone leaves the front's order.
    ds->setIndividualMode(INDIVIDUAL_BACK);
    Send(CAP_CAMERAORDER, TWON_ARRAY, Array16({2}));
    // Index 1 is the back side; its order now has one entry while the front keeps two.
    EXPECT_EQ(ds->m_CameraOrderCount[1], 1);
    EXPECT_EQ(ds->m_CameraOrder[1][0], 2);
    ds->setIndividualMode(INDIVIDUAL_FRONT);
    EXPECT_EQ(Get(CAP_CAMERAORDER).items, (std::vector<double>{1, 0x8001}));
    EXPECT_EQ(ds->m_CameraOrderCount[0], 2);
}

TEST_F(CapabilityClasses, CameraEnabledFlagsFollowTheirContainersPerStream) {
    Open(12);
    // One container per image stream: the flag table mirrors each.
    auto range = ds->m_CapMap.equal_range(CAP_CAMERAENABLED);
    std::vector<CTWAINContainerBool*> cameras;
    for (auto it = range.first; it != range.second; ++it)
        cameras.push_back(static_cast<CTWAINContainerBool*>(it->second));
    // Three capability sets, two sides and three pixel types give 18 streams.
    ASSERT_EQ(cameras.size(), 18u);
    CTWAINContainerBool* front = nullptr;
    CTWAINContainerBool* back = nullptr;
    for (auto* c : cameras) {
        // Stream numbers begin at 3, so stream 4 belongs to flag 1 and stream 8 to flag 5.
        if (c->GetStream() == 4) front = c;
        if (c->GetStream() == 8) back = c;
    }
    ASSERT_TRUE(front && back);
    front->SetCurrent(true);
    back->SetCurrent(false);
    EXPECT_EQ(ds->m_CameraEnabled[1], 1);
    EXPECT_EQ(ds->m_CameraEnabled[5], 0);
    // Exchanging two containers must carry the flag table along, or the table would still describe
    // the state before the swap.
    front->Swap(back);
    EXPECT_EQ(ds->m_CameraEnabled[1], 0);
    EXPECT_EQ(ds->m_CameraEnabled[5], 1);
}

TEST_F(CapabilityClasses, MultiImageSettingIsDerivedFromTheSidesCameras) {
    Open(12);
    const int side = ds->getCurrentSide();
    ds->m_MultiImageMode[side] = 2;
    auto cameras = [&](std::initializer_list<int> on) {
        // Clears the other side and sets too, so the answer can depend only on the cameras named
        // in the call.
        std::fill(std::begin(ds->m_CameraEnabled), std::end(ds->m_CameraEnabled), 0);
        for (int pixel : on) ds->m_CameraEnabled[side * 3 + pixel] = 1;
    };
    cameras({0, 2});
    // The three pairs of lines map the enabled cameras to the setting: bitonal with colour is 1,
    // bitonal with grey is 2, and all three together are 256.
    EXPECT_EQ(Current(ICAP_EXT_MULTIIMAGESETTING), 1);
    cameras({0, 1});
    EXPECT_EQ(Current(ICAP_EXT_MULTIIMAGESETTING), 2);
    cameras({0, 1, 2});
    EXPECT_EQ(Current(ICAP_EXT_MULTIIMAGESETTING), 256);
    ds->m_MultiImageMode[side] = 7;
    // In mode 7 the application is told 0, while the GUI gets the value 258 for the same state.
    EXPECT_EQ(Current(ICAP_EXT_MULTIIMAGESETTING), 0);
    EXPECT_EQ(Current(ICAP_EXT_MULTIIMAGESETTING, CALLMODE_GUI), 258);
    const Reply list = Get(ICAP_EXT_MULTIIMAGESETTING, MSG_GET, CALLMODE_GUI);
    EXPECT_EQ(list.Item(), 258);  // appended when not offered
    // These values can appear as an answer or internally but cannot be chosen: 256 was reported
    // above for three cameras and is refused here as a set.
    for (uint32_t refused : {256u, 257u}) EXPECT_EQ(SetOne(ICAP_EXT_MULTIIMAGESETTING, TWTY_UINT16, refused).cc, TWCC_BADVALUE);
    // Mode 7 is still set at this point, and the internal capability answers 0 for it; mode 1
    // below is answered as 1.
    EXPECT_EQ(Gui(INTERNAL_ICAP_MULTIIMAGESETTING).Item(), 0);
    ds->m_MultiImageMode[side] = 1;
    EXPECT_EQ(Gui(INTERNAL_ICAP_MULTIIMAGESETTING).Item(), 1);
}

TEST_F(CapabilityClasses, StreamNumberChoicesByMultiImageMode) {
    Open(12);
    const int side = ds->getCurrentSide();
    ds->m_MultiImageMode[side] = 7;
    // The number 3 is not available in mode 7.
    EXPECT_EQ(SetOne(INTERNAL_ICAP_STREAMNUMBER, TWTY_UINT32, 3, CALLMODE_GUI).cc, TWCC_BADVALUE);
    ds->m_MultiImageMode[side] = 0;
    // With multi-image output off, the numbers just outside the choices are refused at both ends.
    for (uint32_t n : {0u, 4u}) EXPECT_EQ(SetOne(INTERNAL_ICAP_STREAMNUMBER, TWTY_UINT32, n, CALLMODE_GUI).cc, TWCC_BADVALUE);
}

TEST_F(CapabilityClasses, PixelTypeListOfTheGuiAndBitDepthOfColour) {
    Open(12);
    // The sides get different lists, front 0 and 2, back 1 and 2, so the GUI's answer shows which
    // side it was taken from. The application gets the full list regardless.
    for (int side = 0; side < 2; ++side) {
        ds->m_ScanPixelTypeCount[side] = 2;
        ds->m_ScanPixelTypes[side][0] = side == 0 ? 0 : 1;
        ds->m_ScanPixelTypes[side][1] = 2;
    }
    ds->setIndividualMode(INDIVIDUAL_BACK);
    EXPECT_EQ(Get(ICAP_PIXELTYPE, MSG_GET, CALLMODE_GUI).items, (std::vector<double>{1, 2}));
    EXPECT_EQ(Get(ICAP_PIXELTYPE, MSG_GET).items, (std::vector<double>{0, 1, 2}));
    ds->setIndividualMode(INDIVIDUAL_FRONT);
    EXPECT_EQ(Get(ICAP_PIXELTYPE, MSG_GET, CALLMODE_GUI).items, (std::vector<double>{0, 2}));
    // Colour takes 8 or 24 whatever its list; 16 is refused.
    ds->setIndividualMode(INDIVIDUAL_BOTH);
    // The depth rule for colour depends on the current pixel type, so colour is selected before
    // the depths are tried.
    EXPECT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB).rc, TWRC_SUCCESS);
    EXPECT_EQ(Direct(ICAP_BITDEPTH, TWON_ONEVALUE, capstest::OneValue(TWTY_UINT16, 16)).cc, TWCC_BADVALUE);
    EXPECT_EQ(Direct(ICAP_BITDEPTH, TWON_ONEVALUE, capstest::OneValue(TWTY_UINT16, 8)).rc, TWRC_SUCCESS);
    EXPECT_EQ(Current(ICAP_BITDEPTH), 8);
}

// The settings GUI is not offered binary emphasis 4 beside a bit-depth
// reduction that cannot use it, whichever message it sends; an application
// sees the whole list.
TEST_F(CapabilityClasses, BinaryEmphasisListOfTheGuiFollowsTheBitDepthReduction) {
    Open(12);
    CTWAINContainerInt* emphasis = dynamic_cast<CTWAINContainerInt*>(ds->findCapability(ICAP_EXT_BINEMPHASIS, true, CALLMODE_GUI));
    ASSERT_NE(emphasis, nullptr);
    const std::vector<TW_UINT32> full = emphasis->GetValueList();
    // Without a 4 in the full list the rest of the test would prove nothing.
    ASSERT_NE(std::find(full.begin(), full.end(), 4u), full.end());
    std::vector<double> without4;
    for (TW_UINT32 v : full)
        if (v != 4) without4.push_back(v);
    CTWAINContainerInt* reduction = dynamic_cast<CTWAINContainerInt*>(ds->findCapability(ICAP_BITDEPTHREDUCTION, true, CALLMODE_GUI));
    ASSERT_NE(reduction, nullptr);
    for (const TW_UINT32 r : reduction->GetValueList()) {
        SCOPED_TRACE(r);
        // Sets the container directly, so no follow-up rule can change the emphasis between two
        // rounds.
        ASSERT_TRUE(reduction->SetCurrent(r));
        // The reductions beside which the choice 4 stays on offer: 0, 4 and 0x8002.
        const bool keeps4 = r == 0 || r == 4 || r == 0x8002;
        // The class's own answer to each message (before the message
        // handler shapes it for the message).
        for (const TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT}) {
            SCOPED_TRACE(msg);
            TW_HANDLE h = emphasis->GetContainer(msg, CALLMODE_GUI);
            ASSERT_NE(h, nullptr);
            Reply gui;
            // When 4 has to go, the class answers with the shortened enumeration even to a request
            // for the current or default value. The bytes do not name their container, so the type
            // must be worked out here before decoding.
            const TW_UINT16 conType = keeps4 ? (msg == MSG_GET ? TWON_ENUMERATION : TWON_ONEVALUE) : TWON_ENUMERATION;
            Decode(conType, capstest::Take(h), gui);
            if (!keeps4) {
                EXPECT_EQ(gui.items, without4);
            } else if (msg == MSG_GET) {
                EXPECT_TRUE(Has(gui.items, 4));
            }
        }
        EXPECT_TRUE(Has(Get(ICAP_EXT_BINEMPHASIS).items, 4));
    }
}

// ---- paper sizes and cropping ----

struct CropCase {
    // A model, the cropping choice expected from the settings below, and the choices it offers.
    TW_UINT16 scannerId;
    uint32_t choice;
    std::vector<double> offered;
};

TEST_F(CapabilityClasses, CroppingChoiceAndOfferedListsByModel) {
    // Feeder, ABD off, deskew off, overscan 4, background 16.
    const CropCase cases[] = {
        {2, 6, {0, 2, 3, 4, 6, 7, 8, 10}},
        {21, 5, {0, 2, 4, 5, 7, 9}},
        {64, 6, {0, 1, 4}},
    };
    for (const CropCase& c : cases) {
        SCOPED_TRACE(c.scannerId);
        Open(c.scannerId);
        // The cropping choice is worked out from these five settings, so each is pinned and the
        // models differ only in what they offer.
        EXPECT_EQ(SetOne(ICAP_AUTOMATICBORDERDETECTION, TWTY_BOOL, 0).rc, TWRC_SUCCESS);
        EXPECT_EQ(SetOne(ICAP_AUTOMATICDESKEW, TWTY_BOOL, 0).rc, TWRC_SUCCESS);
        EXPECT_EQ(SetOne(ICAP_UNDEFINEDIMAGESIZE, TWTY_BOOL, 0).rc, TWRC_SUCCESS);
        EXPECT_EQ(SetOne(ICAP_OVERSCAN, TWTY_UINT16, 4).rc, TWRC_SUCCESS);
        EXPECT_EQ(SetOne(ICAP_EXT_BACKGROUNDCOLOR, TWTY_UINT16, 16).rc, TWRC_SUCCESS);
        const Reply r = Gui(INTERNAL_ICAP_CROPPING);
        ASSERT_EQ(r.rc, TWRC_SUCCESS);
        EXPECT_EQ(r.items, c.offered);
        // Model 64 does not offer the choice 6 that the settings lead to, so there is no current
        // item to compare and its list alone is checked.
        if (std::find(c.offered.begin(), c.offered.end(), c.choice) != c.offered.end()) {
            EXPECT_EQ(r.Item(), c.choice);
        }
        const Reply mode = Gui(INTERNAL_ICAP_CROPPINGMODE);
        EXPECT_EQ(mode.Item(), c.scannerId == 64 ? 0 : 3);  // 64 offers 0, 1, 2 only
        Close();
    }
}

TEST_F(CapabilityClasses, FlatbedWithoutSensingOffersItsOwnChoices) {
    Open(28);  // feeder off at open, no automatic sense medium
    const Reply crop = Gui(INTERNAL_ICAP_CROPPING);
    // With the feeder off each list shrinks to a single entry, so nothing is left for the user to
    // choose.
    EXPECT_EQ(crop.items, (std::vector<double>{1}));
    EXPECT_EQ(Gui(INTERNAL_ICAP_CROPPINGMODE).items, (std::vector<double>{1}));
    EXPECT_EQ(Gui(INTERNAL_ICAP_CROPPINGBGCOLOR).items, (std::vector<double>{0}));
}

TEST_F(CapabilityClasses, SettingACroppingChoiceWritesItsCombination) {
    Open(2);
    EXPECT_EQ(SetOne(ICAP_AUTOMATICBORDERDETECTION, TWTY_BOOL, 0).rc, TWRC_SUCCESS);
    // One choice stands for five settings. Choice 3 writes background 32 and turns border
    // detection, undefined size, deskew and overscan off; reading it back derives 3 from those
    // values.
    EXPECT_EQ(SetOne(INTERNAL_ICAP_CROPPING, TWTY_UINT16, 3, CALLMODE_GUI).rc, TWRC_SUCCESS);
    EXPECT_EQ(Current(ICAP_EXT_BACKGROUNDCOLOR), 32);
    EXPECT_EQ(Current(ICAP_AUTOMATICBORDERDETECTION), 0);
    EXPECT_EQ(Current(ICAP_UNDEFINEDIMAGESIZE), 0);
    EXPECT_EQ(Current(ICAP_AUTOMATICDESKEW), 0);
    EXPECT_EQ(Current(ICAP_OVERSCAN), 0);
    EXPECT_EQ(Gui(INTERNAL_ICAP_CROPPING).Item(), 3);
    EXPECT_EQ(Gui(INTERNAL_ICAP_CROPPINGBGCOLOR).items, (std::vector<double>{1, 2}));
    // The background choice writes 16 or 32.
    EXPECT_EQ(SetOne(INTERNAL_ICAP_CROPPINGBGCOLOR, TWTY_UINT16, 1, CALLMODE_GUI).rc, TWRC_SUCCESS);
    EXPECT_EQ(Current(ICAP_EXT_BACKGROUNDCOLOR), 16);
    // 150 sets only automatic border detection.
    EXPECT_EQ(SetOne(INTERNAL_ICAP_CROPPING, TWTY_UINT16, 150, CALLMODE_GUI).rc, TWRC_SUCCESS);
    EXPECT_EQ(Current(ICAP_AUTOMATICBORDERDETECTION), 1);
    EXPECT_EQ(Current(ICAP_EXT_BACKGROUNDCOLOR), 16);
    // With border detection on, the derived choice is 0, although 150 was what was set.
    EXPECT_EQ(Gui(INTERNAL_ICAP_CROPPING).Item(), 0);
}

TEST_F(CapabilityClasses, GuiSizeListHidesTheMaximumSizeAndAppendingFollowsTheDeviceSizes) {
    Open(12);
    auto* sizes = static_cast<CTWAINContainerInt*>(ds->findCapability(ICAP_SUPPORTEDSIZES, true, CALLMODE_GUI));
    ASSERT_TRUE(sizes);
    // Both codes go into the list by hand, so the test does not depend on which sizes the model
    // reports.
    sizes->AddItem(TWSS_MAXSIZE, false);
    sizes->AddItem(TWSS_USLETTER, false);
    EXPECT_TRUE(Has(Get(ICAP_SUPPORTEDSIZES).items, TWSS_MAXSIZE));
    const Reply gui = Get(ICAP_SUPPORTEDSIZES, MSG_GET, CALLMODE_GUI);
    EXPECT_FALSE(Has(gui.items, TWSS_MAXSIZE));
    EXPECT_TRUE(Has(gui.items, TWSS_USLETTER));
    // After an enumeration set, only codes of the new list are appended.
    Bytes e;
    // One item with current and default index 0; the size code follows as two bytes, low byte
    // first.
    e.u16(TWTY_UINT16).u32(1).u32(0).u32(0);
    std::vector<uint8_t> one = e;
    one.push_back(TWSS_USLETTER & 0xFF);
    one.push_back(0);
    Direct(ICAP_SUPPORTEDSIZES, TWON_ENUMERATION, one);
    // The maximum size is not part of the enumeration just set, so appending it has to leave the
    // list alone.
    sizes->AppendCurrent(TWSS_MAXSIZE);
    EXPECT_FALSE(Has(Get(ICAP_SUPPORTEDSIZES).items, TWSS_MAXSIZE));
}

// ---- feeder, device state, double feed and profiles ----

TEST_F(CapabilityClasses, FeederLoadedAnswersFromTheDeviceStatus) {
    Open(28);  // feeder off
    // Without an active feeder the question itself is unsupported, which differs from the answer
    // "not loaded" further down.
    EXPECT_EQ(Get(CAP_FEEDERLOADED).cc, TWCC_CAPUNSUPPORTED);
    EXPECT_EQ(SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1).rc, TWRC_SUCCESS);
    EXPECT_EQ(Current(CAP_FEEDERLOADED), 1);
    setenv("KORVANE_SCANCTL_DOUBLE_HWSTATUS", "128,0", 1);  // no paper in the feeder
    const Reply r = Get(CAP_FEEDERLOADED);
    // An empty feeder is a valid answer of 0, not a failed read. As a side effect the read leaves
    // the error record in the engine, checked in both status structures.
    EXPECT_EQ(r.Item(), 0);
    EXPECT_EQ(ds->getScanEngine()->extStatus.ErrorCode, 3);
    EXPECT_EQ(ds->getScanEngine()->extStatus.AddInfo, 0x0380);
    EXPECT_EQ(ds->getScanEngine()->extStatus2.AddInfo, 0x0380);
}

TEST_F(CapabilityClasses, PanelButtonIsReportedOnceUntilReleased) {
    Open(12);
    // The mask enables button 1; the second number of the simulated status is the button that is
    // held down.
    EXPECT_EQ(SetOne(CAP_EXT_OPERATIONPANELENABLED, TWTY_UINT16, 1).rc, TWRC_SUCCESS);
    setenv("KORVANE_SCANCTL_DOUBLE_HWSTATUS", "0,1", 1);
    // The press is reported by the first read and held back from the next, although the button is
    // still down. Only a read that sees it released makes the next press count again.
    EXPECT_EQ(Current(CAP_EXT_OPERATIONPANELSTATUS), 1);
    EXPECT_EQ(Current(CAP_EXT_OPERATIONPANELSTATUS), 0);
    setenv("KORVANE_SCANCTL_DOUBLE_HWSTATUS", "0,0", 1);
    EXPECT_EQ(Current(CAP_EXT_OPERATIONPANELSTATUS), 0);
    setenv("KORVANE_SCANCTL_DOUBLE_HWSTATUS", "0,1", 1);
    EXPECT_EQ(Current(CAP_EXT_OPERATIONPANELSTATUS), 1);
    // A button the mask does not enable is not reported.
    setenv("KORVANE_SCANCTL_DOUBLE_HWSTATUS", "0,4", 1);
    EXPECT_EQ(Current(CAP_EXT_OPERATIONPANELSTATUS), 0);
    EXPECT_EQ(Current(CAP_EXT_OPERATIONPANELSTATUS), 0);
}

// A status the device does not answer: after a device error in this job,
// while the application transfers, the panel reads as pressed once; in any
// other case the read fails.
TEST_F(CapabilityClasses, PanelStatusAfterADeviceErrorWhileScanning) {
    Open(12);
    EXPECT_EQ(SetOne(CAP_EXT_OPERATIONPANELENABLED, TWTY_UINT16, 1).rc, TWRC_SUCCESS);
    setenv("KORVANE_SCANCTL_DOUBLE_FAIL", "HWSTATUS", 1);
    // Undoes the simulated failure and the error flag even when the test ends early. It is
    // destroyed before TearDown runs, so the source is closed with the status answering again.
    struct Restore {
        ~Restore() {
            unsetenv("KORVANE_SCANCTL_DOUBLE_FAIL");
            SetDeviceErrorFlag(false);
        }
    } restore;
    SetDeviceErrorFlag(false);
    ds->m_State = DS_STATE_XFER_READY;
    // First case: the source is ready to transfer but no device error was noted, so the read
    // fails.
    EXPECT_EQ(Get(CAP_EXT_OPERATIONPANELSTATUS, MSG_GETCURRENT).cc, TWCC_BUMMER);
    SetDeviceErrorFlag(true);
    // With the error noted, the unanswered status counts as one press, and the next read gives 0
    // as for a real button.
    EXPECT_EQ(Current(CAP_EXT_OPERATIONPANELSTATUS), 1);
    EXPECT_EQ(Current(CAP_EXT_OPERATIONPANELSTATUS), 0);
    ds->m_State = DS_STATE_OPEN;
    // The error flag is still set here, so the open state alone makes the read fail.
    EXPECT_EQ(Get(CAP_EXT_OPERATIONPANELSTATUS, MSG_GETCURRENT).cc, TWCC_BUMMER);
}

TEST_F(CapabilityClasses, PauseOutsideAScanIsASequenceError) {
    Open(12);
    EXPECT_EQ(SetOne(CAP_EXT_PAUSESCANNING, TWTY_BOOL, 1).cc, TWCC_SEQERROR);
}

TEST_F(CapabilityClasses, ManualFeedModeFromTheDeviceMemoryForIsis) {
    Open(12, true);
    EXPECT_EQ(Get(CAP_EXT_MANUALFEEDERENABLED).Item(), 0);
    setenv("KORVANE_SCANCTL_DOUBLE_EEPROM", "1", 1);
    // The value changes without the source being opened again, so the device memory is consulted
    // on each get.
    EXPECT_EQ(Get(CAP_EXT_MANUALFEEDERENABLED).Item(), 1);
}

TEST_F(CapabilityClasses, DoubleFeedDetectionMapsOntoTheDriversMode) {
    Open(12);
    struct Case {
        // The types the application sends, the answer, the driver's mode that results, and the
        // types read back.
        std::vector<uint8_t> array;
        TW_UINT16 rc;
        double mode;
        std::vector<double> answer;
    };
    const Case cases[] = {
        {Array16({0, 1}), TWRC_SUCCESS, 4, {0, 1}},
        {Array16({1}), TWRC_SUCCESS, 3, {1}},
        {Array16({0, 5}), TWRC_CHECKSTATUS, 2, {0}},
        {Array16({2}), TWRC_FAILURE, 2, {0}},
        {Array16({}), TWRC_SUCCESS, 0, {}},
    };
    // The rows build on each other, since the source stays open. {0, 5} drops the unknown 5 and
    // gives mode 2; {2} is refused, so the next row still reads mode 2 and {0}. An empty array
    // turns detection off with mode 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        EXPECT_EQ(Direct(CAP_DOUBLEFEEDDETECTION, TWON_ARRAY, c.array).rc, c.rc);
        EXPECT_EQ(Current(CAP_EXT_DOUBLEFEEDCONTROL), c.mode);
        EXPECT_EQ(Get(CAP_DOUBLEFEEDDETECTION).items, c.answer);
    }
    // Mode 1 is what the device memory holds: ultrasonic and length (0x18).
    setenv("KORVANE_SCANCTL_DOUBLE_EEPROM", "24", 1);
    // Mode 1 names no types itself, so the types read back come from the device memory value set
    // just before.
    EXPECT_EQ(SetOne(CAP_EXT_DOUBLEFEEDCONTROL, TWTY_UINT16, 1).rc, TWRC_SUCCESS);
    EXPECT_EQ(Get(CAP_DOUBLEFEEDDETECTION).items, (std::vector<double>{0, 1}));
}

TEST_F(CapabilityClasses, DoubleFeedResponseMapsOntoTheDriversAction) {
    Open(12, true);  // offers the actions 0 and 2: stop and wait is refused
    EXPECT_EQ(Direct(CAP_DOUBLEFEEDDETECTIONRESPONSE, TWON_ARRAY, Array16({1})).cc, TWCC_BADVALUE);
    Close();
    Open(36, true);  // offers 0, 1, 2
    // The same request that model 12 refuses succeeds here, because the answer depends on the
    // actions the model offers.
    EXPECT_EQ(Direct(CAP_DOUBLEFEEDDETECTIONRESPONSE, TWON_ARRAY, Array16({1})).rc, TWRC_SUCCESS);
    EXPECT_EQ(Current(CAP_EXT_DOUBLEFEEDACTION), 1);
    EXPECT_EQ(Get(CAP_DOUBLEFEEDDETECTIONRESPONSE).items, (std::vector<double>{1}));
    // The driver has a single action, so the first response, 0, is taken and check status reports
    // that the second was left out.
    EXPECT_EQ(Direct(CAP_DOUBLEFEEDDETECTIONRESPONSE, TWON_ARRAY, Array16({0, 1})).rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(Current(CAP_EXT_DOUBLEFEEDACTION), 0);
    // Unlike the detection list, an empty response list is refused: there is no action that means
    // none.
    EXPECT_EQ(Direct(CAP_DOUBLEFEEDDETECTIONRESPONSE, TWON_ARRAY, Array16({})).cc, TWCC_BADVALUE);
}

TEST_F(CapabilityClasses, ComputedGuiSwitches) {
    Open(12);
    // The pixel type is fixed first, so the switches below are computed for a known state.
    EXPECT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY).rc, TWRC_SUCCESS);
    EXPECT_EQ(Gui(INTERNAL_ICAP_PRESETENABLED).Item(), 1);
    EXPECT_EQ(Gui(INTERNAL_ICAP_CARRIERSHEETENABLED).Item(), 0);
    EXPECT_EQ(Gui(INTERNAL_ICAP_MULTIFEED_MODECHANGE_ENABLED).Item(), 0);
    // Checks only that the switch can be read, not which value it has.
    EXPECT_EQ(Gui(INTERNAL_ICAP_FRAMESENABLED).rc, TWRC_SUCCESS);
}

TEST_F(CapabilityClasses, AliasSetsTheStandardControlAndKeepsTheModes) {
    Open(12);
    // Setting through the alias must not leave the multi-image or individual mode changed, so both
    // are noted first.
    const int multi = ds->m_MultiImageMode[0];
    const int individual = ds->m_IndividualMode;
    Send(ICAP_EXT_BRIGHTNESS, TWON_ONEVALUE, OneFix(40));
    EXPECT_EQ(Current(ICAP_BRIGHTNESS), 40);
    EXPECT_EQ(Current(ICAP_EXT_BRIGHTNESS), 40);
    EXPECT_EQ(ds->m_MultiImageMode[0], multi);
    EXPECT_EQ(ds->m_IndividualMode, individual);
}

TEST_F(CapabilityClasses, ThresholdAliasReportsTheBitonalStreamOfAMultiImageSide) {
    Open(12);
    ds->setIndividualMode(INDIVIDUAL_FRONT);
    // Stored before multi-image output and colour are switched on, so the value 100 sits with the
    // bitonal stream.
    Send(ICAP_THRESHOLD, TWON_ONEVALUE, OneFix(100));
    ds->m_MultiImageMode[0] = 2;
    ds->setColorMode(COLOR_MODE_RGB);
    // The current colour mode is RGB, yet the alias answers with the bitonal stream's 100. The
    // line after it checks that the lookup has not left the colour mode changed.
    EXPECT_EQ(Current(ICAP_EXT_THRESHOLD), 100);
    EXPECT_EQ(ds->m_ColorMode[0], COLOR_MODE_RGB);
}

TEST_F(CapabilityClasses, AssistedScanNeedsSingleImagesWithoutSrgbAndACropForTheA059Mode) {
    Open(12);
    EXPECT_EQ(Get(CAP_EXT_CHECKASSISTSCAN).Item(), 1);
    EXPECT_EQ(SetOne(ICAP_EXT_A059, TWTY_UINT16, 1).rc, TWRC_SUCCESS);
    EXPECT_EQ(Get(CAP_EXT_CHECKASSISTSCAN).Item(), 0);  // automatic border detection: cropping choice 0
    // Takes the first obstacle away again, so the 0 below can come only from the multi-image mode.
    // The back side alone is enough to cause it.
    EXPECT_EQ(SetOne(ICAP_EXT_A059, TWTY_UINT16, 0).rc, TWRC_SUCCESS);
    ds->m_MultiImageMode[1] = 1;
    EXPECT_EQ(Get(CAP_EXT_CHECKASSISTSCAN).Item(), 0);
}

TEST_F(CapabilityClasses, IsisVersionIsKeptAtOffsetFour) {
    Open(12, true);
    // The ISIS layer's record keeps its value at byte offset 4.
    EXPECT_EQ(Send(CAP_EXT_ISISVERINFO, TWON_ONEVALUE, Bytes().u16(TWTY_UINT32).u16(0).u32(0x00050001)).rc,
              TWRC_SUCCESS);
    // A record too short for it is refused.
    EXPECT_EQ(SetOne(CAP_EXT_ISISVERINFO, TWTY_UINT32, 7).cc, TWCC_BADVALUE);
    // Read as raw bytes: Decode would take the value from offset 2, but here it lies at 4.
    TW_CAPABILITY cap{CAP_EXT_ISISVERINFO, TWON_DONTCARE16, nullptr};
    ASSERT_EQ(ds->DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_SUCCESS);
    const std::vector<uint8_t> b = capstest::Take(cap.hContainer);
    // Covers the reads below, which go up to byte 7.
    ASSERT_GE(b.size(), 8u);
    // The answer carries 0xFFFF in the place of the item type, not the UINT32 type that was sent.
    EXPECT_EQ(b[0] | b[1] << 8, 0xFFFF);
    uint32_t v = 0;
    std::memcpy(&v, b.data() + 4, 4);
    EXPECT_EQ(v, 0x00050001u);
}

TEST_F(CapabilityClasses, ProfileIdNotListedIsRefused) {
    Open(12);
    EXPECT_EQ(SetOne(CAP_EXT_SETTINGFILES, TWTY_UINT32, 5).cc, TWCC_BADVALUE);
    // The refused id leaves the current profile at 0.
    EXPECT_EQ(Current(CAP_EXT_SETTINGFILES, CALLMODE_GUI), 0);
}

TEST_F(CapabilityClasses, EmptyPatternFileNameAndGammaTableClearThem) {
    Open(12);
    Bytes name;
    name.u16(TWTY_STR255).str("", 256);
    EXPECT_EQ(Direct(ICAP_EXT_CUSTGAMMAFILE, TWON_ONEVALUE, name).rc, TWRC_SUCCESS);
    // A count of 0 is a valid table and clears the stored one. A single value is no table at all
    // and is refused as a bad operation, not as a bad value.
    EXPECT_EQ(Direct(ICAP_EXT_CUSTGAMMA, TWON_ARRAY, Bytes().u16(TWTY_UINT8).u32(0)).rc, TWRC_SUCCESS);
    EXPECT_EQ(Direct(ICAP_EXT_CUSTGAMMA, TWON_ONEVALUE, capstest::OneValue(TWTY_UINT8, 1)).cc,
              TWCC_CAPBADOPERATION);
}

}  // namespace
