// twainapp's scan command on the real stack below it: the data source
// manager, the source and its settings window, scanctl, the support library,
// the pipeline core and the simulated scanner of the scanctl test tree.
#include "source/tests/stack/ProductPipeline.h"
#include "source/tests/stack/ReceivedImage.h"

#include "KorvaneVersion.h"

#include "recognition/barreader/tests/CodeDrawing.h"

#include "platform/base/Paths.h"
#include "platform/twain/app/TwainApp.h"
#include "platform/ui/MessageBox.h"
#include "simscanner/SimScanner.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct AppRun {
    int code = -1;
    std::string out, err;
};

AppRun Twainapp(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    AppRun r;
    r.code = twainapp::RunTwainApp(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

std::vector<std::string> Files(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

int Pages(const std::string& folder) {
    int n = 0;
    for (const std::string& f : Files(folder)) n += f.rfind("page_", 0) == 0 && f.size() > 4 && f.substr(f.size() - 4) == ".bmp";
    return n;
}

// The visible button of that name in any window of the application.
QAbstractButton* Button(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        if (auto* b = w->findChild<QAbstractButton*>(QLatin1String(name)); b && b->isVisible()) return b;
    }
    return nullptr;
}

class AppScan : public ::testing::Test {
protected:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "twsource_app_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        twtest::UseTestSources();
        std::ofstream(e2e::kCoreDir + "/OnxipDefaultScan.onxs")
            << "IPU|GeometryTestUnits\nIPU|EngineTestUnits\nIPU-END\nSCAN-GRAY-DEVICE|ALL\nSCAN-COLOR-DEVICE|ALL\n";
        out_ = plat::test::MakeTempDir("pages");
    }
    void TearDown() override {
        plat::SetMessageBoxHeadless(false);
        plat::SetMessageBoxShowOffscreen(false);
        std::remove((e2e::kCoreDir + "/OnxipDefaultScan.onxs").c_str());
    }
    std::vector<std::string> Scan(std::vector<std::string> options) {
        std::vector<std::string> args = {"scan", "Korvane", "--out", out_, "--quiet", "--pixel", "gray", "--dpi", "100"};
        args.insert(args.end(), options.begin(), options.end());
        return args;
    }
    std::string out_;
};

// The product pipeline reads the barcode of a sheet: its text is on the
// page's line and in pages.tsv.
TEST_F(AppScan, TheBarcodesOfAPageAreOnItsLineAndInTheTable) {
    ASSERT_TRUE(e2e::UseProductPipeline());
    ASSERT_EQ(SimScannerControl(0, "pages generated 10"), 0);
    ASSERT_EQ(SimScannerControl(0, "sheet barcode KV-63 text size 7 9.5 at 0.75 0.7 skew -2"), 0);
    const AppRun r = Twainapp({"scan", "Korvane", "--out", out_, "--quiet", "--count", "1", "--pixel", "bw", "--set",
                            "ICAP_BARCODEDETECTIONENABLED=TRUE"});
    ASSERT_EQ(r.code, 0) << r.err << e2e::ShownBoxes();
    EXPECT_NE(r.out.find("page 1: " + out_ + "/page_0001.bmp  barcode: KV-63 (TWBT_3OF9)\n"), std::string::npos)
        << r.out;
    std::ifstream table(out_ + "/pages.tsv");
    std::string header, row;
    std::getline(table, header);
    std::getline(table, row);
    // The columns by name: the barcode's text and count.
    auto column = [&](const std::string& name) {
        std::vector<std::string> names, cells;
        std::istringstream h(header), c(row);
        for (std::string s; std::getline(h, s, '\t');) names.push_back(s);
        for (std::string s; std::getline(c, s, '\t');) cells.push_back(s);
        const auto at = std::find(names.begin(), names.end(), name) - names.begin();
        return static_cast<size_t>(at) < cells.size() ? cells[at] : std::string("(none)");
    };
    EXPECT_EQ(column("TWEI_BARCODETEXT"), "KV-63") << header << "\n" << row;
    EXPECT_EQ(column("TWEI_BARCODECOUNT"), "1");
    EXPECT_EQ(column("TWEI_BARCODETYPE"), "TWBT_3OF9");
    EXPECT_EQ(column("TWEI_PAGESIDE"), "TWCS_TOP");
}

// Worn codes (drawn at 200 dpi, blurred, grainy and through JPEG at 40) fed
// from the picture folder are read at the resolutions users scan at, in
// grey, colour and black and white: the 1-bit image the barcode unit makes
// for the engine keeps their bars whole.
TEST_F(AppScan, WornBarcodesAreReadAtTheResolutionsUsersScanAt) {
    ASSERT_TRUE(e2e::UseProductPipeline());
    // Code 128 upright, Code 39 turned 90, EAN-13 turned 180, ITF turned 270.
    const int kSheets[] = {0, 1, 2, 3};
    const std::string sheets = plat::test::MakeTempDir("worn");
    for (int k : kSheets) {
        ASSERT_TRUE(bartest::WritePgm(sheets + "/worn_" + std::to_string(k) + ".pgm", bartest::WornCodeSheet(k, 200, 1)));
    }
    const struct {
        const char* pixel;
        const char* dpi;
        int count;
    } cases[] = {{"gray", "300", 4}, {"rgb", "240", 1}, {"bw", "400", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pixel << " at " << c.dpi << " dpi");
        ASSERT_EQ(SimScannerControl(0, ("pages folder " + sheets).c_str()), 0);
        const std::string out = plat::test::MakeTempDir("wornpages");
        const AppRun r = Twainapp({"scan", "Korvane", "--out", out, "--quiet", "--count", std::to_string(c.count),
                                   "--pixel", c.pixel, "--dpi", c.dpi, "--paper", "a4", "--set",
                                   "ICAP_BARCODEDETECTIONENABLED=TRUE"});
        ASSERT_EQ(r.code, 0) << r.err << e2e::ShownBoxes();
        for (int i = 0; i < c.count; ++i) {
            const bartest::WornSheet& sheet = bartest::kWornSheets[kSheets[i]];
            EXPECT_NE(r.out.find("page_000" + std::to_string(i + 1) + ".bmp  barcode: " + sheet.text + " ("),
                      std::string::npos)
                << sheet.text << "\n" << r.out;
        }
    }
}

// With --ui the source's window opens and the command waits in it: Scan in
// the window writes the pages, Close ends the command.
TEST_F(AppScan, TheWindowsScanWritesThePagesAndCloseEnds) {
    int step = 0;
    std::function<void()> drive = [&] {
        if (step == 0) {
            if (QAbstractButton* scan = Button("ScanButton")) {
                step = 1;
                scan->click();
            }
        } else if (Pages(out_) == 2 && Button("CloseButton")) {
            step = 2;
            return Button("CloseButton")->click();
        }
        QTimer::singleShot(1, drive);
    };
    QTimer::singleShot(0, drive);
    const AppRun r = Twainapp(Scan({"--ui", "--count", "2"}));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(step, 2);
    EXPECT_EQ(Pages(out_), 2);
    EXPECT_NE(r.out.find("page 2: " + out_ + "/page_0002.bmp\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("scanned 2 page(s)"), std::string::npos) << r.out;
    for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}

// A jam during a scan started from the window: the box the source raises
// on its scan thread is shown while the window is up and answered there;
// the pages before it stay.
TEST_F(AppScan, AJamInTheWindowsScanIsShownOverTheWindow) {
    plat::SetMessageBoxHeadless(false);
    plat::SetMessageBoxShowOffscreen(true);
    int step = 0;
    std::string boxText, boxButtons;
    std::function<void()> drive = [&] {
        if (step == 0) {
            if (QAbstractButton* scan = Button("ScanButton")) {
                // The source has opened the scanner: its second sheet jams.
                step = SimScannerControl(0, "at 2 jam") == 0 ? 1 : 3;
                scan->click();
            }
        } else if (step == 1) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    boxText = box->text().toStdString();
                    step = 2;
                    // Cancel, where the box offers it: nobody clears the jam.
                    QAbstractButton* answer = box->buttons().front();
                    for (QAbstractButton* b : box->buttons())
                        if (b->text() == "Cancel") answer = b;
                    boxButtons += answer->text().toStdString();
                    answer->click();
                }
        } else if (QAbstractButton* close = Button("CloseButton"); close && close->isEnabled()) {
            step = 3;
            return close->click();
        }
        QTimer::singleShot(1, drive);
    };
    QTimer::singleShot(0, drive);
    const AppRun r = Twainapp(Scan({"--ui", "--count", "3"}));
    // After the device error the source asks to be closed (MSG_CLOSEDSREQ):
    // the window goes without Close, and the run fails with the advice a
    // scan without the window gives.
    EXPECT_EQ(step, 2) << r.err;
    EXPECT_EQ(r.code, twainapp::kExitFailed);
    EXPECT_NE(r.err.find("1 page(s) written into " + out_ + "; the scan stopped at sheet 2: put sheet 2 and the sheets "
                         "after it back in the feeder and scan them again"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("scanned "), std::string::npos) << r.out;
    EXPECT_NE(boxText.find("jam"), std::string::npos) << boxText;
    EXPECT_EQ(boxButtons, "Cancel");
    bool shown = false;
    for (const auto& box : plat::ShownMessageBoxes()) shown = shown || (box.displayed && box.text == boxText);
    EXPECT_TRUE(shown);
    EXPECT_EQ(Pages(out_), 1);
    EXPECT_NE(r.err.find("TWCC_PAPERJAM"), std::string::npos) << r.err;
    // The jam cleared for the tests after this one.
    EXPECT_EQ(SimScannerControl(0, "reset"), 0);
}

// Preview on an empty feeder: the preview's scan tells why in a box shown
// over the window, not only that the preview failed.
TEST_F(AppScan, PreviewOnAnEmptyFeederSaysWhy) {
    plat::SetMessageBoxHeadless(false);
    plat::SetMessageBoxShowOffscreen(true);
    // Kept by the timer's copies of the driver, which may run once more
    // after the command has ended.
    struct Drive {
        int step = 0;
        bool ended = false;
        std::vector<std::string> boxes;
    };
    auto d = std::make_shared<Drive>();
    std::function<void()> drive = [d, &drive] {
        if (d->ended) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                d->boxes.push_back(box->text().toStdString());
                QAbstractButton* answer = box->buttons().front();
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == "Cancel") answer = b;
                answer->click();
                return QTimer::singleShot(1, drive);
            }
        if (d->step == 0) {
            if (QAbstractButton* preview = Button("PreviewButton")) {
                d->step = SimScannerControl(0, "empty") == 0 ? 1 : 2;
                preview->click();
            } else if (QAbstractButton* detailed = Button("BasicModeButton")) {
                detailed->click();  // the simple window has no Preview
            }
        } else if (!d->boxes.empty()) {
            // Close, once the preview has told its end (again while the window stays).
            if (QAbstractButton* close = Button("CloseButton"); close && close->isEnabled()) {
                d->step = 2;
                close->click();
            }
        }
        QTimer::singleShot(1, drive);
    };
    QTimer::singleShot(0, drive);
    const AppRun r = Twainapp(Scan({"--ui"}));
    d->ended = true;
    EXPECT_EQ(SimScannerControl(0, "reset"), 0);
    EXPECT_EQ(d->step, 2) << r.err;
    std::string all;
    for (const std::string& b : d->boxes) all += b + "\n";
    EXPECT_NE(all.find("No paper"), std::string::npos) << all;
    for (const auto& box : plat::ShownMessageBoxes()) EXPECT_TRUE(box.displayed) << box.text;
}

