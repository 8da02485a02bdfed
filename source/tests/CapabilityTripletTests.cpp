// DAT_CAPABILITY triplets of an opened source against the scanctl double
// (see ScanctlDouble.cpp: every id but 28 a duplex feeder with 50..600 dpi,
// ICAP_UNITS {0..5} current 0): a value set once reaching every stream that
// shares it, MSG_RESET and MSG_RESETALL restoring them all; the settings
// GUI's configuration file read at open; and the sets the source refuses,
// which leave the stored value as it was.
#include "source/caps/tests/TwainBytes.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanEngine.h"
#include "gui/twsourcegui/TwsourceGui.h"

#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerHelpers.h"

#include "platform/base/Paths.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/ui/MessageBox.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

using capstest::AppCap;
using capstest::Bytes;

const std::string kModuleDir = TWSOURCE_TEST_DIR;

TW_IDENTITY App(bool isis) {
    TW_IDENTITY a{};
    a.Id = isis ? 511 : 510;
    a.ProtocolMajor = 2;
    a.ProtocolMinor = 2;
    a.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    std::strcpy(a.Manufacturer, "Korvane Tests");
    std::strcpy(a.ProductFamily, isis ? "ISIS-Linker Tests" : "Tests");
    std::strcpy(a.ProductName, "Capability Triplets");
    return a;
}

// A TW_FIX32 as the 32-bit item of a one-value record.
uint32_t Fix(double v) {
    const auto raw = static_cast<int32_t>(v * 65536.0);
    return (static_cast<uint32_t>(raw >> 16) & 0xFFFF) | (static_cast<uint32_t>(raw & 0xFFFF) << 16);
}

// The item of a TW_ONEVALUE answer: FIX32 as a number, strings in text.
struct Value {
    TW_UINT16 rc = TWRC_FAILURE;
    TW_UINT16 cc = TWCC_SUCCESS;
    double number = 0;
    std::string text;
};

void Decode(const std::vector<uint8_t>& b, Value& out) {
    if (b.size() < 4) return;
    const TW_UINT16 type = static_cast<TW_UINT16>(b[0] | b[1] << 8);
    auto u16 = [&](size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); };
    switch (type) {
    case TWTY_FIX32: out.number = static_cast<int16_t>(u16(2)) + u16(4) / 65536.0; break;
    case TWTY_UINT32:
    case TWTY_INT32: out.number = u16(2) | static_cast<uint32_t>(u16(4)) << 16; break;
    case TWTY_STR32:
    case TWTY_STR64:
    case TWTY_STR128:
    case TWTY_STR255: out.text = reinterpret_cast<const char*>(b.data() + 2); break;
    default: out.number = u16(2); break;
    }
}

