// Validation and dependency rules of an opened source, through DS_Entry (and
// the data-source object where the settings window or a settings document
// calls) against the scanctl double: accepted and refused values, the
// capabilities a set changes afterwards, units changed between sets, and
// the values that reach scanctl, read back through the source's bridge.
#include "source/caps/tests/TwainBytes.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/ScanctlBridge.h"

#include "source/caps/CapabilityContainer.h"
#include "source/caps/CapabilityContainerRange.h"

#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Declared by hand because Open calls the exported entry point directly, at a moment when no
// data-source object exists to take the call.
extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

using capstest::AppCap;
using capstest::Bytes;

// Directory in which the fixture writes vdScanner.id and the pattern-file test writes its text
// files. The value comes from the build as a macro.
const std::string kModuleDir = TWSOURCE_TEST_DIR;

// Packs a number as a TWAIN FIX32 in one 32-bit word, with the signed whole part in the low half
// and the fraction in the high half. 5.25 gives raw 0x00054000, so whole 5, fraction 0x4000 and
// the word 0x40000005. The number has to lie within the signed 16-bit whole range.
uint32_t Fix(double v) {
    // The cast truncates toward zero, so half a unit is added away from zero first. For -1 that
    // gives -65536.5, which truncates to -65536, the exact raw value.
    const auto raw = static_cast<int32_t>(v * 65536.0 + (v < 0 ? -0.5 : 0.5));
    return (static_cast<uint32_t>(raw >> 16) & 0xFFFF) | (static_cast<uint32_t>(raw & 0xFFFF) << 16);
}

// Reverses Fix on little-endian bytes. The whole part is signed and the fraction is always added,
// so -0.5 is stored as whole -1 and fraction 0x8000 and reads back as -1 + 0.5.
double FixAt(const std::vector<uint8_t>& b, size_t at) {
    // A record too short for the item yields -99999, which no FIX32 can hold because its whole
    // part is 16 bits, so a comparison with an expected value fails instead of reading past the
    // end.
    if (b.size() < at + 4) return -99999;
    const auto whole = static_cast<int16_t>(b[at] | b[at + 1] << 8);
    return whole + (b[at + 2] | b[at + 3] << 8) / 65536.0;
}

// Outcome of one capability message. It starts as a failure with no bytes, so an answer that was
// never filled cannot pass for a success.
struct Answer {
    TW_UINT16 rc = TWRC_FAILURE;
    TW_UINT16 cc = TWCC_SUCCESS;
    std::vector<uint8_t> bytes;
    // Reads the record as a one-value container, with the item type in bytes 0 and 1 and the item
    // in bytes 2 to 5. Fewer than six bytes, as after a refused get, give -99999.
    double Number() const {
        if (bytes.size() < 6) return -99999;
        const auto type = static_cast<TW_UINT16>(bytes[0] | bytes[1] << 8);
        if (type == TWTY_FIX32) return FixAt(bytes, 2);
        const uint32_t v = bytes[2] | bytes[3] << 8 | bytes[4] << 16 | static_cast<uint32_t>(bytes[5]) << 24;
        // 16-bit items count only in their low half. A signed one is sign-extended, so 0xFFFF
        // reads as -1, while as TWTY_UINT16 it reads as 65535.
        if (type == TWTY_INT16) return static_cast<int16_t>(v & 0xFFFF);
        if (type == TWTY_UINT16 || type == TWTY_BOOL) return v & 0xFFFF;
        return static_cast<int32_t>(v);
    }
};

