// The shell extension against the still-image layer and the simulated
// scanner: the still-image context and its escapes, the TWAIN hold test,
// the page set's choice of pages, and the module's server frame with its
// registration.
#include "panel/shellext/DevicePages.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/ShellExt.h"
#include "panel/shellext/StiDeviceContext.h"

#include "platform/base/Guid.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/com/Registration.h"
#include "platform/config/Registry.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/module/Module.h"
#include "platform/sti/Sti.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"
#include "simscanner/SimScanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace shellext;

void Devices(std::initializer_list<const char*> lines) {
    std::string ini = "[Devices]\nCount=" + std::to_string(lines.size()) + "\n";
    int i = 0;
    for (const char* l : lines) ini += "[Device" + std::to_string(i++) + "]\n" + l + "\n";
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"), ini));
}

std::string ErrorLog() { return plat::test::ReadFile(plat::JoinPath(plat::StateFolder("eventlog"), "StillImage.log")); }

// The host side: a data object naming the items, and the WIA item it is.
class TestItem final : public plat::IWiaItem {
public:
    explicit TestItem(LONG type) : type_(type) {}
    HRESULT QueryInterface(plat::REFIID iid, void** out) override {
        *out = nullptr;
        if (iid != plat::IID_IUnknown && iid != plat::IID_IWiaItem) return plat::E_NOINTERFACE;
        *out = this;
        AddRef();
        return plat::S_OK;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }  // owned by the test
    HRESULT GetItemType(LONG* type) override {
        *type = type_;
        return plat::S_OK;
    }
    HRESULT GetRootItem(plat::IWiaItem** root) override {
        *root = this;
        AddRef();
        return plat::S_OK;
    }
    ULONG refs = 1;

private:
    LONG type_;
};

class TestDataObject final : public plat::IDataObject {
public:
    TestDataObject(std::initializer_list<const char*> names, plat::IWiaItem* item) : item_(item) {
        for (const char* n : names) {
            const std::u16string w = plat::Utf8ToUtf16(n);
            names_.insert(names_.end(), w.begin(), w.end());
            names_.push_back(0);
        }
        names_.push_back(0);
    }
    HRESULT QueryInterface(plat::REFIID iid, void** out) override {
        *out = nullptr;
        if (iid == plat::IID_IWiaItem && item_) return item_->QueryInterface(iid, out);
        if (iid != plat::IID_IUnknown && iid != plat::IID_IDataObject) return plat::E_NOINTERFACE;
        *out = this;
        return plat::S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetData(const char* format, const BYTE** data, DWORD* size) override {
        if (std::strcmp(format, plat::kWiaItemNamesFormat) != 0) return plat::E_FAIL;
        *data = reinterpret_cast<const BYTE*>(names_.data());
        *size = static_cast<DWORD>(names_.size() * 2);
        return plat::S_OK;
    }

private:
    std::vector<char16_t> names_;
    plat::IWiaItem* item_;
};

struct Offered {
    std::vector<UINT> templates;
    std::vector<plat::HPROPSHEETPAGE> pages;
    bool accept = true;
};

BOOL TakePage(plat::HPROPSHEETPAGE page, LPARAM data) {
    auto* o = reinterpret_cast<Offered*>(data);
    if (!o->accept) return plat::FALSE;
    o->templates.push_back(page->page.templateId);
    o->pages.push_back(page);
    return plat::TRUE;
}

class StiContext : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(SimScannerDeviceCount(), 0);  // keeps the simulated scanner in the process
        Devices({"Model=36"});
    }
    void TearDown() override { CloseStiContext(&c); }
    StiDeviceContext c;
};