class CapabilityTriplets : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(kModuleDir + "/vdScanner.id") << "12,Alpha\n28,Gamma\n64,Epsilon\n";
    }
    void TearDown() override {
        if (open) Close();
        for (const char* f : {"vdwReadThreadParam.ini", "vdScanner.id"}) std::remove((kModuleDir + "/" + f).c_str());
    }

    // Opens the source for a model through the module's DS_Entry, or, with
    // keepObject, through a data-source object the test holds, so that it can
    // also address the streams the way the settings GUI does.
    void Open(TW_UINT16 scannerId, bool isis = false, bool keepObject = false) {
        TW_IDENTITY helper = App(false);
        helper.Id = 599;
        tagTW_EXT_SCANNERINFO info{scannerId, 0, 0, 1};
        ASSERT_EQ(DS_Entry(&helper, DG_CONTROL, DAT_EXT_SCANNERINFO_ID, MSG_SET, &info), TWRC_SUCCESS);
        app = App(isis);
        if (keepObject) {
            ds = std::make_unique<CTWAINDS_Vondra>(app);
            ASSERT_EQ(ds->Initialize(), 0);
        }
        ASSERT_EQ(Call(DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS) << "condition " << Status();
        open = true;
    }
    void Close() {
        EXPECT_EQ(Call(DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
        ds.reset();
        open = false;
    }
    TW_UINT16 Call(TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return ds ? ds->DS_Entry(&app, DG_CONTROL, dat, msg, data) : DS_Entry(&app, DG_CONTROL, dat, msg, data);
    }
    TW_UINT16 Status() {
        TW_STATUS st{};
        Call(DAT_STATUS, MSG_GET, &st);
        return st.ConditionCode;
    }

    // A get message of the application; the answer read as a one value.
    Value Get(TW_UINT16 capId, TW_UINT16 msg = MSG_GETCURRENT) {
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        Value v;
        v.rc = Call(DAT_CAPABILITY, msg, &cap);
        if (v.rc != TWRC_SUCCESS) {
            v.cc = Status();
            return v;
        }
        EXPECT_EQ(cap.ConType, TWON_ONEVALUE) << std::hex << capId;
        Decode(capstest::Take(cap.hContainer), v);
        return v;
    }
    // A set (or another message) of the application with a record.
    Value Send(TW_UINT16 capId, TW_UINT16 msg, TW_UINT16 conType, const std::vector<uint8_t>& record) {
        AppCap a(capId, conType, record);
        Value v;
        v.rc = Call(DAT_CAPABILITY, msg, &a.cap);
        v.cc = v.rc == TWRC_SUCCESS ? TWCC_SUCCESS : Status();
        return v;
    }
    Value SetOne(TW_UINT16 capId, TW_UINT16 itemType, uint32_t item) {
        return Send(capId, MSG_SET, TWON_ONEVALUE, capstest::OneValue(itemType, item));
    }
    // The raw answer of the application's MSG_GETCURRENT (MSG_GET where the
    // capability answers only that), empty when refused.
    std::vector<uint8_t> RawCurrent(TW_UINT16 capId, TW_UINT16& rc, TW_UINT16& cc) {
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        rc = Call(DAT_CAPABILITY, MSG_GETCURRENT, &cap);
        cc = rc == TWRC_SUCCESS ? TWCC_SUCCESS : Status();
        if (cc == TWCC_CAPBADOPERATION && ds) {
            // Not readable now through DAT_CAPABILITY: the container's own answer.
            CTWAINContainer* c = ds->findCapability(capId, true, CALLMODE_GUI);
            TW_HANDLE h = c ? c->GetContainer(MSG_GETCURRENT, CALLMODE_GUI) : nullptr;
            rc = h ? TWRC_SUCCESS : TWRC_FAILURE;
            return h ? capstest::Take(h) : std::vector<uint8_t>{};
        }
        return rc == TWRC_SUCCESS ? capstest::Take(cap.hContainer) : std::vector<uint8_t>{};
    }

    // The current value of a capability in one stream (3..20) or side (1, 2)
    // and feed medium, read the way the settings GUI reads it: it addresses
    // the side, capability set and pixel type through the source's modes and
    // asks with its own call mode. The modes are put back afterwards.
    double StreamValue(TW_UINT16 capId, int stream, FEEDMEDIA_TYPE medium = FEEDMEDIA_NORMAL) {
        const int individual = ds->m_IndividualMode;
        const int side = stream <= 2 ? stream - 1 : (stream - 3) / 3 % 2;
        ds->setIndividualMode(side == 0 ? INDIVIDUAL_FRONT : INDIVIDUAL_BACK);
        if (stream > 2) {
            ds->setCapsetMode(static_cast<CAPSET_MODE>((stream - 3) / 6));
            ds->setColorMode(static_cast<COLOR_MODE>((stream - 3) % 3));
        }
        ds->setFeedmediaType(medium == FEEDMEDIA_CARRIERSHEET ? FEEDMEDIA_CARRIERSHEET : FEEDMEDIA_CURRENT);
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        Value v;
        v.rc = static_cast<TW_UINT16>(ds->dat_capability(MSG_GETCURRENT, &cap, CALLMODE_GUI));
        if (v.rc == TWRC_SUCCESS) Decode(capstest::Take(cap.hContainer), v);
        ds->setFeedmediaType(FEEDMEDIA_CURRENT);
        ds->setIndividualMode(INDIVIDUAL_BOTH);
        ds->setCapsetMode(CAPSET_MODE_0);
        ds->setColorMode(COLOR_MODE_BW);
        ds->setIndividualMode(static_cast<INDIVIDUAL_MODE>(individual));
        EXPECT_EQ(v.rc, TWRC_SUCCESS) << std::hex << capId << std::dec << " stream " << stream;
        return v.number;
    }
    // The streams (of the given list) whose current value is `value`.
    std::vector<int> StreamsWith(TW_UINT16 capId, double value, const std::vector<int>& streams,
                                 FEEDMEDIA_TYPE medium = FEEDMEDIA_NORMAL) {
        std::vector<int> out;
        for (int s : streams)
            if (StreamValue(capId, s, medium) == value) out.push_back(s);
        return out;
    }

    TW_IDENTITY app{}, src{};
    std::unique_ptr<CTWAINDS_Vondra> ds;
    bool open = false;
};

const std::vector<int> kAll = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
const std::vector<int> kFront = {3, 4, 5, 9, 10, 11, 15, 16, 17};
const std::vector<int> kBack = {6, 7, 8, 12, 13, 14, 18, 19, 20};
const std::vector<int> kCarrierOthers = {4, 5, 9, 10, 11, 15, 16, 17};  // carrier front streams but 3

// ---- one value, many streams ----

TEST_F(CapabilityTriplets, SetAndResetReachEveryStreamThatSharesTheValue) {
    ASSERT_NO_FATAL_FAILURE(Open(12, false, true));
    for (int s : kAll) ASSERT_EQ(StreamValue(ICAP_BRIGHTNESS, s), 0) << s;

    // Both sides together: the application's set on its stream (front,
    // bitonal, set 0) reaches all eighteen streams and the carrier sheet's.
    ASSERT_EQ(SetOne(ICAP_BRIGHTNESS, TWTY_FIX32, Fix(40)).rc, TWRC_SUCCESS);
    EXPECT_EQ(StreamsWith(ICAP_BRIGHTNESS, 40, kAll), kAll);
    EXPECT_EQ(StreamsWith(ICAP_BRIGHTNESS, 40, kCarrierOthers, FEEDMEDIA_CARRIERSHEET), kCarrierOthers);
    // A refused set changes no stream.
    const Value refused = Send(ICAP_BRIGHTNESS, MSG_SET, TWON_RANGE,
                               Bytes().u16(TWTY_FIX32).u32(Fix(50)).u32(Fix(10)).u32(Fix(1)).u32(0).u32(Fix(20)));
    EXPECT_EQ(refused.rc, TWRC_FAILURE);
    EXPECT_EQ(refused.cc, TWCC_BADVALUE);
    EXPECT_EQ(StreamsWith(ICAP_BRIGHTNESS, 40, kAll), kAll);

    // The GUI switches to the front side alone: the next set stays there.
    ds->setIndividualMode(INDIVIDUAL_FRONT);
    ASSERT_EQ(SetOne(ICAP_BRIGHTNESS, TWTY_FIX32, Fix(-60)).rc, TWRC_SUCCESS);
    EXPECT_EQ(StreamsWith(ICAP_BRIGHTNESS, -60, kAll), kFront);
    EXPECT_EQ(StreamsWith(ICAP_BRIGHTNESS, 40, kAll), kBack);
    EXPECT_EQ(Get(ICAP_BRIGHTNESS).number, -60);

    // A reset on the back side resets the back streams only and answers the new value.
    ds->setIndividualMode(INDIVIDUAL_BACK);
    EXPECT_EQ(Get(ICAP_BRIGHTNESS).number, 40);
    const Value reset = Get(ICAP_BRIGHTNESS, MSG_RESET);
    ASSERT_EQ(reset.rc, TWRC_SUCCESS);
    EXPECT_EQ(reset.number, 0);
    EXPECT_EQ(StreamsWith(ICAP_BRIGHTNESS, 0, kAll), kBack);
    EXPECT_EQ(StreamsWith(ICAP_BRIGHTNESS, -60, kAll), kFront);

    // Both sides again: a reset restores every stream.
    ds->setIndividualMode(INDIVIDUAL_BOTH);
    ASSERT_EQ(Get(ICAP_BRIGHTNESS, MSG_RESET).rc, TWRC_SUCCESS);
    EXPECT_EQ(StreamsWith(ICAP_BRIGHTNESS, 0, kAll), kAll);

    // A per-side capability reaches the other side, and the pixel type follows it.
    ASSERT_EQ(SetOne(ICAP_JPEGPIXELTYPE, TWTY_UINT16, 2).rc, TWRC_SUCCESS);
    EXPECT_EQ(StreamValue(ICAP_JPEGPIXELTYPE, 1), 2);
    EXPECT_EQ(StreamValue(ICAP_JPEGPIXELTYPE, 2), 2);
    EXPECT_EQ(Get(ICAP_PIXELTYPE).number, 2);
}

// The resolution, unit and pixel-type rules after a set and the frame and
// error-message rules of MSG_RESETALL come with their own modules: the
// answers of those sets are not checked here, only the values stored.
TEST_F(CapabilityTriplets, ResolutionIsCopiedToEveryStreamAndResetAllRestoresEverything) {
    ASSERT_NO_FATAL_FAILURE(Open(12, false, true));
    SetOne(ICAP_XRESOLUTION, TWTY_FIX32, Fix(200));
    EXPECT_EQ(StreamsWith(ICAP_XRESOLUTION, 200, kAll), kAll);
    EXPECT_EQ(StreamsWith(ICAP_YRESOLUTION, 200, kAll), kAll);  // the other axis follows

    // A reset of the resolution gives every stream the reset value.
    Get(ICAP_XRESOLUTION, MSG_RESET);
    EXPECT_EQ(StreamsWith(ICAP_XRESOLUTION, 300, kAll), kAll);

    // In centimetres the value is converted to whole dots per inch first
    // (118.11 x 2.54 = 299.9994).
    SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_CENTIMETERS);
    SetOne(ICAP_XRESOLUTION, TWTY_FIX32, Fix(118.11));
    EXPECT_EQ(StreamsWith(ICAP_XRESOLUTION, 299, kAll), kAll);
    SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES);

    ASSERT_EQ(SetOne(ICAP_CONTRAST, TWTY_FIX32, Fix(25)).rc, TWRC_SUCCESS);
    SetOne(ICAP_JPEGPIXELTYPE, TWTY_UINT16, 2);
    ds->setIndividualMode(INDIVIDUAL_BACK);
    ASSERT_EQ(SetOne(ICAP_BRIGHTNESS, TWTY_FIX32, Fix(90)).rc, TWRC_SUCCESS);
    EXPECT_EQ(StreamsWith(ICAP_BRIGHTNESS, 90, kAll), kBack);
    ASSERT_EQ(StreamsWith(ICAP_CONTRAST, 25, kCarrierOthers, FEEDMEDIA_CARRIERSHEET), kCarrierOthers);

    TW_CAPABILITY all{0, TWON_DONTCARE16, nullptr};
    Call(DAT_CAPABILITY, MSG_RESETALL, &all);
    EXPECT_EQ(ds->getIndividualMode(), INDIVIDUAL_BOTH);
    EXPECT_EQ(StreamsWith(ICAP_XRESOLUTION, 300, kAll), kAll);
    EXPECT_EQ(StreamsWith(ICAP_BRIGHTNESS, 0, kAll), kAll);
    EXPECT_EQ(StreamsWith(ICAP_CONTRAST, 0, kAll), kAll);
    EXPECT_EQ(StreamsWith(ICAP_CONTRAST, 0, kFront, FEEDMEDIA_CARRIERSHEET), kFront);
    EXPECT_EQ(StreamValue(ICAP_JPEGPIXELTYPE, 1), 1);
    EXPECT_EQ(StreamValue(ICAP_JPEGPIXELTYPE, 2), 1);
    // The application sees the defaults on its own stream too.
    EXPECT_EQ(Get(ICAP_XRESOLUTION).number, 300);
    EXPECT_EQ(Get(ICAP_BRIGHTNESS).number, 0);
}

