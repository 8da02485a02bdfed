// The pack analyzer window, offscreen: a pack dropped on it is shown on its
// pages, the error-log page cycles its views, the texts are saved into one
// file, wrong drops are refused, and the extraction folders go away.
#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/OutputFiles.h"
#include "tools/fwlogtool/Packing.h"
#include "tools/fwlogtool/RunSettings.h"
#include "tools/fwlogtool/analysis/AnalyzeCab.h"
#include "tools/fwlogtool/render/Renderers.h"

#include "platform/base/Paths.h"
#include "platform/base/Time.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowShot.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Widgets.h"

#include <QComboBox>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fwlogtool {
namespace {

namespace fs = std::filesystem;

// Builds an object file as ConvertObject reads it: the header with the model name, then the data.
std::string Object(const char* model, const std::vector<std::uint8_t>& data) {
    std::uint8_t header[kObjectHeaderSize];
    MakeObjectHeader(model, header);
    return std::string(reinterpret_cast<const char*>(header), sizeof header) + std::string(data.begin(), data.end());
}

class AnalyzerWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to be set before the widget thread is prepared, because Qt chooses its platform when
        // the application object is created. A screenshot run keeps the platform it was given.
        if (!std::getenv("KORVANE_SCREENSHOT_DIR")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ASSERT_TRUE(plat::PrepareWidgetThread());
        // Boxes are recorded instead of waiting for a click; the list is cleared so that a test
        // counts only its own.
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        // The settings are global, and one test turns analyzerStart on. Without the reset it would
        // carry over to tests that expect the plain mode.
        ResetSettings();
        SetJapaneseMessages(false);
        root_ = plat::test::MakeTempDir("analyzer");
    }
    // A pack of a Tamor scanner: EEPROM with error counters, an error log of
    // two entries, a lifetime log and the hardware status.
    std::string Pack(const std::string& name, bool withErrorLog = true) {
        // The content folder has its own suffix because the pack is extracted into root_/name, and
        // the tests check that folder's existence.
        const std::string content = root_ + "/" + name + "-content";
        fs::create_directories(content);
        // The error log is a 2-byte count followed by two entries of 16 bytes.
        std::vector<std::uint8_t> eeprom(512, 0), life(256, 0), status(32, 0), log(2 + 32, 0);
        eeprom[0x1F0] = 2;
        // The 9 in byte 7 is the value the lifetime page is expected to show as "Cover open
        // count".
        life[3] = 1, life[7] = 9;
        log[1] = 2;
        // The entries start at bytes 2 and 18. Their byte 7, at 9 and 25, holds the error code:
        // 0x11 for the first and 0x40 for the second. Different codes give the totals view two
        // rows.
        for (int n = 0; n < 2; ++n) log[2 + 16 * n] = 26, log[2 + 16 * n + 6] = 1, log[2 + 16 * n + 7] = n ? 0x40 : 0x11;
        plat::test::WriteFile(content + "/Tamor_EEPROM.bin", Object("Tamor", eeprom));
        plat::test::WriteFile(content + "/Tamor_LIFETIME.bin", Object("Tamor", life));
        plat::test::WriteFile(content + "/Tamor_GetHWStatus.bin", Object("Tamor", status));
        if (withErrorLog) plat::test::WriteFile(content + "/Tamor_ERRORLOG.bin", Object("Tamor", log));
        const std::string cab = root_ + "/" + name + ".CAB";
        EXPECT_EQ(CreateCabinet(content, cab), 0);
        return cab;
    }
    // sendEvent delivers both events before it returns, so a test can check the window right after
    // the call.
    void Drop(QWidget* w, const std::vector<std::string>& files) {
        auto* mime = new QMimeData;
        QList<QUrl> urls;
        for (const std::string& f : files) urls << QUrl::fromLocalFile(QString::fromStdString(f));
        mime->setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &drop);
        // The events do not own the mime data, so it is freed here, after both have been handled.
        delete mime;
    }
    template <typename T>
    T* In(QWidget* parent, const char* id) {
        // Ids repeat between pages, "1015" being on several of them, so a control of a page is
        // looked up from the page's widget and not from the window. The result is null when
        // nothing matches.
        return parent->findChild<T*>(id);
    }
    std::string root_;
};