// Without a display the jam's box goes to the terminal after the lines of
// the pages read before it, then the line of the failed page.
TEST_F(AppScan, TheJamLineFollowsThePagesReadBeforeIt) {
    plat::SetMessageBoxHeadless(false);  // not shown here: told on the terminal
    ASSERT_EQ(SimScannerControl(0, "pages generated 10"), 0);  // a loaded hopper stays over the open
    ASSERT_EQ(SimScannerControl(0, "at 3 jam"), 0);
    std::ostringstream terminal;
    const int code = twainapp::RunTwainApp(Scan({"--count", "5"}), terminal, terminal);
    EXPECT_EQ(SimScannerControl(0, "reset"), 0);
    const std::string text = terminal.str();
    EXPECT_EQ(code, twainapp::kExitFailed) << text;
    const size_t page2 = text.find("page 2: "), jam = text.find("Paper jammed"), failed = text.find("page 3 failed");
    ASSERT_NE(page2, std::string::npos) << text;
    ASSERT_NE(jam, std::string::npos) << text;
    EXPECT_LT(page2, jam) << text;
    EXPECT_LT(jam, failed) << text;
}

// A second scan into the same folder keeps the first batch: its pages are
// numbered on after it, and a page an earlier run left cut short is removed.
TEST_F(AppScan, ASecondScanKeepsTheFirstBatch) {
    AppRun r = Twainapp(Scan({"--count", "2"}));
    ASSERT_EQ(r.code, 0) << r.err;
    std::ofstream(out_ + "/page_0003.bmp.part") << "cut short";
    r = Twainapp(Scan({"--count", "2"}));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("page 3: " + out_ + "/page_0003.bmp\n"), std::string::npos) << r.out;
    EXPECT_EQ(Files(out_), (std::vector<std::string>{"page_0001.bmp", "page_0002.bmp", "page_0003.bmp",
                                                      "page_0004.bmp", "pages.tsv"}));
    // The table has a row for each page, under one header.
    std::ifstream table(out_ + "/pages.tsv");
    std::vector<std::string> lines;
    for (std::string line; std::getline(table, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].rfind("page\tfile\t", 0), 0u) << lines[0];
    EXPECT_EQ(lines[4].rfind("4\tpage_0004.bmp\t", 0), 0u) << lines[4];
}

