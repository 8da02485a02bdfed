// The transfer and layout triplets of the source through the data source
// manager, with the real scanctl, its support library, the pipeline core and
// the simulated scanner below it: the triplets of each state, the image
// layout, the file-transfer set-up, enabling without the window and pages
// carried to the application by native and memory transfer.
#include "source/core/CTWAINDS_Vondra.h"
#include "source/caps/tests/TwainBytes.h"
#include "source/core/CustomVocabulary.h"
#include "source/core/VendorRecords.h"
#include "source/tests/SimControl.h"
#include "source/tests/stack/ReceivedImage.h"

#include "platform/base/GlobalMemory.h"
#include "platform/base/Paths.h"
#include "platform/config/Registry.h"
#include "platform/base/Time.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/twain/tests/TwainTestSupport.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern "C" TW_UINT16 DS_Entry(TW_IDENTITY* origin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data);

namespace {

// The application object of this program is made on the test thread before
// any test: the tests drive the source's windows as an application with its
// own event loop does, so the source never starts a window thread of its own
// for a test that happens to come first.
class WidgetApplicationFirst : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(plat::PrepareWidgetThread()); }
};
const ::testing::Environment* const kWidgetApplicationFirst =
    ::testing::AddGlobalTestEnvironment(new WidgetApplicationFirst);

const std::string kCoreDir = std::string(TWSOURCE_TEST_DIR) + "/OnxipCore";
std::vector<TW_UINT16> g_notices;  // MSG_XFERREADY, MSG_CLOSEDSREQ ... as the application received them

TW_UINT16 AppCallback(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void*) {
    if (dg == DG_CONTROL && dat == DAT_NULL) g_notices.push_back(msg);
    return TWRC_SUCCESS;
}

// The texts of the error boxes the source showed, for a failure's message.
std::string ShownBoxes() {
    std::string all;
    for (const auto& box : plat::ShownMessageBoxes()) all += "\nbox: " + box.text;
    return all;
}

TW_FIX32 Fix(float v) {
    const int32_t raw = static_cast<int32_t>(v * 65536.0f + (v < 0 ? -0.5f : 0.5f));
    return TW_FIX32{static_cast<TW_INT16>(raw >> 16), static_cast<TW_UINT16>(raw & 0xFFFF)};
}
float Float(const TW_FIX32& f) { return static_cast<float>(f.Whole) + static_cast<float>(f.Frac) / 65536.0f; }

// The settings GUI's progress dialog in the application's toolkit: how often
// one was shown, the one up now and its page line.
class ProgressDialogWatch : public QObject {
public:
    ProgressDialogWatch() {
        EXPECT_TRUE(plat::PrepareWidgetThread());
        qApp->installEventFilter(this);
    }
    ~ProgressDialogWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == "CancelDialog") ++shown;
        return false;
    }
    static QWidget* Dialog() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "CancelDialog" && w->isVisible()) return w;
        return nullptr;
    }
    static std::string PageLine() {
        QWidget* d = Dialog();
        auto* line = d ? d->findChild<QLabel*>("label_PageNo") : nullptr;
        return line ? line->text().toStdString() : "(no dialog)";
    }
    int shown = 0;
};

class TransferStack : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        // Each test sees only the boxes it made (the program's earlier tests show some).
        plat::ClearShownMessageBoxes();
        twtest::UseTestSources();
        g_notices.clear();
        // The scanner the source drives: a model row of an id file of the
        // test's own (row 0, the simulated scanner's default device, unless
        // the fixture chooses another).
        PrepareDevice();
        TW_IDENTITY loader = twtest::App("Loader").id;
        const std::string idFile = plat::test::MakeTempDir() + "/models.id";
        ASSERT_TRUE(plat::test::WriteFile(idFile, std::to_string(modelRow_) + "," + modelName_ + "\n"));
        std::vector<char> rec(sizeof(tagTW_EXT_SCANNERINFO) + idFile.size() + 1, 0);
        const tagTW_EXT_SCANNERINFO info{modelRow_, 0, 0, 1};
        std::memcpy(rec.data(), &info, sizeof info);
        std::memcpy(rec.data() + sizeof info, idFile.c_str(), idFile.size() + 1);
        ASSERT_EQ(DS_Entry(&loader, DG_CONTROL, DAT_EXT_SCANNERINFOFILE_ID, MSG_SET, rec.data()), TWRC_SUCCESS);
        ASSERT_EQ(app_.OpenDsm(), TWRC_SUCCESS);
        TW_CALLBACK cb{};
        cb.CallBackProc = reinterpret_cast<TW_MEMREF>(&AppCallback);
        ASSERT_EQ(app_.Dsm(DAT_IDENTITY, MSG_GETFIRST, &src_), TWRC_SUCCESS);
        ASSERT_EQ(app_.Dsm(DAT_IDENTITY, MSG_OPENDS, &src_), TWRC_SUCCESS) << app_.Status();
        opened_ = true;
        app_.Dsm(DAT_CALLBACK, MSG_REGISTER_CALLBACK, &cb, &src_);
    }
    void TearDown() override {
        if (opened_) {
            TW_PENDINGXFERS p{};
            if (Call(DAT_PENDINGXFERS, MSG_RESET, &p) == TWRC_SUCCESS) {
                TW_USERINTERFACE ui{};
                Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
            }
            app_.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &src_);
        }
        app_.CloseDsm();
    }

    TW_UINT16 Call(TW_UINT16 dat, TW_UINT16 msg, void* data, TW_UINT32 dg = DG_CONTROL) {
        return app_.Dsm(dat, msg, data, &src_, dg);
    }
    TW_UINT16 Image(TW_UINT16 dat, TW_UINT16 msg, void* data) { return Call(dat, msg, data, DG_IMAGE); }
    TW_UINT16 Status() {
        TW_STATUS st{};
        st.ConditionCode = 0xEEEE;
        EXPECT_EQ(Call(DAT_STATUS, MSG_GET, &st), TWRC_SUCCESS);
        return st.ConditionCode;
    }
    TW_UINT16 SetOne(TW_UINT16 capId, TW_UINT16 itemType, uint32_t item) {
        capstest::AppCap a(capId, TWON_ONEVALUE, capstest::OneValue(itemType, item));
        return Call(DAT_CAPABILITY, MSG_SET, &a.cap);
    }

    // MSG_ENABLEDS without the window; a refusal fails the test with its
    // condition code and the boxes shown.
    bool EnableWithoutUI() {
        TW_USERINTERFACE ui{};
        ui.ShowUI = 0;
        const TW_UINT16 rc = Call(DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
        if (rc == TWRC_SUCCESS) return true;
        ADD_FAILURE() << "MSG_ENABLEDS: rc " << rc << " condition " << Status() << ShownBoxes();
        return false;
    }

    // Sets up the simulated device of another model row before the source opens.
    virtual void PrepareDevice() {}

    TW_UINT16 modelRow_ = 0;
    std::string modelName_ = "Model Under Test";
    twtest::App app_{"Transfer App"};
    TW_IDENTITY src_{};
    bool opened_ = false;
};

#define ENABLE_OR_RETURN()              \
    do {                                \
        if (!EnableWithoutUI()) return; \
    } while (0)

// ---- state 4 ----

