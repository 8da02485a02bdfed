// The assisted scan from end to end through the data source manager: the
// application asks for it (ICAP_EXT_A032 1) and enables the source without
// its window; pages come from the simulated scanner through the real scanctl
// and pipeline core, the scanassist program (run from a script) steps
// through their variant images and accepts or cancels them, and the accepted
// pages reach the application by native transfer.
#include "source/caps/tests/TwainBytes.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/engine/AssistScanThread.h"
#include "source/tests/ScriptedWindow.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/twain/tests/TwainTestSupport.h"
#include "platform/ui/MessageBox.h"

#include "gui/twsourcegui/tests/ModalSteps.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

const std::string kCoreDir = std::string(TWSOURCE_TEST_DIR) + "/OnxipCore";
std::vector<TW_UINT16> g_notices;

TW_UINT16 AppCallback(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void*) {
    if (dg == DG_CONTROL && dat == DAT_NULL) g_notices.push_back(msg);
    return TWRC_SUCCESS;
}

std::string ShownBoxes() {
    std::string all;
    for (const auto& box : plat::ShownMessageBoxes()) all += "\nbox: " + box.text;
    return all;
}

// The window program's script lines for one page: a step, the original and
// the variant image, then the accept.
constexpr const char* kStepAndAccept = "send 2 0 4 4 0 3\nsend 3 -1\nsend 3 0\nsend 4 0\n";

class AssistStack : public ::testing::Test, protected assisttest::ScriptedWindow {
protected:
    AssistStack() : ScriptedWindow(plat::test::MakeTempDir("assist") + "/window") {}
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        twtest::UseTestSources();
        g_notices.clear();
        std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs")
            << "IPU|GeometryTestUnits\nIPU|EngineTestUnits\nIPU-END\nSCAN-GRAY-DEVICE|ALL\n";