// Fixture that owns one opened source per test. A test calls Open first, then sends messages
// through Send, SetOne, Get or Gui, and looks at the result either through the capabilities or
// directly in the members of ds.
class ValidationRules : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before any source exists, so that a message box raised during a test does not wait
        // for a user.
        plat::SetMessageBoxHeadless(true);
        // Lists the two model ids that the tests open. The temporary stream closes at the end of
        // the statement, so the file is complete on disk before a test body runs.
        std::ofstream(kModuleDir + "/vdScanner.id") << "12,Alpha\n28,Gamma\n";
    }
    void TearDown() override {
        // Only a source that was really opened is closed. EXPECT is used so that a failed close
        // still lets the object be destroyed and the id file be removed.
        if (open) {
            EXPECT_EQ(Call(DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
        }
        // The object goes after MSG_CLOSEDS, because Call sends that message through it.
        ds.reset();
        std::remove((kModuleDir + "/vdScanner.id").c_str());
    }
    // Brings a source of the given model to the opened state. An ASSERT in here leaves only this
    // function, which is why the tests wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    void Open(TW_UINT16 scannerId) {
        TW_IDENTITY helper{};
        helper.Id = 598;
        tagTW_EXT_SCANNERINFO info{scannerId, 0, 0, 1};
        // The model is chosen through the exported function under a separate identity, before the
        // object is constructed and initialised below.
        ASSERT_EQ(DS_Entry(&helper, DG_CONTROL, DAT_EXT_SCANNERINFO_ID, MSG_SET, &info), TWRC_SUCCESS);
        app.Id = 520;
        app.ProtocolMajor = 2;
        app.ProtocolMinor = 2;
        // Protocol 2.2 together with DF_APP2 presents the caller as a TWAIN 2 application. The
        // identity has to be complete here, since the constructor receives it.
        app.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
        std::strcpy(app.ProductFamily, "Tests");
        std::strcpy(app.ProductName, "Validation Rules");
        ds = std::make_unique<CTWAINDS_Vondra>(app);
        ASSERT_EQ(ds->Initialize(), 0);
        ASSERT_EQ(Call(DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS);
        // Set last, so that a failure in any earlier step leaves TearDown with nothing to close.
        open = true;
    }
    TW_UINT16 Call(TW_UINT16 dat, TW_UINT16 msg, void* data) { return ds->DS_Entry(&app, DG_CONTROL, dat, msg, data); }
    // Fetches the condition code of the preceding call. It has to be asked for straight away,
    // because a later message can replace the code.
    TW_UINT16 Status() {
        TW_STATUS st{};
        Call(DAT_STATUS, MSG_GET, &st);
        return st.ConditionCode;
    }
    // A message with a record; callMode 0 goes through DS_Entry, the others
    // to dat_capability as the settings window and settings documents call.
    Answer Send(TW_UINT16 capId, TW_UINT16 msg, TW_UINT16 conType, const std::vector<uint8_t>& record,
                int callMode = CALLMODE_APPLICATION) {
        AppCap a(capId, conType, record);
        Answer r;
        if (callMode == CALLMODE_APPLICATION) {
            r.rc = Call(DAT_CAPABILITY, msg, &a.cap);
            // Anything other than plain success asks for the status, including TWRC_CHECKSTATUS,
            // so a value accepted with a remark still reports its condition code.
            r.cc = r.rc == TWRC_SUCCESS ? TWCC_SUCCESS : Status();
        } else {
            r.rc = static_cast<TW_UINT16>(ds->dat_capability(msg, &a.cap, callMode));
            // This path bypasses DS_Entry, so the condition code is taken from the class itself,
            // after a success as well as after a failure.
            r.cc = static_cast<TW_UINT16>(CTWAINDS_Vondra::getConditionCode());
        }
        return r;
    }
    // The item is the raw 32-bit pattern and not a number: FIX32 values have to go through Fix,
    // and a transfer count of -1 is passed as 0xFFFF.
    Answer SetOne(TW_UINT16 capId, TW_UINT16 type, uint32_t item, int callMode = CALLMODE_APPLICATION) {
        return Send(capId, MSG_SET, TWON_ONEVALUE, capstest::OneValue(type, item), callMode);
    }
    // The application's MSG_GETCURRENT (or msg) answer.
    Answer Get(TW_UINT16 capId, TW_UINT16 msg = MSG_GETCURRENT) {
        // The container type is left open and no memory is passed, so the source picks the
        // container and allocates it.
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        Answer r;
        r.rc = Call(DAT_CAPABILITY, msg, &cap);
        r.cc = r.rc == TWRC_SUCCESS ? TWCC_SUCCESS : Status();
        // Bytes are taken only after a success. A refused get leaves them empty, and Number then
        // returns its out-of-range value.
        if (r.rc == TWRC_SUCCESS) r.bytes = capstest::Take(cap.hContainer);
        return r;
    }
    // Current value as the application sees it, in the application's current unit. A refused get
    // is reported here and still returns a number, so the test goes on and its own comparison
    // fails too.
    double Now(TW_UINT16 capId) {
        const Answer a = Get(capId);
        EXPECT_EQ(a.rc, TWRC_SUCCESS) << std::hex << capId << " cc " << std::dec << a.cc;
        return a.Number();
    }
    // The current value as the settings window reads it (call mode 1).
    double Gui(TW_UINT16 capId) {
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        // Calls dat_capability directly, so the answer follows the rules for the settings window.
        // The resolution test relies on this to read 200 dpi while the application's unit is
        // centimetres.
        const auto rc = ds->dat_capability(MSG_GETCURRENT, &cap, CALLMODE_GUI);
        Answer a;
        if (rc == TWRC_SUCCESS) a.bytes = capstest::Take(cap.hContainer);
        EXPECT_EQ(rc, TWRC_SUCCESS) << std::hex << capId;
        return a.Number();
    }
    // A value scanctl holds now, read through the source's bridge.
    uint32_t AtScanctl(TW_UINT16 capId, TW_UINT16 type) {
        // Shows what was passed on to the device side, which can differ from the value the source
        // stores: a stored 1200 dpi is held there as 600.
        uint32_t v = 0;
        EXPECT_TRUE(ds->getBridge()->GetCurrentCap(capId, type, &v)) << std::hex << capId;
        // 16-bit values are cut to their low half, so the upper half of the word cannot disturb a
        // comparison.
        return type == TWTY_UINT16 || type == TWTY_BOOL ? v & 0xFFFF : v;
    }
    // The current frame of one stream (3..20) in 1/1200 inch.
    FrameValue StreamFrame(int stream) {
        // Looks up the container of exactly this stream instead of the one the current side and
        // colour address. This is how the tests see whether a set reached every stream.
        CTWAINContainer* c = ds->findCapfromMultimap(ICAP_FRAMES, static_cast<TARGET_STREAM>(stream), FEEDMEDIA_CURRENT);
        FrameValue f{};
        // The null check comes first, so a stream without a frame container is reported and gives
        // an all-zero frame.
        EXPECT_TRUE(c && static_cast<CTWAINContainerFrame*>(c)->GetCurrent(f)) << stream;
        return f;
    }
    // Builds a one-value frame record in the order left, top, right, bottom. After the two type
    // bytes the edges start at offsets 2, 6, 10 and 14. The numbers are in whatever unit the
    // source has at the time of the set.
    std::vector<uint8_t> Frame(double l, double t, double r, double b) {
        return Bytes().u16(TWTY_FRAME).u32(Fix(l)).u32(Fix(t)).u32(Fix(r)).u32(Fix(b));
    }

    TW_IDENTITY app{}, src{};
    std::unique_ptr<CTWAINDS_Vondra> ds;
    // True only between a successful MSG_OPENDS and the matching close. A test that closes the
    // source itself has to clear it, or TearDown would close a second time.
    bool open = false;
};

// ---- validators: accepted and refused values ----

std::vector<uint8_t> Dropout(uint8_t firstEnable, uint8_t level) {
    Bytes b;
    // The count is 1 + 3 * 6 = 19: a leading byte of 3, then three entries of six bytes each.
    b.u16(TWTY_UINT8).u32(19).u8(3);
    // The enable byte varies only in the first entry and the level only in the last, whose own
    // enable byte is 0. The row with level 181 therefore shows that the level is checked even in
    // an entry that is switched off.
    for (int e = 0; e < 3; ++e) b.u8(e == 0 ? firstEnable : 0).u8(10).u8(20).u8(30).u8(1).u8(e == 2 ? level : 100);
    return b;
}

// Sends each record as the application would and compares both result codes. All rows share one
// opened source, so an accepted value stays in place for the rows after it.
TEST_F(ValidationRules, PlainValuesAreCheckedBeforeTheyAreStored) {
    // One row per set. For accepted rows the condition code is 0, which is TWCC_SUCCESS.
    const struct {
        const char* what;
        TW_UINT16 cap;
        TW_UINT16 conType;
        std::vector<uint8_t> record;
        TW_UINT16 rc, cc;
    } cases[] = {
        {"transfer count 0", CAP_XFERCOUNT, TWON_ONEVALUE, capstest::OneValue(TWTY_INT16, 0), TWRC_FAILURE,
         TWCC_BADVALUE},
        {"transfer count -2", CAP_XFERCOUNT, TWON_ONEVALUE, capstest::OneValue(TWTY_INT16, 0xFFFE), TWRC_FAILURE,
         TWCC_BADVALUE},
        {"transfer count -1", CAP_XFERCOUNT, TWON_ONEVALUE, capstest::OneValue(TWTY_INT16, 0xFFFF), TWRC_SUCCESS, 0},
        {"transfer count 5", CAP_XFERCOUNT, TWON_ONEVALUE, capstest::OneValue(TWTY_INT16, 5), TWRC_SUCCESS, 0},
        {"feeder order last page first", CAP_FEEDERORDER, TWON_ONEVALUE, capstest::OneValue(TWTY_UINT16, 1),
         TWRC_FAILURE, TWCC_BADVALUE},
        {"cache mode 3 on this model", ICAP_EXT_CACHEMODE, TWON_ONEVALUE, capstest::OneValue(TWTY_UINT16, 3),
         TWRC_SUCCESS, 0},
        {"cache mode 5", ICAP_EXT_CACHEMODE, TWON_ONEVALUE, capstest::OneValue(TWTY_UINT16, 5), TWRC_FAILURE,
         TWCC_BADVALUE},
        {"binarisation mode 3", ICAP_EXT_BINMODE, TWON_ONEVALUE, capstest::OneValue(TWTY_UINT16, 3), TWRC_FAILURE,
         TWCC_BADVALUE},
        {"length detection 6", ICAP_EXT_LENGTHDETECTION, TWON_ONEVALUE, capstest::OneValue(TWTY_UINT16, 6),
         TWRC_FAILURE, TWCC_BADVALUE},
        {"flip rotation 2", ICAP_FLIPROTATION, TWON_ONEVALUE, capstest::OneValue(TWTY_UINT16, 2), TWRC_FAILURE,
         TWCC_BADVALUE},
        {"dropout colour", ICAP_EXT_DROPOUTCOLOR1, TWON_ARRAY, Dropout(1, 180), TWRC_SUCCESS, 0},
        {"dropout colour level 15", ICAP_EXT_DROPOUTCOLOR1, TWON_ARRAY, Dropout(1, 15), TWRC_SUCCESS, 0},
        {"dropout colour level 181", ICAP_EXT_DROPOUTCOLOR1, TWON_ARRAY, Dropout(1, 181), TWRC_FAILURE,
         TWCC_BADVALUE},
        {"dropout colour first entry off", ICAP_EXT_DROPOUTCOLOR1, TWON_ARRAY, Dropout(0, 100), TWRC_FAILURE,
         TWCC_BADVALUE},
        {"patch code beyond TWPCH_PATCHT", ICAP_PATCHCODESEARCHPRIORITIES, TWON_ARRAY,
         Bytes().u16(TWTY_UINT16).u32(2).u16(1).u16(6), TWRC_FAILURE, TWCC_BADVALUE},
        {"resolution list beyond the model", ICAP_XRESOLUTION, TWON_ENUMERATION,
         Bytes().u16(TWTY_FIX32).u32(3).u32(0).u32(0).u32(Fix(150)).u32(Fix(300)).u32(Fix(1200)), TWRC_FAILURE,
         TWCC_BADVALUE},
        {"negative paper length", ICAP_EXT_PAPERLENGTH, TWON_ONEVALUE, capstest::OneValue(TWTY_FIX32, Fix(-1)),
         TWRC_FAILURE, TWCC_BADVALUE},
        {"paper width as a list", ICAP_EXT_PAPERWIDTH, TWON_ENUMERATION,
         Bytes().u16(TWTY_FIX32).u32(1).u32(0).u32(0).u32(Fix(3)), TWRC_FAILURE, TWCC_CAPBADOPERATION},
        {"frame narrower than the smallest page", ICAP_FRAMES, TWON_ONEVALUE, Bytes().u16(TWTY_FRAME).u32(0).u32(0).u32(Fix(0.1)).u32(Fix(5)),
         TWRC_FAILURE, TWCC_BADVALUE},
        {"frame beyond the paper", ICAP_FRAMES, TWON_ONEVALUE, Bytes().u16(TWTY_FRAME).u32(0).u32(0).u32(Fix(30)).u32(Fix(5)),
         TWRC_FAILURE, TWCC_BADVALUE},
        {"frame with its right edge left of its left", ICAP_FRAMES, TWON_ONEVALUE,
         Bytes().u16(TWTY_FRAME).u32(Fix(4)).u32(0).u32(Fix(2)).u32(Fix(5)), TWRC_FAILURE, TWCC_BADVALUE},
        {"array counted beyond its memory", ICAP_PATCHCODESEARCHPRIORITIES, TWON_ARRAY,
         Bytes().u16(TWTY_UINT16).u32(100000).u16(1), TWRC_FAILURE, TWCC_BADVALUE},
        {"trim size beyond its maximum", ICAP_EXT_TRIMSIZE, TWON_ONEVALUE, capstest::OneValue(TWTY_FIX32, Fix(0.5)),
         TWRC_FAILURE, TWCC_BADVALUE},
    };
    ASSERT_NO_FATAL_FAILURE(Open(12));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole container is read with MSG_GET and not just the current value, so the
        // comparison after a refusal also notices a changed list or default.
        const Answer before = Get(c.cap, MSG_GET);
        const Answer set = Send(c.cap, MSG_SET, c.conType, c.record);
        // A capability the model does not have would be refused for the wrong reason, so it counts
        // as a test failure and its result codes are not compared.
        if (before.cc == TWCC_CAPUNSUPPORTED) {
            ADD_FAILURE() << "not on this model";
            continue;
        }
        EXPECT_EQ(set.rc, c.rc);
        EXPECT_EQ(set.cc, c.cc);
        if (set.rc != TWRC_SUCCESS) {
            EXPECT_EQ(Get(c.cap, MSG_GET).bytes, before.bytes);  // nothing stored
        }
    }
}