// Each transfer triplet in state 4 (source open, not enabled), and a null record.
TEST_F(TransferStack, TripletsOfTheOpenState) {
    struct Row {
        const char* what;
        TW_UINT32 dg;
        TW_UINT16 dat, msg;
        bool record;
        TW_UINT16 rc, cc;
    };
    const Row rows[] = {
        {"pending get", DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, true, TWRC_SUCCESS, TWCC_SUCCESS},
        {"pending reset", DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, true, TWRC_FAILURE, TWCC_SEQERROR},
        {"pending endxfer", DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, true, TWRC_FAILURE, TWCC_SEQERROR},
        {"stop feeder", DG_CONTROL, DAT_PENDINGXFERS, MSG_STOPFEEDER, true, TWRC_FAILURE, TWCC_SEQERROR},
        {"image info", DG_IMAGE, DAT_IMAGEINFO, MSG_GET, true, TWRC_FAILURE, TWCC_SEQERROR},
        {"ext image info", DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, true, TWRC_FAILURE, TWCC_SEQERROR},
        {"native transfer", DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, true, TWRC_FAILURE, TWCC_SEQERROR},
        {"event", DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, true, TWRC_FAILURE, TWCC_SEQERROR},
        {"disable", DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, true, TWRC_FAILURE, TWCC_SEQERROR},
        {"enable, no record", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, false, TWRC_FAILURE, TWCC_BADVALUE},
        {"pending get, no record", DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, false, TWRC_FAILURE, TWCC_BADVALUE},
        {"pending reset, no record", DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, false, TWRC_FAILURE, TWCC_SEQERROR},
        {"memory set-up, no record", DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, false, TWRC_FAILURE, TWCC_BADVALUE},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        alignas(8) uint8_t record[512] = {};
        EXPECT_EQ(Call(r.dat, r.msg, r.record ? record : nullptr, r.dg), r.rc);
        EXPECT_EQ(Status(), r.cc);
    }
    TW_PENDINGXFERS pending{7, 7};
    ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
    EXPECT_EQ(+pending.Count, 0);
    EXPECT_EQ(+pending.EOJ, 0u);

    TW_SETUPMEMXFER mem{};
    ASSERT_EQ(Call(DAT_SETUPMEMXFER, MSG_GET, &mem), TWRC_SUCCESS);
    EXPECT_EQ(mem.MinBufSize, 0x10000u);
    EXPECT_EQ(mem.MaxBufSize, 0x2000000u);
    EXPECT_EQ(mem.Preferred, 0x400000u);
    TW_UINT32 group = 0;
    ASSERT_EQ(Call(DAT_XFERGROUP, MSG_GET, &group), TWRC_SUCCESS);
    EXPECT_EQ(group, static_cast<TW_UINT32>(DG_IMAGE));
}

// MSG_ENABLEDSUIONLY gives the application's record ShowUI 1, whatever it asked.
TEST_F(TransferStack, EnableForSettingsOnlyShowsTheWindow) {
    TW_USERINTERFACE ui{};
    ui.ShowUI = 0;
    Call(DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, &ui);
    EXPECT_EQ(ui.ShowUI, 1);
}

// Each enable prepares the settings GUI object and each disable drops what
// the enable made, so the source can be enabled again; after the disable the
// source is open, not enabled.
TEST_F(TransferStack, EnableAndDisablePrepareAndDropTheGuiObject) {
    for (int round = 0; round < 2; ++round) {
        ENABLE_OR_RETURN();
        TW_PENDINGXFERS p{};
        ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_RESET, &p), TWRC_SUCCESS);
        TW_USERINTERFACE ui{};
        ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS) << round;
        EXPECT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_FAILURE);
        EXPECT_EQ(Status(), TWCC_SEQERROR);
    }
}

// A failure's condition code is read once; the next read finds success.
TEST_F(TransferStack, StatusIsReadOnce) {
    TW_PENDINGXFERS p{};
    ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_SEQERROR);
    EXPECT_EQ(Status(), TWCC_SUCCESS);
}

// ---- DAT_IMAGELAYOUT ----

TEST_F(TransferStack, ImageLayoutSetKeepsUnchangedNumbersAndIsRefusedOutsideTheFrame) {
    ASSERT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES), TWRC_SUCCESS);
    TW_IMAGELAYOUT def{};
    ASSERT_EQ(Image(DAT_IMAGELAYOUT, MSG_GETDEFAULT, &def), TWRC_SUCCESS) << Status();
    EXPECT_EQ(def.DocumentNumber, 1u);
    EXPECT_EQ(def.PageNumber, 1u);
    EXPECT_EQ(def.FrameNumber, 1u);

    TW_IMAGELAYOUT set{};
    set.Frame = TW_FRAME{Fix(0), Fix(0), Fix(3), Fix(2)};
    set.DocumentNumber = 0xFFFFFFFF;
    set.PageNumber = 3;
    set.FrameNumber = 0xFFFFFFFF;
    ASSERT_EQ(Image(DAT_IMAGELAYOUT, MSG_SET, &set), TWRC_SUCCESS) << Status();
    TW_IMAGELAYOUT got{};
    ASSERT_EQ(Image(DAT_IMAGELAYOUT, MSG_GET, &got), TWRC_SUCCESS) << Status();
    EXPECT_NEAR(Float(got.Frame.Right), 3.0f, 0.01f);
    EXPECT_NEAR(Float(got.Frame.Bottom), 2.0f, 0.01f);
    EXPECT_EQ(got.DocumentNumber, 1u);
    EXPECT_EQ(got.PageNumber, 3u);
    EXPECT_EQ(got.FrameNumber, 1u);

    // A frame far beyond the scanner's area is refused and changes nothing.
    TW_IMAGELAYOUT huge = set;
    huge.Frame = TW_FRAME{Fix(0), Fix(0), Fix(500), Fix(500)};
    huge.PageNumber = 9;
    EXPECT_EQ(Image(DAT_IMAGELAYOUT, MSG_SET, &huge), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADVALUE);
    ASSERT_EQ(Image(DAT_IMAGELAYOUT, MSG_GET, &got), TWRC_SUCCESS);
    EXPECT_EQ(got.PageNumber, 3u);
    EXPECT_NEAR(Float(got.Frame.Right), 3.0f, 0.01f);

    // The reset gives the default frame and numbers back.
    TW_IMAGELAYOUT reset{};
    ASSERT_EQ(Image(DAT_IMAGELAYOUT, MSG_RESET, &reset), TWRC_SUCCESS) << Status();
    EXPECT_EQ(reset.PageNumber, 1u);
    EXPECT_NEAR(Float(reset.Frame.Right), Float(def.Frame.Right), 0.01f);
    EXPECT_NEAR(Float(reset.Frame.Bottom), Float(def.Frame.Bottom), 0.01f);
    EXPECT_EQ(Image(DAT_IMAGELAYOUT, MSG_SET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADVALUE);
}

// ---- DAT_SETUPFILEXFER ----