// A file transfer writes what --format says, one multi-page TIFF for the
// batch with tiff-multi; a --set of ICAP_IMAGEFILEFORMAT that disagrees is
// named, and without --format it is what the pages are written in.
TEST_F(AppScan, FileFormatsFromFormatOrSet) {
    const struct {
        std::vector<std::string> options;
        std::vector<std::string> files;
        bool told;  // a warning that the two disagree
    } cases[] = {
        {{"--format", "tiff-multi"}, {"scan_0001.tif"}, false},
        {{"--set", "ICAP_IMAGEFILEFORMAT=TWFF_TIFFMULTI"}, {"scan_0001.tif"}, false},
        {{"--format", "bmp", "--set", "ICAP_IMAGEFILEFORMAT=TWFF_TIFF"}, {"page_0001.bmp", "page_0002.bmp"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options[1]);
        out_ = plat::test::MakeTempDir("pages");
        std::vector<std::string> options = {"--xfer", "file", "--count", "2"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        const AppRun r = Twainapp(Scan(options));
        ASSERT_EQ(r.code, 0) << r.err;
        std::vector<std::string> files = c.files;
        files.push_back("pages.tsv");
        std::sort(files.begin(), files.end());
        EXPECT_EQ(Files(out_), files);
        EXPECT_EQ(r.err.find("disagree") != std::string::npos || r.err.find("but ICAP_IMAGEFILEFORMAT") != std::string::npos,
                  c.told)
            << r.err;
        if (c.files.front() == "scan_0001.tif") {
            TIFF* tif = TIFFOpen((out_ + "/scan_0001.tif").c_str(), "r");
            ASSERT_NE(tif, nullptr);
            EXPECT_EQ(TIFFNumberOfDirectories(tif), 2);
            TIFFClose(tif);
            EXPECT_NE(r.out.find("page 2: " + out_ + "/scan_0001.tif (page 2 of it)\n"), std::string::npos) << r.out;
        }
    }
}

// A simulated feeder that a control command loaded stays as it was left:
// once it is empty, every scan fails on no paper, and the scan says how to
// fill it again; the reset it names fills it.
TEST_F(AppScan, AnEmptySimulatedFeederSaysHowToFillItAgain) {
    plat::SetMessageBoxHeadless(false);  // not shown here: told on the terminal
    ASSERT_EQ(SimScannerControl(0, "empty"), 0);
    const AppRun empty = Twainapp(Scan({}));
    EXPECT_EQ(empty.code, twainapp::kExitFailed);
    EXPECT_NE(empty.err.find("TWCC_NOMEDIA"), std::string::npos) << empty.err;
    const std::string control = plat::StateRoot() + "/simscanner/control.ini";
    EXPECT_NE(empty.err.find("the simulated scanner's feeder is empty; it stays so until it is filled again: write "
                             "\"[Device0]\" and \"Commands=reset\""),
              std::string::npos)
        << empty.err;
    EXPECT_NE(empty.err.find(control), std::string::npos) << empty.err;
    // As the advice says.
    std::ofstream(control) << "[Device0]\nCommands=reset\n";
    const AppRun refilled = Twainapp(Scan({"--count", "1"}));
    EXPECT_EQ(refilled.code, 0) << refilled.err;
    EXPECT_EQ(Pages(out_), 1);
}

// --quiet leaves out the echo of each setting made and the progress line;
// the pages' lines and the summary stay.
TEST_F(AppScan, QuietLeavesOutTheSettingsEcho) {
    const AppRun loud = Twainapp({"scan", "Korvane", "--out", out_, "--count", "1", "--pixel", "gray", "--dpi", "100"});
    ASSERT_EQ(loud.code, 0) << loud.err;
    EXPECT_NE(loud.out.find("ICAP_PIXELTYPE = TWPT_GRAY\n"), std::string::npos) << loud.out;
    const AppRun quiet = Twainapp(Scan({"--count", "1"}));
    ASSERT_EQ(quiet.code, 0) << quiet.err;
    EXPECT_EQ(quiet.out.find(" = "), std::string::npos) << quiet.out;
    EXPECT_NE(quiet.out.find("page 2: " + out_ + "/page_0002.bmp\n"), std::string::npos) << quiet.out;
    EXPECT_NE(quiet.out.find("scanned 1 page(s) into " + out_ + "\n"), std::string::npos) << quiet.out;
}

// One version everywhere: the identity an application sees has the
// package's major and minor number and the module's file version (the one
// the About page shows) in its text.
TEST_F(AppScan, TheIdentityCarriesThePackagesVersion) {
    const AppRun r = Twainapp({"identity", "Korvane"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string expected = "Version: " + std::to_string(KORVANE_VERSION_MAJOR) + "." +
                                 std::to_string(KORVANE_VERSION_MINOR) + " " + KORVANE_FILE_VERSION + " ";
    EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
}

// The rows of <folder>/pages.tsv, each a map from column name to cell.
std::vector<std::map<std::string, std::string>> TableRows(const std::string& folder) {
    std::vector<std::map<std::string, std::string>> rows;
    std::ifstream in(folder + "/pages.tsv");
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream c(line);
        for (std::string cell; std::getline(c, cell, '\t');) cells.push_back(cell);
        if (line.rfind("page\t", 0) == 0) {
            names = cells;
            continue;
        }
        std::map<std::string, std::string> row;
        for (size_t i = 0; i < names.size(); ++i) row[names[i]] = i < cells.size() ? cells[i] : "";
        rows.push_back(std::move(row));
    }
    return rows;
}

// pages.tsv says of each page what TWAIN defines, checked against the page:
// two multi-page scans into one folder number their pages on (1 to 4 on
// the terminal and in the table); sheets fed at -3 degrees and straightened
// by the pipeline (automatic deskew, then barcode detection, each of which
// leaves the device without a deskew result of its own) have the signed
// skew (-30, tenths of a degree) and TWDSK_SUCCESS; the frame is that of the
// page delivered, as large as the TIFF page.
TEST_F(AppScan, ThePagesTableHoldsWhatEachPageIs) {
    ASSERT_TRUE(e2e::UseProductPipeline());
    ASSERT_EQ(SimScannerControl(0, "pages generated 10"), 0);
    ASSERT_EQ(SimScannerControl(0, "sheets skew -3 text size 8 10.5"), 0);
    const char* const kStraighten[] = {"ICAP_AUTOMATICDESKEW=TRUE", "ICAP_BARCODEDETECTIONENABLED=TRUE"};
    for (int scan = 0; scan < 2; ++scan) {
        const AppRun r = Twainapp({"scan", "Korvane", "--out", out_, "--quiet", "--count", "2", "--dpi", "200",
                                   "--xfer", "file", "--format", "tiff-multi", "--set", kStraighten[scan]});
        ASSERT_EQ(r.code, 0) << r.err << e2e::ShownBoxes();
        const std::string file = out_ + "/scan_000" + std::to_string(scan + 1) + ".tif";
        for (int k = 1; k <= 2; ++k)
            EXPECT_NE(r.out.find("page " + std::to_string(2 * scan + k) + ": " + file + " (page " + std::to_string(k) +
                                 " of it)\n"),
                      std::string::npos)
                << r.out;
    }
    const auto rows = TableRows(out_);
    ASSERT_EQ(rows.size(), 4u);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const auto& row = rows[i];
        EXPECT_EQ(row.at("page"), std::to_string(i + 1));
        EXPECT_EQ(row.at("file"), "scan_000" + std::to_string(i / 2 + 1) + ".tif");
        EXPECT_EQ(row.at("TWEI_DESKEWSTATUS"), "TWDSK_SUCCESS");
        EXPECT_EQ(row.at("TWEI_SKEWORIGINALANGLE"), "-30");
        EXPECT_EQ(row.at("TWEI_PAGESIDE"), "TWCS_TOP");
        EXPECT_EQ(row.at("TWEI_CAMERA"), "/Camera_Bitonal_Front");
        EXPECT_EQ(row.at("TWEI_FRAMENUMBER"), "1");
        // The frame of the page in the file: its size at its resolution.
        TIFF* tif = TIFFOpen((out_ + "/" + row.at("file")).c_str(), "r");
        ASSERT_NE(tif, nullptr);
        ASSERT_TRUE(TIFFSetDirectory(tif, static_cast<tdir_t>(i % 2)));
        uint32_t width = 0, length = 0;
        float xres = 0, yres = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length);
        TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres);
        TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres);
        TIFFClose(tif);
        ASSERT_GT(xres, 0);
        ASSERT_GT(yres, 0);
        double left = -1, top = -1, right = -1, bottom = -1;
        ASSERT_EQ(std::sscanf(row.at("TWEI_FRAME").c_str(), "%lf,%lf,%lf,%lf", &left, &top, &right, &bottom), 4)
            << row.at("TWEI_FRAME");
        EXPECT_NEAR(right - left, width / xres, 0.01) << row.at("TWEI_FRAME");
        EXPECT_NEAR(bottom - top, length / yres, 0.01) << row.at("TWEI_FRAME");
        EXPECT_NEAR(right - left, 8.0, 0.05);  // the document, cut out
        EXPECT_NEAR(bottom - top, 10.5, 0.05);
    }
}

