// The windows of the collector, offscreen: the settings dialog of a
// developer start (scanner list, object boxes, ranges, Start with a real run
// down to the simulated scanner, conversion back to text) and the progress
// window of a user-level run.
#include "tools/fwlogtool/CollectionRun.h"
#include "tools/fwlogtool/DeviceAccess.h"
#include "tools/fwlogtool/FwlogtoolApp.h"
#include "tools/fwlogtool/Packing.h"
#include "tools/fwlogtool/ProgressWindow.h"
#include "tools/fwlogtool/RunSettings.h"
#include "tools/fwlogtool/UserLevelRun.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QTimer>
#include <QLabel>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QProgressBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace fwlogtool {
namespace {

namespace fs = std::filesystem;

constexpr int kObjectIds[kObjectFlagCount] = {1029, 1030, 1031, 1032, 1033, 1034, 1035, 1036, 1037,
                                              1038, 1041, 1056, 1065, 1068, 1069, 1070, 1071, 1072,
                                              1073, 1074, 1075, 1076, 1077, 1078, 1079, 1080};

template <typename T>
T* Control(QWidget* window, int id) {
    return window->findChild<T*>(QString::number(id));
}

class Windows : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("KORVANE_SCREENSHOT_DIR")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ASSERT_TRUE(plat::PrepareWidgetThread());
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        ResetSettings();
        folder_ = plat::test::MakeTempDir("prog");
        const std::string devices = "[Devices]\nCount=1\n[Device0]\nVendor=Korvane\nDeviceName=Nemba-N1\nProduct=Nemba-N1\n"
                                    "Firmware=0D07\nRevision=0200\nInternalName=Sim-0\nFolder=dev0\n";
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"), devices));
        std::ofstream(folder_ + "/fwlogtool.ini") << "[SCANNER]\nNAME_000=Nemba\n";
        RunSettings& s = Settings();
        s.programFolder = folder_;
        s.iniPath = folder_ + "/fwlogtool.ini";
        s.interactive = true;
        s.developer = true;
        plat::GetLocalTime(&s.startTime);
    }
    void TearDown() override {
        CloseStillImage();
        FreeBuffer();
        ReleaseCommandMutexes();
    }
    void Detect() {
        ReadModelList();
        ASSERT_EQ(AllocBuffer(), 1);
        ASSERT_EQ(CheckTwainNotRunning(), 0);
        ASSERT_EQ(DetectScanners(), 1);
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const auto& box : plat::ShownMessageBoxes()) texts.push_back(box.text);
        return texts;
    }
    std::string folder_;
};

// The one cabinet in folder, "" when there is none or more than one.
std::string OnlyCabinetIn(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".CAB") found.push_back(e.path().string());
    return found.size() == 1 ? found[0] : std::string();
}