// ---- files read at open ----

void WriteGuiConfig(const char* personality, const std::string& text) {
    const std::string dir =
        plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData), std::string("Korvane/") + personality);
    plat::CreateDirectories(dir);
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(dir, "twsourceGui.ini"), text));
}

TEST_F(CapabilityTriplets, GuiConfigurationChangesCurrentValuesAtOpen) {
    WriteGuiConfig("Vondra",
                   "[Config]\nTabCropEnabled=0\nDeskewMode=1\nCropRotationOrder=1\nHWScanBtnEnabled=1\n"
                   "HWSendToBtnEnabled=0\nHWFBCoverEnabled=1\nJpegCompressionFormat=0\n");
    WriteGuiConfig("VondraISIS", "[Config]\nTabCropEnabled=0\nDeskewMode=0\nJpegCompressionFormat=0\n");
    constexpr double kAbsent = -1;  // the model has no such row
    const struct {
        const char* what;
        TW_UINT16 scannerId;
        bool isis;
        double tabCrop, deskew, rotationOrder, panel, jpegFormat;
    } cases[] = {
        {"all buttons on the model", 12, false, 0, 1, 1, 5, 0},
        {"no flatbed cover button", 36, false, 0, 1, 1, 1, 0},
        {"no panel, no tab crop", 64, false, kAbsent, 1, 1, 0, 0},
        {"no deskew mode", 28, false, kAbsent, kAbsent, 1, 1, 0},
        {"ISIS: its own file, JPEG format kept", 12, true, 0, 0, 0, 3, 1},
    };
    const TW_UINT16 caps[] = {ICAP_EXT_TABCROPENABLED, ICAP_EXT_DESKEWMODE, ICAP_EXT_CROPROTATIONORDER,
                              CAP_EXT_OPERATIONPANELENABLED, ICAP_EXT_JPEGCOMPRESSIONFORMAT};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Open(c.scannerId, c.isis));
        const double expected[] = {c.tabCrop, c.deskew, c.rotationOrder, c.panel, c.jpegFormat};
        for (size_t i = 0; i < std::size(caps); ++i) {
            const Value v = Get(caps[i]);
            if (expected[i] == kAbsent) {
                EXPECT_EQ(v.rc, TWRC_FAILURE) << std::hex << caps[i];
                EXPECT_EQ(v.cc, TWCC_CAPUNSUPPORTED) << std::hex << caps[i];
            } else {
                EXPECT_EQ(v.rc, TWRC_SUCCESS) << std::hex << caps[i];
                EXPECT_EQ(v.number, expected[i]) << std::hex << caps[i];
            }
        }
        Close();
    }

    // The file sets the current value, not the default: a reset goes back to the row's default.
    ASSERT_NO_FATAL_FAILURE(Open(12));
    EXPECT_EQ(Get(ICAP_EXT_TABCROPENABLED, MSG_GETDEFAULT).number, 1);
    const Value reset = Get(ICAP_EXT_TABCROPENABLED, MSG_RESET);
    EXPECT_EQ(reset.rc, TWRC_SUCCESS);
    EXPECT_EQ(reset.number, 1);
}

// ---- refused sets ----

std::vector<uint8_t> Str32(const std::string& text) { return Bytes().u16(TWTY_STR32).str(text, 34); }
std::vector<uint8_t> Enum16(TW_UINT16 type, uint32_t current, std::vector<uint16_t> items) {
    Bytes b;
    b.u16(type).u32(static_cast<uint32_t>(items.size())).u32(current).u32(0);
    for (uint16_t x : items) b.u16(x);
    return b;
}

