// The reduced builds through the sheet host and their registered modules:
// an image item's sheet gets the Feeder Setting page alone, a root item's
// no page; the WIA 2.0 build works on the root's "Feeder" child (its
// selection's duplex and front-only bits and the option 512), the WIA 1.0
// build on the root item as the master does.
#include "panel/shellext/DeviceInfoPage.h"
#include "panel/shellext/FeederSettingPage.h"
#include "panel/shellext/ShellExt.h"
#include "panel/shellext/builds/BuildProfile.h"
#include "panel/shellext/tests/ShellExtTestSupport.h"

#include "platform/config/Registry.h"
#include "platform/module/Module.h"
#include "platform/testsupport/WindowScreenshot.h"
#include "platform/ui/PropertySheet.h"
#include "platform/wia/WiaProperties.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace shellext;
namespace wia = plat::wia;

constexpr const char* kDevice = "SimScanner-0000";

class ReducedBuilds : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(shellext_test::StartUiOnSimScanner());
        for (const char* child : {"Flatbed", "Feeder", "Feeder2"})
            plat::RegDeleteKey(plat::HKEY_LOCAL_MACHINE, wia::ChildItemPropertyKey(kDevice, child).c_str());
        plat::RegDeleteKey(plat::HKEY_LOCAL_MACHINE, wia::RootItemPropertyKey(kDevice).c_str());
    }
    static void Register(const char* path) {
        plat::HMODULE module = plat::LoadLibraryA(path);
        ASSERT_NE(module, nullptr) << path;
        auto reg = reinterpret_cast<HRESULT (*)()>(plat::GetProcAddress(module, "DllRegisterServer"));
        ASSERT_NE(reg, nullptr);
        ASSERT_EQ(reg(), plat::S_OK);
    }
    static std::unique_ptr<plat::PropertySheet> Open(const char* build, LONG itemType, int pages) {
        auto sheet = std::make_unique<plat::PropertySheet>("Image Properties");
        EXPECT_EQ(plat::OpenDeviceSheetExtensions(*sheet, shellext_test::FindBuild(build)->deviceUiClass, kDevice, itemType), 1);
        EXPECT_EQ(sheet->PageCount(), pages);
        if (pages) {
            EXPECT_EQ(sheet->PageTemplate(0), 1028u);
            sheet->Show();
            sheet->SelectPage(0);
        }
        return sheet;
    }
    static QCheckBox* Box(plat::PropertySheet& s) {
        QWidget* page = plat::WidgetOfWindow(s.PageWindow(0));
        return page ? page->findChild<QCheckBox*>("201") : nullptr;
    }
    static LONG Child(const char* child, DWORD id) {
        LONG v = -1;
        EXPECT_TRUE(wia::ReadChildItemProperty(kDevice, child, id, &v));
        return v;
    }
    static LONG Root(DWORD id) {
        LONG v = -1;
        EXPECT_TRUE(wia::ReadRootItemProperty(kDevice, id, &v));
        return v;
    }
};

