// Sessions of an application with the real twsource through our data source
// manager (TWAIN_32's DSM_Entry), against the scanctl and pipeline doubles of
// the test tree: the scanner identity given to the loaded module, the source
// listed and opened, triplets checked against the state, condition codes per
// calling thread, DSM memory, notifications to the application's callback,
// error boxes of a failed open and the trace log of a whole session.
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/DsmMemory.h"

#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/twain/tests/TwainTestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kModuleDir = TWSOURCE_TEST_DIR;

void WriteModuleFile(const std::string& name, const std::string& text) {
    ASSERT_TRUE(plat::test::WriteFile(kModuleDir + "/" + name, text));
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// What the application's callback received.
struct Notice {
    TW_UINT32 from;
    TW_UINT16 msg;
};
std::vector<Notice> g_notices;
TW_UINT16 g_callbackAnswer = TWRC_SUCCESS;

TW_UINT16 AppCallback(TW_IDENTITY* origin, TW_IDENTITY*, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void*) {
    if (dg == DG_CONTROL && dat == DAT_NULL) g_notices.push_back({origin ? origin->Id : 0, msg});
    return g_callbackAnswer;
}

// One application and its session with the Korvane source. Before the
// manager is opened, the application loads the module itself and gives it
// the scanner identity from an id file of its own (DAT_EXT_SCANNERINFOFILE).
class ManagerSession : public ::testing::Test {
protected:
    void SetUp() override {
        Clean();
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        twtest::UseTestSources();
        g_notices.clear();
        g_callbackAnswer = TWRC_SUCCESS;
    }
    void TearDown() override {
        if (opened_) app_.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &src_);
        app_.CloseDsm();
        Clean();
    }
    static void Clean() {
        for (const char* f : {"vdScanner.id", "vdwReadThreadParam.ini", "ProductInfo.ini", "vdWrapLog.ini"})
            std::remove((kModuleDir + "/" + f).c_str());
        for (const char* v : {"DvnipOutErrorMsg", "KORVANE_SCANCTL_DOUBLE_FAIL", "KORVANE_ONXIPCORE_INIT"})
            unsetenv(v);
    }

    // Loads twsource as an application does and names the scanner.
    void GiveScannerIdentity() {
        plat::HMODULE module = plat::LoadLibraryA((kModuleDir + "/twsource.dll").c_str());
        ASSERT_NE(module, nullptr);
        auto entry = reinterpret_cast<DSENTRYPROC>(plat::GetProcAddress(module, "DS_Entry"));
        ASSERT_NE(entry, nullptr);
        TW_IDENTITY loader = twtest::App("Loader").id;

        const std::string idFile = plat::test::MakeTempDir() + "/models.id";
        ASSERT_TRUE(plat::test::WriteFile(idFile, "; models\n40,Gamma 40\n"));
        std::vector<char> rec(sizeof(tagTW_EXT_SCANNERINFO) + idFile.size() + 1, 0);
        const tagTW_EXT_SCANNERINFO info{40, 0, 0, 1};
        std::memcpy(rec.data(), &info, sizeof info);
        std::memcpy(rec.data() + sizeof info, idFile.c_str(), idFile.size() + 1);
        ASSERT_EQ(entry(&loader, DG_CONTROL, DAT_EXT_SCANNERINFOFILE_ID, MSG_SET, rec.data()), TWRC_SUCCESS);

        TW_IDENTITY after{};
        ASSERT_EQ(entry(&loader, DG_CONTROL, DAT_IDENTITY, MSG_GET, &after), TWRC_SUCCESS);
        // The name is the id file's (a module loaded before in the process
        // may carry it already, so no change is asked for).
        EXPECT_STREQ(after.ProductName, "Korvane Gamma 40 + Vondra");
        plat::FreeLibrary(module);
    }

    // Opens the manager and lists its sources; the tree holds the one source.
    void OpenManagerAndFindSource() {
        ASSERT_EQ(app_.OpenDsm(), TWRC_SUCCESS);
        std::vector<std::string> names;
        TW_IDENTITY s{};
        for (TW_UINT16 rc = app_.Dsm(DAT_IDENTITY, MSG_GETFIRST, &s); rc == TWRC_SUCCESS;
             rc = app_.Dsm(DAT_IDENTITY, MSG_GETNEXT, &s)) {
            names.push_back(s.ProductName);
            src_ = s;
        }
        ASSERT_EQ(names, std::vector<std::string>{"Korvane Gamma 40 + Vondra"});
        EXPECT_STREQ(src_.Manufacturer, "Korvane");
        EXPECT_NE(src_.Id, 0u);
    }

    void Open() {
        ASSERT_EQ(app_.Dsm(DAT_IDENTITY, MSG_OPENDS, &src_), TWRC_SUCCESS);
        opened_ = true;
    }
    void Close() {
        ASSERT_EQ(app_.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &src_), TWRC_SUCCESS);
        opened_ = false;
    }

    // A triplet to the open source.
    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return app_.Dsm(dat, msg, data, &src_, dg);
    }
    // The source's condition code for the calling thread (DAT_STATUS).
    TW_UINT16 SourceStatus() {
        TW_STATUS st{};
        st.ConditionCode = 0xEEEE;
        EXPECT_EQ(Call(DG_CONTROL, DAT_STATUS, MSG_GET, &st), TWRC_SUCCESS);
        return st.ConditionCode;
    }

    twtest::App app_{"Session App"};
    TW_IDENTITY src_{};
    bool opened_ = false;
};