// Covers accepted lists that are stored in a different form from the one sent.
TEST_F(ValidationRules, ListsLoseTheirRepeatsAndAFilterListKeepsItsFirstCode) {
    ASSERT_NO_FATAL_FAILURE(Open(12));
    // 3, 1, 3, 1 becomes 3, 1: the first occurrence of each code stays and the order given is
    // kept, not sorted. Order matters, because the list states search priorities.
    const Answer patch = Send(ICAP_PATCHCODESEARCHPRIORITIES, MSG_SET, TWON_ARRAY,
                              Bytes().u16(TWTY_UINT16).u32(4).u16(3).u16(1).u16(3).u16(1));
    ASSERT_EQ(patch.rc, TWRC_SUCCESS) << patch.cc;
    const Answer list = Get(ICAP_PATCHCODESEARCHPRIORITIES);
    ASSERT_EQ(list.rc, TWRC_SUCCESS);
    EXPECT_EQ(list.bytes, (std::vector<uint8_t>(Bytes().u16(TWTY_UINT16).u32(2).u16(3).u16(1))));

    // Two filters: the first is stored and the answer asks to check the status.
    const Answer filter = Send(ICAP_FILTER, MSG_SET, TWON_ARRAY, Bytes().u16(TWTY_UINT16).u32(2).u16(2).u16(1));
    EXPECT_EQ(filter.rc, TWRC_CHECKSTATUS);
    EXPECT_EQ(filter.cc, TWCC_SUCCESS);
    EXPECT_EQ(Now(ICAP_FILTER), 2);
    EXPECT_EQ(Now(ICAP_LIGHTSOURCE), 2);  // the lamp follows the filter
}

// ---- lengths and frames by call mode ----