TEST_F(ReducedBuilds, VadricSwitchesDuplexOnTheFeederChild) {
    ASSERT_NO_FATAL_FAILURE(Register(KORVANE_VADRICPANEL_PATH));
    char version[64] = {};
    GetFileVersionString(KORVANE_VADRICPANEL_PATH, version);
    EXPECT_STREQ(version, "2.8.004.2");
    Open("vadricpanel", plat::WiaItemTypeRoot, 0);  // no device pages
    ASSERT_TRUE(wia::WriteChildItemProperty(kDevice, "Feeder", wia::WIA_DPS_DOCUMENT_HANDLING_SELECT, 0x021));
    {
        auto sheet = Open("vadricpanel", plat::WiaItemTypeImage, 1);
        QCheckBox* box = Box(*sheet);
        ASSERT_NE(box, nullptr);
        if (sheet->Window()) plat::test::SaveCheckedScreenshot(*sheet->Window(), "shellext-vadric-feeder-setting");
        EXPECT_TRUE(box->isEnabled());
        EXPECT_FALSE(box->isChecked());
        box->click();
        ASSERT_TRUE(sheet->PressButton(plat::PSBTN_OK));
    }
    EXPECT_EQ(Child("Feeder", wia::WIA_DPS_DOCUMENT_HANDLING_SELECT), 0x005);
    EXPECT_EQ(Child("Feeder", wia::WIA_PRIVATE_DOCUMENT_HANDLING_OPTION), 512);
    EXPECT_EQ(Child("Flatbed", wia::WIA_DPS_DOCUMENT_HANDLING_SELECT), 0x021);  // untouched
    EXPECT_EQ(Root(wia::WIA_DPS_DOCUMENT_HANDLING_SELECT), wia::FEEDER);
    auto again = Open("vadricpanel", plat::WiaItemTypeImage, 1);
    ASSERT_TRUE(Box(*again)->isChecked());
    Box(*again)->click();
    ASSERT_TRUE(again->PressButton(plat::PSBTN_OK));
    EXPECT_EQ(Child("Feeder", wia::WIA_DPS_DOCUMENT_HANDLING_SELECT), 0x021);
    EXPECT_EQ(Child("Feeder", wia::WIA_PRIVATE_DOCUMENT_HANDLING_OPTION), 512);
}

// A child named "Feeder" and more does not match: the page works on the
// first child.
TEST_F(ReducedBuilds, VadricWithoutAFeederChildUsesTheFirstChild) {
    ASSERT_NO_FATAL_FAILURE(Register(KORVANE_VADRICPANEL_PATH));
    ASSERT_EQ(plat::RegWriteString(plat::HKEY_LOCAL_MACHINE, wia::RootItemPropertyKey(kDevice), "ChildItems",
                                   "Flatbed;Feeder2"),
              static_cast<LONG>(plat::ERROR_SUCCESS));
    auto sheet = Open("vadricpanel", plat::WiaItemTypeImage, 1);
    Box(*sheet)->click();
    ASSERT_TRUE(sheet->PressButton(plat::PSBTN_OK));
    EXPECT_EQ(Child("Flatbed", wia::WIA_DPS_DOCUMENT_HANDLING_SELECT), 0x005);
    EXPECT_EQ(Child("Feeder2", wia::WIA_DPS_DOCUMENT_HANDLING_SELECT), 0x021);
}

// A root without children: the page's reads and writes fail, the box stays
// clear and Apply changes no item.
TEST_F(ReducedBuilds, VadricWithoutChildrenLeavesTheBoxClear) {
    ASSERT_NO_FATAL_FAILURE(Register(KORVANE_VADRICPANEL_PATH));
    ASSERT_EQ(plat::RegWriteString(plat::HKEY_LOCAL_MACHINE, wia::RootItemPropertyKey(kDevice), "ChildItems", ";"),
              static_cast<LONG>(plat::ERROR_SUCCESS));
    ASSERT_TRUE(wia::WriteChildItemProperty(kDevice, "Feeder", wia::WIA_DPS_DOCUMENT_HANDLING_SELECT, 0x005));
    const LONG root = Root(wia::WIA_DPS_DOCUMENT_HANDLING_SELECT);
    auto sheet = Open("vadricpanel", plat::WiaItemTypeImage, 1);
    ASSERT_NE(Box(*sheet), nullptr);
    EXPECT_FALSE(Box(*sheet)->isChecked());
    ASSERT_TRUE(sheet->PressButton(plat::PSBTN_OK));
    EXPECT_EQ(Child("Feeder", wia::WIA_DPS_DOCUMENT_HANDLING_SELECT), 0x005);
    EXPECT_EQ(Root(wia::WIA_DPS_DOCUMENT_HANDLING_SELECT), root);
}