TEST_F(AnalyzerWindow, ADroppedPackIsShownOnItsPages) {
    std::unique_ptr<CAnalyzeCabDlg> dlg(CreateAnalyzeCabDlg());
    ASSERT_TRUE(dlg);
    QWidget* w = dlg->Window();
    w->show();
    auto* tabs = In<QTabWidget>(w, "1004");
    // The plain mode has four pages; the OSC test below expects three.
    EXPECT_EQ(tabs->count(), 4);
    // Until a pack is loaded, the pages and the save button stay disabled.
    EXPECT_FALSE(tabs->isEnabled());
    EXPECT_FALSE(In<QPushButton>(w, "1")->isEnabled());
    EXPECT_FALSE(In<QPushButton>(w, "1005")->isEnabled());  // not OSC user mode
    EXPECT_EQ(In<QLabel>(w, "1001")->text().toStdString(), "Please specify the log file(CAB/tgz) to display.");

    const std::string first = Pack("first");
    Drop(w, {first});
    EXPECT_EQ(In<QLineEdit>(w, "1002")->text().toStdString(), first);
    EXPECT_TRUE(tabs->isEnabled());
    EXPECT_TRUE(In<QPushButton>(w, "1")->isEnabled());
    QWidget* lifetime = In<QWidget>(w, "134");
    EXPECT_NE(In<QPlainTextEdit>(lifetime, "1015")->toPlainText().toStdString().find("         9\t; Cover open count"), std::string::npos);
    QWidget* status = In<QWidget>(w, "135");
    EXPECT_NE(In<QPlainTextEdit>(status, "1015")->toPlainText().toStdString().find("Get Harsware Status Data"), std::string::npos);
    // The error-log page: the entries, then the totals, the counters and back.
    QWidget* errors = In<QWidget>(w, "133");
    auto* list = In<QTreeWidget>(errors, "1009");
    EXPECT_EQ(In<QLabel>(errors, "1007")->text().toStdString(), "All Log Count =     2");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // Column 3 holds the code and column 4 its text; row 1 is the second entry written by Pack.
    EXPECT_EQ(list->topLevelItem(1)->text(3).toStdString(), "0x40");
    EXPECT_EQ(list->topLevelItem(1)->text(4).toStdString(), "ADF Cover open");
    EXPECT_TRUE(In<QComboBox>(errors, "1010")->isEnabled());
    auto* change = In<QPushButton>(errors, "1");
    change->click();
    EXPECT_EQ(list->topLevelItemCount(), 2);  // codes 0x11 and 0x40
    // The filter applies to the entries only, so it is disabled in the totals view.
    EXPECT_FALSE(In<QComboBox>(errors, "1010")->isEnabled());
    change->click();
    // One row is expected from the EEPROM that Pack fills with a single non-zero byte.
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(4).toStdString(), "Flash Error outbreak number of times");
    change->click();
    // The third click closes the circle: the label names the entry view again, and the filter can
    // be used below.
    EXPECT_EQ(In<QLabel>(errors, "1011")->text().toStdString(), "Error log(Flash) -> Error Outbreak times(flash)");
    // The filter: hard errors only.
    In<QComboBox>(errors, "1010")->activated(1);
    // Of the two entries only 0x11 passes. The signal is emitted by hand above because
    // setCurrentIndex does not emit activated.
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(3).toStdString(), "0x11");
    tabs->setCurrentIndex(1);
    plat::test::TakeWindowShot(w, "fwlogtool_analyzer");

    // The texts into one file, after the save dialog.
    const std::string saved = root_ + "/saved.txt";
    // Queued before the click, because the click does not return until the dialog closes. The
    // timer fires in the dialog's own event loop and answers it from there.
    QTimer::singleShot(0, [&] {
        auto* chooser = w->findChild<QFileDialog*>("fileDialog");
        ASSERT_NE(chooser, nullptr);
        chooser->selectFile(QString::fromStdString(saved));
        // accept is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(chooser, "accept");
    });
    In<QPushButton>(w, "1")->click();
    // The file has to hold texts from three different pages: error log, lifetime log and hardware
    // status.
    const std::string text = plat::test::ReadFile(saved);
    EXPECT_NE(text.find("All Log Count =     2"), std::string::npos);
    EXPECT_NE(text.find("Cover open count"), std::string::npos);
    EXPECT_NE(text.find("Get Harsware Status Data"), std::string::npos);

    // A second pack removes the first one's extraction folder; End the second's.
    EXPECT_TRUE(fs::exists(root_ + "/first"));
    // Packed without the error-log object, which makes the page start on another view.
    const std::string second = Pack("second", false);
    Drop(w, {second});
    EXPECT_FALSE(fs::exists(root_ + "/first"));
    // Without an error log the page opens on the EEPROM counters.
    EXPECT_EQ(In<QLabel>(errors, "1007")->text().toStdString(), "Error Outbreak times(Flash)");
    EXPECT_EQ(list->topLevelItemCount(), 1);
    // Button "2" ends the dialog, which has to remove the current pack's folder as well.
    In<QPushButton>(w, "2")->click();
    EXPECT_FALSE(fs::exists(root_ + "/second"));
}