TEST_F(ManagerSession, OpenTripletsStatusMemoryAndClose) {
    WriteModuleFile("vdwReadThreadParam.ini", "[Common]\nMessageLevel=2\n");
    GiveScannerIdentity();
    OpenManagerAndFindSource();
    Open();
    EXPECT_EQ(CTWAINDS_Vondra::m_DvnIPIdentity.Id, src_.Id);  // the manager's Id reached the source

    TW_IDENTITY id{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
    EXPECT_STREQ(id.ProductName, "Korvane Gamma 40 + Vondra");
    EXPECT_EQ(SourceStatus(), TWCC_SUCCESS);

    // Refused triplets leave their code for DAT_STATUS, which then resets it.
    struct Refusal { const char* name; TW_UINT32 dg; TW_UINT16 dat, msg; TW_UINT16 cc; };
    const Refusal refusals[] = {
        {"DISABLEDS in state 4", DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, TWCC_SEQERROR},
        {"IMAGEINFO in state 4", DG_IMAGE, DAT_IMAGEINFO, MSG_GET, TWCC_SEQERROR},
        {"PALETTE8 never answered", DG_IMAGE, DAT_PALETTE8, MSG_GET, TWCC_BADPROTOCOL},
        {"scanner info after the open", DG_CONTROL, DAT_EXT_SCANNERINFO_ID, MSG_SET, TWCC_BADPROTOCOL},
        {"capability without a table", DG_CONTROL, DAT_CAPABILITY, MSG_GET, TWCC_CAPUNSUPPORTED},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        alignas(8) unsigned char record[512] = {};
        EXPECT_EQ(Call(r.dg, r.dat, r.msg, record), TWRC_FAILURE);
        EXPECT_EQ(SourceStatus(), r.cc);
        EXPECT_EQ(SourceStatus(), TWCC_SUCCESS);
    }
    // At message level 2 the refused DISABLEDS and IMAGEINFO show their boxes,
    // and a MSG the handler does not know is reported in a box.
    EXPECT_EQ(plat::ShownMessageBoxes().size(), 2u);
    plat::ClearShownMessageBoxes();
    EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_GET, &id), TWRC_FAILURE);
    EXPECT_EQ(SourceStatus(), TWCC_BADPROTOCOL);
    const auto boxes = plat::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(EndsWith(boxes[0].text, "\r\n( 09-C00003EA-080522 )")) << boxes[0].text;

    // Each calling thread keeps its own code.
    TW_USERINTERFACE ui{};
    EXPECT_EQ(Call(DG_IMAGE, DAT_PALETTE8, MSG_GET, &ui), TWRC_FAILURE);
    TW_UINT16 otherThread = 0xFFFF;
    std::thread t([&] {
        EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_FAILURE);
        otherThread = SourceStatus();
    });
    t.join();
    EXPECT_EQ(otherThread, TWCC_SEQERROR);
    EXPECT_EQ(SourceStatus(), TWCC_BADPROTOCOL);

    // TWAIN memory of the source comes from the manager's functions, so the
    // application can lock and free what the source allocated.
    TW_ENTRYPOINT ep{};
    ep.Size = sizeof ep;
    ASSERT_EQ(app_.Dsm(DAT_ENTRYPOINT, MSG_GET, &ep), TWRC_SUCCESS);
    // Packed records: the fields are copied before they are compared.
    const TW_ENTRYPOINT given = GetDsmEntryPoints();
    const DSMENTRYPROC givenEntry = given.DSM_Entry, managerEntry = ep.DSM_Entry;
    const DSM_MEMALLOCATE givenAlloc = given.DSM_MemAllocate, managerAlloc = ep.DSM_MemAllocate;
    const DSM_MEMFREE givenFree = given.DSM_MemFree, managerFree = ep.DSM_MemFree;
    EXPECT_EQ(givenEntry, managerEntry);
    EXPECT_EQ(givenAlloc, managerAlloc);
    EXPECT_EQ(givenFree, managerFree);
    TW_HANDLE h = _DSM_Alloc(64);
    ASSERT_NE(h, nullptr);
    auto* p = static_cast<unsigned char*>(_DSM_LockMemory(h));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x5A, 64);
    _DSM_UnlockMemory(h);
    auto* q = static_cast<unsigned char*>(ep.DSM_MemLock(h));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q[63], 0x5A);
    ep.DSM_MemUnlock(h);
    ep.DSM_MemFree(h);

    Close();
    // Closed: the manager no longer routes to the source, and the source
    // let go of the manager's functions.
    EXPECT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_FAILURE);
    EXPECT_EQ(app_.Status(), TWCC_BADDEST);
    const DSM_MEMALLOCATE afterClose = GetDsmEntryPoints().DSM_MemAllocate;
    EXPECT_EQ(afterClose, nullptr);
    EXPECT_EQ(app_.CloseDsm(), TWRC_SUCCESS);
}