// The WIA 1.0 build: the master's page on the root item, and no device
// pages for the root item.
TEST_F(ReducedBuilds, GaletUsesTheRootItemAndAddsNoDevicePage) {
    ASSERT_NO_FATAL_FAILURE(Register(KORVANE_GALETPANEL_PATH));
    Open("galetpanel", plat::WiaItemTypeRoot, 0);
    auto sheet = Open("galetpanel", plat::WiaItemTypeImage, 1);
    Box(*sheet)->click();
    ASSERT_TRUE(sheet->PressButton(plat::PSBTN_OK));
    EXPECT_EQ(Root(wia::WIA_DPS_DOCUMENT_HANDLING_SELECT), wia::FEEDER | wia::DUPLEX);
    EXPECT_EQ(Root(wia::WIA_PRIVATE_DOCUMENT_HANDLING_OPTION), 1);
    EXPECT_EQ(Child("Feeder", wia::WIA_DPS_DOCUMENT_HANDLING_SELECT), 0x021);
}

// The item must be a root or an image, the data object must name one item
// without a second part.
TEST_F(ReducedBuilds, VadricRefusesOtherItemsAndNames) {
    ASSERT_NO_FATAL_FAILURE(Register(KORVANE_VADRICPANEL_PATH));
    const plat::CLSID& device = shellext_test::FindBuild("vadricpanel")->deviceUiClass;
    plat::PropertySheet sheet("Item Properties");
    EXPECT_EQ(plat::OpenDeviceSheetExtensions(sheet, device, kDevice, plat::WiaItemTypeFile), 0);
    EXPECT_EQ(plat::OpenDeviceSheetExtensions(sheet, device, "SimScanner-0000:1", plat::WiaItemTypeImage), 0);
    EXPECT_EQ(sheet.PageCount(), 0);
}

// The item properties keep the texts of a failed step: an item without a
// property storage (the WIA 2.0 page on a root without children), and a
// storage that refuses the property.
class RefusingStorage final : public plat::IWiaPropertyStorage {
public:
    HRESULT QueryInterface(plat::REFIID iid, void** out) override {
        *out = nullptr;
        if (iid != plat::IID_IUnknown && iid != plat::IID_IWiaPropertyStorage) return plat::E_NOINTERFACE;
        *out = static_cast<plat::IWiaPropertyStorage*>(this);
        return plat::S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT ReadLong(DWORD, LONG*) override { return plat::E_FAIL; }
    HRESULT WriteLong(DWORD, LONG) override { return plat::E_FAIL; }
    HRESULT ReadString(DWORD, WCHAR*, ULONG) override { return plat::E_FAIL; }
};

TEST(ItemProperties, KeepTheTextOfTheFailedStep) {
    CWiaItemProps props;
    LONG v = 7;
    EXPECT_EQ(props.ReadLong(nullptr, wia::WIA_DPS_DOCUMENT_HANDLING_SELECT, &v), 0);
    EXPECT_EQ(props.LastErrorText(), "ReadLong, QI for IWiaProperyStorage failed");
    EXPECT_EQ(v, 7);
    EXPECT_EQ(props.WriteLong(nullptr, wia::WIA_DPS_DOCUMENT_HANDLING_SELECT, 5), 0);
    EXPECT_EQ(props.LastErrorText(), "WriteLong, QI for IWiaProperyStorage failed");
    RefusingStorage refusing;
    EXPECT_EQ(props.ReadLong(&refusing, wia::WIA_DPS_DOCUMENT_HANDLING_SELECT, &v), 0);
    EXPECT_EQ(props.LastErrorText(), "ReadLong, ReadPropLong() failed");
    EXPECT_EQ(props.WriteLong(&refusing, wia::WIA_DPS_DOCUMENT_HANDLING_SELECT, 5), 0);
    EXPECT_EQ(props.LastErrorText(), "WriteLong, WritePropLong() failed");
    EXPECT_EQ(props.LastErrorCode(), plat::E_FAIL);
}

}  // namespace