TEST_F(StiContext, OpensTheDeviceAndSendsScsiCommandsAsPassThroughBlocks) {
    ASSERT_EQ(QueryStiDeviceInfo(&c, u"SimScanner-0000"), 1);
    plat::STI_DEVICE_INFORMATIONW* info = nullptr;
    ASSERT_EQ(GetStiDeviceInfo(&c, &info), 1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(plat::Utf16ToUtf8(info->pszVendorDescription), "Korvane");
    ASSERT_EQ(CreateStiDevice(&c), 1);

    BYTE status[26] = {}, data[96] = {};
    ScsiRequest inquiry{40, kScsiRequestType, 6, 96, data, status, {0x12, 0, 0, 0, 96, 0}};
    DWORD returned = 0;
    ASSERT_EQ(SendStiEscapeCommand(&c, kDirectionIn, &inquiry, sizeof inquiry, nullptr, 96, &returned), 1);
    EXPECT_EQ(returned, 96u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data) + 8, 7), "Korvane");
    EXPECT_EQ(status[0], 1);  // done
    EXPECT_EQ(c.lockDepth, 0);

    // Without data: escape code 5, only the status comes back.
    ScsiRequest ready{40, kScsiRequestType, 6, 0, nullptr, status, {0x00}};
    returned = 7;
    ASSERT_EQ(SendStiEscapeCommand(&c, 0, &ready, sizeof ready, nullptr, 0, &returned), 1);
    EXPECT_EQ(returned, 0u);

    EXPECT_EQ(SetDeviceEscapeFlag(&c, 0), 1);
    EXPECT_EQ(SetDeviceEscapeValue(&c, 0), 1);
    EXPECT_EQ(SetDeviceEscapeFlag(&c, 1), 1);
    EXPECT_NE(ErrorLog().find("[INFORMATION] Escape"), std::string::npos);
}

TEST_F(StiContext, RefusesOtherRequestTypesAndMissingDevicesWithAnErrorLine) {
    BYTE request[40] = {40, 0, 0, 0, 3};
    EXPECT_EQ(SendStiEscapeCommand(&c, kDirectionIn, request, sizeof request, nullptr, 0, nullptr), 0);  // no device
    ASSERT_EQ(QueryStiDeviceInfo(&c, u"SimScanner-0000"), 1);
    ASSERT_EQ(CreateStiDevice(&c), 1);
    EXPECT_EQ(SendStiEscapeCommand(&c, kDirectionIn, request, sizeof request, nullptr, 0, nullptr), 0);
    EXPECT_NE(ErrorLog().find("[   ERROR   ] Escape"), std::string::npos);

    StiDeviceContext other;
    EXPECT_EQ(QueryStiDeviceInfo(&other, u"NoSuchDevice"), 0);
    EXPECT_EQ(CreateStiDevice(&other), 0);  // no device information
    EXPECT_EQ(SetDeviceEscapeFlag(&other, 0), 0);
    CloseStiContext(&other);
}

TEST(TwainHold, TestsTheMutexesOfTheDataSourceCopiesWithoutCreatingThem) {
    const std::string folder = plat::test::MakeTempDir("twain");
    for (const char* f : {"Kvrtw0101.ds", "KVRTW0102.ds", "other.ds", "Kvrtw1.ds"})
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(folder, f), ""));
    EXPECT_EQ(IsScannerHeldByCopiesIn(folder), 0);
    EXPECT_EQ(IsScannerHeldByDriver(), 0);
    for (const char* name : {"KvrtwStiMutex0101", "KvrtwainMutex0102"}) {
        plat::HANDLE m = plat::CreateMutex(nullptr, plat::FALSE, name);
        EXPECT_EQ(IsScannerHeldByCopiesIn(folder), 1) << name;
        plat::CloseHandle(m);
        EXPECT_EQ(IsScannerHeldByCopiesIn(folder), 0) << name;
    }
    plat::HANDLE wrongForm = plat::CreateMutex(nullptr, plat::FALSE, "KvrtwainMutex0101");
    EXPECT_EQ(IsScannerHeldByCopiesIn(folder), 0);
    plat::CloseHandle(wrongForm);
    plat::HANDLE global = plat::CreateMutex(nullptr, plat::FALSE, "KvrtwainMutexObeject");
    EXPECT_EQ(IsScannerHeldByDriver(), 1);
    plat::CloseHandle(global);
}

// The page set, run by a CShellExt of the linked objects.
class PageSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(SimScannerDeviceCount(), 0);
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
    }
    void TearDown() override {
        for (plat::HPROPSHEETPAGE p : offered.pages) plat::DestroyPropertySheetPage(p);
        ReleaseStiDevice();
    }

    HRESULT Open(const char* deviceIni, LONG itemType = plat::WiaItemTypeRoot) {
        Devices({deviceIni});
        TestItem item(itemType);
        TestDataObject data({"SimScanner-0000"}, &item);
        auto* ext = new CShellExt();
        HRESULT hr = ext->Initialize(nullptr, &data, nullptr);
        if (hr >= 0) {
            EXPECT_EQ(ext->AddPages(&TakePage, reinterpret_cast<LPARAM>(&offered)), plat::E_FAIL);
        }
        // Once it added the About page the object keeps itself for the
        // host's life; the test's host ends here.
        if (!offered.templates.empty() && offered.templates.back() == 103) ext->Release();
        ext->Release();
        return hr;
    }
    Offered offered;
};

