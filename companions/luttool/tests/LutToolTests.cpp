// luttool's five exports, called as its callers call them: the library
// loaded by full path from a folder of its own (where its QELED.INI and help
// file live), the dialog answered offscreen.
#include "companions/luttool/LutFile.h"
#include "companions/luttool/LutRecords.h"
#include "companions/luttool/LutToolApi.h"
#include "companions/luttool/LutUtil.h"
#include "companions/luttool/tests/LutDialogSupport.h"

#include "platform/config/Ini.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/HtmlHelp.h"
#include "platform/ui/MessageBox.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Gives the tests a freshly loaded copy of the library in a folder of its own, the three dialog
// exports bound to typed pointers, and one call record that the header already points at. A test
// changes record, queues its dialog answer with WhenShown, then makes the call, which blocks in
// the dialog until that answer arrives. googletest builds a new fixture object for every test, so
// record and header start from the SetUp values again.
class LutToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        folder = plat::test::MakeTempDir("luttool");
        fs::copy_file(fs::path(LUTTOOL_BIN_DIR) / "luttool.so", folder + "/luttool.so");
        fs::create_directory_symlink(fs::path(LUTTOOL_BIN_DIR) / "OnxipCore", folder + "/OnxipCore");
        module = plat::LoadLibraryA((folder + "/luttool.so").c_str());
        // A fatal failure here ends SetUp, and googletest then skips the test body, so no test
        // runs with unbound pointers.
        ASSERT_NE(nullptr, module);
        execute = Bind<QeletExecuteFn>(kQeletExecute);
        execute2 = Bind<QeletExecute2Fn>(kQeletExecute2);
        executeEx = Bind<QeletExecuteExFn>(kQeletExecuteEx);
        ASSERT_TRUE(execute && execute2 && executeEx);
        header.kind = 1;
        // The header holds the address of the member, so later changes to record are seen by the
        // next call without touching the header again.
        header.record = &record;
        record.size = kLutCallRecordSize;
        // The defaults show the dialog with three colours. A test that queues no answer has to set
        // showDialog to 0, or the call would wait for a button.
        record.showDialog = 1;
        record.colourCount = 3;
    }
    template <class F>
    F Bind(const char* name) {
        // The cast checks nothing: F has to match the real signature of the export called name.
        return reinterpret_cast<F>(plat::GetProcAddress(module, name));
    }
    // The installed settings beside the library (read only), and the user's
    // under the state root, where the library writes.
    std::string Ini() const { return folder + "/QELED.INI"; }
    static std::string UserIni() {
        return plat::test::CurrentStateRoot() + "/AppData/Roaming/Korvane/luttool/QELED.INI";
    }
    // Cuts to the field size: of a longer string the first 259 characters are kept, followed by
    // the terminating zero.
    void SetSource(const std::string& s) { std::snprintf(record.pictureSource, 260, "%s", s.c_str()); }
    void SetLutFile(const std::string& s) { std::snprintf(record.lutFile, 260, "%s", s.c_str()); }

    // Runs work on the dialog once it is up, then presses button 1 (Apply)
    // or 2 (Cancel).
    static void WhenShown(std::function<void(QWidget*)> work, int button) {
        // Has to be called before the export. The zero timer only queues the lambda, and the
        // dialog's own event loop runs it while the export is still blocked. The work is copied
        // into the lambda, but locals it captured by reference must live until the export returns.
        QTimer::singleShot(0, [work, button] {
            QWidget* dlg = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "CDropoutDlg" && w->isVisible()) dlg = w;
            ASSERT_NE(nullptr, dlg);
            if (work) work(dlg);
            // The click comes last because it ends the dialog; work has to read or edit the
            // controls before that.
            dlg->findChild<QPushButton*>(QStringLiteral("ctl%1").arg(button))->click();
        });
    }
    // One pixel is enough because the sample bitmaps are a single colour.
    static QColor PreviewColour(QWidget* dlg) {
        return dlg->findChild<QLabel*>("ctl1017")->pixmap().toImage().pixelColor(50, 50);
    }
    // The tab pages reuse the same control numbers, so the search goes through the page "sheetN"
    // first. Tabs count from 0: the second colour is tab 1.
    static QWidget* TabControl(QWidget* dlg, int tab, int id) {
        return dlg->findChild<QWidget*>(QStringLiteral("sheet%1").arg(tab))->findChild<QWidget*>(
            QStringLiteral("ctl%1").arg(id));
    }

    std::string folder;
    plat::HMODULE module = nullptr;
    QeletExecuteFn execute = nullptr;
    QeletExecute2Fn execute2 = nullptr;
    QeletExecuteExFn executeEx = nullptr;
    LutCallRecord record{};
    LutCallHeader header{};
};