TEST_F(AnalyzerWindow, WrongDropsAreRefused) {
    std::unique_ptr<CAnalyzeCabDlg> dlg(CreateAnalyzeCabDlg());
    QWidget* w = dlg->Window();
    // None of these files exists: the first drop is refused for its count and the second for the
    // ending ".Cab", whose case differs from ".CAB".
    Drop(w, {root_ + "/a.CAB", root_ + "/b.CAB"});
    Drop(w, {root_ + "/mixed.Cab"});
    const auto boxes = plat::ShownMessageBoxes();
    // The boxes are kept in the order shown, so index 0 belongs to the two-file drop.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "The number of File of possible drag & drop is only one.");
    EXPECT_EQ(boxes[1].text, "The input file name is not Cabinet or tar+ZGIP.");
    EXPECT_EQ(boxes[1].caption, "Parameter input error");
    EXPECT_FALSE(In<QTabWidget>(w, "1004")->isEnabled());
    // A pack that cannot be extracted: the pages say so.
    plat::test::WriteFile(root_ + "/broken.tar.gz", "no archive");
    plat::ClearShownMessageBoxes();
    dlg->AnalysePack(root_ + "/broken.CAB");
    // With no text to show, the lifetime page and the error-log page each give their own not-found
    // message.
    EXPECT_EQ(In<QPlainTextEdit>(In<QWidget>(w, "134"), "1015")->toPlainText().toStdString(), "Log not found.");
    EXPECT_EQ(In<QLabel>(In<QWidget>(w, "133"), "1007")->text().toStdString(), "Error log(Flash) not found.");
}

// OSC user mode: "Collection execution" collects the simulated scanner and
// shows the newest pack of today.
TEST_F(AnalyzerWindow, CollectionExecutionShowsTheNewPack) {
    // Describes one simulated scanner. Its name has to agree with NAME_000 in the program's ini
    // below and with the start of the expected pack name.
    const std::string ini = "[Devices]\nCount=1\n[Device0]\nVendor=Korvane\nDeviceName=KH Ostiv\nProduct=KH Ostiv\n"
                            "Firmware=0D07\nRevision=0200\nInternalName=Sim-0\nFolder=osc\nEepromImage=E\n";
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"), ini));
    RunSettings& s = Settings();
    s.programFolder = root_;
    s.iniPath = root_ + "/fwlogtool.ini";
    plat::test::WriteFile(s.iniPath, "[SCANNER]\nNAME_000=KH Ostiv\n");
    s.outputLogPath = root_ + "/ScannerLog.log";
    s.resultFilePath = root_ + "/Result.log";
    // Together with the developer flag left off by the reset, this makes OscUserMode true.
    s.analyzerStart = true;  // OSC=1, no developer level
    s.interactive = true;
    plat::GetLocalTime(&s.startTime);
    std::unique_ptr<CAnalyzeCabDlg> dlg(CreateAnalyzeCabDlg());
    QWidget* w = dlg->Window();
    w->show();
    EXPECT_EQ(In<QTabWidget>(w, "1004")->count(), 3);
    auto* collect = In<QPushButton>(w, "1005");
    // The collection button is enabled here, while the first test expects it disabled outside OSC
    // user mode.
    ASSERT_TRUE(collect->isEnabled());
    collect->click();
    const std::string pack = In<QLineEdit>(w, "1002")->text().toStdString();
    // rfind from position 0 tests the beginning only: the pack has to lie in the program folder
    // and start with the scanner's name.
    EXPECT_EQ(pack.rfind(root_ + "/KH Ostiv_", 0), 0u) << pack;
    EXPECT_EQ(pack.substr(pack.size() - 4), ".CAB");
    EXPECT_TRUE(In<QTabWidget>(w, "1004")->isEnabled());
    // Page "132" shows the text that BuildSummaryText puts together, including the execution lines
    // from the collector's log.
    const std::string summary = In<QPlainTextEdit>(In<QWidget>(w, "132"), "1015")->toPlainText().toStdString();
    EXPECT_NE(summary.find("Execution scanner name = KH Ostiv"), std::string::npos) << summary;
    // The EEPROM's counters in OSC form: no address tags.
    EXPECT_NE(summary.find("    8030:  Total Page Counter"), std::string::npos) << summary;
    In<QPushButton>(w, "2")->click();
    // Cutting the four characters of ".CAB" gives the extraction folder, which has to be gone once
    // the dialog ends.
    EXPECT_FALSE(fs::exists(pack.substr(0, pack.size() - 4)));
}

}  // namespace
}  // namespace fwlogtool