TEST_F(Windows, SettingsDialogCollectsTheSelectedScannerAndConvertsItsObjects) {
    Detect();
    std::unique_ptr<CIniSetDlg> dialog(CreateIniSetDlg());
    ASSERT_TRUE(dialog);
    QWidget* w = dialog->Window();
    w->show();
    plat::test::TakeWindowShot(w, "fwlogtool_settings");
    EXPECT_EQ(Control<QLabel>(w, 1008)->text().toStdString(),
              "Nemba-N1 scanner was detected.  The log is output with Start button.");
    const std::string name = Control<QLineEdit>(w, 1019)->text().toStdString();
    EXPECT_EQ(name.rfind("Nemba-N1_", 0), 0u);
    EXPECT_NE(name.find(".log(Nemba-N1_"), std::string::npos);
    // Group 7 (network personal model): its defaults; the INI dump has no entries.
    std::vector<int> checked;
    for (int o = 0; o < kObjectFlagCount; ++o)
        if (Control<QCheckBox>(w, kObjectIds[o])->isChecked()) checked.push_back(o);
    EXPECT_EQ(checked, (std::vector<int>{0, 1, 2, 3, 5, 8, 9, 10, 11, 14, 15, 19}));
    EXPECT_TRUE(Control<QCheckBox>(w, kObjectIds[12])->isEnabled());
    EXPECT_FALSE(Control<QCheckBox>(w, kObjectIds[13])->isEnabled());
    EXPECT_FALSE(Control<QCheckBox>(w, kObjectIds[7])->isEnabled());

    // A range whose end leaves 32 bits: the box names it, nothing runs.
    Control<QCheckBox>(w, kObjectIds[12])->click();
    EXPECT_TRUE(Control<QLineEdit>(w, 1046)->isEnabled());
    Control<QLineEdit>(w, 1046)->setText("1000");
    Control<QLineEdit>(w, 1047)->setText("FFFFF001");
    Control<QAbstractButton>(w, 1)->click();
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), "No.2 end address are not less than 8 columns(4 byte)");
    Control<QLineEdit>(w, 1047)->setText("10");

    // User output into a folder of our own; the run goes down to the device.
    const std::string out = plat::test::MakeTempDir("out");
    Control<QAbstractButton>(w, 1012)->click();
    Control<QAbstractButton>(w, 1066)->click();
    Control<QLineEdit>(w, 1025)->setText(QString::fromStdString(out + "/"));
    Control<QAbstractButton>(w, 1)->click();
    EXPECT_EQ(Control<QLineEdit>(w, 1025)->text().toStdString(), out);  // trailing separator removed
    // The run ended in one cabinet in the output folder; the log folder went.
    EXPECT_FALSE(fs::exists(out + "/log"));
    const std::string cabinet = OnlyCabinetIn(out);
    ASSERT_FALSE(cabinet.empty());
    const std::string logFolder = plat::test::MakeTempDir("unpacked");
    ASSERT_EQ(ExtractTarArchive(cabinet, logFolder, ""), 0);
    EXPECT_EQ(plat::test::ReadFile(logFolder + "/Nemba-N1_FirmVL.bin").substr(32, 4), "0D07");
    // The dialog's range: 0x10 bytes at 0x1000 (the second row lands in the first slot).
    const std::string dump = plat::test::ReadFile(logFolder + "/Nemba-N1_MemDump00.bin");
    ASSERT_EQ(dump.size(), 32u + 12u + 16u);
    EXPECT_EQ(std::uint8_t(dump[44]), (0x1000 & 0xFF) ^ 0x5A);
    EXPECT_TRUE(fs::exists(logFolder + "/fwlogtoolIniFileWork.ini"));
    EXPECT_FALSE(fs::exists(folder_ + "/fwlogtoolIniFileWork.ini"));
    EXPECT_EQ(Boxes().back(), "The collection of the firmware logs was completed.");
    EXPECT_EQ(Control<QProgressBar>(w, 1067)->value(), 0);
    EXPECT_TRUE(Control<QAbstractButton>(w, 1)->isEnabled());
    EXPECT_TRUE(Control<QLineEdit>(w, 1025)->isEnabled());
    EXPECT_TRUE(Settings().developer);

    // Conversion of the saved firmware versions back into text.
    Control<QAbstractButton>(w, 1013)->click();
    EXPECT_FALSE(Control<QCheckBox>(w, kObjectIds[0])->isEnabled());
    Control<QLineEdit>(w, 1015)->setText(QString::fromStdString(logFolder + "/Nemba-N1_FirmVL.bin"));
    Control<QAbstractButton>(w, 1)->click();
    EXPECT_NE(plat::test::ReadFile(logFolder + "/Nemba-N1_FirmVL.txt").find("Data Name : Nemba-N1 Firmware Revision"),
              std::string::npos);
    EXPECT_EQ(Boxes().back(), "The log conversion ended normally.");
    // The cabinet itself: unpacked beside it, every object converted there.
    Control<QLineEdit>(w, 1015)->setText(QString::fromStdString(cabinet));
    Control<QAbstractButton>(w, 1)->click();
    const std::string beside = (fs::path(cabinet).parent_path() / fs::path(cabinet).stem()).string();
    EXPECT_NE(plat::test::ReadFile(beside + "/Nemba-N1_FirmVL.txt").find("Data Name : Nemba-N1 Firmware Revision"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(beside + "/Nemba-N1_EEPROM.txt"));
    EXPECT_EQ(Boxes().back(), "The log conversion ended normally.");
    // A damaged cabinet says so and converts nothing.
    const std::string bytes = plat::test::ReadFile(cabinet);
    plat::test::WriteFile(out + "/cut.CAB", bytes.substr(0, bytes.size() - 100));
    Control<QLineEdit>(w, 1015)->setText(QString::fromStdString(out + "/cut.CAB"));
    Control<QAbstractButton>(w, 1)->click();
    EXPECT_EQ(Boxes().back(), "Failed in extract. Please confirm a file.");
    EXPECT_FALSE(fs::exists(out + "/cut/Nemba-N1_FirmVL.txt"));
    Control<QLineEdit>(w, 1015)->setText(QString::fromStdString(logFolder + "/Nemba-N1_ScfLog000.Bin"));
    Control<QAbstractButton>(w, 1)->click();
    EXPECT_EQ(Boxes().back(), "The input file name is not Binary or Cabinet or tar+ZGIP.");
    // The flash logs and dumps go to the outside analysis programs, which
    // are not in the package: each single object says so.
    for (const char* name : {"/Nemba-N1_ScfLog000.bin", "/Nemba-N1_ScfDump00.bin"}) {
        plat::test::WriteFile(out + name, std::string(64, '\x11'));
        plat::ClearShownMessageBoxes();
        Control<QLineEdit>(w, 1015)->setText(QString::fromStdString(out + name));
        Control<QAbstractButton>(w, 1)->click();
        const std::vector<std::string> shown = Boxes();
        EXPECT_NE(std::find(shown.begin(), shown.end(),
                            "It is not a convertible file. \r\n(Please use special analysis tools.)"),
                  shown.end())
            << name;
        EXPECT_FALSE(fs::exists(plat::JoinPath(Settings().programFolder, "tool")));
    }
    // From a cabinet the same objects are passed over without a box.
    const std::string flashOnly = out + "/flash";
    fs::create_directories(flashOnly);
    plat::test::WriteFile(flashOnly + "/Nemba-N1_ScfLog000.bin", std::string(64, '\x11'));
    ASSERT_EQ(CreateCabinet(flashOnly, out + "/flash.CAB"), 0);
    plat::ClearShownMessageBoxes();
    Control<QLineEdit>(w, 1015)->setText(QString::fromStdString(out + "/flash.CAB"));
    Control<QAbstractButton>(w, 1)->click();
    const std::vector<std::string> fromCabinet = Boxes();
    EXPECT_EQ(std::count(fromCabinet.begin(), fromCabinet.end(),
                         "It is not a convertible file. \r\n(Please use special analysis tools.)"),
              0);
    EXPECT_TRUE(fs::exists(out + "/flash/Nemba-N1_ScfLog000.bin"));
    // Back to a collection type: the saved destination comes back.
    Control<QAbstractButton>(w, 1011)->click();
    EXPECT_TRUE(Control<QCheckBox>(w, kObjectIds[0])->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(w, 1025)->text().toStdString(), out);
}

