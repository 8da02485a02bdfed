// The "Device Info" page over the simulated scanner.
#include "panel/panelapp/DevInfoDlg.h"
#include "panel/panelapp/MainFrame.h"
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/tests/PanelTestSupport.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/WindowShot.h"
#include "simscanner/SimScanner.h"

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