TEST_F(CapabilityTriplets, RefusedSetsLeaveTheStoredValue) {
    const struct {
        const char* what;
        TW_UINT16 cap, msg, conType;
        std::vector<uint8_t> record;
        TW_UINT16 rc, cc;
        TW_UINT16 readCap;  // read back with MSG_GETCURRENT; 0: no value to read
        double stored;
    } cases[] = {
        // ids the source does not know
        {"unknown standard id", 0x11FF, MSG_SET, TWON_ONEVALUE, capstest::OneValue(TWTY_UINT16, 1), TWRC_FAILURE,
         TWCC_CAPUNSUPPORTED, 0, 0},
        {"unknown source id", 0xA0FF, MSG_SET, TWON_ONEVALUE, capstest::OneValue(TWTY_UINT16, 1), TWRC_FAILURE,
         TWCC_CAPUNSUPPORTED, 0, 0},
        {"settings-GUI id", ICAP_EXT_INDIVIDUALSETTING, MSG_SET, TWON_ONEVALUE, capstest::OneValue(TWTY_UINT16, 1),
         TWRC_FAILURE, TWCC_CAPUNSUPPORTED, 0, 0},
        // containers of the wrong type
        {"range for a list", ICAP_LIGHTSOURCE, MSG_SET, TWON_RANGE,
         Bytes().u16(TWTY_UINT16).u32(0).u32(4).u32(1).u32(2).u32(1), TWRC_FAILURE, TWCC_CAPBADOPERATION,
         ICAP_LIGHTSOURCE, 1},
        {"array for a list", ICAP_LIGHTSOURCE, MSG_SET, TWON_ARRAY, Bytes().u16(TWTY_UINT16).u32(1).u16(0),
         TWRC_FAILURE, TWCC_CAPBADOPERATION, ICAP_LIGHTSOURCE, 1},
        {"enumeration for a range", ICAP_BRIGHTNESS, MSG_SET, TWON_ENUMERATION,
         Bytes().u16(TWTY_FIX32).u32(1).u32(0).u32(0).fix(10, 0), TWRC_FAILURE, TWCC_CAPBADOPERATION,
         ICAP_BRIGHTNESS, 0},
        {"frame mode takes one values only", CAP_EXT_FRAME, MSG_SET, TWON_ENUMERATION,
         Enum16(TWTY_UINT16, 0, {0x80}), TWRC_FAILURE, TWCC_CAPBADOPERATION, ICAP_OVERSCAN, 0},
        {"string item for an integer", ICAP_LIGHTSOURCE, MSG_SET, TWON_ONEVALUE, Str32("3"), TWRC_FAILURE,
         TWCC_BADVALUE, ICAP_LIGHTSOURCE, 1},
        {"no record", ICAP_LIGHTSOURCE, MSG_SET, TWON_ONEVALUE, {}, TWRC_FAILURE, TWCC_LOWMEMORY, ICAP_LIGHTSOURCE,
         1},
        // blocks shorter than what they declare (the item type comes first)
        {"one byte, no whole item type", ICAP_LIGHTSOURCE, MSG_SET, TWON_ONEVALUE, {TWTY_UINT16}, TWRC_FAILURE,
         TWCC_BADVALUE, ICAP_LIGHTSOURCE, 1},
        {"one value without its item", ICAP_LIGHTSOURCE, MSG_SET, TWON_ONEVALUE, Bytes().u16(TWTY_UINT16),
         TWRC_FAILURE, TWCC_BADVALUE, ICAP_LIGHTSOURCE, 1},
        {"enumeration with more items than its block", ICAP_LIGHTSOURCE, MSG_SET, TWON_ENUMERATION,
         Bytes().u16(TWTY_UINT16).u32(1000).u32(0).u32(0).u16(0), TWRC_FAILURE, TWCC_BADVALUE, ICAP_LIGHTSOURCE, 1},
        // values outside the allowed set
        {"value not in the list", ICAP_LIGHTSOURCE, MSG_SET, TWON_ONEVALUE, capstest::OneValue(TWTY_UINT16, 7),
         TWRC_FAILURE, TWCC_BADVALUE, ICAP_LIGHTSOURCE, 1},
        {"constraint with an item not offered", ICAP_LIGHTSOURCE, MSG_SETCONSTRAINT, TWON_ENUMERATION,
         Enum16(TWTY_UINT16, 0, {0, 9}), TWRC_FAILURE, TWCC_BADVALUE, ICAP_LIGHTSOURCE, 1},
        {"current index past the items", ICAP_LIGHTSOURCE, MSG_SET, TWON_ENUMERATION, Enum16(TWTY_UINT16, 2, {0, 3}),
         TWRC_FAILURE, TWCC_BADVALUE, ICAP_LIGHTSOURCE, 1},
        {"halftone name not offered", ICAP_HALFTONES, MSG_SET, TWON_ONEVALUE, Str32("Dither Pattern 9"),
         TWRC_FAILURE, TWCC_BADVALUE, ICAP_HALFTONES, 0},
        {"scanctl refuses the value", ICAP_UNITS, MSG_SET, TWON_ONEVALUE, capstest::OneValue(TWTY_UINT16, 9),
         TWRC_FAILURE, TWCC_BADVALUE, ICAP_UNITS, 0},
        // operations the capability does not allow
        {"read-only capability", CAP_DEVICEONLINE, MSG_SET, TWON_ONEVALUE, capstest::OneValue(TWTY_BOOL, 0),
         TWRC_FAILURE, TWCC_CAPBADOPERATION, CAP_DEVICEONLINE, 1},
        {"message that is not a capability operation", ICAP_LIGHTSOURCE, MSG_GETFIRST, TWON_ONEVALUE,
         capstest::OneValue(TWTY_UINT16, 0), TWRC_FAILURE, TWCC_CAPBADOPERATION, ICAP_LIGHTSOURCE, 1},
        {"range with its minimum above its maximum", ICAP_BRIGHTNESS, MSG_SET, TWON_RANGE,
         Bytes().u16(TWTY_FIX32).u32(Fix(50)).u32(Fix(10)).u32(Fix(1)).u32(0).u32(Fix(20)), TWRC_FAILURE,
         TWCC_BADVALUE, ICAP_BRIGHTNESS, 0},
        // A range clamps instead of refusing: the value becomes the maximum.
        {"range value above the maximum", ICAP_BRIGHTNESS, MSG_SET, TWON_ONEVALUE,
         capstest::OneValue(TWTY_FIX32, Fix(500)), TWRC_CHECKSTATUS, TWCC_BADVALUE, ICAP_BRIGHTNESS, 127},
    };
    ASSERT_NO_FATAL_FAILURE(Open(12));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Value v = Send(c.cap, c.msg, c.conType, c.record);
        EXPECT_EQ(v.rc, c.rc);
        EXPECT_EQ(v.cc, c.cc);
        if (c.readCap == 0) {
            EXPECT_EQ(Get(c.cap).cc, TWCC_CAPUNSUPPORTED);  // no value an application can read
            continue;
        }
        const Value after = Get(c.readCap);
        ASSERT_EQ(after.rc, TWRC_SUCCESS);
        if (c.readCap == ICAP_HALFTONES) EXPECT_EQ(after.text, "Dither Pattern 0");
        else EXPECT_EQ(after.number, c.stored);
    }
    // A block of 0 bytes: its item type is not read.
    TW_HANDLE block = _DSM_Alloc(0);
    ASSERT_NE(block, nullptr);
    TW_CAPABILITY empty{ICAP_LIGHTSOURCE, TWON_ONEVALUE, block};
    EXPECT_EQ(Call(DAT_CAPABILITY, MSG_SET, &empty), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADVALUE);
    _DSM_Free(block);
}

// ---- sets whose validator stores the value, and the rules after a set ----

// A FIX32 item of raw answer bytes at offset at.
double FixAt(const std::vector<uint8_t>& b, size_t at) {
    if (b.size() < at + 4) return -99999;
    const auto whole = static_cast<int16_t>(b[at] | b[at + 1] << 8);
    return whole + (b[at + 2] | b[at + 3] << 8) / 65536.0;
}

TEST_F(CapabilityTriplets, SetsStoredByTheirValidatorAreAnsweredByTheNextGet) {
    // Each capability whose validator converts and stores the value: the
    // value set in inches is answered in inches by the next get.
    const struct {
        TW_UINT16 cap;
        double value;
    } lengths[] = {
        {CAP_PRINTERVERTICALOFFSET, 1.5},          {ICAP_EXT_PAPERWIDTH, 5.5},
        {ICAP_EXT_PAPERLENGTH, 7.25},              {ICAP_EXT_LONGPAGEWIDTH, 6.0},
        {ICAP_EXT_LONGPAGELENGTH, 20.0},           {ICAP_EXT_TRIMSIZE, 0.25},
        {ICAP_EXT_PAPERWIDTH_INDUNIT, 4.5},        {ICAP_EXT_PAPERLENGTH_INDUNIT, 6.5},
        {ICAP_EXT_DIGITALENDORSERXOFFSET, 1.25},   {ICAP_EXT_DIGITALENDORSERYOFFSET, 2.5},
        {ICAP_EXT_CARRIERSHEETCLIPPINGWIDTH, 3.0}, {ICAP_EXT_CARRIERSHEETCLIPPINGLENGTH, 4.0},
        {ICAP_EXT_MULTIFEED_MODECHANGE_SIZE, 2.0}, {ICAP_EXT_AUTOMATICCOLORBYLENGTH_SIZE, 3.0},
    };
    ASSERT_NO_FATAL_FAILURE(Open(12, false, true));
    int present = 0;
    for (const auto& c : lengths) {
        SCOPED_TRACE(std::to_string(c.cap));
        TW_UINT16 rc = 0, cc = 0;
        RawCurrent(c.cap, rc, cc);
        const Value set = SetOne(c.cap, TWTY_FIX32, Fix(c.value));
        if (rc != TWRC_SUCCESS) {
            EXPECT_EQ(set.cc, TWCC_CAPUNSUPPORTED);  // not on this model
            continue;
        }
        ++present;
        ASSERT_EQ(set.rc, TWRC_SUCCESS) << "condition " << set.cc;
        if (c.cap == ICAP_EXT_LONGPAGEWIDTH || c.cap == ICAP_EXT_LONGPAGELENGTH) {
            // Set-only for applications: the stored value, in 1/1200 inch.
            EXPECT_NEAR(FixAt(RawCurrent(c.cap, rc, cc), 2), c.value * 1200, 0.01);
            continue;
        }
        const Value after = Get(c.cap, MSG_GET);
        ASSERT_EQ(after.rc, TWRC_SUCCESS) << "condition " << after.cc;
        EXPECT_NEAR(after.number, c.value, 0.001);
    }
    EXPECT_GE(present, 9);  // the model has most of them

    // A frame, set as the application gives it, is answered in its units.
    const Value frame = Send(ICAP_FRAMES, MSG_SET, TWON_ONEVALUE,
                             Bytes().u16(TWTY_FRAME).u32(Fix(0.5)).u32(Fix(1)).u32(Fix(4)).u32(Fix(6.5)));
    ASSERT_EQ(frame.rc, TWRC_SUCCESS) << "condition " << frame.cc;
    TW_UINT16 rc = 0, cc = 0;
    std::vector<uint8_t> f = RawCurrent(ICAP_FRAMES, rc, cc);
    ASSERT_EQ(rc, TWRC_SUCCESS);
    EXPECT_NEAR(FixAt(f, 2), 0.5, 0.001);
    EXPECT_NEAR(FixAt(f, 6), 1, 0.001);
    EXPECT_NEAR(FixAt(f, 10), 4, 0.001);
    EXPECT_NEAR(FixAt(f, 14), 6.5, 0.001);
    // The frame in the frames unit lands in ICAP_FRAMES too.
    const Value indunit = Send(ICAP_EXT_FRAMES_INDUNIT, MSG_SET, TWON_ONEVALUE,
                               Bytes().u16(TWTY_FRAME).u32(Fix(1)).u32(Fix(1)).u32(Fix(3)).u32(Fix(3)));
    ASSERT_EQ(indunit.rc, TWRC_SUCCESS) << "condition " << indunit.cc;
    f = RawCurrent(ICAP_FRAMES, rc, cc);
    EXPECT_NEAR(FixAt(f, 10), 3, 0.001);

    // A filter code is made current by its validator.
    ASSERT_EQ(SetOne(ICAP_FILTER, TWTY_UINT16, 2).rc, TWRC_SUCCESS);
    EXPECT_EQ(Get(ICAP_FILTER).number, 2);
}

