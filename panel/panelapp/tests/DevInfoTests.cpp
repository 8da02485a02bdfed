// The "Device Info" page over the simulated scanner.
#include "panel/panelapp/DevInfoDlg.h"
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/ModelNames.h"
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
    EXPECT_TRUE(Has(rows, "Sleep Mode=No")) << rows;  // no row of its own in the model table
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
}

TEST_F(DevInfoTest, ErrorCodeOfTheTamorGroupAndAPersonalScannerWithoutVpdGroups) {
    Current(model::Tamor, "VendorPage=120=8\n");
    CDevInfoDlg tamor;
    ASSERT_TRUE(tamor.CreatePage());
    EXPECT_TRUE(Has(tamor.RowText(), "Error Code=mr")) << tamor.RowText();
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
    EXPECT_TRUE(Has(page.RowText(), "Serial Number=ABCK123456")) << page.RowText();
    ASSERT_TRUE(page.ToolTipArmed());
    // This model keeps no flash image to read: no original number.
    EXPECT_EQ(page.ToolTipText(), "Original: 000000\nCurrent: ABCK123456");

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
    EXPECT_TRUE(Has(page.RowText(), "Error Code=mr")) << page.RowText();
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