        TW_IDENTITY loader = twtest::App("Loader").id;
        const std::string idFile = plat::DirName(script) + "/models.id";
        ASSERT_TRUE(plat::test::WriteFile(idFile, "0,Model Under Test\n"));
        std::vector<char> rec(sizeof(tagTW_EXT_SCANNERINFO) + idFile.size() + 1, 0);
        const tagTW_EXT_SCANNERINFO info{0, 0, 0, 1};
        std::memcpy(rec.data(), &info, sizeof info);
        std::memcpy(rec.data() + sizeof info, idFile.c_str(), idFile.size() + 1);
        ASSERT_EQ(DS_Entry(&loader, DG_CONTROL, DAT_EXT_SCANNERINFOFILE_ID, MSG_SET, rec.data()), TWRC_SUCCESS);
        ASSERT_EQ(app_.OpenDsm(), TWRC_SUCCESS);
        ASSERT_EQ(app_.Dsm(DAT_IDENTITY, MSG_GETFIRST, &src_), TWRC_SUCCESS);
        ASSERT_EQ(app_.Dsm(DAT_IDENTITY, MSG_OPENDS, &src_), TWRC_SUCCESS) << app_.Status();
        opened_ = true;
        TW_CALLBACK cb{};
        cb.CallBackProc = reinterpret_cast<TW_MEMREF>(&AppCallback);
        app_.Dsm(DAT_CALLBACK, MSG_REGISTER_CALLBACK, &cb, &src_);
    }
    void TearDown() override {
        if (opened_) {
            TW_PENDINGXFERS p{};
            Call(DAT_PENDINGXFERS, MSG_RESET, &p);
            TW_USERINTERFACE ui{};
            Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
            app_.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &src_);
        }
        app_.CloseDsm();
        unsetenv("SCANASSIST_UI");
        std::remove((kCoreDir + "/OnxipDefaultScan.onxs").c_str());
    }

    TW_UINT16 Call(TW_UINT16 dat, TW_UINT16 msg, void* data, TW_UINT32 dg = DG_CONTROL) {
        return app_.Dsm(dat, msg, data, &src_, dg);
    }
    TW_UINT16 Image(TW_UINT16 dat, TW_UINT16 msg, void* data) { return Call(dat, msg, data, DG_IMAGE); }
    TW_UINT16 Status() {
        TW_STATUS st{};
        st.ConditionCode = 0xEEEE;
        Call(DAT_STATUS, MSG_GET, &st);
        return st.ConditionCode;
    }
    TW_UINT16 SetOne(TW_UINT16 capId, TW_UINT16 itemType, uint32_t item) {
        capstest::AppCap a(capId, TWON_ONEVALUE, capstest::OneValue(itemType, item));
        return Call(DAT_CAPABILITY, MSG_SET, &a.cap);
    }
    uint32_t Current(TW_UINT16 capId) {
        TW_CAPABILITY cap{capId, TWON_DONTCARE16, nullptr};
        if (Call(DAT_CAPABILITY, MSG_GETCURRENT, &cap) != TWRC_SUCCESS) return 0xDEAD;
        const std::vector<uint8_t> b = capstest::Take(cap.hContainer);
        return b[2] | b[3] << 8;
    }
    // A simplex grey batch of count pages, scanned with the assisted scan.
    void AssistedBatch(int count, const std::string& text) {
        Script(text);
        SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1);
        SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, 0);
        ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
        ASSERT_EQ(SetOne(ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE), TWRC_SUCCESS);
        ASSERT_EQ(SetOne(CAP_XFERCOUNT, TWTY_INT16, static_cast<uint32_t>(count)), TWRC_SUCCESS);
        autoScanBefore_ = Current(CAP_AUTOSCAN);
        ASSERT_EQ(SetOne(ICAP_EXT_A032, TWTY_UINT16, 1), TWRC_SUCCESS) << Status();
        TW_USERINTERFACE ui{};
        ui.ShowUI = 0;
        ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << Status() << ShownBoxes();
        ASSERT_FALSE(g_notices.empty());
        EXPECT_EQ(g_notices.front(), MSG_XFERREADY);
    }
    // One native transfer: its return code; a DIB's width and height on success.
    TW_UINT16 Transfer(int32_t* width, int32_t* height) {
        TW_HANDLE dib = nullptr;
        const TW_UINT16 rc = Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib);
        if (rc == TWRC_XFERDONE && dib) {
            const std::vector<uint8_t> bytes = capstest::Take(dib);
            if (bytes.size() >= 40) {
                std::memcpy(width, &bytes[4], 4);
                std::memcpy(height, &bytes[8], 4);
            }
        }
        return rc;
    }
    // The log once the window program has written at least one line: it
    // writes a reply's line after the source sent it, so after the source's
    // failure has reached the application (bounded).
    std::vector<std::string> LogOnceWritten() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::vector<std::string> lines = Log();
        while (lines.empty() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            lines = Log();
        }
        return lines;
    }
    // The transfer of a failing assisted batch: DAT_IMAGEINFO or the native
    // transfer reports the failure.
    TW_UINT16 FailingTransfer() {
        TW_IMAGEINFO info{};
        TW_UINT16 rc = Image(DAT_IMAGEINFO, MSG_GET, &info);
        if (rc == TWRC_SUCCESS) {
            int32_t width = 0, height = 0;
            rc = Transfer(&width, &height);
        }
        return rc;
    }
    // Ends a failed batch and checks the source is back in state 5 as it was.
    void EndFailedBatch() {
        TW_PENDINGXFERS p{};
        Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p);
        Call(DAT_PENDINGXFERS, MSG_RESET, &p);
        TW_USERINTERFACE ui{};
        EXPECT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS) << Status();
        EXPECT_EQ(Current(CAP_AUTOSCAN), autoScanBefore_);
        g_notices.clear();
    }
    // The product's assisted-scan unit makes the candidates, of small pages
    // that keep the image work short.
    void UseProductAssistUnit() {
        std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs")
            << "IPU|GeometryTestUnits\nIPU|EngineTestUnits\nIPU|OnxipDropoutColor\nIPU|OnxipOutsideUnits\n"
               "IPU-END\nSCAN-GRAY-DEVICE|ALL\n";
        ASSERT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES), TWRC_SUCCESS);
        for (TW_UINT16 id : {ICAP_XRESOLUTION, ICAP_YRESOLUTION}) {
            capstest::AppCap res(id, TWON_ONEVALUE, capstest::Bytes().u16(TWTY_FIX32).fix(50, 0));
            ASSERT_EQ(Call(DAT_CAPABILITY, MSG_SET, &res.cap), TWRC_SUCCESS) << Status();
        }
    }
    twtest::App app_{"Assist App"};
    TW_IDENTITY src_{};
    bool opened_ = false;
    uint32_t autoScanBefore_ = 0;
};