// A one-colour 24-bit bitmap file.
std::string Bitmap(uint8_t r, uint8_t g, uint8_t b) {
    // Eight pixels of three bytes fill 24 bytes, already a multiple of four, so rows need no
    // padding and the pixel loop can run straight through the data with one index.
    constexpr int w = 8, h = 8, step = 24;
    // 14 bytes of file header and 40 of information header come before the pixels, 54 + 24 * 8 =
    // 246 bytes in all. Fields not set below stay zero, which for the compression field means
    // uncompressed.
    std::string s(54 + step * h, '\0');
    // Copies bytes because the 32-bit fields at offsets such as 2 and 10 are not aligned. The
    // result is right for the file format only on a little-endian machine.
    auto put = [&](size_t at, uint32_t v) { std::memcpy(&s[at], &v, 4); };
    s[0] = 'B', s[1] = 'M';
    put(2, s.size());
    put(10, 54);
    put(14, 40);
    put(18, w);
    put(22, h);
    s[26] = 1;
    s[28] = 24;
    for (int i = 0; i < w * h; ++i) s[54 + 3 * i] = b, s[55 + 3 * i] = g, s[56 + 3 * i] = r;
    return s;
}

TEST_F(LutToolTest, IdentityAndVersion) {
    EXPECT_EQ(0, Bind<QeletGetIdFn>(kQeletGetId)());
    EXPECT_STREQ("101.0", Bind<QeletGetVersionFn>(kQeletGetVersion)());
}

TEST_F(LutToolTest, AnotherHeaderKindIsRefusedWithoutReadingTheRecord) {
    // Address 8 is not mapped, so an export that looked at the record before checking the kind
    // would crash instead of returning -2.
    LutCallHeader bad{2, reinterpret_cast<const LutCallRecord*>(uintptr_t{8})};
    LutBlock block{};
    EXPECT_EQ(-2, execute(&bad, 0));
    EXPECT_EQ(-2, execute2(&bad, 0, &block));
    EXPECT_EQ(-2, executeEx(&bad, 0, &block));
}

TEST_F(LutToolTest, ColourCountOfTheRecordSetsTheTabs) {
    const struct {
        uint32_t size;
        uint16_t count;
        int tabs;
    } cases[] = {{0, 3, 1}, {535, 3, 1}, {536, 0, 1}, {536, 4, 1}, {536, 2, 2}, {536, 3, 3}};
    for (const auto& c : cases) {
        record.size = c.size;
        record.colourCount = c.count;
        LutBlock block{};
        // Starts at a value no case expects, so a dialog that never came up cannot pass for a
        // match.
        int tabs = -1;
        WhenShown([&](QWidget* dlg) { tabs = dlg->findChild<QTabBar*>("ctl1024")->count(); }, 2);
        // Here -2 is the answer to Cancel, not a refusal of the record.
        EXPECT_EQ(-2, executeEx(&header, 0, &block));
        EXPECT_EQ(c.tabs, tabs) << c.size << " " << c.count;
    }
}