// The source's notifications go through the manager to the callback the
// application registered. An object of the same application, in the state
// a scan would leave it, sends them, so that each notice (and a refused one)
// is seen without a scan.
TEST_F(ManagerSession, NotificationsReachTheApplicationsCallback) {
    GiveScannerIdentity();
    OpenManagerAndFindSource();
    Open();

    CTWAINDS_Vondra ds(app_.id);
    *ds.getApp() = app_.id;
    ds.m_State = DS_STATE_ENABLED;
    // No callback registered yet: the manager cannot deliver.
    EXPECT_FALSE(ds.DoXferReadyEvent());
    EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_BUMMER);
    EXPECT_EQ(ds.getState(), DS_STATE_ENABLED);

    TW_CALLBACK cb{};
    cb.CallBackProc = reinterpret_cast<TW_MEMREF>(&AppCallback);
    ASSERT_EQ(app_.Dsm(DAT_CALLBACK, MSG_REGISTER_CALLBACK, &cb, &src_), TWRC_SUCCESS);

    EXPECT_TRUE(ds.DoXferReadyEvent());
    EXPECT_EQ(ds.getState(), DS_STATE_XFER_READY);
    EXPECT_TRUE(ds.DoCloseDSRequestEvent());
    EXPECT_EQ(ds.getState(), DS_STATE_XFER_READY);
    ds.m_State = DS_STATE_ENABLED;
    g_callbackAnswer = TWRC_FAILURE;  // the application refuses: the source sees the failure
    EXPECT_FALSE(ds.DoCloseDSOkEvent());
    EXPECT_EQ(CTWAINDS_Vondra::getConditionCode(), TWCC_BUMMER);

    ASSERT_EQ(g_notices.size(), 3u);
    EXPECT_EQ(g_notices[0].msg, MSG_XFERREADY);
    EXPECT_EQ(g_notices[1].msg, MSG_CLOSEDSREQ);
    EXPECT_EQ(g_notices[2].msg, MSG_CLOSEDSOK);
    for (const Notice& n : g_notices) EXPECT_EQ(n.from, src_.Id);
    Close();
}

// A refused open: the manager keeps the source's reason, and an error box is
// shown only when the failure comes after the scanctl connection was opened
// and the error-message mode allows it.
TEST_F(ManagerSession, RefusedOpenReportsItsReason) {
    GiveScannerIdentity();
    OpenManagerAndFindSource();
    struct Case {
        const char* env;
        const char* value;
        const char* errorMsgMode;  // DvnipOutErrorMsg, or null
        TW_UINT16 cc;
        const char* boxTail;  // null: no box
    };
    const Case cases[] = {
        {"KORVANE_SCANCTL_DOUBLE_FAIL", "SCANNERINFO", nullptr, TWCC_OPERATIONERROR, nullptr},
        {"KORVANE_SCANCTL_DOUBLE_FAIL", "OPENDS", nullptr, TWCC_OPERATIONERROR, nullptr},
        {"KORVANE_ONXIPCORE_INIT", "7", nullptr, TWCC_BUMMER, "( 01-00000065-081247 )"},
        {"KORVANE_ONXIPCORE_INIT", "7", "0", TWCC_BUMMER, nullptr},
        {"KORVANE_ONXIPCORE_INIT", "7", "2", TWCC_BUMMER, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.env) + "=" + c.value + " mode " + (c.errorMsgMode ? c.errorMsgMode : "-"));
        plat::ClearShownMessageBoxes();
        setenv(c.env, c.value, 1);
        if (c.errorMsgMode) setenv("DvnipOutErrorMsg", c.errorMsgMode, 1);
        TW_IDENTITY s = src_;
        EXPECT_EQ(app_.Dsm(DAT_IDENTITY, MSG_OPENDS, &s), TWRC_FAILURE);
        EXPECT_EQ(app_.Status(), c.cc);
        const auto boxes = plat::ShownMessageBoxes();
        if (c.boxTail) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_TRUE(EndsWith(boxes[0].text, c.boxTail)) << boxes[0].text;
            EXPECT_EQ(boxes[0].text.rfind("The image-processing component could not be started.", 0), 0u);
            EXPECT_EQ(boxes[0].caption, "Korvane Scanner Driver");
            EXPECT_EQ(boxes[0].type, plat::MB_OK | plat::MB_ICONERROR | plat::MB_TOPMOST);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        unsetenv(c.env);
        unsetenv("DvnipOutErrorMsg");
    }
    // Nothing stayed open: the source opens and closes again.
    Open();
    Close();
}