TEST_F(AssistStack, PagesAreSteppedAcceptedAndTransferred) {
    // The second page goes through two steps and asks for its history. The
    // window reports its handle first.
    ASSERT_NO_FATAL_FAILURE(AssistedBatch(
        2, std::string("window\nsend 0 window 1\n") + kStepAndAccept +
               "send 2 0 4 4 0 3\nsend 2 2 0 0 0 3\nsend 3 0\nsend 6 0\nsend 4 0\nexit\n"));
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        TW_IMAGEINFO info{};
        ASSERT_EQ(Image(DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Status() << "\n" << LogText();
        EXPECT_EQ(+info.PixelType, TWPT_GRAY);
        int32_t width = 0, height = 0;
        ASSERT_EQ(Transfer(&width, &height), TWRC_XFERDONE) << Status() << ShownBoxes() << "\n" << LogText();
        EXPECT_GT(width, 0);
        EXPECT_EQ(width, info.ImageWidth);
        EXPECT_EQ(height, info.ImageLength);
        TW_PENDINGXFERS p{};
        ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS) << Status();
        if (page == 0) {
            EXPECT_EQ(+p.Count, 0xFFFF);
        } else if (p.Count != 0) {
            // The device's end came after the accept: the batch ends at the
            // next transfer, which brings no third image.
            EXPECT_EQ(+p.Count, 0xFFFF);
            int32_t w = 0, h = 0;
            EXPECT_NE(Transfer(&w, &h), TWRC_XFERDONE);
            ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
            EXPECT_EQ(+p.Count, 0);
        }
    }

    // Every request was answered without an error: the original image and
    // the variants are files the window can read; the last page is marked.
    const std::vector<std::string> lines = Log();
    ASSERT_EQ(lines.size(), 10u) << LogText();
    for (const std::string& l : lines) EXPECT_EQ(l.substr(l.find(' '), 3), " 0 ") << l;
    for (size_t i : {2u, 3u, 7u}) {
        ASSERT_EQ(lines[i].rfind("3 0 280 /", 0), 0u) << lines[i];
        EXPECT_NE(lines[i].find("/KV"), std::string::npos) << lines[i];
    }
    EXPECT_EQ(lines[8].rfind("6 0 33 ", 0), 0u);
    EXPECT_EQ(lines[4], "4 0 16 0");
    EXPECT_EQ(lines[9], "4 0 16 1");
    // The source brought the window to the front (the transfers activate the
    // progress, the device read keeps the window in front).
    EXPECT_NE(plat::test::ReadFile(log + ".activated").find("activated"), std::string::npos);
    // The source is back in state 5 with auto-scan as it was.
    TW_USERINTERFACE ui{};
    EXPECT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(Current(CAP_AUTOSCAN), autoScanBefore_);
}