TEST_F(CapabilityTriplets, ToneChangeSelectsTheCustomPresetAndCapabilitiesWithoutRulesJustSet) {
    ASSERT_NO_FATAL_FAILURE(Open(12));
    ASSERT_EQ(SetOne(ICAP_EXT_PRESET, TWTY_UINT16, 2).rc, TWRC_SUCCESS);
    ASSERT_EQ(SetOne(ICAP_AUTOBRIGHT, TWTY_BOOL, 1).rc, TWRC_SUCCESS);
    EXPECT_EQ(Get(ICAP_AUTOBRIGHT).number, 1);  // a preset change clears it, a set does not
    ASSERT_EQ(SetOne(ICAP_EXT_PRESET, TWTY_UINT16, 3).rc, TWRC_SUCCESS);
    EXPECT_EQ(Get(ICAP_AUTOBRIGHT).number, 0);

    ASSERT_EQ(SetOne(ICAP_AUTOBRIGHT, TWTY_BOOL, 1).rc, TWRC_SUCCESS);
    ASSERT_EQ(SetOne(ICAP_GAMMA, TWTY_FIX32, Fix(1.5)).rc, TWRC_SUCCESS);
    EXPECT_EQ(Get(ICAP_EXT_PRESET).number, 5);
    EXPECT_EQ(Get(ICAP_AUTOBRIGHT).number, 0);

    // No rule after these: the set's own answer stands.
    ASSERT_EQ(SetOne(ICAP_EXT_TABCROPENABLED, TWTY_BOOL, 0).rc, TWRC_SUCCESS);
    EXPECT_EQ(Get(ICAP_EXT_TABCROPENABLED).number, 0);
}

// ---- current values read by the object itself ----

TEST_F(CapabilityTriplets, LanguageAndPaperSizeBoxFollowTheCurrentValues) {
    ASSERT_NO_FATAL_FAILURE(Open(12, false, true));
    plat::SetMessageBoxHeadless(true);
    plat::ClearShownMessageBoxes();

    // The Windows language id of the current CAP_LANGUAGE.
    uint32_t lang = 0;
    ds->getLanguageID(&lang);
    EXPECT_EQ(lang, 0x09u);  // English
    auto* language = dynamic_cast<CTWAINContainerInt*>(ds->findCapability(CAP_LANGUAGE, true, CALLMODE_GUI));
    ASSERT_NE(language, nullptr);
    ASSERT_TRUE(language->SetCurrent(TWLG_GERMAN));
    ds->getLanguageID(&lang);
    EXPECT_EQ(lang, 0x07u);
    ASSERT_TRUE(language->SetCurrent(TWLG_ENGLISH));

    // The paper-size box in pixels names 4.5 and 5.5 times the highest
    // resolution of the streams to be scanned (300 dpi here), not the model's.
    plat::ClearShownMessageBoxes();
    ASSERT_EQ(SetOne(ICAP_EXT_PAPERSIZEUNIT, TWTY_UINT16, TWUN_PIXELS).rc, TWRC_SUCCESS);
    EXPECT_EQ(ds->displayPaperSizeErr(), 1);
    auto boxes = plat::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("1350 pixels wide and 1650 pixels long"), std::string::npos) << boxes[0].text;
    plat::ClearShownMessageBoxes();
    plat::SetMessageBoxHeadless(false);
}

TEST_F(CapabilityTriplets, AcceptedBackgroundColourIsStored) {
    ASSERT_NO_FATAL_FAILURE(Open(12, false, true));
    // The value the validator accepts is stored (its cropping rule comes later).
    const double old = Get(ICAP_EXT_BACKGROUNDCOLOR).number;
    const TW_UINT32 other = old == 0 ? 1 : 0;
    SetOne(ICAP_EXT_BACKGROUNDCOLOR, TWTY_UINT16, other);
    EXPECT_EQ(Get(ICAP_EXT_BACKGROUNDCOLOR).number, other);
}

// ---- special paths of the capability message handler ----

TEST_F(CapabilityTriplets, LengthsAnswerInTheirOwnUnit) {
    ASSERT_NO_FATAL_FAILURE(Open(12));
    ASSERT_EQ(SetOne(ICAP_EXT_PAPERSIZEUNIT, TWTY_UINT16, TWUN_INCHES).rc, TWRC_SUCCESS);
    const Value inches = Get(ICAP_EXT_PAPERWIDTH_INDUNIT);
    const Value inchesDefault = Get(ICAP_EXT_PAPERWIDTH_INDUNIT, MSG_GETDEFAULT);
    ASSERT_EQ(inches.rc, TWRC_SUCCESS);
    ASSERT_GT(inches.number, 1.0);
    // The width kept in 1/1200 inch, answered in centimetres; ICAP_UNITS has no say.
    ASSERT_EQ(SetOne(ICAP_EXT_PAPERSIZEUNIT, TWTY_UINT16, TWUN_CENTIMETERS).rc, TWRC_SUCCESS);
    SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_POINTS);
    const Value cm = Get(ICAP_EXT_PAPERWIDTH_INDUNIT);
    ASSERT_EQ(cm.rc, TWRC_SUCCESS);
    EXPECT_NEAR(cm.number, inches.number * 2.54, 0.001);
    EXPECT_NEAR(Get(ICAP_EXT_PAPERWIDTH_INDUNIT, MSG_GETDEFAULT).number, inchesDefault.number * 2.54, 0.001);
    // MSG_GET answers the same one value.
    TW_CAPABILITY cap{ICAP_EXT_PAPERWIDTH_INDUNIT, TWON_DONTCARE16, nullptr};
    ASSERT_EQ(Call(DAT_CAPABILITY, MSG_GET, &cap), TWRC_SUCCESS);
    EXPECT_EQ(cap.ConType, TWON_ONEVALUE);
    Value get;
    Decode(capstest::Take(cap.hContainer), get);
    EXPECT_EQ(get.number, cm.number);
}