TEST_F(PageSetTest, AddsTheDevicePagesOfAListedUsableDevice) {
    ASSERT_EQ(Open("Model=36"), plat::S_OK);  // SIMSCAN DX100
    EXPECT_EQ(offered.templates, (std::vector<UINT>{1021, 1023, 1027, 103}));
    EXPECT_EQ(ThePageSet().deviceType, 13);
    EXPECT_EQ(ThePageSet().modelRow, 0);
    EXPECT_EQ(ThePageSet().deviceState, 0);
    EXPECT_EQ(ThePageSet().setupNeededFlag, 0);
    EXPECT_EQ(PageRecordOf(kPageDeviceSet).sti, ThePageSet().sti);

    // The first page that ends releases the set.
    PageRecord& info = PageRecordOf(kPageDeviceInfo);
    info.page.pfnDlgProc(nullptr, WM_DESTROY, 0, 0);
    EXPECT_EQ(ThePageSet().sti, nullptr);
    EXPECT_EQ(ThePageSet().deviceType, 0);
    EXPECT_EQ(ThePageSet().setupNeededFlag, 1);
}

TEST_F(PageSetTest, ChoosesPagesByDeviceAndState) {
    struct Case {
        const char* ini;
        std::vector<UINT> pages;
        DeviceState state;
    } cases[] = {
        {"Model=36\nDeviceName=Ganter 2100", {1021, 1023, 103}, 0},
        {"Model=36\nDeviceName=Unknown 1", {}, 1},         // not in the model table
        {"Model=12", {}, 1},                                 // type 5: driver too old
    };
    for (const Case& c : cases) {
        offered = {};
        ASSERT_EQ(Open(c.ini), plat::S_OK) << c.ini;
        EXPECT_EQ(offered.templates, c.pages) << c.ini;
        EXPECT_EQ(ThePageSet().deviceState, c.state) << c.ini;
        for (plat::HPROPSHEETPAGE p : offered.pages) plat::DestroyPropertySheetPage(p);
        offered.pages.clear();
        ReleaseStiDevice();
    }
}

// A sheet that got no device page has no page whose end releases the page
// set; the next sheet of the same process must still look its own device
// up, not reuse the first one's context and type.
TEST_F(PageSetTest, ASheetWithoutPagesLeavesNothingToTheNextSheet) {
    struct Case {
        const char* ini;
        bool held;
        DeviceState state;
    } cases[] = {
        {"Model=36\nDeviceName=Unknown 1", false, 1},  // unlisted
        {"Model=12", false, 1},                         // type 5: driver too old
        {"Model=36", true, 2},                          // held by the data source
    };
    for (const Case& c : cases) {
        plat::HANDLE m = c.held ? plat::CreateMutex(nullptr, plat::FALSE, "KvrtwainMutexObeject") : nullptr;
        offered = {};
        ASSERT_EQ(Open(c.ini), plat::S_OK) << c.ini;
        EXPECT_TRUE(offered.templates.empty()) << c.ini;
        EXPECT_EQ(ThePageSet().deviceState, c.state) << c.ini;
        EXPECT_EQ(ThePageSet().sti, nullptr) << c.ini;
        EXPECT_EQ(ThePageSet().deviceType, 0) << c.ini;
        EXPECT_EQ(ThePageSet().setupNeededFlag, 1) << c.ini;
        if (m) plat::CloseHandle(m);

        ASSERT_EQ(Open("Model=36"), plat::S_OK) << c.ini;  // SIMSCAN DX100, type 13
        EXPECT_EQ(offered.templates, (std::vector<UINT>{1021, 1023, 1027, 103})) << c.ini;
        EXPECT_EQ(ThePageSet().deviceType, 13) << c.ini;
        EXPECT_EQ(ThePageSet().deviceState, 0) << c.ini;
        for (plat::HPROPSHEETPAGE p : offered.pages) plat::DestroyPropertySheetPage(p);
        offered.pages.clear();
        ReleaseStiDevice();  // what the first page's end does in a sheet
    }
}