TEST_F(LutToolTest, PictureSourcesSelectTheSettingsKey) {
    const std::string red = folder + "/red.bmp", green = folder + "/green.bmp", blue = folder + "/blue.bmp";
    plat::test::WriteFile(red, Bitmap(255, 0, 0));
    plat::test::WriteFile(green, Bitmap(0, 255, 0));
    plat::test::WriteFile(blue, Bitmap(0, 0, 255));
    plat::WritePrivateProfileString("common", "sample", blue.c_str(), Ini().c_str());
    plat::WritePrivateProfileString("common", "sample3", red.c_str(), Ini().c_str());
    const struct {
        const char* source;
        // "INI:3" picks sample3, the red picture. The prefix is matched in either case; "ini:4"
        // has no sample4 key to find and shows the blue of sample, as do a bare prefix and an
        // empty source.
        QColor shown;
    } cases[] = {{"INI:3", QColor(255, 0, 0)}, {"ini:4", QColor(0, 0, 255)}, {"INI:", QColor(0, 0, 255)},
                 {"", QColor(0, 0, 255)}};
    for (const auto& c : cases) {
        SetSource(c.source);
        LutBlock block{};
        QColor shown;
        WhenShown([&](QWidget* dlg) { shown = PreviewColour(dlg); }, 2);
        executeEx(&header, 0, &block);
        EXPECT_EQ(c.shown, shown) << c.source;
    }
    // A plain path is shown as it is, and qelet_Execute keeps it under
    // "sample" once the dialog was accepted: in the user's settings, which
    // from then on win over the installed ones; the installation folder is
    // never written.
    const std::string installed = plat::test::ReadFile(Ini());
    SetSource(green);
    SetLutFile(folder + "/custom.lut");
    QColor shown;
    WhenShown([&](QWidget* dlg) { shown = PreviewColour(dlg); }, 1);
    EXPECT_EQ(0, execute(&header, 0));
    EXPECT_EQ(QColor(0, 255, 0), shown);
    char value[260] = {};
    plat::GetPrivateProfileString("common", "sample", "", value, sizeof value, UserIni().c_str());
    EXPECT_EQ(green, value);
    EXPECT_EQ(installed, plat::test::ReadFile(Ini()));
    // An empty source now shows green although the installed sample key still names the blue
    // picture: the user's value is looked up first.
    SetSource("");
    WhenShown([&](QWidget* dlg) { shown = PreviewColour(dlg); }, 2);
    LutBlock block{};
    executeEx(&header, 0, &block);
    EXPECT_EQ(QColor(0, 255, 0), shown);
}

// A LUT file that is there but holds no table is reported as such (-2) and
// left as it was, with or without the dialog; so is anything but a regular
// file at the path (a FIFO here). No settings are written for them.
TEST_F(LutToolTest, ExecuteReportsAMalformedFileWithoutReplacingIt) {
    const std::string bad = folder + "/custom3.lut";
    plat::test::WriteFile(bad, "4095,256,\r\n1,2,3,\r\n");
    const std::string fifo = folder + "/custom4.lut";
    // Opening a FIFO for reading normally blocks until a writer appears, so code that opened the
    // path without checking its type would hang here.
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0666));
    for (const std::string& lut : {bad, fifo}) {
        for (uint32_t show : {0u, 1u}) {
            SetLutFile(lut);
            record.showDialog = show;
            // A dialog that came up would be recorded and cancelled.
            bool dialogShown = false;
            // WhenShown is no use here because it fails when there is no dialog, which is the
            // expected outcome.
            QTimer::singleShot(0, [&dialogShown] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->objectName() == "CDropoutDlg" && w->isVisible()) {
                        dialogShown = true;
                        w->findChild<QPushButton*>("ctl2")->click();
                    }
            });
            EXPECT_EQ(-2, execute(&header, 0)) << lut << " show " << show;
            // A call that returns without running an event loop leaves the timer pending. It is
            // run out here while dialogShown still exists; later it would write through a dangling
            // reference, or cancel the dialog of another round.
            QCoreApplication::processEvents();
            EXPECT_FALSE(dialogShown) << lut;
        }
    }
    EXPECT_EQ("4095,256,\r\n1,2,3,\r\n", plat::test::ReadFile(bad));
    EXPECT_FALSE(fs::exists(UserIni()));
}