// A damaged orientation model (one byte of the tree's model.dat flipped, so
// that it no longer matches the checksum list its builder wrote): with
// automatic rotation on, as by default, the scan says once on the terminal
// that orientation detection is off and why, and every page is delivered as
// fed, none turned (text fed upside down and a quarter turned stays so).
TEST_F(AppScan, ADamagedOrientationModelIsSaidOnceAndThePagesGoOnUnturned) {
    ASSERT_TRUE(e2e::UseProductPipeline());
    // This program's own copy of the tree: a copied file, not a link to the
    // build's, put back as it was whatever the test's end.
    const fs::path model = fs::path(e2e::kCoreDir) / "dic" / "model.dat";
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(model))) << model;
    ASSERT_EQ(fs::hard_link_count(model), 1u) << model;
    const std::string intact = plat::test::ReadFile(model.string());
    ASSERT_GT(intact.size(), 64u);
    struct Restore {
        fs::path path;
        std::string bytes;
        ~Restore() { plat::test::WriteFile(path.string(), bytes); }
    } restore{model, intact};
    std::string damaged = intact;
    damaged[damaged.size() / 2] ^= 0x01;
    ASSERT_TRUE(plat::test::WriteFile(model.string(), damaged));

    // Text fed upright, upside down and a quarter turned.
    for (const char* turn : {"0", "180", "90"})
        ASSERT_EQ(SimScannerControl(0, (std::string("sheet text turn ") + turn + " size 7 9.5 at 0.75 0.7").c_str()), 0);
    const AppRun r =
        Twainapp(Scan({"--count", "3", "--pixel", "bw", "--dpi", "300", "--set", "ICAP_AUTOMATICROTATE=TRUE"}));
    ASSERT_EQ(r.code, 0) << r.err << e2e::ShownBoxes();
    const std::string note = "twainapp: scan: the image pipeline: init_ocr_context folder=\"" + e2e::kCoreDir +
                             "/dic\" orientation detection off: model.dat refused; the pages are left as scanned\n";
    const size_t at = r.err.find(note);
    EXPECT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("orientation detection off", at + note.size()), std::string::npos) << r.err;  // once
    EXPECT_NE(r.err.find("twainapp: scan: (the image pipeline's log: "), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("scanned 3 page(s)"), std::string::npos) << r.out;
    ASSERT_EQ(Pages(out_), 3);
    // Each page as fed: all upright in outline (a quarter turn back would
    // make the third lie across); the first reads, the second, still upside
    // down, does not.
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const e2e::ReceivedImage page = e2e::FromBmpFile(out_ + "/page_000" + std::to_string(i) + ".bmp");
        ASSERT_TRUE(page.Valid());
        EXPECT_LT(page.width, page.height);
        const simscanner::PageLabel label = page.Label(300);
        EXPECT_EQ(label.found, i == 1);
        EXPECT_EQ(label.sheet, i == 1 ? 1u : 0u);
    }
}