TEST_F(ValidationRules, SettingsDocumentsClampWhereApplicationsAreRefusedOrKeptAsGiven) {
    ASSERT_NO_FATAL_FAILURE(Open(12));
    ASSERT_EQ(SetOne(ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWSS_NONE).rc, TWRC_SUCCESS);
    // A frame just under the one-inch smallest page (within its 2/1200
    // tolerance) from a settings document grows to one inch square; the
    // application's is kept as it gives it.
    const double small = 1199.0 / 1200;
    const Answer doc = Send(ICAP_FRAMES, MSG_SET, TWON_ONEVALUE, Frame(0, 0, small, small), CALLMODE_PROFILE);
    ASSERT_EQ(doc.rc, TWRC_SUCCESS) << doc.cc;
    FrameValue f = StreamFrame(3);
    EXPECT_NEAR(f.right, 1200, 0.01);
    EXPECT_NEAR(f.bottom, 1200, 0.01);
    EXPECT_NEAR(StreamFrame(20).right, 1200, 0.01);  // every stream
    ASSERT_EQ(Send(ICAP_FRAMES, MSG_SET, TWON_ONEVALUE, Frame(0, 0, small, small)).rc, TWRC_SUCCESS);
    // The FIX32 record rounds 1199/1200 to 65481/65536, which is about 1198.99 units, hence the
    // wider margin than for the clamped values.
    EXPECT_NEAR(StreamFrame(3).right, 1199, 0.1);
    // A frame wider than the paper: clamped from a document, refused from the application.
    ASSERT_EQ(SetOne(ICAP_EXT_PAPERWIDTH, TWTY_FIX32, Fix(8)).rc, TWRC_SUCCESS);
    EXPECT_EQ(Send(ICAP_FRAMES, MSG_SET, TWON_ONEVALUE, Frame(1, 0, 9, 5)).cc, TWCC_BADVALUE);
    ASSERT_EQ(Send(ICAP_FRAMES, MSG_SET, TWON_ONEVALUE, Frame(1, 0, 9, 5), CALLMODE_PROFILE).rc, TWRC_SUCCESS);
    // Only the right edge moves, to 8 * 1200 = 9600. The left edge stays at 1200, so the frame
    // gets narrower and is not shifted.
    EXPECT_NEAR(StreamFrame(3).right, 8 * 1200, 0.5);
    EXPECT_NEAR(StreamFrame(3).left, 1200, 0.5);

    // A paper length beyond the custom maximum: clamped by the settings
    // window, kept from the application; 0.3/1200 inch over the scan length
    // snaps to it.
    ASSERT_EQ(SetOne(ICAP_EXT_PAPERLENGTH, TWTY_FIX32, Fix(200), CALLMODE_GUI).rc, TWRC_SUCCESS);
    // The clamped length depends on the model, so only its bounds are checked: below the 200
    // inches asked for and still above 1.
    const double guiLength = Gui(ICAP_EXT_PAPERLENGTH_INDUNIT);
    EXPECT_LT(guiLength, 200);
    EXPECT_GT(guiLength, 1);
    ASSERT_EQ(SetOne(ICAP_EXT_PAPERLENGTH, TWTY_FIX32, Fix(5.25)).rc, TWRC_SUCCESS);
    EXPECT_NEAR(Now(ICAP_EXT_PAPERLENGTH), 5.25, 0.001);
}

// Walks one paper width through centimetres, inches and pixels. Each unit change has to convert
// the stored lengths, so the same physical size reads as a different number.
TEST_F(ValidationRules, UnitsChangedBetweenSetsConvertLengthsAndFrames) {
    ASSERT_NO_FATAL_FAILURE(Open(12));
    ASSERT_EQ(SetOne(ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWSS_NONE).rc, TWRC_SUCCESS);
    ASSERT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_CENTIMETERS).rc, TWRC_SUCCESS);
    // The unit rule gives every unit capability the new unit.
    EXPECT_EQ(Gui(ICAP_EXT_PAPERSIZEUNIT), TWUN_CENTIMETERS);
    EXPECT_EQ(Gui(ICAP_EXT_TRIMSIZEUNIT), TWUN_CENTIMETERS);
    // 12.7 cm is 5 inches. The width is set before the frame, whose right edge of 10.16 cm then
    // lies inside the paper.
    ASSERT_EQ(SetOne(ICAP_EXT_PAPERWIDTH, TWTY_FIX32, Fix(12.7)).rc, TWRC_SUCCESS);
    ASSERT_EQ(Send(ICAP_FRAMES, MSG_SET, TWON_ONEVALUE, Frame(2.54, 0, 10.16, 12.7)).rc, TWRC_SUCCESS);
    EXPECT_NEAR(Now(ICAP_EXT_PAPERWIDTH), 12.7, 0.001);
    // The stored frame is in 1/1200 inch whatever the unit: 2.54 cm is one inch, so 1200.
    EXPECT_NEAR(StreamFrame(3).left, 1200, 0.5);

    ASSERT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES).rc, TWRC_SUCCESS);
    EXPECT_NEAR(Now(ICAP_EXT_PAPERWIDTH), 5, 0.001);
    Answer frame = Get(ICAP_FRAMES);
    ASSERT_EQ(frame.rc, TWRC_SUCCESS);
    // Offset 2 holds the left edge, 2.54 cm or 1 inch, and offset 10 the right edge, 10.16 cm or 4
    // inches.
    EXPECT_NEAR(FixAt(frame.bytes, 2), 1, 0.001);
    EXPECT_NEAR(FixAt(frame.bytes, 10), 4, 0.001);

    // Pixels at 300 dpi: one inch is 300 pixels, without scaling.
    ASSERT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_PIXELS).rc, TWRC_SUCCESS);
    // 5 inches * 300 dpi = 1500 pixels. The set of 1800 pixels that follows is the way back, 1800
    // / 300 = 6 inches.
    EXPECT_NEAR(Now(ICAP_EXT_PAPERWIDTH), 1500, 0.01);
    ASSERT_EQ(SetOne(ICAP_EXT_PAPERWIDTH, TWTY_FIX32, Fix(1800)).rc, TWRC_SUCCESS);
    ASSERT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES).rc, TWRC_SUCCESS);
    EXPECT_NEAR(Now(ICAP_EXT_PAPERWIDTH), 6, 0.001);
    // With pixel scaling on, pixels travel divided by 16.
    ASSERT_EQ(SetOne(ICAP_EXT_PIXELSCALEMODE, TWTY_UINT16, 1).rc, TWRC_SUCCESS);
    EXPECT_TRUE(ds->isPixelScalingMode());
    ASSERT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_PIXELS).rc, TWRC_SUCCESS);
    // 6 inches are again 1800 pixels, reported as 1800 / 16 = 112.5.
    EXPECT_NEAR(Now(ICAP_EXT_PAPERWIDTH), 1800 / 16.0, 0.01);
}

// ---- rules after a set ----

TEST_F(ValidationRules, MirroredValuesFollowEachOther) {
    // Each pair is set from both ends, so a rule that works in one direction only would fail here.
    ASSERT_NO_FATAL_FAILURE(Open(12));
    ASSERT_EQ(SetOne(ICAP_EXT_QTABLE, TWTY_UINT16, 1).rc, TWRC_SUCCESS);
    EXPECT_EQ(Now(ICAP_JPEGSUBSAMPLING), 2);
    ASSERT_EQ(SetOne(ICAP_JPEGSUBSAMPLING, TWTY_UINT16, 2).rc, TWRC_SUCCESS);
    EXPECT_EQ(Now(ICAP_EXT_QTABLE), 1);

    ASSERT_EQ(SetOne(ICAP_EXT_BINMODE, TWTY_UINT16, 1).rc, TWRC_SUCCESS);
    // The value is read as unsigned 16 bits, so 0x8001 compares as 32769 and not as a negative
    // number.
    EXPECT_EQ(Now(ICAP_BITDEPTHREDUCTION), 0x8001);
    ASSERT_EQ(SetOne(ICAP_BITDEPTHREDUCTION, TWTY_UINT16, 0x8002).rc, TWRC_SUCCESS);
    EXPECT_EQ(Now(ICAP_EXT_BINMODE), 2);

    // Job-control mode 2 rebuilds the job-control list without 2 and 4.
    ASSERT_EQ(SetOne(CAP_JOBCONTROL, TWTY_UINT16, 4).rc, TWRC_SUCCESS);
    ASSERT_EQ(SetOne(CAP_EXT_JOBCONTROLMODE, TWTY_UINT16, 2).rc, TWRC_SUCCESS);
    // The current value 4 is no longer in the rebuilt list, so the capability moves to 3. Setting
    // 2 afterwards is refused for the same reason.
    EXPECT_EQ(Now(CAP_JOBCONTROL), 3);
    EXPECT_EQ(SetOne(CAP_JOBCONTROL, TWTY_UINT16, 2).cc, TWCC_BADVALUE);
}

