// The capability table an opened source builds, seen by an application
// through DS_Entry, against the scanctl double (see ScanctlDouble.cpp for its
// models: every id but 28 a duplex feeder, id 28 a flatbed with a feeder; no
// imprinter, no carrier sheet, no feed alert): the supported-capability and
// supported-DAT lists of several model families, the defaults and allowed
// values of a sample of rows, Boolean answers by application protocol, the
// older defaults, and every message on a capability the model does not have.
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/DsmMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// Runs the source as an application would and compares its answers with tables of expected ones.
// Open sends the scanner id under a helper identity and then opens the source under the
// application's own; Get sends a capability message and decodes the answered container into a
// Reply. The tests share one module directory, where SetUp and one test write files that TearDown
// removes, so two of them must not run there at the same time. The table-driven tests open and
// close the source for each row, which keeps one row's session out of the next.
extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

const std::string kModuleDir = TWSOURCE_TEST_DIR;

// The value is added to 300 to form the application's Id, giving 300, 301 and 302; the helper in
// Open uses 399, which stays clear of them.
enum AppKind { TWAIN2, TWAIN1, ISIS };

// TWAIN1 reports protocol 1.9 and leaves out DF_APP2. ISIS has the same protocol and groups as
// TWAIN2 and differs only in its Id and product family, so keep that family text when editing.
TW_IDENTITY App(AppKind kind) {
    TW_IDENTITY a{};
    a.Id = 300 + kind;
    a.ProtocolMajor = kind == TWAIN1 ? 1 : 2;
    a.ProtocolMinor = kind == TWAIN1 ? 9 : 2;
    a.SupportedGroups = DG_CONTROL | DG_IMAGE | (kind == TWAIN1 ? 0 : DF_APP2);
    std::strcpy(a.Manufacturer, "Korvane Tests");
    std::strcpy(a.ProductFamily, kind == ISIS ? "ISIS-Linker Tests" : "Tests");
    std::strcpy(a.ProductName, "Capability Table");
    return a;
}

// A decoded reply container.
struct Reply {
    // Starts as a failure, and Get returns it with no items when the call is refused, so check rc
    // before reading anything into an empty list.
    TW_UINT16 rc = TWRC_FAILURE;
    TW_UINT16 conType = 0, itemType = 0;
    // A double holds 8-, 16- and 32-bit integers and FIX32 values exactly, so items can be
    // compared for equality without a tolerance.
    std::vector<double> items;  // list items; a range: min, max, step, default, current
    // Indexes into items, not values, and filled for an enumeration only; other containers leave
    // both at 0.
    uint32_t current = 0, deflt = 0;
    std::string text;           // a string one value
};

// Items sit at packed offsets such as 2, 6 and 14, so they are copied out with memcpy, not read
// through a cast pointer. A type without a case gives 0.
double ItemAt(TW_UINT16 type, const uint8_t* p) {
    switch (type) {
    case TWTY_INT8: return static_cast<int8_t>(*p);
    case TWTY_UINT8: return *p;
    case TWTY_INT16: { int16_t v; std::memcpy(&v, p, 2); return v; }
    case TWTY_UINT16:
    case TWTY_BOOL: { uint16_t v; std::memcpy(&v, p, 2); return v; }
    case TWTY_INT32: { int32_t v; std::memcpy(&v, p, 4); return v; }
    case TWTY_UINT32: { uint32_t v; std::memcpy(&v, p, 4); return v; }
    // Whole is signed and Frac adds 65536ths to it: -0.5 is Whole -1 with Frac 32768, that is -1 +
    // 0.5.
    case TWTY_FIX32: { TW_FIX32 f; std::memcpy(&f, p, 4); return f.Whole + f.Frac / 65536.0; }
    default: return 0;
    }
}