TEST_F(PageSetTest, AHeldScannerGetsNoPageAndAPageStartingLaterWarns) {
    plat::HANDLE m = plat::CreateMutex(nullptr, plat::FALSE, "KvrtwainMutexObeject");
    ASSERT_EQ(Open("Model=36"), plat::S_OK);
    EXPECT_TRUE(offered.templates.empty());
    EXPECT_EQ(ThePageSet().deviceState, 2);
    EXPECT_EQ(ThePageSet().setupNeededFlag, 1);

    // A page that starts while the data source holds the scanner.
    ASSERT_EQ(PreparePageDevice(&PageRecordOf(kPageDeviceSet), kPageDeviceSet, nullptr), 0);
    const auto shown = plat::ShownMessageBoxes();
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().text.find("Specified device can't use now."), std::string::npos);
    EXPECT_EQ(shown.back().caption, "Attention");
    plat::CloseHandle(m);
}

TEST_F(PageSetTest, InitializeTakesOneRootOrImageItem) {
    Devices({"Model=36"});
    TestItem root(plat::WiaItemTypeRoot), file(plat::WiaItemTypeFile);
    TestDataObject two({"SimScanner-0000", "SimScanner-0001"}, &root), colon({"Sim:0"}, &root),
        ofFile({"SimScanner-0000"}, &file);
    auto* ext = new CShellExt();
    EXPECT_EQ(ext->Initialize(nullptr, nullptr, nullptr), plat::E_INVALIDARG);
    EXPECT_EQ(ext->Initialize(nullptr, &two, nullptr), plat::E_FAIL);
    EXPECT_EQ(ext->Initialize(nullptr, &colon, nullptr), plat::E_FAIL);
    EXPECT_EQ(ext->Initialize(nullptr, &ofFile, nullptr), plat::E_FAIL);
    ext->Release();
}

TEST_F(PageSetTest, AnImageItemGetsOnlyTheFeederPage) {
    ASSERT_EQ(Open("Model=36", plat::WiaItemTypeImage), plat::S_OK);
    EXPECT_EQ(offered.templates, (std::vector<UINT>{1028}));
    EXPECT_EQ(ThePageSet().sti, nullptr);  // the device is not opened for it
}

TEST_F(PageSetTest, ARefusedPageEndsThePageSet) {
    offered.accept = false;
    ASSERT_EQ(Open("Model=36"), plat::S_OK);
    EXPECT_TRUE(offered.templates.empty());
}

// The module itself, loaded as a host loads it.
class Module : public ::testing::Test {
protected:
    void SetUp() override {
        module = plat::LoadLibraryA(KORVANE_DULVAPANEL_PATH);
        ASSERT_NE(module, nullptr);
        reg = reinterpret_cast<HRESULT (*)()>(plat::GetProcAddress(module, "DllRegisterServer"));
        unreg = reinterpret_cast<HRESULT (*)()>(plat::GetProcAddress(module, "DllUnregisterServer"));
        getClass = reinterpret_cast<plat::DllGetClassObjectProc>(plat::GetProcAddress(module, "DllGetClassObject"));
        canUnload = reinterpret_cast<plat::DllCanUnloadNowProc>(plat::GetProcAddress(module, "DllCanUnloadNow"));
        ASSERT_TRUE(reg && unreg && getClass && canUnload);
    }
    static std::string Read(const std::string& key, const char* value = nullptr) {
        return plat::RegReadString(plat::HKEY_CLASSES_ROOT, key, value ? value : "", "<missing>");
    }
    static bool KeyExists(const std::string& key) {
        plat::HKEY k = nullptr;
        if (plat::RegOpenKeyEx(plat::HKEY_CLASSES_ROOT, key.c_str(), 0, plat::KEY_ALL_ACCESS, &k) != 0) return false;
        plat::RegCloseKey(k);
        return true;
    }
    plat::HMODULE module = nullptr;
    HRESULT (*reg)() = nullptr;
    HRESULT (*unreg)() = nullptr;
    plat::DllGetClassObjectProc getClass = nullptr;
    plat::DllCanUnloadNowProc canUnload = nullptr;
};