TEST_F(TransferStack, FileTransferSetUp) {
    TW_SETUPFILEXFER f{};
    ASSERT_EQ(Call(DAT_SETUPFILEXFER, MSG_GETDEFAULT, &f), TWRC_SUCCESS);
    EXPECT_STREQ(f.FileName, "TWAIN.TMP");
    EXPECT_EQ(f.Format, TWFF_BMP);

    // An existing file is probed without losing its contents.
    const std::string dir = plat::test::MakeTempDir();
    const std::string kept = dir + "/kept.bmp";
    std::ofstream(kept) << "contents";
    TW_SETUPFILEXFER set{};
    std::snprintf(set.FileName, sizeof set.FileName, "%s", kept.c_str());
    set.Format = TWFF_BMP;
    ASSERT_EQ(Call(DAT_SETUPFILEXFER, MSG_SET, &set), TWRC_SUCCESS) << Status();
    std::string text;
    std::ifstream(kept) >> text;
    EXPECT_EQ(text, "contents");
    // A name that cannot be written is refused; name and format stay.
    TW_SETUPFILEXFER bad = set;
    std::snprintf(bad.FileName, sizeof bad.FileName, "%s/no/such/folder/x.bmp", dir.c_str());
    EXPECT_EQ(Call(DAT_SETUPFILEXFER, MSG_SET, &bad), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADVALUE);
    // A new name is probed and leaves no file behind.
    TW_SETUPFILEXFER fresh = set;
    std::snprintf(fresh.FileName, sizeof fresh.FileName, "%s/new.bmp", dir.c_str());
    ASSERT_EQ(Call(DAT_SETUPFILEXFER, MSG_SET, &fresh), TWRC_SUCCESS);
    EXPECT_FALSE(std::ifstream(fresh.FileName).is_open());
    // A format the capability does not offer is refused.
    TW_SETUPFILEXFER format = fresh;
    format.Format = 0x7777;
    EXPECT_EQ(Call(DAT_SETUPFILEXFER, MSG_SET, &format), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADVALUE);
    TW_SETUPFILEXFER got{};
    ASSERT_EQ(Call(DAT_SETUPFILEXFER, MSG_GET, &got), TWRC_SUCCESS);
    EXPECT_STREQ(got.FileName, fresh.FileName);
    // An empty name is taken as it is.
    TW_SETUPFILEXFER empty{};
    empty.Format = TWFF_BMP;
    ASSERT_EQ(Call(DAT_SETUPFILEXFER, MSG_SET, &empty), TWRC_SUCCESS);
    ASSERT_EQ(Call(DAT_SETUPFILEXFER, MSG_GET, &got), TWRC_SUCCESS);
    EXPECT_STREQ(got.FileName, "");
    ASSERT_EQ(Call(DAT_SETUPFILEXFER, MSG_RESET, &got), TWRC_SUCCESS);
    EXPECT_STREQ(got.FileName, "TWAIN.TMP");
}

// ---- enabled: pages travel ----

// The pipeline's default settings name the test plug-ins beside the core.
class TransferBatch : public TransferStack {
protected:
    static constexpr int kWidth = 850, kLength = 1100;  // letter at 100 dpi
    void SetUp() override {
        std::ofstream(kCoreDir + "/OnxipDefaultScan.onxs") << "IPU|GeometryTestUnits\nIPU|EngineTestUnits\nIPU-END\nSCAN-GRAY-DEVICE|ALL\n";
        TransferStack::SetUp();
    }
    void TearDown() override {
        TransferStack::TearDown();
        std::remove((kCoreDir + "/OnxipDefaultScan.onxs").c_str());
    }
    // A simplex grey batch at 100 dpi over the whole letter page (cutting a
    // smaller frame is the pipeline's zone cropping, not part of this stack
    // yet), count pages; a smaller model scans the frame given, in inches.
    void SetUpBatch(int count, TW_UINT16 mech, float width = 8.5f, float length = 11) {
        ASSERT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES), TWRC_SUCCESS);
        SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1);
        SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, 0);
        SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY);
        SetOne(ICAP_XFERMECH, TWTY_UINT16, mech);
        capstest::AppCap res(ICAP_XRESOLUTION, TWON_ONEVALUE, capstest::Bytes().u16(TWTY_FIX32).fix(100, 0));
        Call(DAT_CAPABILITY, MSG_SET, &res.cap);
        capstest::AppCap yres(ICAP_YRESOLUTION, TWON_ONEVALUE, capstest::Bytes().u16(TWTY_FIX32).fix(100, 0));
        Call(DAT_CAPABILITY, MSG_SET, &yres.cap);
        TW_IMAGELAYOUT layout{};
        layout.Frame = TW_FRAME{Fix(0), Fix(0), Fix(width), Fix(length)};
        layout.DocumentNumber = layout.PageNumber = layout.FrameNumber = 0xFFFFFFFF;
        ASSERT_EQ(Image(DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS) << Status();
        SetOne(CAP_XFERCOUNT, TWTY_INT16, static_cast<uint32_t>(count));
    }
    // Checks the image information of the next page against the window.
    void ExpectPageInfo() {
        TW_IMAGEINFO info{};
        ASSERT_EQ(Image(DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Status();
        EXPECT_NEAR(+info.ImageWidth, kWidth, 4);
        EXPECT_EQ(+info.ImageLength, kLength);
        EXPECT_EQ(+info.PixelType, TWPT_GRAY);
        EXPECT_EQ(+info.BitsPerPixel, 8);
        TW_IMAGELAYOUT layout{};
        ASSERT_EQ(Image(DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS) << Status();
        EXPECT_NEAR(Float(layout.Frame.Right), 8.5f, 0.01f);
    }
    TW_PENDINGXFERS EndXfer() {
        TW_PENDINGXFERS p{};
        EXPECT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS) << Status();
        return p;
    }
};

TEST_F(TransferBatch, NativeTransferOfASmallBatch) {
    SetUpBatch(2, TWSX_NATIVE);
    ENABLE_OR_RETURN();
    ASSERT_FALSE(g_notices.empty());
    EXPECT_EQ(g_notices.front(), MSG_XFERREADY);
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        ExpectPageInfo();
        TW_HANDLE dib = nullptr;
        const TW_UINT16 rc = Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib);
        ASSERT_EQ(rc, TWRC_XFERDONE) << Status() << ShownBoxes();
        ASSERT_NE(dib, nullptr);
        const std::vector<uint8_t> bytes = capstest::Take(dib);
        ASSERT_GE(bytes.size(), 40u);
        int32_t width = 0, height = 0;
        std::memcpy(&width, &bytes[4], 4);
        std::memcpy(&height, &bytes[8], 4);
        EXPECT_NEAR(width, kWidth, 4);
        EXPECT_EQ(height, kLength);
        // State 7: the next page waits for MSG_ENDXFER.
        TW_HANDLE again = nullptr;
        EXPECT_EQ(Image(DAT_IMAGENATIVEXFER, MSG_GET, &again), TWRC_FAILURE);
        EXPECT_EQ(Status(), TWCC_SEQERROR);
        const TW_PENDINGXFERS p = EndXfer();
        EXPECT_EQ(+p.Count, page == 0 ? 0xFFFF : 0);
    }
    // Back in state 5: a reset answers 0 and keeps the state.
    TW_PENDINGXFERS p{9, 9};
    ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_RESET, &p), TWRC_SUCCESS);
    EXPECT_EQ(+p.Count, 0);
    TW_IMAGELAYOUT layout{};
    EXPECT_EQ(Image(DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_SEQERROR);
    TW_USERINTERFACE ui{};
    EXPECT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
}

// The settings windows of the source that are up.
std::vector<QWidget*> ShownSettingsWindows() {
    std::vector<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->inherits("SettingsWindowBase") || w->inherits("AddHookMode"))) shown.push_back(w);
    return shown;
}

