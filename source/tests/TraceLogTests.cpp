// The TWAIN trace log: switched by vdWrapLog.ini, records dumped by name.
#include "source/core/CustomVocabulary.h"
#include "source/core/TraceLog.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace twsource;

// A module folder with vdWrapLog.ini and a log folder below the test's root.
struct TraceFixture {
    std::string moduleDir = plat::test::MakeTempDir("module");
    std::string logDir = plat::test::MakeTempDir("logs");

    void WriteIni(const std::string& body) {
        plat::test::WriteFile(plat::JoinPath(moduleDir, "vdWrapLog.ini"), "[DSTrace]\r\n" + body);
    }
    std::string TraceFile() const { return plat::JoinPath(logDir, "vdWrapperLog/vdWrapperLog.txt"); }
    std::string Read() const { return plat::test::ReadFile(TraceFile()); }
};

bool Has(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

// A capability whose container lives in global memory, as an application's does.
struct Capability {
    TW_CAPABILITY cap{};
    explicit Capability(TW_UINT16 id) { cap.Cap = id; }
    ~Capability() {
        if (cap.hContainer)
            plat::GlobalFree(cap.hContainer);
    }
    template <typename T>
    T* Make(TW_UINT16 conType, size_t bytes) {
        cap.ConType = conType;
        cap.hContainer = plat::GlobalAlloc(plat::GHND, bytes);
        return static_cast<T*>(plat::GlobalLock(cap.hContainer));
    }
    void Unlock() { plat::GlobalUnlock(cap.hContainer); }
};

TEST(TraceLog, OffWithoutLogEnableOne) {
    const char* inis[] = {"", "LogEnable=0\r\n", "LogEnable=2\r\n", nullptr};
    for (const char* ini : inis) {
        TraceFixture f;
        if (ini)
            f.WriteIni(std::string(ini) + "LogDir=" + f.logDir + "\r\n");
        CTwainTraceLog trace(2, f.moduleDir);
        EXPECT_FALSE(CTwainTraceLog::isEnabled());
        EXPECT_TRUE(CTwainTraceLog::tracePath().empty());
        TW_STATUS status{};
        trace.TraceTriplet(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status, TWRC_SUCCESS);
        trace.TraceResult(TWRC_SUCCESS, TWCC_SUCCESS);
        EXPECT_FALSE(plat::DirectoryExists(plat::JoinPath(f.logDir, "vdWrapperLog")));
        EXPECT_FALSE(plat::DirectoryExists(plat::JoinPath(plat::GetTempPath(), "vdWrapperLog")));
    }
}

TEST(TraceLog, TracedSessionShowsRecordsByName) {
    TraceFixture f;
    f.WriteIni("LogEnable=1\r\nLogMode=0\r\nLogDir=" + f.logDir + "\r\n");
    plat::test::WriteFile(f.TraceFile(), "from an earlier process\n");
    CTwainTraceLog trace(2, f.moduleDir);
    ASSERT_TRUE(CTwainTraceLog::isEnabled());
    EXPECT_EQ(CTwainTraceLog::tracePath(), f.TraceFile());

    TW_IDENTITY app{};
    app.Id = 7;
    app.Version.MajorNum = 2;
    std::strcpy(app.ProductName, "Probe");
    trace.TraceTriplet(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &app, TWRC_SUCCESS);
    trace.TraceResult(TWRC_SUCCESS, TWCC_SUCCESS);

    Capability res(ICAP_XRESOLUTION);
    auto* e = res.Make<TW_ENUMERATION>(TWON_ENUMERATION, sizeof(TW_ENUMERATION) + 3 * sizeof(TW_FIX32));
    e->ItemType = TWTY_FIX32;
    e->NumItems = 3;
    e->CurrentIndex = 1;
    e->DefaultIndex = 2;
    auto* items = reinterpret_cast<TW_FIX32*>(e->ItemList);
    items[0] = {150, 0};
    items[1] = {300, 0x8000};
    items[2] = {600, 0};
    res.Unlock();
    trace.TraceTriplet(&app, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &res.cap, TWRC_SUCCESS);
    trace.TraceResult(TWRC_SUCCESS, TWCC_SUCCESS);

    TW_IMAGEINFO info{};
    info.XResolution = {300, 0};
    info.ImageWidth = 2480;
    info.BitsPerSample[0] = 8;
    trace.TraceTriplet(&app, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info, TWRC_SUCCESS);
    trace.TraceResult(TWRC_FAILURE, TWCC_SEQERROR);

    std::string log = f.Read();
    EXPECT_EQ(log.rfind("Log Start : ", 0), 0u) << log;  // the earlier content is gone
    EXPECT_TRUE(Has(log, "ApplicationPath : " + plat::test::SelfExe() + "\n\n"));
    const std::string in(12, ' ');
    EXPECT_TRUE(Has(log, "[Message] : DG_CONTROL/DAT_IDENTITY/MSG_OPENDS\n" + in + "Id = 7\n" + in +
                             "Version = MajorNum = 2\n" + in + "          MinorNum = 0\n"));
    EXPECT_TRUE(Has(log, in + "ProductName = Probe\n" + in + "TWRC_SUCCESS / TWCC_SUCCESS\n"));
    EXPECT_TRUE(Has(log, "[Message] : DG_CONTROL/DAT_CAPABILITY/MSG_GET\n" + in + "CAP: ICAP_XRESOLUTION\n" + in +
                             "Container: TWON_ENUMERATION\n" + in + "ItemType: TWTY_FIX32\n" + in + "NumItems: 3\n" +
                             in + "CurrentIndex = 1\n" + in + "DefaultIndex = 2\n" + in +
                             "ItemList:  150.000000 300.500000 600.000000\n"))
        << log;
    EXPECT_TRUE(Has(log, "[Message] : DG_IMAGE/DAT_IMAGEINFO/MSG_GET\n" + in + "XResolution = 300.000000\n"));
    EXPECT_TRUE(Has(log, in + "ImageWidth = 2480\n"));
    EXPECT_TRUE(Has(log, in + "BitsPerSample[0] = 8\n"));
    EXPECT_TRUE(Has(log, in + "TWRC_FAILURE / TWCC_SEQERROR\n"));
    EXPECT_EQ(log.find("Log Start"), log.rfind("Log Start"));  // one header per process

    // A second object of the same process appends without a new header.
    CTwainTraceLog again(2, f.moduleDir);
    again.TraceResult(TWRC_SUCCESS, TWCC_SUCCESS);
    std::string more = f.Read();
    EXPECT_EQ(more.rfind(log, 0), 0u);
    EXPECT_EQ(more.find("Log Start"), more.rfind("Log Start"));
}

TEST(TraceLog, AppendModeKeepsEarlierProcesses) {
    TraceFixture f;
    f.WriteIni("LogEnable=1\r\nLogMode=1\r\nLogDir=" + f.logDir + "\r\n");
    plat::test::WriteFile(f.TraceFile(), "from an earlier process\n");
    CTwainTraceLog trace(2, f.moduleDir);
    trace.TraceResult(TWRC_CANCEL, TWCC_PAPERJAM);
    std::string log = f.Read();
    EXPECT_EQ(log.rfind("from an earlier process\nLog Start : ", 0), 0u) << log;
    EXPECT_TRUE(Has(log, "TWRC_CANCEL / TWCC_PAPERJAM\n"));
}

TEST(TraceLog, WithoutLogDirTheTemporaryFolderIsUsed) {
    const char* dirs[] = {"", "relative/dir"};
    for (const char* dir : dirs) {
        TraceFixture f;
        f.WriteIni(std::string("LogEnable=1\r\nLogDir=") + dir + "\r\n");
        CTwainTraceLog trace(2, f.moduleDir);
        EXPECT_EQ(CTwainTraceLog::tracePath(), plat::JoinPath(plat::GetTempPath(), "vdWrapperLog/vdWrapperLog.txt"));
    }
    // A LogDir that does not exist: nothing is written, nothing fails.
    TraceFixture f;
    f.WriteIni("LogEnable=1\r\nLogDir=" + f.logDir + "/missing\r\n");
    CTwainTraceLog trace(2, f.moduleDir);
    EXPECT_TRUE(CTwainTraceLog::tracePath().empty());
    trace.TraceResult(TWRC_SUCCESS, TWCC_SUCCESS);
    EXPECT_FALSE(plat::DirectoryExists(f.logDir + "/missing"));
}

class TraceText : public ::testing::Test {
protected:
    CTwainTraceLog trace{2, plat::test::MakeTempDir("noini")};
    const std::string in = std::string(12, ' ');
};

TEST_F(TraceText, CapabilityDumpsByResultAndMsg) {
    Capability c(CAP_EXT_OUTERRORMSG2);
    auto* one = c.Make<TW_ONEVALUE>(TWON_ONEVALUE, sizeof(TW_ONEVALUE));
    one->ItemType = TWTY_UINT16;
    one->Item = 1;
    c.Unlock();
    // A failed MSG_GET writes only the CAP line; a failed MSG_SET dumps the container.
    EXPECT_EQ(trace.composeTriplet(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &c.cap, TWRC_FAILURE),
              "[Message] : DG_CONTROL/DAT_CAPABILITY/MSG_GET\n" + in + "CAP: CAP_EXT_OUTERRORMSG2\n");
    EXPECT_EQ(trace.composeTriplet(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c.cap, TWRC_FAILURE),
              "[Message] : DG_CONTROL/DAT_CAPABILITY/MSG_SET\n" + in + "CAP: CAP_EXT_OUTERRORMSG2\n" + in +
                  "Container: TWON_ONEVALUE\n" + in + "ItemType: TWTY_UINT16\n" + in + "Item:  1\n");

    c.cap.Cap = 0x8114;
    EXPECT_TRUE(Has(trace.composeTriplet(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &c.cap, TWRC_FAILURE),
                    in + "Unknown CAP [0x8114]\n"));
    // A container of another type: dumped as a one-value only for MSG_QUERYSUPPORT.
    c.cap.ConType = 9;
    std::string q = trace.composeTriplet(DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT, &c.cap, TWRC_SUCCESS);
    EXPECT_TRUE(Has(q, in + "Unknown container [0x9]\n" + in + "ItemType: TWTY_UINT16\n" + in + "Item:  1\n")) << q;
    std::string g = trace.composeTriplet(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &c.cap, TWRC_SUCCESS);
    EXPECT_FALSE(Has(g, "ItemType")) << g;
}

TEST_F(TraceText, ArraysRangesAndBadCounts) {
    Capability a(ICAP_SUPPORTEDSIZES);
    auto* arr = a.Make<TW_ARRAY>(TWON_ARRAY, sizeof(TW_ARRAY) + 2 * sizeof(TW_UINT16));
    arr->ItemType = TWTY_UINT16;
    arr->NumItems = 1000000;  // more than the memory holds: dumped up to its end
    auto* sizes = reinterpret_cast<TW_UINT16*>(arr->ItemList);
    sizes[0] = 1;
    sizes[1] = 3;
    a.Unlock();
    std::string t = trace.composeTriplet(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &a.cap, TWRC_SUCCESS);
    EXPECT_TRUE(Has(t, in + "NumItems: 1000000\n" + in + "ItemList:  1 3")) << t;

    Capability r(ICAP_BRIGHTNESS);
    auto* range = r.Make<TW_RANGE>(TWON_RANGE, sizeof(TW_RANGE));
    range->ItemType = TWTY_INT32;
    range->MinValue = static_cast<TW_UINT32>(-1000);
    range->MaxValue = 1000;
    range->StepSize = 1;
    r.Unlock();
    t = trace.composeTriplet(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &r.cap, TWRC_SUCCESS);
    EXPECT_TRUE(Has(t, in + "MinValue:  -1000\n" + in + "MaxValue:  1000\n" + in + "StepSize:  1\n" + in +
                           "DefaultValue:  0\n" + in + "CurrentValue:  0\n"))
        << t;

    Capability s(0xA02D);  // ICAP_EXT_DIGITALENDORSERSTRING
    auto* sv = s.Make<TW_ONEVALUE>(TWON_ONEVALUE, sizeof(TW_ONEVALUE) + sizeof(TW_STR255));
    sv->ItemType = TWTY_STR255;
    std::memcpy(static_cast<char*>(static_cast<void*>(sv)) + offsetof(TW_ONEVALUE, Item), "ABC-%05u", 9);
    s.Unlock();
    t = trace.composeTriplet(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &s.cap, TWRC_SUCCESS);
    EXPECT_TRUE(Has(t, in + "CAP: ICAP_EXT_DIGITALENDORSERSTRING\n")) << t;
    EXPECT_TRUE(Has(t, in + "Item:  ABC-%05u\n")) << t;

    // No container, unknown item type: no crash, labelled.
    Capability n(CAP_XFERCOUNT);
    n.cap.ConType = TWON_ONEVALUE;
    EXPECT_EQ(trace.composeTriplet(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &n.cap, TWRC_SUCCESS),
              "[Message] : DG_CONTROL/DAT_CAPABILITY/MSG_GET\n" + in + "CAP: CAP_XFERCOUNT\n" + in +
                  "Container: TWON_ONEVALUE\n");
    auto* bad = n.Make<TW_ONEVALUE>(TWON_ONEVALUE, sizeof(TW_ONEVALUE));
    bad->ItemType = 0x77;
    n.Unlock();
    EXPECT_TRUE(Has(trace.composeTriplet(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &n.cap, TWRC_SUCCESS),
                    in + "Unknown ItemType [0x77]\n" + in + "Item: \n"));
}

TEST_F(TraceText, HeadersNamesAndUnknownIds) {
    EXPECT_EQ(trace.composeTriplet(DG_CONTROL, 0x4321, 0x9999, nullptr, TWRC_FAILURE),
              "[Message] : DG_CONTROL/[0x4321]/[0x9999]\n");
    EXPECT_EQ(trace.composeTriplet(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, nullptr, TWRC_XFERDONE),
              "[Message] : DG_IMAGE/DAT_IMAGENATIVEXFER/MSG_GET\n");
    EXPECT_EQ(trace.composeTriplet(DG_CONTROL, DAT_EXT_HWSTATUS_VONDRA, MSG_GET, nullptr, TWRC_SUCCESS),
              "[Message] : DG_CONTROL/[0x8015]/MSG_GET\n");
    EXPECT_EQ(trace.composeTriplet(DG_AUDIO, DAT_NULL, MSG_GET, nullptr, TWRC_FAILURE), "");
    EXPECT_EQ(CTwainTraceLog::composeResult(TWRC_XFERDONE, TWCC_PAPERDOUBLEFEED),
              in + "TWRC_XFERDONE / TWCC_PAPERDOUBLEFEED\n");
    EXPECT_EQ(CTwainTraceLog::composeResult(42, 0x8001),
              in + "Unknown RetCode. [0x2A] / Unknown ConditionCode. [0x8001]\n");
}

TEST_F(TraceText, VendorRecordsByName) {
    unsigned char hw[12] = {1, 0, 2, 0x80, 0x02, 0, 5, 6, 0x34, 0x12, 9, 0};
    std::string t = trace.composeTriplet(DG_CONTROL, DAT_EXT_HWSTATUS2, MSG_GET, hw, TWRC_SUCCESS);
    EXPECT_TRUE(Has(t, "[Message] : DG_CONTROL/DAT_EXT_HWSTATUS2/MSG_GET\n" + in + "byId              = 1\n")) << t;
    EXPECT_TRUE(Has(t, in + "bySensor2         = 128\n"));
    EXPECT_TRUE(
        Has(t, in + "wSkewDegree       = 4660\n" + in + "byInk             = 9\n" + in + "byReserved2       = 0\n"));

    unsigned char status2[6] = {0x10, 0, 0x20, 0, 0x30, 0};
    EXPECT_EQ(trace.composeTriplet(DG_CONTROL, DAT_EXT_STATUS2, MSG_GET, status2, TWRC_SUCCESS),
              "[Message] : DG_CONTROL/DAT_EXT_STATUS2/MSG_GET\n" + in + "ErrorCode = 16\n" + in + "AddInfo   = 32\n" +
                  in + "HWCode    = 48\n");

    unsigned char endorser[110] = {};
    endorser[0] = 1;
    endorser[4] = 0x40;  // InitialCount32 = 0x10000040
    endorser[7] = 0x10;
    endorser[12] = 3;      // LapMode
    endorser[15 + 0] = 2;  // UpperLeftX = 2.5
    endorser[15 + 3] = 0x80;
    std::memcpy(endorser + 29, "No.%06u", 8);
    t = trace.composeTriplet(DG_CONTROL, DAT_EXT_ENDORSER32, MSG_SET, endorser, TWRC_SUCCESS);
    EXPECT_TRUE(Has(t, in + "Enable = 1\n")) << t;
    EXPECT_TRUE(Has(t, in + "InitialCount32 = 268435520\n")) << t;
    EXPECT_TRUE(Has(t, in + "LapMode = 3\n")) << t;
    EXPECT_TRUE(Has(t, in + "UpperLeftX = 2.500000\n")) << t;
    EXPECT_TRUE(Has(t, in + "Strs = No.%06u\n")) << t;

    unsigned char inquiry[96];
    for (int i = 0; i < 96; ++i) inquiry[i] = static_cast<unsigned char>(i);
    t = trace.composeTriplet(DG_CONTROL, DAT_INQUIRY, MSG_GET, inquiry, TWRC_SUCCESS);
    EXPECT_TRUE(Has(t, in + "Receive Data\n" + in + ": 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f \n")) << t;
    EXPECT_TRUE(Has(t, in + ": 50 51 52 53 54 55 56 57 58 59 5a 5b 5c 5d 5e 5f \n")) << t;

    unsigned char info[8] = {28, 0, 0, 0, 0, 0, 1, 0};
    t = trace.composeTriplet(DG_CONTROL, DAT_EXT_SCANNERINFO, MSG_SET, info, TWRC_FAILURE);
    EXPECT_TRUE(Has(t, in + "ScannerID       = 28\n" + in + "NumSameScanners = 1\n")) << t;

    // Transfer and current-status DATs have no dump.
    EXPECT_EQ(trace.composeTriplet(DG_CONTROL, DAT_EXT_CURRENTSTATUS, MSG_GET, info, TWRC_SUCCESS),
              "[Message] : DG_CONTROL/DAT_EXT_CURRENTSTATUS/MSG_GET\n");
}

TEST_F(TraceText, ExtendedImageInfo) {
    TW_EXTIMAGEINFO none{};
    EXPECT_EQ(trace.composeTriplet(DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, &none, TWRC_SUCCESS),
              "[Message] : DG_IMAGE/DAT_EXTIMAGEINFO/MSG_GET\n" + in + "NumInfos = 0\n");

    std::vector<unsigned char> mem(sizeof(TW_EXTIMAGEINFO) + sizeof(TW_INFO));
    auto* ext = reinterpret_cast<TW_EXTIMAGEINFO*>(mem.data());
    ext->NumInfos = 2;
    ext->Info[0] = {0x1202, TWTY_UINT32, 1, {0}, 42};
    TW_HANDLE text = plat::GlobalAlloc(plat::GHND, 16);
    std::strcpy(static_cast<char*>(plat::GlobalLock(text)), "barcode");
    plat::GlobalUnlock(text);
    ext->Info[1] = {0x1203, TWTY_HANDLE, 1, {1}, reinterpret_cast<TW_UINTPTR>(text)};
    std::string t = trace.composeTriplet(DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, ext, TWRC_SUCCESS);
    EXPECT_TRUE(Has(t, in + "info[0] = InfoID = 0x1202\n" + in + "          ItemType = 5\n" + in +
                           "          NumItems = 1\n" + in + "          ReturnCode = 0\n" + in +
                           "          Item = 42\n"))
        << t;
    EXPECT_TRUE(Has(t, in + "          Item = barcode\n")) << t;
    CTwainTraceLog old(1, plat::test::MakeTempDir("noini"));
    EXPECT_TRUE(Has(old.composeTriplet(DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, ext, TWRC_SUCCESS), "CondCode = 1\n"));
    plat::GlobalFree(text);
}

}  // namespace
