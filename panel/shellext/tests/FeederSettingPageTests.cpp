// The Feeder Setting page of an image item's sheet, through the sheet host
// and the registered module: the duplex box follows the root item's WIA
// properties, Apply writes the selection's duplex bit (keeping the others)
// and the mini driver's option, and a new sheet reads them back.
#include "panel/shellext/ShellExt.h"
#include "panel/shellext/tests/ShellExtTestSupport.h"

#include "platform/base/Paths.h"
#include "platform/config/Registry.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/WindowScreenshot.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PropertySheet.h"
#include "platform/wia/WiaProperties.h"
#include "simscanner/SimScanner.h"

#include <QApplication>
#include <QCheckBox>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace shellext;
namespace wia = plat::wia;

// Opens the page twice on one simulated scanner and checks what lands in the registry between the
// two openings. The root item's registry key is the state shared by sheet and test: a test seeds
// it before Open, clicks the box found by Box, presses OK and reads the result through Property.
// SetUp clears that key last, so a test begins with no stored values for the device.
class FeederSettingPage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(shellext_test::StartUiOnSimScanner());
        ASSERT_NO_FATAL_FAILURE(shellext_test::RegisterDulvaPanel());
        plat::RegDeleteKey(plat::HKEY_LOCAL_MACHINE, wia::RootItemPropertyKey(kDevice).c_str());
    }
    static constexpr const char* kDevice = "SimScanner-0000";
    std::unique_ptr<plat::PropertySheet> Open() {
        auto sheet = std::make_unique<plat::PropertySheet>("Image Properties");
        // The 1 is not a page count: the later builds' tests expect it even from a sheet that gets
        // no pages.
        EXPECT_EQ(plat::OpenDeviceSheetExtensions(*sheet, CLSID_DeviceUiClass, kDevice, plat::WiaItemTypeImage), 1);
        EXPECT_EQ(sheet->PageCount(), 1);
        EXPECT_EQ(sheet->PageTemplate(0), 1028u);
        sheet->Show();
        sheet->SelectPage(0);
        return sheet;
    }
    static QCheckBox* Box(plat::PropertySheet& s) {
        QWidget* page = plat::WidgetOfWindow(s.PageWindow(0));
        return page ? page->findChild<QCheckBox*>("201") : nullptr;
    }
    static LONG Property(DWORD id) {
        // The -1 matches no value expected in these tests, so a failed read cannot pass for a
        // stored property.
        LONG v = -1;
        EXPECT_TRUE(wia::ReadRootItemProperty(kDevice, id, &v));
        return v;
    }
};

TEST_F(FeederSettingPage, DuplexIsWrittenToTheRootItemAndReadBack) {
    // The flatbed bit is there to be preserved. With the WIA values 1, 2 and 4, the select
    // property goes from 3 to 7 and back to 3.
    ASSERT_TRUE(wia::WriteRootItemProperty(kDevice, wia::WIA_DPS_DOCUMENT_HANDLING_SELECT, wia::FEEDER | wia::FLATBED));
    {
        // This block destroys the first sheet, so the second one has to take its state from the
        // registry.
        auto sheet = Open();
        QCheckBox* box = Box(*sheet);
        ASSERT_NE(box, nullptr);
        if (sheet->Window()) plat::test::SaveCheckedScreenshot(*sheet->Window(), "shellext-feeder-setting-page");
        EXPECT_TRUE(box->isEnabled());
        EXPECT_FALSE(box->isChecked());
        box->click();
        EXPECT_FALSE(sheet->ApplyEnabled());  // a toggle does not mark the page changed
        // OK writes the setting even though Apply stayed disabled.
        ASSERT_TRUE(sheet->PressButton(plat::PSBTN_OK));
    }
    EXPECT_EQ(Property(wia::WIA_DPS_DOCUMENT_HANDLING_SELECT), wia::FEEDER | wia::FLATBED | wia::DUPLEX);
    EXPECT_EQ(Property(wia::WIA_PRIVATE_DOCUMENT_HANDLING_OPTION), 1);
    auto again = Open();
    ASSERT_TRUE(Box(*again)->isChecked());
    Box(*again)->click();
    ASSERT_TRUE(again->PressButton(plat::PSBTN_OK));
    EXPECT_EQ(Property(wia::WIA_DPS_DOCUMENT_HANDLING_SELECT), wia::FEEDER | wia::FLATBED);
    EXPECT_EQ(Property(wia::WIA_PRIVATE_DOCUMENT_HANDLING_OPTION), 0);
}

TEST_F(FeederSettingPage, ADeviceWithoutDuplexWritesNothing) {
    // The capability must be stored before Open, because the page decides from it whether the box
    // is enabled.
    ASSERT_EQ(plat::RegWriteDword(plat::HKEY_LOCAL_MACHINE, wia::RootItemPropertyKey(kDevice),
                                  std::to_string(wia::WIA_DPS_DOCUMENT_HANDLING_CAPABILITIES), wia::FEED),
              static_cast<LONG>(plat::ERROR_SUCCESS));
    auto sheet = Open();
    QCheckBox* box = Box(*sheet);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isEnabled());
    ASSERT_TRUE(sheet->PressButton(plat::PSBTN_OK));
    EXPECT_EQ(Property(wia::WIA_DPS_DOCUMENT_HANDLING_SELECT), wia::FEEDER);  // the default, never written
    // Property reports FEEDER for an absent value too, so it cannot show whether a write took
    // place. This raw read returns its fallback of 99 only if nothing was stored.
    EXPECT_EQ(plat::RegReadDword(plat::HKEY_LOCAL_MACHINE, wia::RootItemPropertyKey(kDevice),
                                 std::to_string(wia::WIA_DPS_DOCUMENT_HANDLING_SELECT), 99),
              99u);
}

}  // namespace