// An application that enables with the window gets the settings window
// (offscreen) until it disables, and enabling without the window still
// scans.
TEST_F(TransferBatch, EnableWithTheWindowShowsItAndScansStillRunWithout) {
    SetUpBatch(1, TWSX_NATIVE);
    TW_USERINTERFACE ui{};
    ui.ShowUI = 1;
    ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS) << Status() << ShownBoxes();
    ASSERT_EQ(ShownSettingsWindows().size(), 1u);
    EXPECT_TRUE(g_notices.empty());  // nothing is scanned until the user asks
    EXPECT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_TRUE(ShownSettingsWindows().empty());

    ENABLE_OR_RETURN();
    ASSERT_FALSE(g_notices.empty());
    EXPECT_EQ(g_notices.front(), MSG_XFERREADY);
    EXPECT_TRUE(ShownSettingsWindows().empty());
    TW_HANDLE dib = nullptr;
    ASSERT_EQ(Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE) << Status() << ShownBoxes();
    capstest::Take(dib);
    EXPECT_EQ(+EndXfer().Count, 0);
    TW_USERINTERFACE off{};
    EXPECT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &off), TWRC_SUCCESS);
}

TEST_F(TransferBatch, MemoryTransferOfASmallBatch) {
    SetUpBatch(2, TWSX_MEMORY);
    ENABLE_OR_RETURN();
    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(Call(DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        ExpectPageInfo();
        std::vector<uint8_t> strip(setup.MinBufSize);
        uint32_t rows = 0;
        TW_UINT16 rc = TWRC_SUCCESS;
        for (int strips = 0; rc == TWRC_SUCCESS && strips < 1000; ++strips) {
            TW_IMAGEMEMXFER x{};
            x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
            x.Memory.Length = static_cast<TW_UINT32>(strip.size());
            x.Memory.TheMem = strip.data();
            rc = Image(DAT_IMAGEMEMXFER, MSG_GET, &x);
            if (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) rows += x.Rows;
        }
        ASSERT_EQ(rc, TWRC_XFERDONE) << Status();
        EXPECT_EQ(rows, static_cast<uint32_t>(kLength));
        const TW_PENDINGXFERS p = EndXfer();
        EXPECT_EQ(+p.Count, page == 0 ? 0xFFFF : 0);
    }
}

// A call whose buffer cannot take a strip is refused with TWCC_BADVALUE and
// changes nothing: before the first strip of an image and in its middle,
// the next call with a fitting buffer goes on, and the batch is whole.
TEST_F(TransferBatch, RefusedMemoryBuffersLeaveTheBatchAsItWas) {
    SetUpBatch(2, TWSX_MEMORY);
    ENABLE_OR_RETURN();
    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(Call(DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    std::vector<uint8_t> strip(setup.MinBufSize);
    // A handle block shorter than the length it declares.
    plat::HGLOBAL shortBlock = plat::GlobalAlloc(plat::GHND, 16);
    ASSERT_NE(shortBlock, nullptr);
    const struct {
        const char* what;
        TW_MEMORY memory;
    } bad[] = {
        {"length 0", {TWMF_APPOWNS | TWMF_POINTER, 0, strip.data()}},
        {"length 3", {TWMF_APPOWNS | TWMF_POINTER, 3, strip.data()}},
        {"no memory", {TWMF_APPOWNS | TWMF_POINTER, setup.MinBufSize, nullptr}},
        {"no kind", {TWMF_APPOWNS, setup.MinBufSize, strip.data()}},
        {"short handle block", {TWMF_APPOWNS | TWMF_HANDLE, setup.MinBufSize, shortBlock}},
    };
    auto refuseAll = [&] {
        for (const auto& b : bad) {
            SCOPED_TRACE(b.what);
            TW_IMAGEMEMXFER x{};
            x.Memory = b.memory;
            EXPECT_EQ(Image(DAT_IMAGEMEMXFER, MSG_GET, &x), TWRC_FAILURE);
            EXPECT_EQ(Status(), TWCC_BADVALUE);
        }
    };
    // The good strips of the second page come in a handle block.
    plat::HGLOBAL goodBlock = plat::GlobalAlloc(plat::GHND, setup.MinBufSize);
    ASSERT_NE(goodBlock, nullptr);
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        refuseAll();
        uint32_t rows = 0;
        TW_UINT16 rc = TWRC_SUCCESS;
        for (int strips = 0; rc == TWRC_SUCCESS && strips < 1000; ++strips) {
            TW_IMAGEMEMXFER x{};
            x.Memory = page == 0 ? TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, setup.MinBufSize, strip.data()}
                                 : TW_MEMORY{TWMF_APPOWNS | TWMF_HANDLE, setup.MinBufSize, goodBlock};
            rc = Image(DAT_IMAGEMEMXFER, MSG_GET, &x);
            if (rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) rows += x.Rows;
            if (strips == 0 && rc == TWRC_SUCCESS) refuseAll();  // in the middle of the image
        }
        ASSERT_EQ(rc, TWRC_XFERDONE) << Status();
        EXPECT_EQ(rows, static_cast<uint32_t>(kLength));
        const TW_PENDINGXFERS p = EndXfer();
        EXPECT_EQ(+p.Count, page == 0 ? 0xFFFF : 0);
    }
    plat::GlobalFree(shortBlock);
    plat::GlobalFree(goodBlock);
}

// The resolution the application asks for reaches the device in both
// directions, for grey and colour (24 bits a pixel); the frame is the whole
// letter page, so no pipeline cut is involved.
TEST_F(TransferBatch, TheAskedResolutionReachesTheDevice) {
    struct Case {
        TW_UINT16 pixelType;
        int dpi;
        int bits;
    };
    for (const Case c : {Case{TWPT_GRAY, 100, 8}, Case{TWPT_RGB, 150, 24}, Case{TWPT_GRAY, 200, 8}}) {
        SCOPED_TRACE(c.dpi);
        ASSERT_EQ(SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES), TWRC_SUCCESS);
        SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, 0);
        ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, c.pixelType), TWRC_SUCCESS) << Status();
        SetOne(ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE);
        for (TW_UINT16 id : {ICAP_XRESOLUTION, ICAP_YRESOLUTION}) {
            capstest::AppCap res(id, TWON_ONEVALUE, capstest::Bytes().u16(TWTY_FIX32).fix(c.dpi, 0));
            ASSERT_EQ(Call(DAT_CAPABILITY, MSG_SET, &res.cap), TWRC_SUCCESS) << Status();
        }
        SetOne(CAP_XFERCOUNT, TWTY_INT16, 1);
        ENABLE_OR_RETURN();
        TW_IMAGEINFO info{};
        ASSERT_EQ(Image(DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Status();
        EXPECT_NEAR(info.ImageWidth, c.dpi * 85 / 10, 4);
        EXPECT_EQ(info.ImageLength, c.dpi * 11);
        EXPECT_EQ(+info.BitsPerPixel, c.bits);
        TW_HANDLE dib = nullptr;
        ASSERT_EQ(Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE) << Status() << ShownBoxes();
        capstest::Take(dib);
        EndXfer();
        TW_USERINTERFACE ui{};
        ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    }
}