class CapabilityTableSession : public ::testing::Test {
protected:
    // The scanner-id file names the models the tests open.
    void SetUp() override {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before a test calls Open.
        std::ofstream(kModuleDir + "/vdScanner.id") << "12,Alpha\n17,Beta\n28,Gamma\n36,Delta\n64,Epsilon\n";
    }
    void TearDown() override {
        // A failed ASSERT leaves a test before its own Close, so the session is ended here. The
        // ini file is removed as well, though only one test writes it: left behind, its setting
        // would reach later tests.
        if (open) Close();
        for (const char* f : {"vdwReadThreadParam.ini", "vdScanner.id"}) std::remove((kModuleDir + "/" + f).c_str());
    }

    // A failed ASSERT_EQ returns from Open alone, not from the test, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE. The scanner id has to be sent before MSG_OPENDS, since it selects
    // the model to open.
    void Open(TW_UINT16 scannerId, AppKind kind = TWAIN2) {
        TW_IDENTITY helper = App(TWAIN2);
        helper.Id = 399;
        tagTW_EXT_SCANNERINFO info{scannerId, 0, 0, 1};
        ASSERT_EQ(DS_Entry(&helper, DG_CONTROL, DAT_EXT_SCANNERINFO_ID, MSG_SET, &info), TWRC_SUCCESS);
        // Assigned before the open because Status asks with app; the streamed Status call runs
        // only if the assertion has failed.
        app = App(kind);
        ASSERT_EQ(DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS)
            << "condition " << Status();
        open = true;
    }
    void Close() {
        // EXPECT, not ASSERT: a refused close is reported, yet open is still cleared, so TearDown
        // does not close a second time.
        EXPECT_EQ(DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
        open = false;
    }
    // Tells about the latest call, so no other DS_Entry call may come between the refused one and
    // this.
    TW_UINT16 Status() {
        TW_STATUS st{};
        DS_Entry(&app, DG_CONTROL, DAT_STATUS, MSG_GET, &st);
        return st.ConditionCode;
    }

    // The application owns the container it is answered, so Get frees it after copying everything,
    // text included, into the Reply. On a refusal it makes no further call, so Status can still be
    // asked afterwards.
    Reply Get(TW_UINT16 capId, TW_UINT16 msg = MSG_GET) {
        TW_CAPABILITY cap{};
        cap.Cap = capId;
        // Leaves the container type to the source, which is what the conType checks rely on.
        cap.ConType = TWON_DONTCARE16;
        Reply r;
        r.rc = DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, msg, &cap);
        if (r.rc != TWRC_SUCCESS || !cap.hContainer) return r;
        r.conType = cap.ConType;
        const auto* p = static_cast<const uint8_t*>(_DSM_LockMemory(cap.hContainer));
        std::memcpy(&r.itemType, p, 2);
        uint32_t n = 0;
        const size_t size = r.itemType >= TWTY_STR32 ? 0 : (r.itemType == TWTY_INT8 || r.itemType == TWTY_UINT8 ? 1
                                                            : r.itemType <= TWTY_UINT16 || r.itemType == TWTY_BOOL ? 2
                                                                                                                    : 4);
        // Offsets count from the 2-byte item type at 0: a one value has its item at 2; an array
        // its count at 2 and items from 6; an enumeration its count, current index and default
        // index at 2, 6 and 10 and items from 14.
        switch (cap.ConType) {
        case TWON_ONEVALUE:
            if (r.itemType >= TWTY_STR32) r.text = reinterpret_cast<const char*>(p + 2);
            else r.items.push_back(ItemAt(r.itemType, p + 2));
            break;
        case TWON_ARRAY:
            std::memcpy(&n, p + 2, 4);
            for (uint32_t i = 0; i < n; ++i) r.items.push_back(ItemAt(r.itemType, p + 6 + i * size));
            break;
        case TWON_ENUMERATION:
            std::memcpy(&n, p + 2, 4);
            std::memcpy(&r.current, p + 6, 4);
            std::memcpy(&r.deflt, p + 10, 4);
            for (uint32_t i = 0; i < n; ++i) r.items.push_back(ItemAt(r.itemType, p + 14 + i * size));
            break;
        case TWON_RANGE:
            // A range has five 32-bit fields whatever its item type, hence the fixed step of 4:
            // the INT16 JPEG quality has its current value, 65, at offset 2 + 4 * 4 = 18.
            for (int i = 0; i < 5; ++i) r.items.push_back(ItemAt(r.itemType, p + 2 + 4 * i));
            break;
        default: break;
        }
        _DSM_UnlockMemory(cap.hContainer);
        _DSM_Free(cap.hContainer);
        return r;
    }