TEST_F(LutToolTest, ExecuteOnAMissingFileWritesTheDefaultColours) {
    const std::string lut = folder + "/custom1.lut";
    SetLutFile(lut);
    record.showDialog = 0;
    record.colourCount = 1;
    ASSERT_EQ(0, execute(&header, 0));
    LutBlock read{};
    ASSERT_EQ(kLutReadComplete, ReadLutFile(lut, &read));
    // The order is red, blue, green, with sensitivity fifth and the dropout flag last, so the
    // default is black at sensitivity 15, switched on.
    const LUT_PARAM want{0, 0, 0, 1, 15, 1};
    EXPECT_EQ(0, std::memcmp(&want, &read.params[0], sizeof want));
    uint8_t table[kLutTableSize];
    // Built with one colour to match colourCount; the file's table must be exactly what its own
    // stored colours produce.
    CLUTUtil().BuildLut(table, &want, 1);
    EXPECT_EQ(0, std::memcmp(table, read.table, kLutTableSize));
}

TEST_F(LutToolTest, ExecuteShowsTheFilesColoursAndWritesTheEditedTable) {
    const std::string lut = folder + "/customWork.lut";
    LutBlock start{};
    start.params[0] = {10, 20, 200, 0, 30, 1};  // red 10, blue 20, green 200
    ASSERT_EQ(1, WriteLutFile(lut, start, 3));
    SetLutFile(lut);
    // Cancel: -2 and the file as it was.
    const std::string before = plat::test::ReadFile(lut);
    WhenShown(nullptr, 2);
    EXPECT_EQ(-2, execute(&header, 0));
    EXPECT_EQ(before, plat::test::ReadFile(lut));
    QString green;
    WhenShown(
        [&](QWidget* dlg) {
            // Reading 200 here also shows that the green edit field is not fed from the blue
            // value, 20, which comes before it in the record.
            green = static_cast<QLineEdit*>(TabControl(dlg, 0, 1004))->text();
            static_cast<QLineEdit*>(TabControl(dlg, 0, 1003))->setText("180");
        },
        1);
    EXPECT_EQ(0, execute(&header, 0));
    EXPECT_EQ("200", green.toStdString());
    LutBlock after{};
    ASSERT_EQ(kLutReadComplete, ReadLutFile(lut, &after));
    EXPECT_EQ(180, after.params[0].red);
    EXPECT_EQ(200, after.params[0].green);
    uint8_t table[kLutTableSize];
    // Rebuilds the table from the colours read back, so the file must hold a table that fits the
    // edited red of 180 and not the one belonging to 10.
    CLUTUtil().BuildLut(table, after.params, 3);
    EXPECT_EQ(0, std::memcmp(table, after.table, kLutTableSize));
}

TEST_F(LutToolTest, ExecuteReportsAnUnwritableFile) {
    SetLutFile(folder + "/no/such/folder/custom.lut");
    record.showDialog = 0;
    EXPECT_EQ(-2, execute(&header, 0));
    // A file that was read but cannot be written back is no success either
    // (the process may write no file above 1000 bytes).
    const std::string lut = folder + "/custom2.lut";
    ASSERT_EQ(1, WriteLutFile(lut, LutBlock{}, 1));
    SetLutFile(lut);
    // Gives the call a path it would store under "sample" if it succeeded; the empty value read at
    // the end shows that a failed write stores nothing.
    SetSource(folder + "/picture.bmp");
    struct rlimit before {};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &before));
    // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with an
    // error the library can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    // Only the soft limit is lowered. The hard limit stays, so an unprivileged process can raise
    // the soft one again afterwards.
    small.rlim_cur = 1000;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    const int result = execute(&header, 0);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    // Checked only after limit and handler are restored, so that the test's own files and output
    // are not subject to the limit.
    EXPECT_EQ(-2, result);
    char value[260] = {};
    plat::GetPrivateProfileString("common", "sample", "", value, sizeof value, UserIni().c_str());
    EXPECT_STREQ("", value);
}