// MSG_RESET and MSG_ENDXFER in the states 6 and 7.
TEST_F(TransferBatch, ResetAndEndInEachState) {
    SetUpBatch(3, TWSX_NATIVE);
    ENABLE_OR_RETURN();
    TW_PENDINGXFERS p{};
    // State 6: the first page is described, then ended without a transfer.
    TW_IMAGEINFO info{};
    ASSERT_EQ(Image(DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Status();
    TW_IMAGELAYOUT layout{};
    ASSERT_EQ(Image(DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS) << Status();
    EXPECT_EQ(layout.PageNumber, 1u);
    // The layout is read-only once the source is enabled.
    EXPECT_EQ(Image(DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_SEQERROR);
    ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_GET, &p), TWRC_SUCCESS);
    EXPECT_EQ(+p.Count, 0xFFFF);
    p = EndXfer();
    EXPECT_EQ(+p.Count, 0xFFFF);
    // State 7: the second page, described before and during its transfer,
    // then the rest discarded.
    ASSERT_EQ(Image(DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Status();
    ASSERT_EQ(Image(DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS) << Status();
    EXPECT_EQ(layout.PageNumber, 2u);
    TW_HANDLE dib = nullptr;
    ASSERT_EQ(Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE) << Status();
    capstest::Take(dib);
    ASSERT_EQ(Image(DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Status();
    ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_GET, &p), TWRC_SUCCESS);
    EXPECT_EQ(+p.Count, 0xFFFF);
    ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_RESET, &p), TWRC_SUCCESS) << Status();
    EXPECT_EQ(+p.Count, 0);
    // State 5 now: transfers, descriptions and MSG_ENDXFER are refused; a
    // reset and a count answer 0 and keep the state.
    struct Row {
        const char* what;
        TW_UINT32 dg;
        TW_UINT16 dat, msg;
    };
    const Row refused[] = {
        {"native transfer", DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET},
        {"image info", DG_IMAGE, DAT_IMAGEINFO, MSG_GET},
        {"end transfer", DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER},
        {"stop feeder", DG_CONTROL, DAT_PENDINGXFERS, MSG_STOPFEEDER},
    };
    for (const Row& r : refused) {
        SCOPED_TRACE(r.what);
        alignas(8) uint8_t record[512] = {};
        EXPECT_EQ(Call(r.dat, r.msg, record, r.dg), TWRC_FAILURE);
        EXPECT_EQ(Status(), TWCC_SEQERROR);
    }
    for (TW_UINT16 msg : {MSG_RESET, MSG_GET}) {
        TW_PENDINGXFERS again{9, 9};
        ASSERT_EQ(Call(DAT_PENDINGXFERS, msg, &again), TWRC_SUCCESS) << msg;
        EXPECT_EQ(+again.Count, 0);
    }
    EXPECT_EQ(Call(DAT_PENDINGXFERS, MSG_RESET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADVALUE);
    TW_USERINTERFACE ui{};
    EXPECT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
}

// A raised jam stops the first sheet the scan feeds, and the hardware
// status vendor DATs then carry the jam's error code; an empty hopper ends
// the transfer at once with no error code. The user answers the box with
// Cancel: a Retry would feed again from the hopper the jammed sheet emptied,
// and a sheet fed later clears the code, so the hopper holds one sheet only.
TEST_F(TransferBatch, HardwareStatusReportsARaisedJam) {
    struct Case {
        const char* fault;
        uint8_t hwError;  // 33: the simulated scanner's code of a stopped sheet
        const char* box;
    };
    for (const Case c : {Case{"jam", 33, "Paper jammed"}, Case{"empty", 0, "No paper"}}) {
        SCOPED_TRACE(c.fault);
        ASSERT_EQ(stacktest::SimControl("reset"), 0);
        tagTW_EXT_HWSTATUS before{};
        ASSERT_EQ(Call(DAT_EXT_HWSTATUS, MSG_GET, &before), TWRC_SUCCESS) << Status();
        EXPECT_EQ(before.byHwErrorCode, 0);
        SetUpBatch(1, TWSX_NATIVE);
        ASSERT_EQ(stacktest::SimControl("pages generated 1"), 0);
        ASSERT_EQ(stacktest::SimControl(c.fault), 0);
        plat::ClearShownMessageBoxes();
        plat::PushHeadlessMessageBoxAnswer(plat::IDCANCEL);
        TW_USERINTERFACE ui{};
        ui.ShowUI = 0;
        const TW_UINT16 enabled = Call(DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
        ASSERT_EQ(enabled, TWRC_SUCCESS) << Status() << ShownBoxes();
        const ULONGLONG start = plat::GetTickCount64();
        TW_HANDLE dib = nullptr;
        EXPECT_NE(Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE);
        EXPECT_LT(plat::GetTickCount64() - start, 10000u) << "the transfer waited for a page that never comes";
        if (dib) capstest::Take(dib);
        EXPECT_NE(ShownBoxes().find(c.box), std::string::npos) << ShownBoxes();
        tagTW_EXT_HWSTATUS2 after{};
        // The engine feeds on its own thread: a bounded wait for the stopped sheet.
        for (int i = 0; i < 200 && after.status.byHwErrorCode != c.hwError; ++i) {
            ASSERT_EQ(Call(DAT_EXT_HWSTATUS2, MSG_GET, &after), TWRC_SUCCESS) << Status();
            if (after.status.byHwErrorCode != c.hwError) plat::Sleep(10);
        }
        EXPECT_EQ(after.status.byHwErrorCode, c.hwError) << ShownBoxes();
        TW_PENDINGXFERS p{9, 9};
        Call(DAT_PENDINGXFERS, MSG_RESET, &p);
        EXPECT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    }
}

// With CAP_INDICATORS on, a scan without the source's window shows the
// progress dialog from the first transfer call on, with the number of each
// page, and closes it at the end of the batch; with it off nothing shows.
TEST_F(TransferBatch, ProgressDialogFollowsCapIndicators) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        ProgressDialogWatch watch;
        SetUpBatch(2, TWSX_NATIVE);
        ASSERT_EQ(SetOne(CAP_INDICATORS, TWTY_BOOL, on ? 1 : 0), TWRC_SUCCESS) << Status();
        ENABLE_OR_RETURN();
        for (int page = 0; page < 2; ++page) {
            TW_IMAGEINFO info{};
            ASSERT_EQ(Image(DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Status();
            EXPECT_EQ(ProgressDialogWatch::Dialog() != nullptr, on);
            TW_HANDLE dib = nullptr;
            ASSERT_EQ(Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE) << Status() << ShownBoxes();
            capstest::Take(dib);
            if (on) {
                EXPECT_EQ(ProgressDialogWatch::PageLine(), "Page: " + std::to_string(page + 1));
            }
            EXPECT_EQ(+EndXfer().Count, page == 0 ? 0xFFFF : 0);
        }
        // The batch is over: the dialog has closed while the source stays enabled.
        EXPECT_EQ(watch.shown, on ? 1 : 0);
        EXPECT_EQ(ProgressDialogWatch::Dialog(), nullptr);
        TW_USERINTERFACE ui{};
        ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    }
}

// The "IndicatorMode" setting of the read-thread settings overrides
// CAP_INDICATORS for a scan without the source's window: 1 shows the
// progress dialog even with the capability off, 2 shows none with it on.
TEST_F(TransferBatch, IndicatorModeSettingOverridesCapIndicators) {
    const std::string ini = std::string(TWSOURCE_TEST_DIR) + "/vdwReadThreadParam.ini";
    struct Removed {
        std::string path;
        ~Removed() { std::remove(path.c_str()); }
    } removed{ini};
    const struct {
        int mode;
        bool cap, shown;
    } cases[] = {{1, false, true}, {2, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The setting is read when the source opens.
        ASSERT_EQ(app_.Dsm(DAT_IDENTITY, MSG_CLOSEDS, &src_), TWRC_SUCCESS);
        opened_ = false;
        std::ofstream(ini) << "[Common]\nIndicatorMode=" << c.mode << "\n";
        ASSERT_EQ(app_.Dsm(DAT_IDENTITY, MSG_OPENDS, &src_), TWRC_SUCCESS) << app_.Status();
        opened_ = true;
        TW_CALLBACK cb{};
        cb.CallBackProc = reinterpret_cast<TW_MEMREF>(&AppCallback);
        app_.Dsm(DAT_CALLBACK, MSG_REGISTER_CALLBACK, &cb, &src_);
        ProgressDialogWatch watch;
        SetUpBatch(1, TWSX_NATIVE);
        ASSERT_EQ(SetOne(CAP_INDICATORS, TWTY_BOOL, c.cap ? 1 : 0), TWRC_SUCCESS) << Status();
        ENABLE_OR_RETURN();
        TW_HANDLE dib = nullptr;
        ASSERT_EQ(Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE) << Status() << ShownBoxes();
        capstest::Take(dib);
        EXPECT_EQ(+EndXfer().Count, 0);
        EXPECT_EQ(watch.shown > 0, c.shown);
        TW_USERINTERFACE ui{};
        ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    }
}

// The user's Cancel in the progress dialog, pressed as the dialog opens
// (before the page's first read) or while the device takes its time over the
// first read, reaches the device: the next read does not happen, and the
// waiting transfer call answers TWRC_CANCEL long before the page (about 16
// reads) would have been read. The click comes while the transfer call waits
// and lets the application's window messages through.
TEST_F(TransferBatch, CancelDuringASlowPageReadEndsTheTransferSoon) {
    for (const bool duringFirstRead : {false, true}) {
        SCOPED_TRACE(duringFirstRead ? "during the first read" : "as the dialog opens");
        ProgressDialogWatch watch;
        SetUpBatch(1, TWSX_NATIVE);
        ASSERT_EQ(SetOne(CAP_INDICATORS, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
        // The device reads the page while the transfer waits (no read-ahead),
        // each image READ taking 300 ms: the page takes seconds.
        ASSERT_EQ(SetOne(ICAP_EXT_CACHEMODE, TWTY_UINT16, 0), TWRC_SUCCESS) << Status();
        ASSERT_EQ(stacktest::SimControl("readdelay 300"), 0);
        struct Slow {
            ~Slow() { stacktest::SimControl("readdelay 0"); }
        } fastAgain;
        ENABLE_OR_RETURN();
        const uint32_t readsBefore = stacktest::SimImageReadsBegun();
        bool cancelled = false;
        uint32_t readsAtCancel = 0;
        // The user presses Cancel once the dialog is up (and, in the second
        // case, the first read has begun).
        QTimer user;
        user.setInterval(2);
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget* dialog = ProgressDialogWatch::Dialog();
            if (!dialog || (duringFirstRead && stacktest::SimImageReadsBegun() == readsBefore)) return;
            readsAtCancel = stacktest::SimImageReadsBegun() - readsBefore;
            cancelled = true;
            user.stop();
            dialog->findChild<QPushButton*>("CancelScanButton")->click();
        });
        user.start();
        TW_HANDLE dib = nullptr;
        const TW_UINT16 rc = Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib);
        const uint32_t readsAtReturn = stacktest::SimImageReadsBegun() - readsBefore;
        user.stop();
        if (dib) capstest::Take(dib);
        ASSERT_TRUE(cancelled) << "no progress dialog to cancel";
        EXPECT_EQ(rc, TWRC_CANCEL) << Status() << ShownBoxes();
        if (duringFirstRead) {
            EXPECT_EQ(readsAtCancel, 1u);
        }
        // The read under way when the Cancel came is the last one.
        EXPECT_LE(readsAtReturn, std::max<uint32_t>(readsAtCancel, 1)) << "reads before the Cancel " << readsAtCancel;
        TW_PENDINGXFERS p{9, 9};
        ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS) << Status();
        EXPECT_EQ(+p.Count, 0);
        EXPECT_EQ(ProgressDialogWatch::Dialog(), nullptr);
        TW_USERINTERFACE ui{};
        EXPECT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    }
}

// The scan-mode question (ICAP_EXT_A032 = 2) answered with cancel: the
// source stays ready with one cancelled transfer in its queue, which the
// application receives as TWRC_CANCEL; the batch then ends.
TEST_F(TransferBatch, CancelledScanModeQuestionAnswersACancelledTransfer) {
    SetUpBatch(1, TWSX_NATIVE);
    ASSERT_EQ(SetOne(ICAP_EXT_A032, TWTY_UINT16, 2), TWRC_SUCCESS) << Status();
    // The user cancels the scan-mode dialog that the enable shows.
    ASSERT_TRUE(plat::PrepareWidgetThread());
    std::function<void()> cancel = [&cancel] {
        if (QWidget* dialog = QApplication::activeModalWidget()) return static_cast<void>(dialog->close());
        QTimer::singleShot(10, cancel);
    };
    QTimer::singleShot(10, cancel);
    ENABLE_OR_RETURN();
    TW_PENDINGXFERS p{};
    ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_GET, &p), TWRC_SUCCESS);
    EXPECT_EQ(+p.Count, 0xFFFF);
    TW_HANDLE dib = nullptr;
    EXPECT_EQ(Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_CANCEL) << Status();
    EXPECT_EQ(dib, nullptr);
    ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS) << Status();
    EXPECT_EQ(+p.Count, 0);
    TW_USERINTERFACE ui{};
    EXPECT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
}

// A batch on the model that pauses at its operation panel (row 19, served by
// its own support library): the simulated scanner's only device is that
// model, stored under the name the still-image connection looks up.
// A batch of 4 of the 6 sheets in the feeder, read without the RAM cache:
// the pages the application asked for are delivered, the last of them ends
// the batch with Count 0 although paper is left, and the source is back in
// state 5. A pause asked for on a model without the panel pause is refused
// as unsupported and changes nothing.
TEST_F(TransferBatch, DirectBatchEndsAtTheTransferCountWithPaperLeft) {
    for (const bool askPause : {false, true}) {
        SCOPED_TRACE(askPause ? "pause asked" : "no pause");
        ASSERT_EQ(stacktest::SimControl("pages generated 6"), 0);
        SetUpBatch(4, TWSX_NATIVE);
        ASSERT_EQ(SetOne(ICAP_EXT_CACHEMODE, TWTY_UINT16, 0), TWRC_SUCCESS) << Status();
        ENABLE_OR_RETURN();
        if (askPause) {
            TW_IMAGEINFO info{};
            ASSERT_EQ(Image(DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Status();
            EXPECT_EQ(SetOne(CAP_EXT_PAUSESCANNING, TWTY_BOOL, 1), TWRC_FAILURE);
            EXPECT_EQ(Status(), TWCC_CAPUNSUPPORTED);
        }
        for (int page = 1; page <= 4; ++page) {
            TW_HANDLE dib = nullptr;
            ASSERT_EQ(Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE)
                << "page " << page << " condition " << Status() << ShownBoxes();
            capstest::Take(dib);
            const TW_PENDINGXFERS p = EndXfer();
            ASSERT_EQ(+p.Count, page < 4 ? 0xFFFF : 0) << "page " << page;
        }
        EXPECT_TRUE(plat::ShownMessageBoxes().empty()) << ShownBoxes();
        TW_USERINTERFACE ui{};
        EXPECT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS) << "the source stayed in a transfer state";
    }
}

// Without automatic scanning and without the RAM cache the device reads a
// sheet only when the application asks for it: each page but the last
// answers -1, the last answers 0 at the empty feeder, and the source is back
// in state 5 at once, batch after batch.
TEST_F(TransferBatch, PacedDirectBatchEndsAtTheEmptyFeeder) {
    for (int batch = 0; batch < 3; ++batch) {
        SCOPED_TRACE(batch);
        ASSERT_EQ(stacktest::SimControl("pages generated 3"), 0);
        SetUpBatch(-1, TWSX_NATIVE);
        ASSERT_EQ(SetOne(ICAP_EXT_CACHEMODE, TWTY_UINT16, 0), TWRC_SUCCESS) << Status();
        ASSERT_EQ(SetOne(CAP_AUTOSCAN, TWTY_BOOL, 0), TWRC_SUCCESS) << Status();
        ENABLE_OR_RETURN();
        for (int page = 1; page <= 3; ++page) {
            TW_HANDLE dib = nullptr;
            ASSERT_EQ(Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE)
                << "page " << page << " condition " << Status() << ShownBoxes();
            capstest::Take(dib);
            ASSERT_EQ(+EndXfer().Count, page < 3 ? 0xFFFF : 0) << "page " << page;
        }
        EXPECT_TRUE(plat::ShownMessageBoxes().empty()) << ShownBoxes();
        TW_USERINTERFACE ui{};
        EXPECT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS) << "the source stayed in a transfer state";
    }
}

// The VM100 (row 19 of the model table, served by the vemorcap build): the
// simulated scanner's only device is that model. The source opens on it
// through the data source manager, scanctl loading the model's own build of
// the support library, and answers its capabilities.
class Vm100Source : public TransferStack {
protected:
    void PrepareDevice() override {
        modelRow_ = 19;
        modelName_ = "SIMSCAN VM100";
        const std::string folder = plat::StateFolder("simscanner");
        plat::CreateDirectories(folder);
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(folder, "devices.ini"),
                                          "[Devices]\nCount=1\n[Device0]\nModel=17\nFolder=vm100\n"
                                          "InternalName=SimScanner-0000\nPages=3\n"));
    }
};