TEST_F(Module, RegistersBothHandlersUnderTheDeviceClassAndUnregistersThem) {
    const std::string wia = plat::ClassKeyPath(CLSID_WiaUIExtension), shell = plat::ClassKeyPath(CLSID_ShellExt);
    const std::string device = plat::ClassKeyPath(CLSID_DeviceUiClass);
    const std::string lib = "TypeLib\\" + plat::GuidToString(LIBID_ZorqEXTLib) + "\\1.0";
    ASSERT_TRUE(plat::WriteClassString(device, nullptr, "Scanners") >= 0);
    ASSERT_TRUE(plat::WriteClassString(wia + "\\Stale", nullptr, "x") >= 0);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(reg(), plat::S_OK);
        EXPECT_EQ(Read(wia), "WiaUIExtension Class");
        EXPECT_EQ(Read(shell), "ShellExt Class");
        EXPECT_EQ(Read(shell + "\\InprocServer32"), KORVANE_DULVAPANEL_PATH);
        EXPECT_EQ(Read(wia + "\\InprocServer32", "ThreadingModel"), "Apartment");
        EXPECT_EQ(Read(device + "\\shellex\\WiaDialogExtensionHandlers\\" + plat::GuidToString(CLSID_WiaUIExtension)),
                  "ZorqExt extension");
        EXPECT_EQ(Read(device + "\\shellex\\PropertySheetHandlers\\" + plat::GuidToString(CLSID_ShellExt)),
                  "ZorqExt extension");
        EXPECT_FALSE(KeyExists(wia + "\\Stale"));  // the class key is replaced whole
        EXPECT_EQ(Read(lib), "zorqext 1.0 \uFF80\uFF72\uFF8C\uFF9F \uFF97\uFF72\uFF8C\uFF9E\uFF97\uFF98");
        EXPECT_EQ(Read(lib + "\\409\\win64"), KORVANE_DULVAPANEL_PATH);
        EXPECT_EQ(Read(lib + "\\FLAGS"), "0");
    }
    ASSERT_EQ(unreg(), plat::S_OK);
    EXPECT_FALSE(KeyExists(wia));
    EXPECT_FALSE(KeyExists(shell));
    EXPECT_FALSE(KeyExists(device + "\\shellex"));
    EXPECT_FALSE(KeyExists("TypeLib\\" + plat::GuidToString(LIBID_ZorqEXTLib)));
    EXPECT_TRUE(KeyExists(device));
    EXPECT_EQ(Read(device), "Scanners");
}

TEST_F(Module, HandsOutItsTwoClassesAndCountsLiveObjects) {
    // An object that added pages keeps itself, and so the module, for the
    // rest of the host process; the module the other tests of this process
    // opened sheets with never counts as unloadable again. The count is
    // checked on a private copy of the module, loaded fresh.
    const std::string copy = plat::JoinPath(plat::StateFolder("Temp"), "fresh/dulvapanel-x64.so");
    std::filesystem::create_directories(std::filesystem::path(copy).parent_path());
    std::filesystem::copy_file(KORVANE_DULVAPANEL_PATH, copy, std::filesystem::copy_options::overwrite_existing);
    plat::HMODULE fresh = plat::LoadLibraryA(copy.c_str());
    ASSERT_NE(fresh, nullptr);
    getClass = reinterpret_cast<plat::DllGetClassObjectProc>(plat::GetProcAddress(fresh, "DllGetClassObject"));
    canUnload = reinterpret_cast<plat::DllCanUnloadNowProc>(plat::GetProcAddress(fresh, "DllCanUnloadNow"));
    ASSERT_TRUE(getClass && canUnload);
    void* out = nullptr;
    EXPECT_EQ(getClass(plat::IID_IUnknown, plat::IID_IClassFactory, &out), plat::CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(canUnload(), plat::S_OK);
    ASSERT_EQ(getClass(CLSID_ShellExt, plat::IID_IClassFactory, &out), plat::S_OK);
    auto* factory = static_cast<plat::IClassFactory*>(out);
    void* object = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, plat::IID_IShellPropSheetExt, &object), plat::S_OK);
    auto* sheet = static_cast<plat::IShellPropSheetExt*>(object);
    EXPECT_EQ(sheet->ReplacePage(0, nullptr, 0), plat::E_NOTIMPL);
    EXPECT_EQ(canUnload(), plat::S_FALSE);
    factory->Release();
    sheet->Release();
    EXPECT_EQ(canUnload(), plat::S_OK);

    ASSERT_EQ(getClass(CLSID_WiaUIExtension, plat::IID_IClassFactory, &out), plat::S_OK);
    factory = static_cast<plat::IClassFactory*>(out);
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<plat::IUnknown*>(factory), plat::IID_IWiaUIExtension, &object),
              plat::CLASS_E_NOAGGREGATION);
    ASSERT_EQ(factory->CreateInstance(nullptr, plat::IID_IWiaUIExtension, &object), plat::S_OK);
    auto* ui = static_cast<plat::IWiaUIExtension*>(object);
    EXPECT_EQ(ui->DeviceDialog(nullptr), plat::E_NOTIMPL);
    ui->Release();
    factory->Release();
}

}  // namespace