TEST_F(LutToolTest, OperationPanelReportsWhetherTheColoursChanged) {
    LutBlock block{};
    for (auto& p : block.params) p = {100, 30, 20, 1, 45, 1};
    // A table that does not fit the colours reveals any rebuild: Apply without an edit must return
    // 0 and leave even these 0x11 bytes alone.
    std::memset(block.table, 0x11, kLutTableSize);  // not what the colours build
    const LutBlock original = block;
    bool priorityEnabled = true;
    WhenShown(
        [&](QWidget* dlg) {
            for (int tab = 0; tab < 3; ++tab) priorityEnabled &= TabControl(dlg, tab, 1014)->isEnabled();
        },
        1);
    EXPECT_EQ(0, execute2(&header, 0, &block));
    EXPECT_FALSE(priorityEnabled);
    EXPECT_EQ(0, std::memcmp(&original, &block, sizeof block));
    // One changed field is enough for result 1, and now the table is rebuilt from the three
    // colours, replacing the 0x11 bytes.
    WhenShown([&](QWidget* dlg) { static_cast<QLineEdit*>(TabControl(dlg, 0, 1005))->setText("99"); }, 1);
    EXPECT_EQ(1, execute2(&header, 0, &block));
    EXPECT_EQ(99, block.params[0].blue);
    uint8_t table[kLutTableSize];
    CLUTUtil().BuildLut(table, block.params, 3);
    EXPECT_EQ(0, std::memcmp(table, block.table, kLutTableSize));
    WhenShown(nullptr, 2);
    EXPECT_EQ(-2, execute2(&header, 0, &block));
    // Outside the panel call priority black follows the dropout switch.
    WhenShown([&](QWidget* dlg) { priorityEnabled = TabControl(dlg, 0, 1014)->isEnabled(); }, 2);
    executeEx(&header, 0, &block);
    EXPECT_TRUE(priorityEnabled);
}

TEST_F(LutToolTest, ExecuteExWithoutTheDialogRebuildsTheBlock) {
    record.showDialog = 0;
    LutBlock block{};
    // Both values need correcting: the first colour's dropout flag goes from 0 to 1, and its
    // sensitivity of 200 is brought down to 180.
    block.params[0] = {0, 255, 0, 0, 200, 0};
    block.params[2] = {1, 2, 3, 4, 5, 6};  // beyond the count: carried along
    record.colourCount = 2;
    ASSERT_EQ(0, executeEx(&header, 0, &block));
    EXPECT_EQ(1u, uint32_t(block.params[0].dropout));
    EXPECT_EQ(180, block.params[0].sensitivity);
    EXPECT_EQ(5, block.params[2].sensitivity);
    uint8_t table[kLutTableSize];
    // Uses the corrected colours and a count of 2, so the table must have been built after the
    // correction and without the third entry.
    CLUTUtil().BuildLut(table, block.params, 2);
    EXPECT_EQ(0, std::memcmp(table, block.table, kLutTableSize));
}

TEST_F(LutToolTest, HelpKeyOpensTheHelpFileBesideTheLibrary) {
    plat::test::WriteFile(folder + "/kvrtw32.chm", "help");
    // The list of opened help files outlives a single call, so it is emptied before the count of
    // one is checked.
    plat::ClearOpenedHelpFiles();
    LutBlock block{};
    WhenShown(
        [](QWidget* dlg) {
            QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
            // sendEvent delivers at once, so the event may live on the stack and the key is
            // handled before Cancel is pressed.
            QApplication::sendEvent(dlg, &f1);
        },
        2);
    executeEx(&header, 0, &block);
    ASSERT_EQ(1u, plat::OpenedHelpFiles().size());
    EXPECT_EQ(folder + "/kvrtw32.chm", plat::OpenedHelpFiles()[0]);
}