TEST_F(Vm100Source, OpensOnTheModelsOwnSupportLibrary) {
    EXPECT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS) << Status();
    TW_CAPABILITY cap{ICAP_PIXELTYPE, TWON_DONTCARE16, nullptr};
    ASSERT_EQ(Call(DAT_CAPABILITY, MSG_GETCURRENT, &cap), TWRC_SUCCESS) << Status();
    const auto bytes = capstest::Take(cap.hContainer);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[2], TWPT_GRAY);
}

// A batch on the VM100: the model reads from its feeder, one side or both,
// and its pages come through the whole stack to the empty feeder.
class Vm100Batch : public TransferBatch {
protected:
    void PrepareDevice() override {
        modelRow_ = 19;
        modelName_ = "SIMSCAN VM100";
        const std::string folder = plat::StateFolder("simscanner");
        plat::CreateDirectories(folder);
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(folder, "devices.ini"),
                                          "[Devices]\nCount=1\n[Device0]\nModel=17\nFolder=vm100\n"
                                          "InternalName=SimScanner-0000\nPages=2\n"));
    }
};

TEST_F(Vm100Batch, ScansFromTheFeederOnOneSideAndBoth) {
    for (const bool duplex : {false, true}) {
        SCOPED_TRACE(duplex ? "duplex" : "simplex");
        ASSERT_EQ(stacktest::SimControl("pages generated 2"), 0);
        SetUpBatch(-1, TWSX_NATIVE);
        ASSERT_EQ(SetOne(CAP_FEEDERENABLED, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
        ASSERT_EQ(SetOne(CAP_DUPLEXENABLED, TWTY_BOOL, duplex ? 1 : 0), TWRC_SUCCESS) << Status();
        TW_CAPABILITY feeder{CAP_FEEDERENABLED, TWON_DONTCARE16, nullptr};
        ASSERT_EQ(Call(DAT_CAPABILITY, MSG_GETCURRENT, &feeder), TWRC_SUCCESS) << Status();
        const auto value = capstest::Take(feeder.hContainer);
        ASSERT_GE(value.size(), 4u);
        EXPECT_EQ(value[2], 1) << "the feeder is not in use";
        ENABLE_OR_RETURN();
        const int pages = duplex ? 4 : 2;
        for (int page = 1; page <= pages; ++page) {
            TW_HANDLE dib = nullptr;
            ASSERT_EQ(Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE)
                << "page " << page << " condition " << Status() << ShownBoxes();
            const std::vector<uint8_t> bytes = capstest::Take(dib);
            const e2e::ReceivedImage image = e2e::FromDib(bytes.data(), bytes.size());
            ASSERT_TRUE(image.Valid()) << "page " << page;
            EXPECT_NEAR(+image.width, kWidth, 4);
            EXPECT_EQ(+image.height, kLength);
            // Sheet by sheet, the back after its front.
            const simscanner::PageLabel label = image.Label(100);
            ASSERT_TRUE(label.found) << "page " << page;
            EXPECT_EQ(label.sheet, duplex ? (page + 1) / 2u : unsigned(page));
            EXPECT_EQ(label.back, duplex && page % 2 == 0) << "page " << page;
            ASSERT_EQ(+EndXfer().Count, page < pages ? 0xFFFF : 0) << "page " << page;
        }
        EXPECT_TRUE(plat::ShownMessageBoxes().empty()) << ShownBoxes();
        TW_USERINTERFACE ui{};
        ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    }
}

// Each model the simulated scanner can be, as the only device, through the
// data source manager: the source opens on the model's row, enables without
// the window and delivers a grey page of that device at 100 dpi. A model
// whose capability table, support library or device answers disagree fails
// here. The feeders deliver the frame asked for; the card model, a flatbed,
// its whole bed.
struct SimulatedModelCase {
    const char* name;
    TW_UINT16 row;      // the model table row the source hands on to scanctl
    unsigned deviceId;  // the simulated device's model id
    float width, length;            // the frame asked for, inches
    float pageWidth, pageLength;    // the page delivered, inches
};
constexpr SimulatedModelCase kSimulatedModels[] = {
    {"DX100", 0, 0x24, 8.5f, 11, 8.5f, 11},  {"DX110", 1, 0x25, 8.5f, 11, 8.5f, 11},
    {"DX200", 2, 0x26, 8.5f, 11, 8.5f, 11},  {"DX210", 3, 0x27, 8.5f, 11, 8.5f, 11},
    {"DV100", 4, 0x02, 8.5f, 11, 8.5f, 11},  {"RK100", 16, 0x1D, 8.5f, 11, 8.5f, 11},
    {"VM100", 19, 0x11, 8.5f, 11, 8.5f, 11}, {"GT100", 22, 0x13, 8.5f, 11, 8.5f, 11},
    {"HK100", 23, 0x18, 8.5f, 11, 8.5f, 11}, {"JV100", 27, 0x0C, 8.5f, 11, 8.5f, 11},
    {"PN100", 64, 0x40, 4, 5.5f, 4.16f, 5.84f},
};

class EachModelBatch : public TransferBatch, public ::testing::WithParamInterface<SimulatedModelCase> {
protected:
    void PrepareDevice() override {
        modelRow_ = GetParam().row;
        modelName_ = std::string("SIMSCAN ") + GetParam().name;
        const std::string folder = plat::StateFolder("simscanner");
        plat::CreateDirectories(folder);
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(folder, "devices.ini"),
                                          "[Devices]\nCount=1\n[Device0]\nModel=" + std::to_string(GetParam().deviceId) +
                                              "\nFolder=model\nInternalName=SimScanner-0000\nPages=1\n"));
    }
};