void Drop(QWidget* w, const std::vector<std::string>& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& f : files) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(f)));
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
}

TEST_F(Windows, DroppedFilesBecomeTheConversionInput) {
    Detect();
    std::unique_ptr<CIniSetDlg> dialog(CreateIniSetDlg());
    QWidget* w = dialog->Window();
    w->show();
    const std::string in = plat::test::MakeTempDir("in");
    std::vector<std::string> files;
    for (const char* name : {"/A_FirmVL.bin", "/A_PRNU.bin"}) {
        std::string bytes(32, '\0');
        bytes.replace(0, 1, "A");
        bytes += std::string(64, '\x41');
        plat::test::WriteFile(in + name, bytes);
        files.push_back(in + name);
    }
    // Several files are for the conversion only.
    Drop(w, files);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), "The number of File of possible drag & drop is only one.");
    Control<QAbstractButton>(w, 1013)->click();
    Drop(w, std::vector<std::string>(33, files[0]));
    EXPECT_EQ(Boxes().back(), "The number of File of possible drag & drop is 32.");
    Drop(w, files);
    EXPECT_EQ(Control<QLineEdit>(w, 1015)->text().toStdString(), "Two or more files are chosen.");
    Control<QAbstractButton>(w, 1)->click();
    EXPECT_NE(plat::test::ReadFile(in + "/A_FirmVL.txt").find("Data Name : A Firmware Revision"), std::string::npos);
    EXPECT_NE(plat::test::ReadFile(in + "/A_PRNU.txt").find("Data Name : A PRNU Data"), std::string::npos);
    EXPECT_EQ(Boxes().back(), "The log conversion ended normally.");
}