// The window closing in the middle of the first page cancels the scan: the
// page in hand ends the batch, its transfer answers as cancelled.
TEST_F(AssistStack, ClosingTheWindowCancelsTheScan) {
    ASSERT_NO_FATAL_FAILURE(AssistedBatch(3, "send 2 0 4 4 0 3\nexit\n"));
    TW_IMAGEINFO info{};
    ASSERT_EQ(Image(DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Status();
    int32_t width = 0, height = 0;
    EXPECT_EQ(Transfer(&width, &height), TWRC_CANCEL) << Status() << "\n" << LogText();
    TW_PENDINGXFERS p{};
    ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
    EXPECT_EQ(+p.Count, 0);
    EXPECT_EQ(Log(), std::vector<std::string>{"2 0 17 1 1"});
    TW_USERINTERFACE ui{};
    EXPECT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(Current(CAP_AUTOSCAN), autoScanBefore_);
}

// A malformed request is refused unread (87) and an image asked for before
// the first step is refused (10); either fails the scan, which the
// application's transfer reports as a failure of the window (not as a lack
// of memory), and auto-scan comes back.
TEST_F(AssistStack, MalformedAndOutOfOrderRequestsFailTheScan) {
    const struct {
        const char* what;
        std::string script;
        std::string reply;  // the start of the refusing reply
    } rows[] = {
        {"short", "raw 52455154\nsend 1\nexit\n", "raw 87 12"},
        {"wrong tag", "raw 585858580100000000000000\nsend 1\nexit\n", "raw 87 12"},
        {"length that lies", "raw 524551540300000008000000ffffffffffffffff\nsend 1\nexit\n", "raw 87 12"},
        {"image before a step", "send 3 0\nsend 1\nexit\n", "3 10 280"},
        {"accept before a step", "send 4 0\nsend 1\nexit\n", "4 10 16"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::remove(log.c_str());
        plat::ClearShownMessageBoxes();
        ASSERT_NO_FATAL_FAILURE(AssistedBatch(2, row.script));
        EXPECT_EQ(FailingTransfer(), TWRC_FAILURE) << LogText();
        EXPECT_EQ(Status(), TWCC_BUMMER);
        EXPECT_EQ(ShownBoxes().find("memory"), std::string::npos) << ShownBoxes();
        const std::vector<std::string> lines = LogOnceWritten();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].rfind(row.reply, 0), 0u) << LogText();
        EndFailedBatch();
    }
}

// A window that stops taking part fails the scan within the server's bounds
// instead of holding the application's transfer: one that sends requests
// without reading the replies, one that stays connected and silent, and one
// that ends the scan with an error code of its own.
TEST_F(AssistStack, AWindowThatStopsTakingPartFailsTheScanInTime) {
    const AssistScanThread::Bounds saved = AssistScanThread::defaultBounds;
    AssistScanThread::defaultBounds.requestMs = 300;
    AssistScanThread::defaultBounds.replyMs = 300;
    std::string flood = "send 2 0 4 4 0 3\n";
    for (int i = 0; i < 20000; ++i) flood += "post 1\n";
    const struct {
        const char* what;
        std::string script;
        const char* box;
    } rows[] = {
        {"replies never read", flood, "stopped responding"},
        {"silent", "send 2 0 4 4 0 3\nwait 1500\nexit\n", "stopped responding"},
        {"ended with an error", "send 2 0 4 4 0 3\npost 5 8\nexit\n", "ended the scan"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::remove(log.c_str());
        plat::ClearShownMessageBoxes();
        ASSERT_NO_FATAL_FAILURE(AssistedBatch(2, row.script));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(FailingTransfer(), TWRC_FAILURE) << LogText();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(Status(), TWCC_BUMMER);
        EXPECT_NE(ShownBoxes().find(row.box), std::string::npos) << ShownBoxes();
        EndFailedBatch();
    }
    AssistScanThread::defaultBounds = saved;
}

// One assisted scan with the real window program, offscreen, driven as a
// user would drive it: every job of the window runs against the source from
// the connection through the adjustment of each page to the end, and the
// adjusted pages reach the application.
TEST_F(AssistStack, TheWindowAdjustsEachPageToTheEnd) {
    unsetenv("SCANASSIST_SCRIPT");
    setenv("SCANASSIST_UI", script.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ASSERT_NO_FATAL_FAILURE(UseProductAssistUnit());
    // Page 1: a candidate, a larger step, undo (the source answers with the
    // candidate change, which the window replays), a reset, then accept.
    // Page 2: a candidate and the keyboard's accept; the source answers that
    // it was the last page, and the window closes without a further request.
    ASSERT_NO_FATAL_FAILURE(AssistedBatch(2, "click 0\nstep 4\nundo\nreset\nsave\nclick 8\nreturn\n"));
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        TW_IMAGEINFO info{};
        ASSERT_EQ(Image(DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Status() << "\n" << LogText();
        int32_t width = 0, height = 0;
        ASSERT_EQ(Transfer(&width, &height), TWRC_XFERDONE) << Status() << ShownBoxes() << "\n" << LogText();
        EXPECT_EQ(width, info.ImageWidth);
        EXPECT_LT(width, 500);
        TW_PENDINGXFERS p{};
        ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS) << Status();
        if (page == 1 && p.Count != 0) {
            int32_t w = 0, h = 0;
            EXPECT_NE(Transfer(&w, &h), TWRC_XFERDONE);
            ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
        }
    }
    unsetenv("SCANASSIST_UI");
    // The program ends after the last page.
    std::string text;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((text = LogText()).find("closed") == std::string::npos && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Grey pages: brightness and contrast candidates (mode 1), nine of them.
    EXPECT_EQ(text,
              "job 0 mode 1 count 9 back 0 forward 0 error 0 last 0\n"
              "do click 0\njob 5 mode 1 count 9 back 1 forward 0 error 0 last 0\n"
              "do step 4\njob 4 mode 1 count 9 back 1 forward 0 error 0 last 0\n"
              "do undo\njob 5 mode 1 count 9 back 1 forward 1 error 0 last 0\n"
              "do reset\njob 6 mode 1 count 9 back 0 forward 0 error 0 last 0\n"
              "do save\njob 7 mode 1 count 9 back 0 forward 0 error 0 last 0\n"
              "do click 8\njob 5 mode 1 count 9 back 1 forward 0 error 0 last 0\n"
              "do return\njob 7 mode 1 count 9 back 0 forward 0 error 0 last 1\n"
              "closed\n");
    TW_USERINTERFACE ui{};
    EXPECT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(Current(CAP_AUTOSCAN), autoScanBefore_);
}

// A save asked for in the window of an application with a toolkit: the
// source's pipe thread asks the settings GUI, whose save dialog comes up on
// the application's thread while the transfer waits; the profile the user
// names reaches the store and the window gets the answer, then the page.
TEST_F(AssistStack, TheWindowsSaveRequestRunsTheSaveDialog) {
    static int argc = 1;
    static char name[] = "twsource_assist_stack_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
    bool asked = false;
    guitest::RunSteps({{"SettingFileDlgEx", [&](QWidget* w) {
                            asked = true;
                            w->findChild<QLineEdit*>("DescriptionSaveAsEdit")->setText("Assisted letters");
                            w->findChild<QPushButton*>("OKButton")->click();
                        }}});
    ASSERT_NO_FATAL_FAILURE(
        AssistedBatch(1, std::string("send 2 0 4 4 0 3\nsend 9\n") + "send 3 -1\nsend 3 0\nsend 4 0\nexit\n"));
    TW_IMAGEINFO info{};
    ASSERT_EQ(Image(DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Status() << "\n" << LogText();
    int32_t width = 0, height = 0;
    ASSERT_EQ(Transfer(&width, &height), TWRC_XFERDONE) << Status() << ShownBoxes() << "\n" << LogText();
    TW_PENDINGXFERS p{};
    ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS) << Status();
    EXPECT_TRUE(asked);
    const std::vector<std::string> lines = Log();
    ASSERT_GE(lines.size(), 2u) << LogText();
    EXPECT_EQ(lines[1], "9 0 12") << LogText();
    const std::string names = plat::test::ReadFile(plat::JoinPath(
        plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData), "Korvane/Vondra/RZTS/SettingInfo.ini"));
    EXPECT_NE(names.find("000001=Assisted letters"), std::string::npos) << names;
}

}  // namespace