TEST_F(ValidationRules, CacheModeAndNoiseFilterSensitivityFollowTheirCapabilities) {
    ASSERT_NO_FATAL_FAILURE(Open(12));
    // Automatic scanning is switched off first to bring the cache mode to 0, so that the step to 1
    // caused by read-ahead is a visible change.
    ASSERT_EQ(SetOne(CAP_AUTOSCAN, TWTY_BOOL, 0).rc, TWRC_SUCCESS);
    EXPECT_EQ(Gui(ICAP_EXT_CACHEMODE), 0);
    ASSERT_EQ(SetOne(CAP_EXT_READAHEAD, TWTY_BOOL, 1).rc, TWRC_SUCCESS);
    EXPECT_EQ(Gui(ICAP_EXT_CACHEMODE), 1);
    EXPECT_TRUE(ds->m_CacheModeExplicit);

    // No noise filter: sensitivity 0 only; the lone-pixel filter: anything but 0.
    ASSERT_EQ(SetOne(ICAP_NOISEFILTER, TWTY_UINT16, TWNF_LONEPIXEL).rc, TWRC_SUCCESS);
    ASSERT_EQ(SetOne(ICAP_EXT_NOISEFILTERSENSITIVITY, TWTY_UINT16, 5).rc, TWRC_SUCCESS);
    EXPECT_EQ(SetOne(ICAP_EXT_NOISEFILTERSENSITIVITY, TWTY_UINT16, 0).cc, TWCC_BADVALUE);
    ASSERT_EQ(SetOne(ICAP_NOISEFILTER, TWTY_UINT16, TWNF_NONE).rc, TWRC_SUCCESS);
    EXPECT_EQ(Now(ICAP_EXT_NOISEFILTERSENSITIVITY), 0);  // follows the filter
    EXPECT_EQ(SetOne(ICAP_EXT_NOISEFILTERSENSITIVITY, TWTY_UINT16, 2).cc, TWCC_BADVALUE);
}

TEST_F(ValidationRules, ResolutionFollowsOnBothAxesAndReachesScanctlInInches) {
    ASSERT_NO_FATAL_FAILURE(Open(28));  // 50..1200 dpi
    ASSERT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_CENTIMETERS).rc, TWRC_SUCCESS);
    // Resolutions are given per current unit: 200 dpi is 200 / 2.54, about 78.74 dots per
    // centimetre.
    const Answer cm = SetOne(ICAP_XRESOLUTION, TWTY_FIX32, Fix(200 / 2.54));
    ASSERT_EQ(cm.rc, TWRC_SUCCESS) << cm.cc;
    EXPECT_NEAR(Gui(ICAP_YRESOLUTION), 200, 0.5);
    // The bridge returns the FIX32 as one word, which is laid out as bytes again so that FixAt can
    // decode it. The value is 200 and not 78.74, so it was passed on in dots per inch.
    EXPECT_NEAR(FixAt(std::vector<uint8_t>(Bytes().u32(AtScanctl(ICAP_YRESOLUTION, TWTY_FIX32))), 0), 200, 0.5);
    EXPECT_EQ(AtScanctl(ICAP_UNITS, TWTY_UINT16), TWUN_CENTIMETERS);  // put back after the push
    // 1200 dpi reaches scanctl as 600.
    ASSERT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES).rc, TWRC_SUCCESS);
    ASSERT_EQ(SetOne(ICAP_YRESOLUTION, TWTY_FIX32, Fix(1200)).rc, TWRC_SUCCESS);
    // The source itself keeps 1200 and copies it to the other axis. Only the value handed to
    // scanctl is lowered.
    EXPECT_NEAR(Gui(ICAP_XRESOLUTION), 1200, 0.5);
    EXPECT_NEAR(FixAt(std::vector<uint8_t>(Bytes().u32(AtScanctl(ICAP_YRESOLUTION, TWTY_FIX32))), 0), 600, 0.5);
}

TEST_F(ValidationRules, PaperSizeRulesKeepLongPageSizesAndFramesConsistent) {
    ASSERT_NO_FATAL_FAILURE(Open(12));
    // A supported size reaches scanctl and every stream's frame.
    ASSERT_EQ(SetOne(ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWSS_USLETTER).rc, TWRC_SUCCESS);
    EXPECT_EQ(AtScanctl(ICAP_SUPPORTEDSIZES, TWTY_UINT16), TWSS_USLETTER);
    // Samples from the range of streams 3 to 20, including both ends. US Letter gives 8.5 * 1200 =
    // 10200 by 11 * 1200 = 13200.
    for (int s : {3, 11, 20}) {
        EXPECT_NEAR(StreamFrame(s).right, 8.5 * 1200, 1) << s;
        EXPECT_NEAR(StreamFrame(s).bottom, 11 * 1200, 1) << s;
    }
    // Landscape exchanges the settable width and height.
    ASSERT_EQ(SetOne(ICAP_ORIENTATION, TWTY_UINT16, TWOR_LANDSCAPE).rc, TWRC_SUCCESS);
    EXPECT_NEAR(StreamFrame(3).right, 11 * 1200, 1);
    ASSERT_EQ(SetOne(ICAP_ORIENTATION, TWTY_UINT16, TWOR_PORTRAIT).rc, TWRC_SUCCESS);

    // A paper length beyond the scan length turns long page on and moves
    // width and length into the long-page capabilities; the custom size is selected.
    ASSERT_EQ(SetOne(ICAP_EXT_PAPERWIDTH, TWTY_FIX32, Fix(8)).rc, TWRC_SUCCESS);
    // Setting a width of its own ends the US Letter selection.
    EXPECT_EQ(Now(ICAP_SUPPORTEDSIZES), TWSS_NONE);
    ASSERT_EQ(SetOne(ICAP_EXT_PAPERLENGTH, TWTY_FIX32, Fix(25)).rc, TWRC_SUCCESS);
    EXPECT_EQ(Gui(ICAP_EXT_LONGPAGE), 1);
    EXPECT_NEAR(StreamFrame(3).bottom, 25 * 1200, 1);
    // The container is read directly because it holds the length in 1/1200 inch, 25 * 1200 =
    // 30000, and not in the application's unit.
    CTWAINContainer* lpl = ds->findCapability(ICAP_EXT_LONGPAGELENGTH, true, CALLMODE_GUI);
    float stored = 0;
    ASSERT_TRUE(lpl && static_cast<CTWAINContainerFix32*>(lpl)->GetCurrent(stored));
    EXPECT_NEAR(stored, 25 * 1200, 1);
    EXPECT_NEAR(Gui(ICAP_EXT_PAPERWIDTH_INDUNIT), 8, 0.001);  // the twin follows
    ASSERT_EQ(SetOne(ICAP_EXT_PAPERLENGTH, TWTY_FIX32, Fix(10)).rc, TWRC_SUCCESS);
    // 10 inches fits within the scan length again, so long page switches itself off without being
    // set.
    EXPECT_EQ(Gui(ICAP_EXT_LONGPAGE), 0);
}