    TW_IDENTITY app{}, src{};
    bool open = false;
};

bool Contains(const std::vector<double>& v, double x) { return std::find(v.begin(), v.end(), x) != v.end(); }

struct ListCase {
    TW_UINT16 scannerId;
    AppKind kind;
    // Samples, not whole lists: an id in neither vector goes unchecked, and the empty absent list
    // of the ISIS row checks nothing.
    std::vector<uint16_t> present, absent;
};

TEST_F(CapabilityTableSession, SupportedCapabilitiesByModel) {
    const ListCase cases[] = {
        // type 1 feeder: page control types, feeder physical sizes, scanctl's duplex.
        {12, TWAIN2, {0x100A, 0x8106, 0x8108, 0x1012, 0x1013, 0x1010, 0xA010, 0xA011, 0x1150, 0x80F7},
         {0xA012, 0x1040, 0x1026, 0xA046, 0x1042, 0xA055, 0x80D9}},
        // type 6 with a flatbed: both physical-size pairs, no border detection, no duplex.
        {28, TWAIN2, {0xA010, 0xA011, 0xA012, 0xA013, 0x100A}, {0x1150, 0x112D, 0x1151, 0x1012, 0x80FF, 0x8108}},
        // type 8: its own group.
        {36, TWAIN2, {0x1040, 0xA05C, 0xA05D, 0xA062, 0x8103}, {0x1026}},
        // type 7: no page control, no cache mode, no blank-page discarding.
        {64, TWAIN2, {0x1005}, {0x100A, 0x8106, 0x1134, 0x80F7, 0x8007, 0x8111, 0x8108}},
        // the ISIS personality: double-feed action and response, default size, manual feeder.
        {12, ISIS, {0xA046, 0x1042, 0xA055, 0xA063, 0xA051, 0x80D9, 0x80DA}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scanner " << c.scannerId << " app " << c.kind);
        ASSERT_NO_FATAL_FAILURE(Open(c.scannerId, c.kind));
        const Reply r = Get(CAP_SUPPORTEDCAPS);
        ASSERT_EQ(r.rc, TWRC_SUCCESS);
        EXPECT_EQ(r.conType, TWON_ARRAY);
        EXPECT_EQ(r.itemType, TWTY_UINT16);
        EXPECT_TRUE(std::is_sorted(r.items.begin(), r.items.end()));
        // Finds equal neighbours only, so it rules out duplicates just because the line above has
        // shown the list to be sorted.
        EXPECT_EQ(std::adjacent_find(r.items.begin(), r.items.end()), r.items.end());
        for (uint16_t id : c.present) EXPECT_TRUE(Contains(r.items, id)) << std::hex << "0x" << id;
        for (uint16_t id : c.absent) EXPECT_FALSE(Contains(r.items, id)) << std::hex << "0x" << id;
        // Answered, but only the internal list carries them.
        for (uint16_t id : {0x8001, 0x80D0, 0x80D1, 0x80D2, 0xA01B, 0xA01C}) EXPECT_FALSE(Contains(r.items, id));
        // Every listed capability answers MSG_QUERYSUPPORT (a mask of 0 where
        // the lookup's own rules hide it from applications on this model).
        for (double id : r.items) {
            const Reply q = Get(static_cast<TW_UINT16>(id), MSG_QUERYSUPPORT);
            EXPECT_EQ(q.rc, TWRC_SUCCESS) << "id " << id;
            EXPECT_EQ(q.items.size(), 1u) << "id " << id;
        }
        // No imprinter on the double: no endorser DATs.
        const Reply dats = Get(CAP_SUPPORTEDDATS);
        ASSERT_EQ(dats.rc, TWRC_SUCCESS);
        // One count holds for all five rows, so a DAT added to or dropped from the list fails here
        // on each model.
        EXPECT_EQ(dats.items.size(), 30u);
        // An entry has the data group in its high word and the DAT in its low word: 0x00018003 is
        // group 1, DG_CONTROL, with DAT 0x8003.
        EXPECT_FALSE(Contains(dats.items, 0x00018003));
        Close();
    }
}

struct ValueCase {
    const char* what;
    TW_UINT16 scannerId;
    AppKind kind;
    TW_UINT16 cap;
    TW_UINT16 conType;
    TW_UINT16 itemType;
    std::vector<double> items;  // a range: min, max, step, default, current
    // Light source offers {3, 0, 1, 2, 4} with index 2, so its default is the value 1. Only
    // enumerations are checked against this; a range has its default in items[3] and gives 0 here.
    uint32_t deflt;             // default index of an enumeration
};

TEST_F(CapabilityTableSession, DefaultsAndAllowedValues) {
    const ValueCase cases[] = {
        {"job control, type 1", 12, TWAIN2, CAP_JOBCONTROL, TWON_ENUMERATION, TWTY_UINT16, {0, 1, 2, 3, 4}, 0},
        {"job control, type 7", 64, TWAIN2, CAP_JOBCONTROL, TWON_ENUMERATION, TWTY_UINT16, {0}, 0},
        {"job control, type 8", 36, TWAIN2, CAP_JOBCONTROL, TWON_ENUMERATION, TWTY_UINT16, {0, 1, 3}, 0},
        {"double-feed control, id 17", 17, TWAIN2, 0x8031, TWON_ENUMERATION, TWTY_UINT16, {0, 1, 2, 3, 4}, 2},
        {"double-feed control, id 28", 28, TWAIN2, 0x8031, TWON_ENUMERATION, TWTY_UINT16, {0}, 0},
        {"transfer mechanisms", 12, TWAIN2, ICAP_XFERMECH, TWON_ENUMERATION, TWTY_UINT16, {1, 2, 0}, 2},
        {"light source", 12, TWAIN2, ICAP_LIGHTSOURCE, TWON_ENUMERATION, TWTY_UINT16, {3, 0, 1, 2, 4}, 2},
        {"batch buffers", 12, TWAIN2, CAP_MAXBATCHBUFFERS, TWON_RANGE, TWTY_UINT32, {1, 99, 1, 5, 5}, 0},
        {"JPEG quality", 12, TWAIN2, ICAP_JPEGQUALITY, TWON_RANGE, TWTY_INT16, {0, 100, 1, 65, 65}, 0},
        {"rotation", 12, TWAIN2, ICAP_ROTATION, TWON_RANGE, TWTY_FIX32, {-360, 360, 90, 0, 0}, 0},
        {"extended caps", 12, TWAIN2, CAP_EXTENDEDCAPS, TWON_ARRAY, TWTY_UINT16, {0x1008, 0x1009, 0x100A, 0x8106}, 0},
        {"extended caps, type 7", 64, TWAIN2, CAP_EXTENDEDCAPS, TWON_ARRAY, TWTY_UINT16, {}, 0},
        {"barcode types", 12, TWAIN2, ICAP_SUPPORTEDBARCODETYPES, TWON_ARRAY, TWTY_UINT16,
         {12, 20, 7, 9, 10, 0, 6, 4, 1, 0x8002}, 0},
        {"resolution, duplex model", 12, TWAIN2, ICAP_XRESOLUTION, TWON_RANGE, TWTY_FIX32, {50, 600, 1, 300, 300}, 0},
        {"resolution, flatbed model", 28, TWAIN2, ICAP_YRESOLUTION, TWON_RANGE, TWTY_FIX32, {50, 1200, 1, 300, 300},
         0},
        {"duplex from scanctl", 12, TWAIN2, CAP_DUPLEX, TWON_ONEVALUE, TWTY_UINT16, {1}, 0},
        {"feeder alignment, local on type 7", 64, TWAIN2, CAP_FEEDERALIGNMENT, TWON_ONEVALUE, TWTY_UINT16, {0}, 0},
        {"operation panels, ids 12/13/16", 12, TWAIN2, 0xA041, TWON_ARRAY, TWTY_UINT16, {1, 2, 3}, 0},
        {"operation panels, id 64", 64, TWAIN2, 0xA041, TWON_ARRAY, TWTY_UINT16, {}, 0},
        {"operation panels, type 8", 36, TWAIN2, 0xA041, TWON_ARRAY, TWTY_UINT16, {1, 2}, 0},
        {"job control mode, type 1", 12, TWAIN2, 0xA038, TWON_ENUMERATION, TWTY_UINT16, {1, 2}, 0},
        {"job control mode, others", 36, TWAIN2, 0xA038, TWON_ENUMERATION, TWTY_UINT16, {2}, 0},
        {"double-feed action, ISIS", 12, ISIS, 0xA046, TWON_ENUMERATION, TWTY_UINT16, {0, 2}, 0},
        {"double-feed action, ISIS id 17", 17, ISIS, 0xA046, TWON_ENUMERATION, TWTY_UINT16, {0, 1, 2}, 1},
        {"pixel scale", 12, TWAIN2, 0xA058, TWON_ONEVALUE, TWTY_UINT16, {16}, 0},
        // Booleans: an enumeration for a TWAIN 2 application, a one value otherwise.
        {"auto feed, TWAIN 2", 12, TWAIN2, CAP_AUTOFEED, TWON_ENUMERATION, TWTY_BOOL, {1, 0}, 0},
        {"auto feed, TWAIN 1", 12, TWAIN1, CAP_AUTOFEED, TWON_ONEVALUE, TWTY_BOOL, {1}, 0},
        {"deskew, TWAIN 2", 12, TWAIN2, ICAP_AUTOMATICDESKEW, TWON_ENUMERATION, TWTY_BOOL, {1, 0}, 1},
        {"dual side: always one value", 64, TWAIN2, 0x8001, TWON_ONEVALUE, TWTY_BOOL, {0}, 0},
        {"long page: always one value", 12, TWAIN2, 0x80D0, TWON_ONEVALUE, TWTY_BOOL, {0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(Open(c.scannerId, c.kind));
        const Reply r = Get(c.cap);
        // A refusal leaves items empty too, which would match the rows that expect {}, so rc is
        // checked first.
        ASSERT_EQ(r.rc, TWRC_SUCCESS) << "condition " << Status();
        EXPECT_EQ(r.conType, c.conType);
        EXPECT_EQ(r.itemType, c.itemType);
        // Order counts, because defaults are given by position: auto feed and deskew both offer
        // {1, 0}, and index 0 makes the first on while index 1 makes the second off.
        EXPECT_EQ(r.items, c.items);
        if (c.conType == TWON_ENUMERATION) {
            EXPECT_EQ(r.deflt, c.deflt);
            // Nothing has been set since the open, so the current index must equal the default
            // one; this needs the fresh session of each row.
            EXPECT_EQ(r.current, c.deflt);
        }
        Close();
    }
}

TEST_F(CapabilityTableSession, TextsAndCameraState) {
    // TearDown closes this session, also when an ASSERT below ends the test early.
    ASSERT_NO_FATAL_FAILURE(Open(12));
    const Reply author = Get(CAP_AUTHOR);
    ASSERT_EQ(author.rc, TWRC_SUCCESS);
    EXPECT_EQ(author.itemType, TWTY_STR128);
    EXPECT_EQ(author.text, "Drevin IP");
    const Reply halftone = Get(ICAP_HALFTONES, MSG_GETDEFAULT);
    if (halftone.rc == TWRC_SUCCESS) {  // only on bitonal streams
        EXPECT_EQ(halftone.text, "Dither Pattern 0");
    }
    // Read from the class itself, not through DS_Entry: the id sent by the helper identity must
    // have reached this static member.
    EXPECT_EQ(CTWAINDS_Vondra::m_ScannerID, 12);
}

// With the older defaults switched on, the ten rows that have one change
// their default; the values offered stay.
TEST_F(CapabilityTableSession, OlderDriverDefaults) {
    struct Older {
        TW_UINT16 cap;
        double normal, older;
    };
    // The first row goes from 0 to 1 and the others from 1 to 0, so a setting taken the wrong way
    // round fails in both passes.
    const Older rows[] = {{ICAP_PLANARCHUNKY, 0, 1}, {CAP_AUTOSCAN, 1, 0}, {ICAP_AUTOMATICROTATE, 1, 0},
                          {ICAP_AUTOMATICBORDERDETECTION, 1, 0}};
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "older defaults" : "current defaults");
        // Written before Open, and truncated on each pass, so the second session finds 1 in place
        // of 0.
        std::ofstream(kModuleDir + "/vdwReadThreadParam.ini")
            << "[Common]\nIsUseCapDefaultValueOfOldDriver=" << (on ? 1 : 0) << "\n";
        ASSERT_NO_FATAL_FAILURE(Open(12));
        for (const auto& row : rows) {
            const Reply d = Get(row.cap, MSG_GETDEFAULT);
            ASSERT_EQ(d.rc, TWRC_SUCCESS) << std::hex << row.cap;
            // The default comes as a single item, for Booleans too, so the next check compares the
            // value itself and not an index.
            ASSERT_EQ(d.items.size(), 1u);
            EXPECT_EQ(d.items[0], on ? row.older : row.normal) << std::hex << row.cap;
        }
        Close();
    }
}

TEST_F(CapabilityTableSession, EveryMessageOnAnUnsupportedCapability) {
    ASSERT_NO_FATAL_FAILURE(Open(64));  // type 7: no CAP_REWINDPAGE
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_RESET}) {
        SCOPED_TRACE(msg);
        EXPECT_EQ(Get(CAP_REWINDPAGE, msg).rc, TWRC_FAILURE);
        // Asked inside the loop, straight after each refused message, so each one has to set the
        // condition code itself.
        EXPECT_EQ(Status(), TWCC_CAPUNSUPPORTED);
    }
    // A well-formed Boolean record, so the refusal below comes from the capability and not from
    // its container.
    TW_ONEVALUE one{TWTY_BOOL, 1};
    TW_HANDLE h = _DSM_Alloc(sizeof one);
    std::memcpy(_DSM_LockMemory(h), &one, sizeof one);
    _DSM_UnlockMemory(h);
    TW_CAPABILITY set{CAP_REWINDPAGE, TWON_ONEVALUE, h};
    EXPECT_EQ(DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &set), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_CAPUNSUPPORTED);
    // The application keeps ownership of a container it sends, so the test frees it even though
    // the set was refused.
    _DSM_Free(h);
    const Reply q = Get(CAP_REWINDPAGE, MSG_QUERYSUPPORT);
    EXPECT_EQ(q.rc, TWRC_SUCCESS);
    ASSERT_EQ(q.items.size(), 1u);
    // The query itself succeeds on a capability the model lacks; the mask 0 says that no operation
    // on it is supported.
    EXPECT_EQ(q.items[0], 0);
    // A capability every model has still answers.
    EXPECT_EQ(Get(CAP_AUTOFEED).rc, TWRC_SUCCESS);
}

}  // namespace