// With vdWrapLog.ini enabling the trace, a whole session is written to the
// trace file: each triplet's header by name, its record, its result.
TEST_F(ManagerSession, TracedSessionWritesEveryTripletByName) {
    const std::string logDir = plat::test::MakeTempDir("trace");
    WriteModuleFile("vdWrapLog.ini", "[DSTrace]\nLogEnable=1\nLogMode=0\nLogDir=" + logDir + "\n");
    GiveScannerIdentity();
    OpenManagerAndFindSource();
    Open();

    TW_IDENTITY id{};
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &id), TWRC_SUCCESS);
    TW_USERINTERFACE ui{};
    EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_FAILURE);
    EXPECT_EQ(SourceStatus(), TWCC_SEQERROR);
    TW_CAPABILITY cap{};
    cap.Cap = ICAP_LAMPSTATE;
    EXPECT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_FAILURE);
    cap.Cap = 0x8114;
    EXPECT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_FAILURE);
    alignas(8) unsigned char record[512] = {};
    EXPECT_EQ(Call(DG_CONTROL, DAT_EXT_STATUS, MSG_GET, record), TWRC_SUCCESS);  // no device error yet
    EXPECT_EQ(Call(DG_IMAGE, DAT_PALETTE8, MSG_GET, record), TWRC_FAILURE);
    TW_EVENT event{};
    Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);

    // A notification sent through the manager is traced too.
    TW_CALLBACK cb{};
    cb.CallBackProc = reinterpret_cast<TW_MEMREF>(&AppCallback);
    ASSERT_EQ(app_.Dsm(DAT_CALLBACK, MSG_REGISTER_CALLBACK, &cb, &src_), TWRC_SUCCESS);
    {
        CTWAINDS_Vondra ds(app_.id);
        ASSERT_EQ(ds.Initialize(), 0);
        *ds.getApp() = app_.id;
        ds.m_State = DS_STATE_ENABLED;
        EXPECT_TRUE(ds.DoXferReadyEvent());
    }
    Close();

    const std::string trace = plat::test::ReadFile(logDir + "/vdWrapperLog/vdWrapperLog.txt");
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.rfind("Log Start : ", 0), 0u);
    EXPECT_NE(trace.find("ApplicationPath : "), std::string::npos);
    const std::string in = "            ";
    const char* const expected[] = {
        // The manager hands over its entry points before the open.
        "[Message] : DG_CONTROL/DAT_ENTRYPOINT/MSG_SET\n",
        "[Message] : DG_CONTROL/DAT_IDENTITY/MSG_OPENDS\n",
        "[Message] : DG_CONTROL/DAT_IDENTITY/MSG_GET\n",
        "ProductName = Korvane Gamma 40 + Vondra\n",
        "[Message] : DG_CONTROL/DAT_USERINTERFACE/MSG_DISABLEDS\n",
        "ShowUI  = 0\n",
        "TWRC_FAILURE / TWCC_SEQERROR\n",
        "[Message] : DG_CONTROL/DAT_STATUS/MSG_GET\n",
        "ConditionCode = 11\n",
        "[Message] : DG_CONTROL/DAT_CAPABILITY/MSG_GET\n",
        "CAP: ICAP_LAMPSTATE\n",
        "TWRC_FAILURE / TWCC_CAPUNSUPPORTED\n",
        "Unknown CAP [0x8114]\n",
        "[Message] : DG_CONTROL/DAT_EXT_STATUS/MSG_GET\n",
        "[Message] : DG_IMAGE/DAT_PALETTE8/MSG_GET\n",
        "TWRC_FAILURE / TWCC_BADPROTOCOL\n",
        "[Message] : DG_CONTROL/DAT_NULL/MSG_XFERREADY\n",
        "TWRC_SUCCESS / TWCC_SUCCESS\n",
    };
    size_t pos = 0;
    for (const char* line : expected) {
        SCOPED_TRACE(line);
        const std::string text = line[0] == '[' ? std::string(line) : in + line;
        const size_t at = trace.find(text, pos);
        ASSERT_NE(at, std::string::npos) << trace;
        pos = at + text.size();
    }
    EXPECT_EQ(trace.find("DAT_EVENT"), std::string::npos);
}

}  // namespace