// Runs the same two sets in both orders, each on a newly opened source, so that nothing left over
// from the first run can affect the second.
TEST_F(ValidationRules, WidthThenLengthAndLengthThenWidthReachTheSameState) {
    auto state = [this](bool widthFirst) {
        Open(12);
        // The sets in this lambda are not asserted: it returns a value, and the ASSERT macros need
        // a function returning void. A refused set would show in the values collected below.
        SetOne(ICAP_SUPPORTEDSIZES, TWTY_UINT16, TWSS_USLETTER);
        if (widthFirst) {
            SetOne(ICAP_EXT_PAPERWIDTH, TWTY_FIX32, Fix(6));
            SetOne(ICAP_EXT_PAPERLENGTH, TWTY_FIX32, Fix(9));
        } else {
            SetOne(ICAP_EXT_PAPERLENGTH, TWTY_FIX32, Fix(9));
            SetOne(ICAP_EXT_PAPERWIDTH, TWTY_FIX32, Fix(6));
        }
        // The positions are used by the checks at the end: 0 is the supported size, 4 the right
        // edge of stream 3 and 5 the bottom edge of stream 17.
        const std::vector<double> out = {Now(ICAP_SUPPORTEDSIZES), Now(ICAP_EXT_PAPERWIDTH),
                                         Now(ICAP_EXT_PAPERLENGTH),  Gui(ICAP_EXT_LONGPAGE),
                                         StreamFrame(3).right,       StreamFrame(17).bottom};
        Call(DAT_IDENTITY, MSG_CLOSEDS, &src);
        // The lambda has closed the source itself, so the flag is cleared before the next Open and
        // before TearDown.
        open = false;
        ds.reset();
        return out;
    };
    const std::vector<double> a = state(true), b = state(false);
    // Exact equality of doubles is intended, as both orders have to end in the same stored values
    // and not merely in close ones.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[0], TWSS_NONE);
    EXPECT_NEAR(a[4], 6 * 1200, 1);
    EXPECT_NEAR(a[5], 9 * 1200, 1);
}

TEST_F(ValidationRules, FeederAndDuplexRearrangeTheSidesAndReachScanctl) {
    ASSERT_NO_FATAL_FAILURE(Open(12));
    // The starting side has to be known, since the steps below check the change to both sides and
    // back.
    ASSERT_EQ(ds->getSettingMode(), SETTING_FRONT);
    // Duplex on: both sides scanned, and scanctl gets the dual-side value too.
    ASSERT_EQ(SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, 1).rc, TWRC_SUCCESS);
    EXPECT_EQ(ds->getSettingMode(), SETTING_BOTH);
    EXPECT_EQ(AtScanctl(CAP_EXT_DUALSIDE, TWTY_UINT16), 1u);
    // The camera flags come in groups of six, three for the front and then three for the back, so
    // index 3 is the back's counterpart of index 0.
    EXPECT_EQ(ds->m_CameraEnabled[3], 1);  // the back took the front's camera
    // Duplex off with the front fed first: the back's cameras go off.
    ASSERT_EQ(SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, 0).rc, TWRC_SUCCESS);
    EXPECT_EQ(ds->getSettingMode(), SETTING_FRONT);
    EXPECT_EQ(ds->m_CameraEnabled[3], 0);
    EXPECT_EQ(ds->m_CameraEnabled[0], 1);
    EXPECT_EQ(AtScanctl(CAP_EXT_DUALSIDE, TWTY_UINT16), 0u);
}

TEST_F(ValidationRules, TheFlatbedDropsTheLongPageSizes) {
    ASSERT_NO_FATAL_FAILURE(Open(28));
    // Looks the container up again on each call and returns a copy of its list, so the feeder's
    // list stays usable after the feeder is switched off.
    auto sizes = [this] {
        CTWAINContainer* c = ds->findCapability(ICAP_SUPPORTEDSIZES, true, CALLMODE_GUI);
        return static_cast<CTWAINContainerInt*>(c)->GetValueList();
    };
    auto longPages = [](const std::vector<TW_UINT32>& v) {
        // Counts the size codes from 0x8001 to 0x8023, the block that stands for long pages here.
        return std::count_if(v.begin(), v.end(), [](TW_UINT32 s) { return s >= 0x8001 && s <= 0x8023; });
    };
    // The feeder is switched on explicitly to show that the long-page sizes are offered first.
    // Otherwise their absence on the flatbed would prove nothing.
    ASSERT_EQ(SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1).rc, TWRC_SUCCESS);
    EXPECT_GE(longPages(sizes()), 1);
    const std::vector<TW_UINT32> feederSizes = sizes();
    EXPECT_NE(std::find(feederSizes.begin(), feederSizes.end(), TW_UINT32{TWSS_MAXSIZE}), feederSizes.end());
    ASSERT_EQ(SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 0).rc, TWRC_SUCCESS);
    EXPECT_EQ(longPages(sizes()), 0);
    EXPECT_EQ(ds->getSettingMode(), SETTING_FRONT);
    EXPECT_EQ(AtScanctl(CAP_FEEDERENABLED, TWTY_BOOL), 0u);
}

TEST_F(ValidationRules, ValuesTheSettingsWindowMayOfferAndItsResolutionList) {
    ASSERT_NO_FATAL_FAILURE(Open(12));
    EXPECT_TRUE(ds->isSettableCapValue(CAP_JOBCONTROL, 1, FLT_MIN));  // the feeder is on
    EXPECT_FALSE(ds->isSettableCapValue(ICAP_EXT_A059, 1, FLT_MIN));
    EXPECT_TRUE(ds->isSettableCapValue(ICAP_SUPPORTEDSIZES, TWSS_USLETTER, FLT_MIN));
    // A code that is not among the offered sizes is reported as not settable.
    EXPECT_FALSE(ds->isSettableCapValue(ICAP_SUPPORTEDSIZES, 0x7777, FLT_MIN));
    EXPECT_TRUE(ds->isSettableCapValue(ICAP_XRESOLUTION, 300.0f));

    // The resolution list: the custom item 0, then the model's resolutions
    // up to 1200 (600 being the range's top), the current one selected.
    TW_CAPABILITY cap{ICAP_XRESOLUTION, TWON_DONTCARE16, nullptr};
    ASSERT_EQ(ds->GetCapContainer(&cap), TWRC_SUCCESS);
    const std::vector<uint8_t> b = capstest::Take(cap.hContainer);
    ASSERT_EQ(cap.ConType, TWON_ENUMERATION);
    // Enumeration layout: item type at 0, count at 2, current index at 6, default index at 10 and
    // the items from 14. The current entry is an index into the items and not a value.
    const uint32_t n = b[2] | b[3] << 8, current = b[6] | b[7] << 8;
    // At least three items are needed for the custom entry, the lowest and the highest resolution
    // checked below.
    ASSERT_GE(n, 3u);
    EXPECT_EQ(FixAt(b, 14), 0);
    EXPECT_EQ(FixAt(b, 14 + 4), 50);
    EXPECT_EQ(FixAt(b, 14 + 4 * (n - 1)), 1200);
    // With four bytes per item, the current index leads straight to the selected resolution, here
    // 300.
    EXPECT_EQ(FixAt(b, 14 + 4 * current), 300);
}

