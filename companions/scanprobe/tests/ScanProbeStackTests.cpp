// scanprobe's engine driving the installation tree of this build: our data
// source manager, the Korvane source with the real scanctl, support library
// and simulated scanner. Each transfer mode saves the pages it was given.
#include "companions/scanprobe/ScanProbeDialog.h"
#include "companions/scanprobe/ScanProbeSettings.h"
#include "companions/scanprobe/ScanProc.h"

#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"
#include "simscanner/SimScanner.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace scanprobe;

// The data source manager, which the code loads by name from beside itself in
// the tree.
[[maybe_unused]] const bool kManagerHeld = plat::test::HoldTreeLibrary("TWAIN_32.so");

namespace {

std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Head(const std::string& path, size_t n) { return plat::test::ReadFile(path).substr(0, n); }

// Ends the event loop once the batch is over: the source keeps no page and
// (enabled without its window) will send nothing more.
struct Watch {
    int calls = 0;
    static void Progress(CScanProc& proc, void* context) {
        ++static_cast<Watch*>(context)->calls;
        if (proc.twainState == 5 && proc.pending == 0) proc.PostQuit();
    }
};

class ScanProbeStack : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        ASSERT_TRUE(plat::PrepareWidgetThread());
        ASSERT_EQ(SimScannerControl(0, "reset"), 0);
    }
    void Load(int sheets) { ASSERT_EQ(SimScannerControl(0, ("pages generated " + std::to_string(sheets)).c_str()), 0); }
};

TEST_F(ScanProbeStack, EachTransferModeSavesItsPages) {
    const struct {
        const char* what;
        int fileMode, format, compression, save;
        std::vector<std::string> names;
        const char* magic;
    } cases[] = {
        {"native", 0, 1, 2, 1, {"scanprobe00000001.bmp", "scanprobe00000002.bmp"}, "BM"},
        {"native, not saved", 0, 1, 2, 0, {}, ""},
        {"file, TIFF", 1, 1, 0, 1, {"scanprobe00000001.tif", "scanprobe00000002.tif"}, "II"},
        // The source may refuse JPEG for the page's pixel type: then the page
        // comes as a bitmap, and is named by what it is.
        {"file, JPEG", 1, 2, 2, 1, {"scanprobe00000001.*", "scanprobe00000002.*"}, "*"},
        {"file, bitmap", 1, 0, 0, 1, {"scanprobe00000001.bmp", "scanprobe00000002.bmp"}, "BM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Load(2);
        const std::string out = plat::test::MakeTempDir("pages");
        Watch watch;
        {
            CScanProc engine(nullptr, &Watch::Progress, &watch);
            engine.showUI = 0;
            engine.folder = out;
            engine.prefix = "scanprobe";
            engine.fileMode = c.fileMode;
            engine.fileFormat = c.format;
            engine.compression = c.compression;
            engine.saveImages = static_cast<uint8_t>(c.save);
            engine.ScanPress();
            EXPECT_EQ(engine.errorKind, 0);
            EXPECT_EQ(engine.totalPages, 2);
            EXPECT_EQ(engine.counterText, "00000002");
            EXPECT_EQ(engine.twainState, 3);  // the manager stays open
        }
        EXPECT_GT(watch.calls, 0);
        const std::vector<std::string> files = Files(out);
        ASSERT_EQ(files.size(), c.names.size());
        for (size_t i = 0; i < files.size(); ++i) {
            const std::string& want = c.names[i];
            const std::string head = Head(out + "/" + files[i], 2);
            if (want.back() == '*') {
                EXPECT_EQ(files[i].substr(0, want.size() - 1), want.substr(0, want.size() - 1));
                const std::string ext = files[i].substr(files[i].size() - 3);
                EXPECT_EQ(head, ext == "jpg" ? "\xFF\xD8" : ext == "tif" ? "II" : "BM") << files[i];
            } else {
                EXPECT_EQ(files[i], want);
                EXPECT_EQ(head, c.magic) << files[i];
            }
        }
        EXPECT_TRUE(plat::ShownMessageBoxes().empty());
    }
}

// With a page limit of 2 and five sheets, the third end of transfer asks for
// no more: the batch ends after the second page, and the pages are numbered
// on across presses.
TEST_F(ScanProbeStack, PageLimitEndsThePassAndNumbersRunOn) {
    const std::string out = plat::test::MakeTempDir("pages");
    Watch watch;
    CScanProc engine(nullptr, &Watch::Progress, &watch);
    engine.showUI = 0;
    engine.folder = out;
    engine.prefix = "scanprobe";
    engine.fileMode = 0;
    engine.pageLimit = 2;
    for (int press = 0; press < 2; ++press) {
        Load(5);
        engine.ScanPress();
    }
    EXPECT_EQ(engine.totalPages, 4);
    EXPECT_EQ(Files(out), (std::vector<std::string>{"scanprobe00000001.bmp", "scanprobe00000002.bmp",
                                                    "scanprobe00000003.bmp", "scanprobe00000004.bmp"}));
}

// A folder that cannot take files stops the transfer with its message.
TEST_F(ScanProbeStack, UnwritableFolderIsReported) {
    Load(1);
    Watch watch;
    CScanProc engine(nullptr, &Watch::Progress, &watch);
    engine.showUI = 0;
    engine.folder = plat::test::MakeTempDir("pages") + "/missing";
    engine.prefix = "scanprobe";
    engine.fileMode = 0;
    // The failed page cancels the scan; the loop resets the transfers and
    // ends on the source's close request.
    engine.ScanPress();
    EXPECT_EQ(engine.errorKind, 55);
    EXPECT_EQ(engine.totalPages, 0);
    const auto boxes = plat::ShownMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].text.substr(0, 12), "[SP01012E]\n\n");
}