TEST_P(EachModelBatch, ScansAPage) {
    const SimulatedModelCase& m = GetParam();
    SetUpBatch(1, TWSX_NATIVE, m.width, m.length);
    if (HasFatalFailure()) return;
    ENABLE_OR_RETURN();
    TW_HANDLE dib = nullptr;
    ASSERT_EQ(Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE) << "condition " << Status() << ShownBoxes();
    const std::vector<uint8_t> bytes = capstest::Take(dib);
    const e2e::ReceivedImage image = e2e::FromDib(bytes.data(), bytes.size());
    ASSERT_TRUE(image.Valid());
    EXPECT_NEAR(+image.width, m.pageWidth * 100, 4);
    EXPECT_NEAR(+image.height, m.pageLength * 100, 4);
    EXPECT_TRUE(image.Label(100).found) << "not a page of the simulated device";
    EXPECT_EQ(+EndXfer().Count, 0);
    EXPECT_TRUE(plat::ShownMessageBoxes().empty()) << ShownBoxes();
}

INSTANTIATE_TEST_SUITE_P(SimulatedModels, EachModelBatch, ::testing::ValuesIn(kSimulatedModels),
                         [](const ::testing::TestParamInfo<SimulatedModelCase>& i) { return std::string(i.param.name); });

// A batch on a scanner that pauses at its operation panel: the simulated
// scanner's default device reporting the panel pause in its vendor page.
class PausingModelBatch : public TransferBatch {
protected:
    void PrepareDevice() override {
        const std::string folder = plat::StateFolder("simscanner");
        plat::CreateDirectories(folder);
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(folder, "devices.ini"),
                                          "[Devices]\nCount=1\n[Device0]\nModel=36\nFolder=device0\n"
                                          "InternalName=SimScanner-0000\nPages=6\nVendorPage=112=8\n"));
    }
};