// ---- cameras, sides and colour ----

TEST_F(ValidationRules, CameraEnablesAreCheckedAndTheFirstOneSwitchesTheSide) {
    ASSERT_NO_FATAL_FAILURE(Open(12));
    // Disabling the only camera is refused from the application; the camera stays on.
    EXPECT_EQ(SetOne(CAP_CAMERAENABLED, TWTY_BOOL, 0).cc, TWCC_CAPSEQERROR);
    EXPECT_EQ(ds->m_CameraEnabled[0], 1);

    // The first enable from the application switches every camera of the
    // side off and the addressed one on: here the colour camera.
    ds->setColorMode(COLOR_MODE_RGB);
    ASSERT_EQ(SetOne(CAP_CAMERAENABLED, TWTY_BOOL, 1).rc, TWRC_SUCCESS);
    EXPECT_EQ(ds->m_CameraEnabled[0], 0);
    EXPECT_EQ(ds->m_CameraEnabled[2], 1);
    // The source remembers that a first enable took place. The next one therefore adds a camera
    // and does not replace the one already on.
    EXPECT_NE(ds->getCameraFirstEnabledState(), CAMERAFIRST_NONE);

    // A second camera on the same side: multi-image output with automatic colour off.
    ds->setColorMode(COLOR_MODE_BW);
    ASSERT_EQ(SetOne(CAP_CAMERAENABLED, TWTY_BOOL, 1).rc, TWRC_SUCCESS);
    EXPECT_EQ(ds->m_CameraEnabled[0], 1);
    EXPECT_EQ(ds->m_MultiImageMode[0], MULTIIMAGE_CAMERAORDER);
    EXPECT_EQ(Now(ICAP_AUTOMATICCOLORENABLED), 0);
}

TEST_F(ValidationRules, ABackCameraNeedsTheFeeder) {
    ASSERT_NO_FATAL_FAILURE(Open(28));  // flatbed and feeder, no duplex
    ASSERT_EQ(SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 0).rc, TWRC_SUCCESS);
    // Addresses the back side, so that the enable below is meant for a back camera while only the
    // flatbed is in use.
    ds->setIndividualMode(INDIVIDUAL_BACK);
    EXPECT_EQ(SetOne(CAP_CAMERAENABLED, TWTY_BOOL, 1).cc, TWCC_CAPSEQERROR);
    // The formula visits the back cameras of the three groups of six: i = 0 gives 3, i = 3 gives 9
    // and i = 8 gives 17. None of them may have been switched on by the refused set.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(ds->m_CameraEnabled[(i / 3) * 6 + 3 + i % 3], 0) << i;
}

TEST_F(ValidationRules, AutomaticColourSelectsTheMultiImageModeAndThePixelType) {
    ASSERT_NO_FATAL_FAILURE(Open(12));
    ASSERT_EQ(SetOne(ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE, TWTY_UINT16, TWPT_GRAY).rc, TWRC_SUCCESS);
    // With grey chosen for pages without colour, the type for the other pages has to be colour.
    EXPECT_EQ(Now(ICAP_EXT_AUTOMATICCOLORNONBITONALPIXELTYPE), TWPT_RGB);
    ASSERT_EQ(SetOne(ICAP_AUTOMATICCOLORENABLED, TWTY_BOOL, 1).rc, TWRC_SUCCESS);
    EXPECT_EQ(ds->m_MultiImageMode[0], MULTIIMAGE_AUTO_GRAY_COLOR);
    // The pixel type takes the non-colour type, and it follows again below when that type changes
    // while automatic colour is on.
    EXPECT_EQ(Now(ICAP_PIXELTYPE), TWPT_GRAY);
    ASSERT_EQ(SetOne(ICAP_AUTOMATICCOLORNONCOLORPIXELTYPE, TWTY_UINT16, TWPT_BW).rc, TWRC_SUCCESS);
    EXPECT_EQ(ds->m_MultiImageMode[0], MULTIIMAGE_AUTO_BW_COLOR);
    EXPECT_EQ(Now(ICAP_PIXELTYPE), TWPT_BW);
    // Off again from the settings window while the mode is 1 keeps it; from
    // the application the mode ends.
    ASSERT_EQ(SetOne(ICAP_AUTOMATICCOLORENABLED, TWTY_BOOL, 0).rc, TWRC_SUCCESS);
    EXPECT_EQ(ds->m_MultiImageMode[0], MULTIIMAGE_OFF);
    // Written straight into the members to create the starting state for the settings-window call,
    // since the set from the application has just ended the mode.
    ds->m_MultiImageMode[0] = ds->m_MultiImageMode[1] = MULTIIMAGE_SINGLE;
    ASSERT_EQ(SetOne(ICAP_AUTOMATICCOLORENABLED, TWTY_BOOL, 0, CALLMODE_GUI).rc, TWRC_SUCCESS);
    EXPECT_EQ(ds->m_MultiImageMode[0], MULTIIMAGE_SINGLE);
}

TEST_F(ValidationRules, APixelTypeFromTheApplicationMovesTheSideToItsCamera) {
    ASSERT_NO_FATAL_FAILURE(Open(12));
    ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY).rc, TWRC_SUCCESS);
    // The side is moved and not extended: the camera of the old pixel type goes off when that of
    // the new one goes on.
    EXPECT_EQ(ds->m_CameraEnabled[0], 0);
    EXPECT_EQ(ds->m_CameraEnabled[1], 1);
    EXPECT_EQ(ds->m_ColorMode[0], COLOR_MODE_GRAY);
    ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB).rc, TWRC_SUCCESS);
    EXPECT_EQ(ds->m_CameraEnabled[1], 0);
    EXPECT_EQ(ds->m_CameraEnabled[2], 1);
    EXPECT_EQ(Now(ICAP_JPEGPIXELTYPE), TWPT_RGB);  // the JPEG pixel type follows
}

TEST_F(ValidationRules, CameraSideSelectsTheIndividualSide) {
    ASSERT_NO_FATAL_FAILURE(Open(12));
    ASSERT_EQ(SetOne(CAP_CAMERASIDE, TWTY_UINT16, TWCS_BOTTOM).rc, TWRC_SUCCESS);
    EXPECT_EQ(ds->getIndividualMode(), INDIVIDUAL_BACK);
    EXPECT_EQ(Gui(ICAP_EXT_INDIVIDUALSETTING), 1);
    // A back-side setting is replaced by the front's when the sides are
    // joined again (the front is the side scanned).
    ASSERT_EQ(SetOne(ICAP_BRIGHTNESS, TWTY_FIX32, Fix(40)).rc, TWRC_SUCCESS);
    auto brightness = [this](int stream) {
        CTWAINContainer* c = ds->findCapfromMultimap(ICAP_BRIGHTNESS, static_cast<TARGET_STREAM>(stream), FEEDMEDIA_CURRENT);
        float v = -1;
        // The container kind is checked before the cast. A stream without a range container gives
        // -1, which matches neither of the expected values 0 and 40.
        if (c && c->GetContainerKind() == CONTAINER_KIND_FIX32RANGE) static_cast<CTWAINContainerFix32Range*>(c)->GetCurrent(v);
        return v;
    };
    ASSERT_EQ(brightness(6), 40);
    ASSERT_EQ(brightness(3), 0);
    ASSERT_EQ(SetOne(CAP_CAMERASIDE, TWTY_UINT16, TWCS_BOTH).rc, TWRC_SUCCESS);
    EXPECT_EQ(ds->getIndividualMode(), INDIVIDUAL_BOTH);
    EXPECT_EQ(Gui(ICAP_EXT_INDIVIDUALSETTING), 0);
    // The 40 set for the back is gone. Joining the sides copies the front's value over it, so
    // individual settings of the back do not survive the return to both.
    EXPECT_EQ(brightness(6), 0);
}