TEST_F(CapabilityTriplets, LongPageOffByTheApplicationSkipsTheLongPageRule) {
    ASSERT_NO_FATAL_FAILURE(Open(12, false, true));
    auto* longPage = ds->findCapability(ICAP_EXT_LONGPAGE, true, CALLMODE_GUI);
    ASSERT_NE(longPage, nullptr);
    ASSERT_EQ(longPage->GetContainerKind(), CONTAINER_KIND_BOOL);
    auto* flag = static_cast<CTWAINContainerBool*>(longPage);
    const struct {
        bool current;
        uint32_t set;
        bool skip;
    } cases[] = {{false, 0, true}, {false, 1, false}, {true, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.current) + " <- " + std::to_string(c.set));
        ASSERT_TRUE(flag->SetCurrent(c.current));
        ds->m_SkipLongPageRule = false;
        ASSERT_TRUE(ds->findCapability(ICAP_SUPPORTEDSIZES, true, CALLMODE_GUI) != nullptr);
        SetOne(ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWSS_USLETTER);
        SetOne(ICAP_EXT_LONGPAGE, TWTY_BOOL, c.set);
        // The long-page rule consumes the flag; a skipped rule leaves the size alone,
        // long page turned on selects the custom size.
        EXPECT_FALSE(ds->m_SkipLongPageRule);
        if (c.skip) {
            EXPECT_EQ(Get(ICAP_SUPPORTEDSIZES).number, TWSS_USLETTER);
        }
        if (c.set == 1) {
            EXPECT_EQ(Get(ICAP_SUPPORTEDSIZES).number, TWSS_NONE);
        }
    }
}

// The handler's own answers; the camera rules that DAT_CAPABILITY runs after
// it come with their own module.
TEST_F(CapabilityTriplets, FirstCameraSetFromTheGuiAfterTheSwitchIsSwallowed) {
    ASSERT_NO_FATAL_FAILURE(Open(12, false, true));
    auto set = [this](uint32_t value, int callMode) {
        CTWAINContainer* c = ds->findCapability(CAP_CAMERAENABLED, true, callMode);
        AppCap a(CAP_CAMERAENABLED, TWON_ONEVALUE, capstest::OneValue(TWTY_BOOL, value));
        return static_cast<TW_UINT16>(ds->handleCapabilityMessage(MSG_SET, c, &a.cap, callMode));
    };
    auto current = [this] {
        TW_CAPABILITY cap{CAP_CAMERAENABLED, TWON_DONTCARE16, nullptr};
        Value v;
        v.rc = static_cast<TW_UINT16>(ds->dat_capability(MSG_GETCURRENT, &cap, CALLMODE_GUI));
        if (v.rc == TWRC_SUCCESS) Decode(capstest::Take(cap.hContainer), v);
        return v;
    };
    const Value before = current();
    ASSERT_EQ(before.rc, TWRC_SUCCESS);
    const uint32_t other = before.number == 0 ? 1 : 0;

    ds->setCameraFirstEnabledState(CAMERAFIRST_SWITCHED);
    EXPECT_EQ(set(other, CALLMODE_GUI), TWRC_SUCCESS);
    EXPECT_EQ(current().number, before.number);  // swallowed: nothing stored
    EXPECT_EQ(ds->getCameraFirstEnabledState(), CAMERAFIRST_ABSORBED);
    // Only the first: the next set from the GUI is carried out.
    EXPECT_EQ(set(other, CALLMODE_GUI), TWRC_SUCCESS);
    EXPECT_EQ(current().number, other);

    // The application's set is never swallowed, though it ends the state too.
    ds->setCameraFirstEnabledState(CAMERAFIRST_SWITCHED);
    EXPECT_EQ(set(before.number != 0 ? 1 : 0, CALLMODE_APPLICATION), TWRC_SUCCESS);
    EXPECT_EQ(current().number, before.number);
    EXPECT_EQ(ds->getCameraFirstEnabledState(), CAMERAFIRST_ABSORBED);
}

TEST_F(CapabilityTriplets, ResetOfMultiImageSettingAnswersItsDefault) {
    ASSERT_NO_FATAL_FAILURE(Open(12, false, true));
    // The handler's own answer to a reset of a capability: the default for
    // the multi-image setting, the new current value for the others.
    auto reset = [this](TW_UINT16 capId) {
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        Value v;
        CTWAINContainer* c = ds->findCapability(capId, true, CALLMODE_APPLICATION);
        v.rc = static_cast<TW_UINT16>(ds->handleCapabilityMessage(MSG_RESET, c, &cap, CALLMODE_APPLICATION));
        EXPECT_EQ(cap.ConType, TWON_ONEVALUE);
        if (v.rc == TWRC_SUCCESS) Decode(capstest::Take(cap.hContainer), v);
        return v;
    };
    for (TW_UINT16 capId : {ICAP_EXT_MULTIIMAGESETTING, ICAP_EXT_TABCROPENABLED}) {
        SCOPED_TRACE(capId);
        const Value deflt = Get(capId, MSG_GETDEFAULT);
        ASSERT_EQ(deflt.rc, TWRC_SUCCESS);
        const uint32_t other = deflt.number == 1 ? 0 : 1;
        const Value set = SetOne(capId, TWTY_UINT16, other);
        EXPECT_EQ(set.rc, TWRC_SUCCESS) << set.cc;
        ASSERT_EQ(Get(capId).number, other);
        const Value answer = reset(capId);
        ASSERT_EQ(answer.rc, TWRC_SUCCESS);
        EXPECT_EQ(answer.number, deflt.number);
        // The multi-image setting answers the cameras' state, which its rule
        // puts back after the application's own reset.
        if (capId == ICAP_EXT_MULTIIMAGESETTING) {
            ASSERT_EQ(Get(capId, MSG_RESET).rc, TWRC_SUCCESS);
        }
        EXPECT_EQ(Get(capId).number, deflt.number);
    }
}

TEST_F(CapabilityTriplets, ScalingAnswersGetInTheResolutionsContainerType) {
    ASSERT_NO_FATAL_FAILURE(Open(12));
    for (auto [scaling, resolution] : {std::pair{ICAP_XSCALING, ICAP_XRESOLUTION}, {ICAP_YSCALING, ICAP_YRESOLUTION}}) {
        SCOPED_TRACE(scaling);
        TW_CAPABILITY res{resolution, TWON_DONTCARE16, nullptr};
        ASSERT_EQ(Call(DAT_CAPABILITY, MSG_GET, &res), TWRC_SUCCESS);
        capstest::Take(res.hContainer);
        ASSERT_NE(res.ConType, TWON_ONEVALUE);  // a range, where scaling itself holds one value
        TW_CAPABILITY cap{scaling, TWON_DONTCARE16, nullptr};
        ASSERT_EQ(Call(DAT_CAPABILITY, MSG_GET, &cap), TWRC_SUCCESS);
        capstest::Take(cap.hContainer);
        EXPECT_EQ(cap.ConType, res.ConType);
        // The other get messages keep the scaling's own one value.
        EXPECT_EQ(Get(scaling).rc, TWRC_SUCCESS);
    }
}