// The main dialog's Scan button: the controls are disabled while the scan
// runs, the counter follows the pages, and the pages land in the folder.
TEST_F(ScanProbeStack, DialogScanDisablesItsControlsAndCountsPages) {
    Load(2);
    ScanProbeSettings settings(false);
    settings.SetFolder(plat::test::MakeTempDir("pages"));
    settings.Apply(ParseCommandLine("scanprobe /native"));
    ScanProbeDialog dialog(settings);
    dialog.Engine()->showUI = 0;
    bool disabledDuringScan = true;
    int checks = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!dialog.Busy()) return;
        ++checks;
        for (const char* id : {"1", "1004", "1005", "1007", "1001", "1002"})
            disabledDuringScan = disabledDuringScan && !dialog.findChild<QWidget*>(id)->isEnabled();
        CScanProc* e = dialog.Engine();
        if (e->twainState == 5 && e->pending == 0) e->PostQuit();
    });
    watch.start(1);
    dialog.findChild<QPushButton*>("1004")->click();
    watch.stop();
    EXPECT_GT(checks, 0);
    EXPECT_TRUE(disabledDuringScan);
    EXPECT_TRUE(dialog.findChild<QPushButton*>("1004")->isEnabled());
    EXPECT_EQ(dialog.findChild<QLineEdit*>("1003")->text(), "00000002");
    EXPECT_EQ(Files(settings.folder), (std::vector<std::string>{"scanprobe00000001.bmp", "scanprobe00000002.bmp"}));
}

}  // namespace

namespace {

// A scanner that is not there: the source cannot be opened, the press ends
// without a page and says that no scanner was found.
TEST_F(ScanProbeStack, DisconnectedScannerEndsThePressWithoutPages) {
    Load(2);
    ASSERT_EQ(SimScannerControl(0, "disconnect"), 0);
    const std::string out = plat::test::MakeTempDir("pages");
    Watch watch;
    CScanProc engine(nullptr, &Watch::Progress, &watch);
    engine.showUI = 0;
    engine.folder = out;
    engine.prefix = "scanprobe";
    engine.fileMode = 0;
    engine.ScanPress();
    EXPECT_EQ(engine.errorKind, 11);  // the source could not be opened
    EXPECT_EQ(engine.twainState, 3);
    const auto boxes = plat::ShownMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().caption, "scanprobe");
    EXPECT_EQ(boxes.back().text.substr(0, 12), "[SP01020E]\n\n");
    EXPECT_EQ(engine.totalPages, 0);
    EXPECT_TRUE(Files(out).empty());
    ASSERT_EQ(SimScannerControl(0, "reconnect"), 0);
}

}  // namespace