TEST_F(ValidationRules, MultiImageSettingSetsTheCameraOrder) {
    ASSERT_NO_FATAL_FAILURE(Open(12));
    // Setting 1 pairs black and white with the colour camera, index 2, and setting 2 pairs it with
    // the grey one, index 1. The second round starts from the state of the first, so the change
    // from one pairing to the other is tested too.
    for (auto [setting, second] : {std::pair{1u, 2u}, std::pair{2u, 1u}}) {
        SCOPED_TRACE(setting);
        ASSERT_EQ(SetOne(ICAP_EXT_MULTIIMAGESETTING, TWTY_UINT16, setting).rc, TWRC_SUCCESS);
        EXPECT_EQ(Now(ICAP_EXT_MULTIIMAGESETTING), setting);
        const Answer order = Get(CAP_CAMERAORDER, MSG_GET);
        ASSERT_EQ(order.rc, TWRC_SUCCESS);
        // The colour or grey camera comes first in the order and the black-and-white camera, index
        // 0, second.
        EXPECT_EQ(ds->m_CameraOrder[0][0], second);
        EXPECT_EQ(ds->m_CameraOrder[0][1], 0u);
        EXPECT_EQ(ds->m_CameraEnabled[0], 1);
        EXPECT_EQ(ds->m_CameraEnabled[second], 1);
    }
}

TEST_F(ValidationRules, BarcodePrioritiesFromADocumentDropWhatIsNotOffered) {
    ASSERT_NO_FATAL_FAILURE(Open(12));
    // The list holds a repeat, 7 twice, and the code 99 that is not offered. The application is
    // refused because of it, while the same bytes from a settings document leave 7 and 9.
    const std::vector<uint8_t> list = Bytes().u16(TWTY_UINT16).u32(4).u16(7).u16(7).u16(9).u16(99);
    EXPECT_EQ(Send(ICAP_BARCODESEARCHPRIORITIES, MSG_SET, TWON_ARRAY, list).cc, TWCC_BADVALUE);
    ASSERT_EQ(Send(ICAP_BARCODESEARCHPRIORITIES, MSG_SET, TWON_ARRAY, list, CALLMODE_PROFILE).rc, TWRC_SUCCESS);
    const Answer kept = Get(ICAP_BARCODESEARCHPRIORITIES, MSG_GET);
    ASSERT_EQ(kept.rc, TWRC_SUCCESS);
    EXPECT_EQ(kept.bytes, (std::vector<uint8_t>(Bytes().u16(TWTY_UINT16).u32(2).u16(7).u16(9))));
}

TEST_F(ValidationRules, PatternFilesAreCheckedAndLoadedIntoTheirPatterns) {
    ASSERT_NO_FATAL_FAILURE(Open(12));
    auto path = [](const char* name) { return kModuleDir + "/" + name; };
    auto record = [](const std::string& file) {
        std::vector<uint8_t> r = Bytes().u16(TWTY_STR255);
        std::string padded = file;
        // A TWTY_STR255 item is always 256 bytes, so the path is padded with zeros. A path of up
        // to 255 characters keeps its terminating zero.
        padded.resize(256, '\0');
        r.insert(r.end(), padded.begin(), padded.end());
        return r;
    };
    {
        // The stream lives in its own block, so the file is flushed and closed before the source
        // is asked to read it.
        std::ofstream gamma(path("gamma.txt"));
        gamma << "256 1\n";
        // A descending table from 255 to 0 differs from a straight one at both ends, so the checks
        // of the first and last byte show that it was really loaded.
        for (int i = 0; i < 256; ++i) gamma << 255 - i << ' ';
        std::ofstream(path("halftone.txt")) << "2 2\n1 2 3 4\n";
        std::ofstream(path("narrow.txt")) << "100 1\n1 2 3\n";
    }
    ASSERT_EQ(Send(ICAP_EXT_CUSTGAMMAFILE, MSG_SET, TWON_ONEVALUE, record(path("gamma.txt"))).rc, TWRC_SUCCESS);
    Answer gamma = Get(ICAP_EXT_CUSTGAMMA, MSG_GET);
    ASSERT_EQ(gamma.rc, TWRC_SUCCESS);
    // Six bytes of array header, the type and the count, followed by 256 one-byte entries.
    ASSERT_EQ(gamma.bytes.size(), 6u + 256);
    EXPECT_EQ(gamma.bytes[6], 255);
    EXPECT_EQ(gamma.bytes[6 + 255], 0);

    ASSERT_EQ(Send(ICAP_EXT_CUSTHALFTONEFILE, MSG_SET, TWON_ONEVALUE, record(path("halftone.txt"))).rc, TWRC_SUCCESS);
    const Answer size = Get(ICAP_EXT_CUSTHALFTONESIZE, MSG_GET);
    ASSERT_EQ(size.rc, TWRC_SUCCESS);
    // The size capability takes the columns and rows from the first line of the file, here 2 and
    // 2.
    EXPECT_EQ(size.bytes, (std::vector<uint8_t>(Bytes().u16(TWTY_UINT16).u32(2).u16(2).u16(2))));

    // A gamma file of another size is refused; a file that cannot be read
    // names no size and leaves the pattern as it is.
    EXPECT_EQ(Send(ICAP_EXT_CUSTGAMMAFILE, MSG_SET, TWON_ONEVALUE, record(path("narrow.txt"))).cc, TWCC_BADVALUE);
    ASSERT_EQ(Send(ICAP_EXT_CUSTGAMMAFILE, MSG_SET, TWON_ONEVALUE, record(path("missing.txt"))).rc, TWRC_SUCCESS);
    // The comparison covers both files: neither the refused one nor the one that was never created
    // may alter the table loaded before.
    EXPECT_EQ(Get(ICAP_EXT_CUSTGAMMA, MSG_GET).bytes, gamma.bytes);
    for (const char* f : {"gamma.txt", "halftone.txt", "narrow.txt"}) std::remove(path(f).c_str());
}

// With no snapshot taken, the restore reports success and leaves the side selection unchanged.
TEST_F(ValidationRules, NothingToRestoreWithoutASenseMediumSnapshot) {
    ASSERT_NO_FATAL_FAILURE(Open(12));
    const int individual = ds->m_IndividualMode;
    EXPECT_TRUE(ds->restoreAutomaticsensemediumInfo());
    EXPECT_EQ(ds->m_IndividualMode, individual);
}

}  // namespace