// set tries a value for one session; the advice names what the source took.
TEST_F(AppScan, SetAdvisesTheValueTheSourceTook) {
    const AppRun r = Twainapp({"set", "Korvane", "ICAP_XRESOLUTION", "9999"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("ICAP_XRESOLUTION = 1200"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--set ICAP_XRESOLUTION=1200)"), std::string::npos) << r.out;
}

// caps: long lists are wrapped, and values stand by their names.
TEST_F(AppScan, CapsWrapsLongListsAndNamesValues) {
    const AppRun r = Twainapp({"caps", "Korvane"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    size_t longest = 0, continued = 0;
    for (std::string line; std::getline(lines, line);) {
        longest = std::max(longest, line.size());
        continued += line.rfind("    ", 0) == 0;
    }
    EXPECT_LE(longest, 100u);
    EXPECT_GT(continued, 20u);  // CAP_SUPPORTEDCAPS alone takes many lines
    for (const char* shown : {"DG_CONTROL/DAT_CAPABILITY", "TWEI_BARCODETEXT", "CAP_LANGUAGE (0x102C): TWLG_",
                              "ICAP_JPEGPIXELTYPE (0x1128): TWPT_"})
        EXPECT_NE(r.out.find(shown), std::string::npos) << shown;
}

// Without a scanner selector the source takes the scanner the installation
// knows (here the one simulated device) and every application lists it by
// that scanner's name; a scanner-info DAT still names it as it says.
TEST_F(AppScan, TheSourceIsListedByTheInstalledScannersName) {
    AppRun r = Twainapp({"list"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\tKorvane SIMSCAN DX100 + Vondra\tKorvane\tKorvane Vondra\t"), std::string::npos) << r.out;
    r = Twainapp(Scan({"--count", "1"}));
    ASSERT_EQ(r.code, 0) << r.err;

    const std::string idFile = plat::test::MakeTempDir() + "/models.id";
    ASSERT_TRUE(plat::test::WriteFile(idFile, "7,Model 7\n"));
    std::vector<char> rec(sizeof(tagTW_EXT_SCANNERINFO) + idFile.size() + 1, 0);
    const tagTW_EXT_SCANNERINFO info{7, 0, 0, 1};
    std::memcpy(rec.data(), &info, sizeof info);
    std::memcpy(rec.data() + sizeof info, idFile.c_str(), idFile.size() + 1);
    TW_IDENTITY selector = twtest::App("Selector").id;
    ASSERT_EQ(DS_Entry(&selector, DG_CONTROL, DAT_EXT_SCANNERINFOFILE_ID, MSG_SET, rec.data()), TWRC_SUCCESS);
    r = Twainapp({"identity", "Korvane"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("ProductName: Korvane Model 7 + Vondra\n"), std::string::npos) << r.out;
}

}  // namespace