TEST_F(CapabilityTriplets, QualityStateIsRefreshedBeforeItIsAnswered) {
    ASSERT_NO_FATAL_FAILURE(Open(17, false, true));
    auto* state = ds->findCapability(ICAP_EXT_RQMX_STATE, true, CALLMODE_GUI);
    ASSERT_NE(state, nullptr);  // listed by scanctl for this model
    ASSERT_EQ(state->GetContainerKind(), CONTAINER_KIND_INT);
    auto* value = static_cast<CTWAINContainerInt*>(state);
    // A value left from before: the answer comes from the scan engine's last
    // check instead, which the container then holds.
    ASSERT_TRUE(value->SetCurrent(3));
    const Value answer = Get(ICAP_EXT_RQMX_STATE);
    ASSERT_EQ(answer.rc, TWRC_SUCCESS);
    EXPECT_NE(answer.number, 3);
    TW_UINT32 now = 0;
    ASSERT_TRUE(value->GetCurrent(now));
    EXPECT_EQ(answer.number, now);
    // Read-only for the application.
    EXPECT_EQ(SetOne(ICAP_EXT_RQMX_STATE, TWTY_UINT32, 1).cc, TWCC_CAPBADOPERATION);
}

TEST_F(CapabilityTriplets, PassThroughValueIsNotRefreshedWhileAScanHoldsTheEngine) {
    ASSERT_NO_FATAL_FAILURE(Open(17, false, true));
    void* scanctl = dlopen((kModuleDir + "/scanctl/scanctl.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(scanctl, nullptr);
    auto gets = reinterpret_cast<uint32_t (*)()>(dlsym(scanctl, "ScanctlDoubleCapabilityGets"));
    ASSERT_NE(gets, nullptr);
    CScanEngine* engine = ds->getScanEngine();
    ASSERT_NE(engine, nullptr);
    // A capability whose value is scanctl's: refreshed from scanctl at every
    // lookup.
    TW_UINT16 passThrough = 0;
    for (const auto& [id, c] : ds->m_CapMap)
        if (c && ds->isKvrtwainPassThruCaps(c) && c->IsMsgSupported(MSG_GET)) passThrough = id;
    ASSERT_NE(passThrough, 0);
    auto refreshes = [&] {
        const uint32_t before = gets();
        EXPECT_NE(ds->findCapability(passThrough, false, CALLMODE_APPLICATION), nullptr);
        return gets() - before;
    };
    const DS_State opened = ds->m_State;
    ASSERT_EQ(refreshes(), 1u);
    // The engine's read thread holds its transfer mutex while it reads pages
    // from scanctl; the lookups meanwhile come from other threads.
    plat::HANDLE taken = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, nullptr);
    plat::HANDLE done = plat::CreateEvent(nullptr, plat::TRUE, plat::FALSE, nullptr);
    std::thread reader([&] {
        plat::WaitForSingleObject(engine->readLock, plat::INFINITE);
        plat::SetEvent(taken);
        plat::WaitForSingleObject(done, 10000);
        plat::ReleaseMutex(engine->readLock);
    });
    ASSERT_EQ(plat::WaitForSingleObject(taken, 10000), plat::WAIT_OBJECT_0);
    // An assisted scan takes its images from files (scan kind 1-3): its
    // lookups refresh unlocked.
    struct Case {
        DS_State state;
        int32_t scanKind;
        uint32_t refreshes;
    } const cases[] = {{DS_STATE_XFER_READY, 0, 0},
                       {DS_STATE_TRANSFERRING, 0, 0},
                       {DS_STATE_ENABLED, 0, 1},
                       {DS_STATE_XFER_READY, 1, 1},
                       {DS_STATE_TRANSFERRING, 3, 1}};
    const int32_t kind = engine->scanKind;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << ", scan kind " << c.scanKind);
        ds->m_State = c.state;
        engine->scanKind = c.scanKind;
        EXPECT_EQ(refreshes(), c.refreshes);
    }
    engine->scanKind = kind;
    plat::SetEvent(done);
    reader.join();
    // Once the scan lets the mutex go, a lookup in state 6 refreshes again.
    ds->m_State = DS_STATE_XFER_READY;
    EXPECT_EQ(refreshes(), 1u);
    ds->m_State = opened;
    plat::CloseHandle(taken);
    plat::CloseHandle(done);
}

// ---- current values that decide the error boxes and the scan's end ----

TEST_F(CapabilityTriplets, OutErrorMsg2SuppressesTheErrorBox) {
    std::ofstream(kModuleDir + "/vdwReadThreadParam.ini") << "[Common]\nMessageLevel=2\n";
    ASSERT_NO_FATAL_FAILURE(Open(12));
    plat::SetMessageBoxHeadless(true);
    for (uint32_t bits : {0u, 1u, 2u}) {
        SCOPED_TRACE(bits);
        ASSERT_EQ(SetOne(CAP_EXT_OUTERRORMSG2, TWTY_UINT16, bits).rc, TWRC_SUCCESS);
        plat::ClearShownMessageBoxes();
        TW_USERINTERFACE ui{};
        EXPECT_EQ(Call(DAT_USERINTERFACE, MSG_GET, &ui), TWRC_FAILURE);
        EXPECT_EQ(Status(), TWCC_BADPROTOCOL);
        EXPECT_EQ(plat::ShownMessageBoxes().size(), (bits & 1) ? 0u : 1u);
    }
    plat::ClearShownMessageBoxes();
    plat::SetMessageBoxHeadless(false);
}

// The settings GUI as far as the paper-size box uses it: counts CancelScan.
class CountingUi : public CTWAIN_UI {
public:
    using CTWAIN_UI::CTWAIN_UI;
    void CancelScan() override { ++cancels; }
    void* ShowCancelDialog() override { return nullptr; }
    void HideCancelDialog() override {}
    void ActivateCancelDialog() override {}
    SELECT_SCAN_MODE ExecScanModeDialog() override { return SELECT_SCAN_CANCEL; }
    void SetPageNo(int32_t) override {}
    void OpenAssistedScan() override {}
    void CloseAssistedScan() override {}
    bool ExecCustomMessageBox() override { return false; }
    void* GetCurrentHandle() override { return nullptr; }
    bool Connect(AssistScanThread*) override { return false; }
    int cancels = 0;
};

TEST_F(CapabilityTriplets, IndicatorsDecideWhetherThePaperSizeBoxCancelsTheScan) {
    ASSERT_NO_FATAL_FAILURE(Open(12, false, true));
    plat::SetMessageBoxHeadless(true);
    CountingUi counting(ds.get());
    CTWAIN_UI* const own = ds->m_UI;
    ds->m_UI = &counting;
    for (bool indicators : {true, false, true}) {
        SCOPED_TRACE(indicators);
        ASSERT_EQ(SetOne(CAP_INDICATORS, TWTY_BOOL, indicators ? 1 : 0).rc, TWRC_SUCCESS);
        const int before = counting.cancels;
        EXPECT_EQ(ds->displayPaperSizeErr(), 1);
        EXPECT_EQ(counting.cancels - before, indicators ? 1 : 0);
    }
    ds->m_UI = own;
    plat::ClearShownMessageBoxes();
    plat::SetMessageBoxHeadless(false);
}

// The settings GUI object changes the source's capabilities as its controls
// do: what the source takes the application reads back; what it refuses
// changes nothing and leaves no condition code for the application.
TEST_F(CapabilityTriplets, GuiObjectSetsCapabilitiesThroughTheSource) {
    ASSERT_NO_FATAL_FAILURE(Open(12, false, true));
    CTWAIN_UI* const gui = ds->m_UI;
    ASSERT_NE(gui, nullptr);
    for (bool on : {false, true}) {
        ASSERT_TRUE(gui->SetCapValueInt(CAP_INDICATORS, on ? 1 : 0));
        EXPECT_EQ(Get(CAP_INDICATORS).number, on ? 1 : 0);
    }
    ASSERT_TRUE(gui->SetCapValueFloat(ICAP_BRIGHTNESS, 30.0f));
    EXPECT_EQ(Get(ICAP_BRIGHTNESS).number, 30.0);
    const double units = Get(ICAP_UNITS).number;
    EXPECT_FALSE(gui->SetCapValueInt(ICAP_UNITS, 77));
    EXPECT_EQ(Status(), TWCC_SUCCESS);
    EXPECT_EQ(Get(ICAP_UNITS).number, units);
    EXPECT_FALSE(gui->SetCapValueInt(CAP_BATTERYMINUTES, 5));  // no model has a battery
    EXPECT_EQ(Status(), TWCC_SUCCESS);
}

