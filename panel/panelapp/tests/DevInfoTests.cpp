// The "Device Info" page over the simulated scanner.
#include "panel/panelapp/DevInfoDlg.h"
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/PanelApp.h"
#include "panel/panelapp/tests/PanelTestSupport.h"

#include "platform/base/Paths.h"
#include "platform/config/Registry.h"
#include "platform/testsupport/WindowShot.h"
#include "simscanner/SimScanner.h"

#include <QApplication>
#include <QMouseEvent>
#include <QToolTip>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

namespace {

class DevInfoTest : public PanelTest {
protected:
    void TearDown() override {
        frame.reset();
        PanelTest::TearDown();
    }
    void Current(const char* product, const std::string& extra = "") {
        frame.reset();
        rztwc_Close(0);
        Devices({product}, extra);
        frame = std::make_unique<CMainFrame>(false, false);
        ASSERT_EQ(frame->SelectFirstOpenable(), 1) << product;
    }
    static void SetDevice(uint32_t offset, int value) {
        ASSERT_EQ(SimScannerControl(0, ("eeprom " + std::to_string(offset) + " " + std::to_string(value)).c_str()), 0);
    }
    static bool Has(const std::string& rows, const std::string& row) { return rows.find(row + "\n") != std::string::npos; }
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(DevInfoTest, IdentityDatesAndSerialNumbers) {
    Current(model::Dulva, "Firmware=0D07\n");
    SetDevice(96, 26), SetDevice(97, 5), SetDevice(98, 0);  // day not registered
    const char* prefix = "ABCK";
    for (int i = 0; i < 4; ++i) SetDevice(384 + i, prefix[i]);
    const uint32_t serial = 1234567;
    SetDevice(100, serial >> 16), SetDevice(101, (serial >> 8) & 0xFF), SetDevice(102, serial & 0xFF);
    const std::string windows = plat::SystemWindowsFolder();
    ASSERT_TRUE(plat::CreateDirectories(windows + "/twain_32/kvrscan32/DUMP"));
    CDevInfoDlg page;
    ASSERT_TRUE(page.CreatePage());
    const std::string rows = page.RowText();
    EXPECT_TRUE(Has(rows, "Product Identification=SIMSCAN DX100   ")) << rows;  // as padded by the scanner
    EXPECT_TRUE(Has(rows, "Product Revision=0D07")) << rows;
    EXPECT_TRUE(Has(rows, "Initial Use=Not Registered")) << rows;
    EXPECT_TRUE(Has(rows, "Serial Number=ABCKC34567")) << rows;
    EXPECT_TRUE(Has(rows, "Miscellaneous=")) << rows;
    EXPECT_GT(page.List()->topLevelItemCount(), 0);
    // The service dump: the EEPROM image at 260, its length at 20.
    const std::string dump =
        plat::test::ReadFile(windows + "/twain_32/kvrscan32/DUMP/EEP" + std::string(model::Dulva) + ".bin");
    ASSERT_EQ(dump.size(), 2312u);
    EXPECT_EQ(static_cast<uint8_t>(dump[20]) | static_cast<uint8_t>(dump[21]) << 8, 512);
    EXPECT_EQ(dump.substr(260 + 384, 4), "ABCK");

    // Serial forms: a low number in six digits, 3000000 and above in seven.
    const struct {
        uint32_t number;
        const char* shown;
    } cases[] = {{345678, "ABCK345678"}, {3000000, "ABCK3000000"}, {0, "Not Defined"}};
    for (const auto& c : cases) {
        SetDevice(100, c.number >> 16), SetDevice(101, (c.number >> 8) & 0xFF), SetDevice(102, c.number & 0xFF);
        CDevInfoDlg again;
        ASSERT_TRUE(again.CreatePage());
        EXPECT_TRUE(Has(again.RowText(), std::string("Serial Number=") + c.shown)) << again.RowText();
    }
    // A prefix character that is no printable one shows as "$".
    SetDevice(384, 7), SetDevice(100, 0), SetDevice(101, 1), SetDevice(102, 2);
    CDevInfoDlg odd;
    ASSERT_TRUE(odd.CreatePage());
    EXPECT_TRUE(Has(odd.RowText(), "Serial Number=$BCK000258")) << odd.RowText();
}

TEST_F(DevInfoTest, ErrorCodeOfTheTamorGroupAndAPersonalScannerWithoutVpdGroups) {
    Current(model::Tamor, "VendorPage=120=8\n");
    CDevInfoDlg tamor;
    ASSERT_TRUE(tamor.CreatePage());
    EXPECT_TRUE(Has(tamor.RowText(), "Error Code=MF")) << tamor.RowText();
    Current(model::Tamor);
    CDevInfoDlg noList;
    ASSERT_TRUE(noList.CreatePage());
    EXPECT_EQ(noList.RowText().find("Error Code"), std::string::npos);

    Current(model::PersonalC);
    CDevInfoDlg personal;
    ASSERT_TRUE(personal.CreatePage());
    EXPECT_EQ(personal.RowText().find("Scanning Area"), std::string::npos);
    EXPECT_TRUE(Has(personal.RowText(), "Currently connected interface=USB 1.1")) << personal.RowText();
}

// SEND DIAGNOSTIC commands this process sent since the log was last cleared.
uint32_t DiagnosticsSent() {
    std::vector<SimScannerLoggedCommand> log(4096);
    uint32_t count = 0;
    EXPECT_EQ(SimScannerGetCommandLog(0, log.data(), uint32_t(log.size()), &count, 1), 0);
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) n += log[i].cdb[0] == 0x1D;
    return n;
}

TEST_F(DevInfoTest, SerialNumberToolTipShowsOriginalAndCurrentWithAltAndCtrl) {
    Current(model::Tamor);
    const uint32_t serial = 123456;
    SetDevice(100, serial >> 16), SetDevice(101, (serial >> 8) & 0xFF), SetDevice(102, serial & 0xFF);
    const char prefix[4] = {'A', 'B', 'C', 'K'};
    for (int i = 0; i < 4; ++i) SetDevice(384 + i, prefix[i]);
    CDevInfoDlg page;
    ASSERT_TRUE(page.CreatePage());
    // The flash ROM keeps the factory serial, which the EEPROM's no longer is.
    EXPECT_TRUE(Has(page.RowText(), "Serial Number=KVRAC34567 *")) << page.RowText();
    ASSERT_TRUE(page.ToolTipArmed());
    EXPECT_EQ(page.ToolTipText(), "Original: KVRAC34567\nCurrent: ABCK123456");

    page.resize(420, 480);
    page.show();
    QApplication::processEvents();
    QTreeWidget* list = page.List();
    // Open the first group with a click on its heading.
    const QPoint heading = list->visualItemRect(list->topLevelItem(0)).center();
    QMouseEvent press(QEvent::MouseButtonPress, heading, list->viewport()->mapToGlobal(heading), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    QApplication::processEvents();
    QTreeWidgetItem* row = nullptr;
    for (int i = 0; i < list->topLevelItemCount() && !row; ++i)
        if (list->topLevelItem(i)->text(0) == "Serial Number") row = list->topLevelItem(i);
    ASSERT_NE(row, nullptr);
    const QPoint at = list->visualItemRect(row).center();
    auto move = [&](QPoint where, Qt::KeyboardModifiers held) {
        QMouseEvent e(QEvent::MouseMove, where, list->viewport()->mapToGlobal(where), Qt::NoButton, Qt::NoButton, held);
        QApplication::sendEvent(list->viewport(), &e);
    };
    move(at, Qt::AltModifier | Qt::ControlModifier);
    EXPECT_TRUE(page.ToolTipShown());
    EXPECT_EQ(QToolTip::text().toStdString(), page.ToolTipText());
    move(at, Qt::ControlModifier);  // Alt released
    EXPECT_FALSE(page.ToolTipShown());
    move(at, Qt::AltModifier | Qt::ControlModifier);
    EXPECT_TRUE(page.ToolTipShown());
    move(list->visualItemRect(list->topLevelItem(0)).center(), Qt::AltModifier | Qt::ControlModifier);
    EXPECT_FALSE(page.ToolTipShown());  // over another row
    page.hide();

    // A model whose flash ROM keeps no serial has no tool tip.
    Current(model::Dulva);
    CDevInfoDlg plain;
    ASSERT_TRUE(plain.CreatePage());
    EXPECT_FALSE(plain.ToolTipArmed());
}

// The original serial number read from the scanner's flash ROM, against
// the current one of its EEPROM (prefix ABCK at 384-387, number at 100-102).
TEST_F(DevInfoTest, SerialNumberAgainstTheFlashRomOriginal) {
    const struct {
        const char* flash;  // devices.ini lines of the flash ROM's identity
        uint32_t current;
        const char* row;
        const char* tip;
    } cases[] = {
        // Unchanged since the factory: the current text.
        {"FlashSerial=123456\nFlashSerialPrefix=ABCK\n", 123456, "ABCK123456",
         "Original: ABCK123456\nCurrent: ABCK123456"},
        // An erased original: the current text, the original in hexadecimal.
        {"FlashSerial=0xFFFFFF\nFlashSerialPrefix=-\n", 123456, "ABCK123456", "Original: FFFFFF\nCurrent: ABCK123456"},
        // The same number, with a prefix only in the EEPROM: marked.
        {"FlashSerial=2345678\nFlashSerialPrefix=-\n", 2345678, "2345678 *",
         "Original: 2345678\nCurrent: ABCKP45678"},
        // No current number: the original with its mark.
        {"FlashSerial=654321\nFlashSerialPrefix=XYZQ\n", 0, "XYZQ654321 *", "Original: XYZQ654321\nCurrent: 000000"},
    };
    for (const auto& c : cases) {
        Current(model::Fendor, c.flash);
        SetDevice(100, c.current >> 16), SetDevice(101, (c.current >> 8) & 0xFF), SetDevice(102, c.current & 0xFF);
        for (int i = 0; i < 4; ++i) SetDevice(384 + i, "ABCK"[i]);
        if (c.current == 0) SetDevice(384, 0);  // no current prefix either
        CDevInfoDlg page;
        ASSERT_TRUE(page.CreatePage()) << c.flash;
        EXPECT_TRUE(Has(page.RowText(), std::string("Serial Number=") + c.row)) << c.flash << page.RowText();
        EXPECT_EQ(page.ToolTipText(), c.tip) << c.flash;
    }
}

// The rows the device-info model table decides: paper size, interface kind,
// the miscellaneous functions and, for a few models, window and resolutions.
TEST_F(DevInfoTest, ModelTableRows) {
    const struct {
        const char* product;
        std::string extra;
        std::vector<std::string> rows;  // rows that must be shown
        std::vector<std::string> absent;  // labels that must not be
    } cases[] = {
        {model::Tamor, "", {"Max Paper Size=A4/Legal Size", "Interface=USB", "Sleep Mode=Yes", "Long Paper Scanning=Yes",
                            "White/Black Back Ground Switch-able=No", "Calibration=No"}, {}},
        {model::Dulva, "", {"Interface=SCSI/USB", "Skew Detection=Yes"}, {}},
        // Interface kind 2 outside the SCSI/USB models; memory in KB.
        {model::LegacyMain1, "", {"Interface=SCSI-I/SCSI-II", "Buffering Capability=65536 KB"}, {}},
        // Window and resolutions from the table; a flatbed the vendor page does not report.
        {model::LegacySeries2, "VendorPage=32=0x80\n",
         {"Basic X Resolution=300 dpi", "Maximum Y Resolution=600 dpi", "Minimum X Resolution=75 dpi",
          "Window Width=3508 pixel", "Window Length=4961 pixel", "Max Paper Size=A3/Double Letter Size",
          "Interface=SCSI", "Flatbed=Yes"}, {}},
        {model::Dulva, "VendorPage=32=0x80\n", {"Flatbed=No"}, {}},
        // Kemlo's window in units of 2 pixels at vendor bytes 85-88.
        {model::Kemlo, "VendorPage=85=0x01 86=0x10 87=0x02 88=0x20\n",
         {"Window Width=544 pixel", "Window Length=1088 pixel", "Max Paper Size=A6"}, {}},
        // A product not in the table: no table rows, every function No.
        {"SIMSCAN TV100mai", "", {"Sleep Mode=No", "Multifeed Detection=No", "On Board IPC=Yes (IPC4/IPC4d)"},
         {"Max Paper Size", "Interface="}},
        {"SIMSCAN DX100mai", "VendorPage=89=0x20\n", {"On Board IPC=Yes (IPC3/IPC3d)"}, {}},
        {"SIMSCAN DX100mai", "", {"On Board IPC=Yes (IPC2/IPC2d)"}, {}},
        // The blank padding after the option letters ends the look-up.
        {"SIMSCAN DX100i", "", {"On Board IPC=No"}, {}},
    };
    for (const auto& c : cases) {
        Current(c.product, c.extra);
        CDevInfoDlg page;
        ASSERT_TRUE(page.CreatePage()) << c.product;
        const std::string rows = page.RowText();
        for (const std::string& r : c.rows) EXPECT_TRUE(Has(rows, r)) << c.product << ": " << r << "\n" << rows;
        for (const std::string& a : c.absent) EXPECT_EQ(rows.find(a), std::string::npos) << c.product << ": " << a;
    }
}

// A failed read: the error box (right-to-left for such a language), an
// empty page and the device-error flag.
TEST_F(DevInfoTest, AFailedReadShowsTheErrorRightToLeft) {
    CpanelappApp app;
    app.m_rightToLeft = 1;
    Current(model::Tamor);
    ASSERT_EQ(SimScannerControl(0, "disconnect"), 0);
    CDevInfoDlg page;
    EXPECT_FALSE(page.CreatePage());
    EXPECT_TRUE(page.RowText().empty());
    const auto shown = plat::ShownMessageBoxes();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, "Can not get the EEPROM data. \nCheck the connection of the scanner and retry again.");
    EXPECT_EQ(shown.back().type & (plat::MB_RTLREADING | plat::MB_RIGHT | plat::MB_ICONERROR),
              plat::MB_RTLREADING | plat::MB_RIGHT | plat::MB_ICONERROR);
    ASSERT_EQ(SimScannerControl(0, "reconnect"), 0);
}

TEST_F(DevInfoTest, APaintReadsTheErrorCodeAgain) {
    // How many diagnostics a fill sends; its last two read the error list.
    Current(model::Tamor, "VendorPage=120=8\n");
    DiagnosticsSent();
    {
        CDevInfoDlg first;
        ASSERT_TRUE(first.CreatePage());
    }
    const uint32_t sent = DiagnosticsSent();
    ASSERT_GE(sent, 2u);
    // The scanner drops off at the error-list length query: no code shown.
    ASSERT_EQ(SimScannerControl(0, ("diagdisconnect " + std::to_string(sent - 1)).c_str()), 0);
    CDevInfoDlg page;
    ASSERT_TRUE(page.CreatePage());
    EXPECT_EQ(page.RowText().find("Error Code"), std::string::npos) << page.RowText();
    ASSERT_EQ(SimScannerControl(0, "reconnect"), 0);
    page.resize(420, 480);
    page.show();
    QApplication::processEvents();  // the first paint of the shown page
    EXPECT_TRUE(Has(page.RowText(), "Error Code=MF")) << page.RowText();
    page.repaint();  // the same code again: one row
    const std::string rows = page.RowText();
    EXPECT_EQ(rows.find("Error Code"), rows.rfind("Error Code"));
    page.hide();
}

TEST_F(DevInfoTest, RfidAndWiaDriverRows) {
    Current(model::PirnoA);
    {
        CDevInfoDlg page;
        ASSERT_TRUE(page.CreatePage());
        EXPECT_TRUE(Has(page.RowText(), "RFID Driver Ver.=Not Installed")) << page.RowText();
        EXPECT_TRUE(Has(page.RowText(), "RFID Firmware Ver.=Not Installed"));
    }
    const char* key = "SOFTWARE\\Korvane\\Korvane Scanner RFID\\Parameters";
    plat::RegWriteString(plat::HKEY_LOCAL_MACHINE, key, "DriverVersion", "2.1.0");
    {
        CDevInfoDlg page;  // one value alone is not enough
        ASSERT_TRUE(page.CreatePage());
        EXPECT_TRUE(Has(page.RowText(), "RFID Driver Ver.=Not Installed")) << page.RowText();
    }
    plat::RegWriteString(plat::HKEY_LOCAL_MACHINE, key, "FirmwareVersion", "0A12");
    {
        CDevInfoDlg page;
        ASSERT_TRUE(page.CreatePage());
        EXPECT_TRUE(Has(page.RowText(), "RFID Driver Ver.=2.1.0")) << page.RowText();
        EXPECT_TRUE(Has(page.RowText(), "RFID Firmware Ver.=0A12"));
    }
    Current(model::Zimra);  // the Zimra model itself has no RFID rows
    {
        CDevInfoDlg page;
        ASSERT_TRUE(page.CreatePage());
        EXPECT_EQ(page.RowText().find("RFID"), std::string::npos);
    }

    // The WIA driver's row of the personal scanners: its version file lies
    // in the Windows folder (the installation's), which holds none here.
    Current(model::PersonalC);
    CDevInfoDlg personal;
    ASSERT_TRUE(personal.CreatePage());
    EXPECT_TRUE(Has(personal.RowText(), "Brevik WIA Driver version=Not Installed")) << personal.RowText();
    Current(model::Tamor);
    CDevInfoDlg tamor;
    ASSERT_TRUE(tamor.CreatePage());
    EXPECT_EQ(tamor.RowText().find("WIA"), std::string::npos);
}

TEST_F(DevInfoTest, ScreenshotOfTheDeviceInfoPage) {
    Current(model::Trivo);
    CDevInfoDlg page;
    ASSERT_TRUE(page.CreatePage());
    page.resize(420, 480);
    page.show();
    plat::test::TakeWindowShot(&page, "panelapp_device_info");
    page.hide();
}

}  // namespace