// The log type "AnalyzeCab" opens the pack analyzer modally.
TEST_F(Windows, CabAnalysisOpensTheAnalyzer) {
    Detect();
    std::unique_ptr<CIniSetDlg> dialog(CreateIniSetDlg());
    QWidget* w = dialog->Window();
    w->show();
    Control<QAbstractButton>(w, 1039)->click();
    plat::ClearShownMessageBoxes();
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* analyzer = QApplication::activeModalWidget(); analyzer && analyzer->objectName() == "130") {
            shown = true;
            static_cast<QDialog*>(analyzer)->reject();
        }
    });
    Control<QAbstractButton>(w, 1)->click();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
}

TEST_F(Windows, ACancelledInputBrowseKeepsTheInputAndDestination) {
    Detect();
    std::unique_ptr<CIniSetDlg> dialog(CreateIniSetDlg());
    QWidget* w = dialog->Window();
    w->show();
    Control<QAbstractButton>(w, 1013)->click();
    const std::string input = folder_ + "/Nemba-N1_FirmVL.bin";
    Control<QLineEdit>(w, 1015)->setText(QString::fromStdString(input));
    emit Control<QLineEdit>(w, 1015)->editingFinished();
    ASSERT_EQ(Control<QLineEdit>(w, 1019)->text().toStdString(), "Nemba-N1_FirmVL.bin");
    bool closed = false;
    QTimer::singleShot(0, [&] {
        if (QWidget* box = QApplication::activeModalWidget(); box && box != w) {
            static_cast<QDialog*>(box)->reject();
            closed = true;
        }
    });
    Control<QAbstractButton>(w, 1016)->click();
    ASSERT_TRUE(closed);
    EXPECT_EQ(Control<QLineEdit>(w, 1015)->text().toStdString(), input);
    EXPECT_EQ(Control<QLineEdit>(w, 1019)->text().toStdString(), "Nemba-N1_FirmVL.bin");
    EXPECT_EQ(Control<QLineEdit>(w, 1025)->text().toStdString(), folder_);
}

TEST_F(Windows, ProgressWindowFollowsTheWorkerAndClosesWhenItEnds) {
    Detect();
    SetProgressTimerPeriod(5);
    Settings().workerFinished = false;
    std::thread worker;
    std::string warning, status;
    const bool shown = RunProgressWindow([&] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        plat::test::TakeWindowShot(w, "fwlogtool_progress");
        EXPECT_TRUE(Settings().progressWindowShown);
        EXPECT_EQ(Control<QLabel>(w, 1000)->text().toStdString(), "Collect log now ...");
        warning = Control<QLabel>(w, 1001)->styleSheet().toStdString();
        worker = std::thread([] {
            Settings().executionScannerName = "Nemba-N1";
            fwlogtool::Run().stepCounter = 0;
            ReportProgress();
            ReportProgress();
            Settings().workerFinished = true;
        });
    });
    worker.join();
    EXPECT_TRUE(shown);
    EXPECT_EQ(warning, "color: rgb(0, 0, 255);");
    EXPECT_FALSE(Settings().progressWindowShown);
}

TEST_F(Windows, InteractiveUserLevelStartCollectsBehindTheProgressWindow) {
    SetProgressTimerPeriod(5);
    std::ofstream(folder_ + "/fwlogtool.ini") << "[DEVELOPER]\nLEVEL=USER_MODE\n[SCANNER]\nNAME_000=Nemba\n";
    const int code = RunFwlogtool(folder_ + "/fwlogtool", {});
    EXPECT_EQ(code, 0);
    const auto boxes = Boxes();
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes.front().rfind("Nemba-N1 scanner is detected.", 0), 0u);
    EXPECT_EQ(boxes.back(), "The collection of the firmware logs was completed.");
    // The scanner's files ended in one cabinet beside the program.
    EXPECT_FALSE(fs::exists(folder_ + "/log"));
    const std::string cabinet = OnlyCabinetIn(folder_);
    ASSERT_FALSE(cabinet.empty());
    const std::string back = plat::test::MakeTempDir("back");
    ASSERT_EQ(ExtractTarArchive(cabinet, back, ""), 0);
    EXPECT_TRUE(fs::exists(back + "/Nemba-N1_FirmVL.bin"));
}

}  // namespace
}  // namespace fwlogtool