// ---- capability groups saved, changed and put back ----

TEST_F(CapabilityTriplets, CapabilityGroupsAreSavedRestoredSetAndReset) {
    ASSERT_NO_FATAL_FAILURE(Open(12, false, true));
    constexpr TW_UINT16 kLacking = CAP_BATTERYMINUTES;  // no model has a battery
    ASSERT_EQ(ds->findCapability(kLacking, false, CALLMODE_GUI), nullptr);
    ASSERT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_CAPUNSUPPORTED);
    // An Int list, a Fix32 range and a Bool; a brightness set clears the
    // automatic brightness, so the Bool comes after it in every table.
    const double tabCropDefault = Get(ICAP_EXT_TABCROPENABLED, MSG_GETDEFAULT).number;
    const double autoBrightDefault = Get(ICAP_AUTOBRIGHT, MSG_GETDEFAULT).number;
    const TW_UINT32 otherTabCrop = tabCropDefault == 0 ? 1 : 0, otherAutoBright = autoBrightDefault == 0 ? 1 : 0;

    struct Saved {
        TW_HANDLE tabCrop, brightness, autoBright, lacking, frames;
    } saved{};
    const CapabilityTableEntry table[] = {
        {ICAP_EXT_TABCROPENABLED, offsetof(Saved, tabCrop)},       {ICAP_BRIGHTNESS, offsetof(Saved, brightness)},
        {ICAP_AUTOBRIGHT, offsetof(Saved, autoBright)}, {kLacking, offsetof(Saved, lacking)},
        {ICAP_FRAMES, offsetof(Saved, frames)},           {CAPABILITY_TABLE_END, 0},
    };
    const CapabilityTableEntry restore[] = {table[0], table[1], table[2], table[3], {CAPABILITY_TABLE_END, 0}};

    // Saved in centimetres: the frame is kept in the units current then, as
    // the application reads it.
    SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_CENTIMETERS);
    ASSERT_EQ(Get(ICAP_UNITS).number, TWUN_CENTIMETERS);
    ASSERT_EQ(SetOneValueFix32Capability(ds.get(), ICAP_BRIGHTNESS, 30.0f), TWRC_SUCCESS);
    const double autoBrightSaved = Get(ICAP_AUTOBRIGHT).number;  // cleared by that set
    ASSERT_EQ(GetCapabilitiesToTable(ds.get(), table, &saved), 0u);
    EXPECT_EQ(saved.lacking, nullptr);
    ASSERT_TRUE(saved.tabCrop && saved.brightness && saved.autoBright && saved.frames);
    TW_CAPABILITY frames{ICAP_FRAMES, TWON_DONTCARE16, nullptr};
    ASSERT_EQ(Call(DAT_CAPABILITY, MSG_GET, &frames), TWRC_SUCCESS);
    EXPECT_EQ(capstest::HandleBytes(saved.frames), capstest::Take(frames.hContainer));

    // Changed by the one-value setters, then put back from the saved handles.
    ASSERT_EQ(SetOneValueCapability(ds.get(), ICAP_EXT_TABCROPENABLED, otherTabCrop), TWRC_SUCCESS);
    ASSERT_EQ(SetOneValueFix32Capability(ds.get(), ICAP_BRIGHTNESS, -20.0f), TWRC_SUCCESS);
    ASSERT_EQ(SetOneValueCapability(ds.get(), ICAP_AUTOBRIGHT, autoBrightSaved == 0 ? 1 : 0), TWRC_SUCCESS);
    EXPECT_EQ(Get(ICAP_EXT_TABCROPENABLED).number, otherTabCrop);
    EXPECT_EQ(Get(ICAP_BRIGHTNESS).number, -20);
    EXPECT_NE(Get(ICAP_AUTOBRIGHT).number, autoBrightSaved);
    ASSERT_EQ(SetCapabilitiesFromTable(ds.get(), restore, &saved), 0u);
    EXPECT_EQ(Get(ICAP_EXT_TABCROPENABLED).number, tabCropDefault);
    EXPECT_EQ(Get(ICAP_BRIGHTNESS).number, 30);
    EXPECT_EQ(Get(ICAP_AUTOBRIGHT).number, autoBrightSaved);
    FreeCapabilityHandles(table, &saved);
    EXPECT_TRUE(!saved.tabCrop && !saved.brightness && !saved.autoBright && !saved.frames);

    // Plain values of each kind, then the defaults.
    struct Values {
        TW_UINT32 tabCrop;
        float brightness;
        uint8_t autoBright;
    } values{otherTabCrop, 12.0f, static_cast<uint8_t>(otherAutoBright)};
    const CapabilityTableEntry valueTable[] = {{ICAP_EXT_TABCROPENABLED, offsetof(Values, tabCrop)},
                                               {ICAP_BRIGHTNESS, offsetof(Values, brightness)},
                                               {ICAP_AUTOBRIGHT, offsetof(Values, autoBright)},
                                               {kLacking, 0},
                                               {CAPABILITY_TABLE_END, 0}};
    ASSERT_EQ(SetCapabilitiesFromValues(ds.get(), valueTable, &values), 0u);
    EXPECT_EQ(Get(ICAP_EXT_TABCROPENABLED).number, otherTabCrop);
    EXPECT_EQ(Get(ICAP_BRIGHTNESS).number, 12);
    EXPECT_EQ(Get(ICAP_AUTOBRIGHT).number, otherAutoBright);
    ASSERT_EQ(ResetCapabilitiesInTable(ds.get(), valueTable), 0u);
    EXPECT_EQ(Get(ICAP_EXT_TABCROPENABLED).number, tabCropDefault);
    EXPECT_EQ(Get(ICAP_BRIGHTNESS).number, 0);
    EXPECT_EQ(Get(ICAP_AUTOBRIGHT).number, autoBrightDefault);

    // A refused value ends the walk with its Win32 error; the rows before it keep their effect.
    const CapabilityTableEntry refusedTable[] = {valueTable[1], valueTable[0], valueTable[2],
                                                 {CAPABILITY_TABLE_END, 0}};
    values.tabCrop = 7;
    EXPECT_EQ(SetCapabilitiesFromValues(ds.get(), refusedTable, &values), 87u);  // TWCC_BADVALUE
    EXPECT_EQ(Get(ICAP_BRIGHTNESS).number, 12);
    EXPECT_EQ(Get(ICAP_EXT_TABCROPENABLED).number, tabCropDefault);

    // A string capability is not handled: 13, and what was saved is freed.
    const CapabilityTableEntry withString[] = {{ICAP_EXT_TABCROPENABLED, offsetof(Saved, tabCrop)},
                                               {CAP_AUTHOR, offsetof(Saved, brightness)},
                                               {CAPABILITY_TABLE_END, 0}};
    saved = Saved{};
    EXPECT_EQ(GetCapabilitiesToTable(ds.get(), withString, &saved), 13u);
    EXPECT_EQ(saved.tabCrop, nullptr);

    // A capability without a container: the lookup's condition code.
    EXPECT_EQ(SetOneValueCapability(ds.get(), kLacking, 1), TWRC_FAILURE);
    EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_CAPUNSUPPORTED);
}

}  // namespace