// The language resource library that PageCode names (or, failing that, one
// of the same primary language) gives the texts of the boxes and of the
// dialog; an Arabic one makes the boxes and the dialog read right to left;
// without one the library's own texts serve. The boxes are owned by the
// dialog.
TEST_F(LutToolTest, LanguageLibraryGivesTheTextsAndTheReadingOrder) {
    fs::copy_file(LUTTOOL_LANGUAGE_LIBRARY, folder + "/QELED0407.so");
    // The same German library under the Arabic number, so that the 0401 case expects German texts
    // but right-to-left layout: the direction follows the language number, not the texts.
    fs::copy_file(LUTTOOL_LANGUAGE_LIBRARY, folder + "/QELED0401.so");
    // The unreadable picture makes the dialog put up the one message box whose text, flags and
    // owner are checked below.
    plat::test::WriteFile(folder + "/bad.bmp", "not a picture");
    SetSource(folder + "/bad.bmp");
    // Two colours are needed for the second tab, whose title and checkbox are read.
    record.colourCount = 2;
    const struct {
        const char* pageCode;
        bool ownText;
        bool rightToLeft;
    } cases[] = {{"0407", false, false}, {"0807", false, false}, {"0401", false, true}, {"0409", true, false}};
    for (const auto& c : cases) {
        plat::WritePrivateProfileString("common", "PageCode", c.pageCode, Ini().c_str());
        // Boxes add up across calls; without this the second round would find more than one.
        plat::ClearShownMessageBoxes();
        LutBlock block{};
        QString title, apply, tab, dropout;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        plat::HWND owner = nullptr;
        WhenShown(
            [&](QWidget* dlg) {
                title = dlg->windowTitle();
                apply = dlg->findChild<QPushButton*>("ctl1")->text();
                tab = dlg->findChild<QTabBar*>("ctl1024")->tabText(1);
                dropout = static_cast<QCheckBox*>(TabControl(dlg, 1, 1022))->text();
                direction = dlg->layoutDirection();
                // The owner is noted while the dialog exists and compared with the box's owner
                // after the call has returned.
                owner = plat::OwnerHandleOfWidget(dlg);
            },
            2);
        EXPECT_EQ(-2, executeEx(&header, 0, &block)) << c.pageCode;
        const std::vector<plat::ShownMessageBox> boxes = plat::ShownMessageBoxes();
        ASSERT_EQ(1u, boxes.size()) << c.pageCode;
        EXPECT_EQ(c.ownText ? "A file in unsupported format has been specified." : "Unbekanntes Bildformat.",
                  boxes[0].text)
            << c.pageCode;
        EXPECT_EQ(c.rightToLeft, (boxes[0].type & plat::MB_RTLREADING) != 0) << c.pageCode;
        EXPECT_EQ(c.rightToLeft, (boxes[0].type & plat::MB_RIGHT) != 0) << c.pageCode;
        EXPECT_EQ(owner, boxes[0].owner) << c.pageCode;
        EXPECT_EQ(c.ownText ? "Select Dropout color" : "Farbe ausfiltern", title.toStdString()) << c.pageCode;
        EXPECT_EQ(c.ownText ? "&Apply" : "&Anwenden", apply.toStdString()) << c.pageCode;
        EXPECT_EQ(c.ownText ? "Color 2" : "Farbe 2", tab.toStdString()) << c.pageCode;
        EXPECT_EQ(c.ownText ? "&Dropout" : "&Ausfiltern", dropout.toStdString()) << c.pageCode;
        EXPECT_EQ(c.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight, direction) << c.pageCode;
    }
}

}  // namespace