// A pause asked for during a batch read straight from the device ends the
// transfers with Count 0 while paper stays in the feeder: the source stays in
// state 6 with the pause state raised, and the next transfer call resumes the
// batch, which then delivers the remaining sheets, each once, and ends as
// usual at the empty feeder. With automatic scanning the device reads ahead;
// without it, it reads a sheet only when the application asks for it.
// A pause asked for while the last page of the application's transfer count
// is taken has nothing left to pause: the batch ends as usual (state 5, the
// pause state not raised), and the next batch is not paused either.
TEST_F(PausingModelBatch, PauseAskedAtTheLastPageLeavesBatchesWhole) {
    for (int batch = 0; batch < 2; ++batch) {
        SCOPED_TRACE(batch);
        SetUpBatch(2, TWSX_NATIVE);
        ASSERT_EQ(SetOne(ICAP_EXT_CACHEMODE, TWTY_UINT16, 0), TWRC_SUCCESS) << Status();
        ENABLE_OR_RETURN();
        for (int page = 1; page <= 2; ++page) {
            TW_IMAGEINFO info{};
            ASSERT_EQ(Image(DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << Status();
            if (batch == 0 && page == 2) {
                ASSERT_EQ(SetOne(CAP_EXT_PAUSESCANNING, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
            }
            TW_HANDLE dib = nullptr;
            ASSERT_EQ(Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE)
                << "page " << page << " condition " << Status() << ShownBoxes();
            capstest::Take(dib);
            ASSERT_EQ(+EndXfer().Count, page < 2 ? 0xFFFF : 0) << "page " << page;
        }
        TW_CAPABILITY get{CAP_EXT_PAUSESTATE, TWON_DONTCARE16, nullptr};
        ASSERT_EQ(Call(DAT_CAPABILITY, MSG_GETCURRENT, &get), TWRC_SUCCESS) << Status();
        const auto bytes = capstest::Take(get.hContainer);
        ASSERT_GE(bytes.size(), 6u);
        EXPECT_EQ(bytes[2], 0) << "the ended batch was taken for a pause";
        TW_USERINTERFACE ui{};
        ASSERT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS) << "the source stayed in a transfer state";
    }
}

class PausedBatch : public PausingModelBatch, public ::testing::WithParamInterface<bool> {};

TEST_P(PausedBatch, ResumesAtTheNextTransfer) {
    SetUpBatch(-1, TWSX_NATIVE);
    ASSERT_EQ(SetOne(ICAP_EXT_CACHEMODE, TWTY_UINT16, 0), TWRC_SUCCESS) << Status();
    ASSERT_EQ(SetOne(CAP_AUTOSCAN, TWTY_BOOL, GetParam() ? 1 : 0), TWRC_SUCCESS) << Status();
    ENABLE_OR_RETURN();
    // Asked for as the batch starts, the pause reaches the device before it
    // has read far, however fast it reads.
    ASSERT_EQ(SetOne(CAP_EXT_PAUSESCANNING, TWTY_BOOL, 1), TWRC_SUCCESS) << Status();
    TW_IMAGEINFO info{};
    int delivered = 0, pauses = 0;
    std::vector<std::vector<uint8_t>> pages;
    for (int call = 0; call < 12; ++call) {
        TW_HANDLE dib = nullptr;
        ASSERT_EQ(Image(DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE)
            << "page " << delivered << " condition " << Status() << ShownBoxes();
        pages.push_back(capstest::Take(dib));
        ++delivered;
        const TW_PENDINGXFERS p = EndXfer();
        if (p.Count != 0) continue;
        TW_UINT32 paused = 0;
        TW_CAPABILITY get{CAP_EXT_PAUSESTATE, TWON_DONTCARE16, nullptr};
        ASSERT_EQ(Call(DAT_CAPABILITY, MSG_GETCURRENT, &get), TWRC_SUCCESS) << Status();
        const auto bytes = capstest::Take(get.hContainer);
        ASSERT_GE(bytes.size(), 6u);
        std::memcpy(&paused, bytes.data() + 2, 4);
        if ((paused & 0xFFFF) == 0) break;  // the end of the batch
        ++pauses;
        TW_PENDINGXFERS left{};
        ASSERT_EQ(Call(DAT_PENDINGXFERS, MSG_GET, &left), TWRC_SUCCESS) << "the paused batch was closed";
        ASSERT_EQ(Image(DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS)
            << "after page " << delivered << " condition " << Status() << ShownBoxes();
    }
    EXPECT_EQ(delivered, 6);
    EXPECT_EQ(pauses, 1);
    for (size_t i = 1; i < pages.size(); ++i) EXPECT_NE(pages[i], pages[i - 1]) << "page " << i << " twice";
    EXPECT_TRUE(std::find(g_notices.begin(), g_notices.end(), MSG_CLOSEDSREQ) == g_notices.end());
    EXPECT_TRUE(plat::ShownMessageBoxes().empty()) << ShownBoxes();
    TW_USERINTERFACE ui{};
    EXPECT_EQ(Call(DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(PausingModelBatch, PausedBatch, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return std::string(i.param ? "AutomaticScanning" : "PacedByTheApplication");
                         });

}  // namespace
