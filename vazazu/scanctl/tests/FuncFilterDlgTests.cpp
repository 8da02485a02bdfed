// The filter page of the Option dialog with stand-in plug-ins loaded from a
// Filters folder: what the loader takes, Property without a selection, the
// kind-1 texts and the digital endorser's offsets limited to the scan
// window (corrected, reported and handed back until they fit).
#include "vazazu/scanctl/core/DsModule.h"
#include "vazazu/scanctl/dialogs/FuncFilterDlg.h"
#include "vazazu/scanctl/params/FilterPlugins.h"
#include "vazazu/scanctl/params/ScanWindow.h"
#include "vazazu/scanctl/tests/DialogTestSupport.h"
#include "vazazu/scanctl/tests/ScanctlSession.h"

#include "platform/base/Paths.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"

#include <QListWidget>

#include <filesystem>
#include <memory>

namespace {

class FilterPage : public dlgtest::DialogState {
protected:
    void SetUp() override {
        DialogState::SetUp();
        savedFolder_ = ScanctlModule().moduleFolder;
        folder_ = plat::test::MakeTempDir("filters");
        std::filesystem::create_directory(folder_ + "/Filters");
        ScanctlModule().moduleFolder = folder_;
        parent_ = std::make_unique<QWidget>();
        UnloadFilterPlugins();
        // The region counts 12000 units to the inch: 8.5 x 12000 = 102000 and 14 x 12000 = 168000.
        WorkingParam.RegionWidth = 102000;  // 8.5 x 14 inches
        WorkingParam.RegionLength = 168000;
        WorkingParam.PaperSize = 21;
    }
    void TearDown() override {
        // The page goes while the widget it was created under still exists, and both go before the
        // plug-ins are unloaded.
        page_.reset();
        parent_.reset();
        UnloadFilterPlugins();
        ScanctlModule().moduleFolder = savedFolder_;
        DialogState::TearDown();
    }
    // The name given here counts, as the loader goes by it. Copying twice to one name throws,
    // because copy_file does not overwrite by default.
    void Install(const char* library, const char* name) {
        std::filesystem::copy_file(library, folder_ + "/Filters/" + name);
    }
    CFuncFilterDlg& Open() {
        page_ = std::make_unique<CFuncFilterDlg>();
        page_->Create(parent_.get());
        page_->OnInitDialog();
        return *page_;
    }
    // The assertion ends only this helper; the calling test runs on after a failure here.
    void SelectFirst() {
        auto* list = page_->Ctl<QListWidget>(kCtlFilterList);
        ASSERT_GT(list->count(), 0);
        list->setCurrentRow(0);
    }
    template <typename F>
    F Call(const char* name) {
        return reinterpret_cast<F>(plat::GetProcAddress(FilterPlugins().at(0).module, name));
    }
    int Properties() { return Call<int (*)()>("TestFilterProperties")(); }

    std::string folder_, savedFolder_;
    std::unique_ptr<QWidget> parent_;
    std::unique_ptr<CFuncFilterDlg> page_;
};

// Of the three files copied, one may reach the list: the partial library fails although its name
// fits, the kind-1 library fails by its name alone.
TEST_F(FilterPage, TheLoaderTakesCompletePluginsOnly) {
    Install(SCANCTL_TEST_FILTER_KIND2, "Endorser.ipc");
    Install(SCANCTL_TEST_FILTER_PARTIAL, "Broken.ipc");
    Install(SCANCTL_TEST_FILTER_KIND1, "notes.so");  // not a plug-in's name
    Open();
    auto* list = page_->Ctl<QListWidget>(kCtlFilterList);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "Endorser");
    EXPECT_EQ(FilterPlugins()[0].kind, 2u);
    EXPECT_TRUE(page_->Ctl<QWidget>(kCtlFilterInstall)->isHidden());
    // Without a selection Property does nothing.
    page_->OnProperty();
    // A count still at 0 shows that the call above never reached the plug-in.
    EXPECT_EQ(Properties(), 0);
}

// The kind-1 block is the page-edge fields of the extension records: the
// plug-in gets the working record's, and what it hands back lands in the
// working record and both side records (texts of at most 15 characters).
TEST_F(FilterPage, KindOneTextsGoBothWays) {
    Install(SCANCTL_TEST_FILTER_KIND1, "Notes.ipc");
    std::strcpy(WorkingParamEx.PageEdgeTop, "0.500");
    // Sixteen characters, one more than gets through, so the cut to 15 shows both in the block
    // given to the plug-in and in the records afterwards.
    std::strcpy(WorkingParamEx.PageEdgeRight, "1234567890123456");
    WorkingParamEx.PageEdgeColor = 2;
    WorkingParamEx.PageEdgeUnit = 1;
    Open();
    SelectFirst();
    // Set before OnProperty, which fetches the reply. It replaces the first text only; the other
    // fields come back as they were given.
    Call<void (*)(const char*)>("TestFilterReply")("changed");
    page_->OnProperty();
    EXPECT_EQ(Properties(), 1);
    FilterParamBlock1 given{};
    ASSERT_EQ(Call<int (*)(void*, int)>("TestFilterLastSet")(&given, sizeof given), 1);
    EXPECT_STREQ(given.text[0], "0.500");
    // Compared by an explicit length, so the check does not rely on a terminator after the 15
    // characters.
    EXPECT_EQ(std::string(given.text[2], 15), "123456789012345");
    EXPECT_EQ(given.value1, 2);
    EXPECT_EQ(given.value2, 1);
    // The test filled only the working record, so matching values in the side records come from
    // the page's commit.
    for (const ImageSlotParamEx* x : {&WorkingParamEx, &FrontSideStore.ex, &BackSideStore.ex}) {
        EXPECT_STREQ(x->PageEdgeTop, "changed");
        EXPECT_STREQ(x->PageEdgeRight, "123456789012345");
        EXPECT_EQ(+x->PageEdgeColor, 2);
        EXPECT_EQ(+x->PageEdgeUnit, 1);
    }
}

TEST_F(FilterPage, APluginWithoutGetParameterIsOnlyShown) {
    Install(SCANCTL_TEST_FILTER_NOGET, "Viewer.ipc");
    std::strcpy(WorkingParamEx.DEndoY, "2.000");
    Open();
    SelectFirst();
    // A reply is prepared so that a fetch would show: DEndoY would no longer read 2.000.
    Call<void (*)(const char*)>("TestFilterReply")("20.000");
    page_->OnProperty();
    EXPECT_EQ(Properties(), 1);
    EXPECT_EQ(Call<int (*)()>("TestFilterSets")(), 0);  // no exchange at all
    EXPECT_STREQ(WorkingParamEx.DEndoY, "2.000");
}

// Through a session with the real support library, which computes the
// scan window: a Y offset of 20 inches on a 14-inch window becomes
// "14.000", is reported and handed back, and the property dialog opens
// again.
class FilterPageOnTheDevice : public scanctltest::ScanctlSession {
protected:
    static TW_UINT16 Notice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) {
        return TWRC_SUCCESS;
    }
};

TEST_F(FilterPageOnTheDevice, DigitalEndorserOffsetsStayInTheWindow) {
    ASSERT_TRUE(OpenSession(87, &FilterPageOnTheDevice::Notice));
    ASSERT_TRUE(plat::PrepareWidgetThread());
    const std::string folder = plat::test::MakeTempDir("filters");
    std::filesystem::create_directory(folder + "/Filters");
    std::filesystem::copy_file(SCANCTL_TEST_FILTER_KIND2, folder + "/Filters/Endorser.ipc");
    const std::string savedFolder = ScanctlModule().moduleFolder;
    // Copied by value before the test writes to them; the end of the test puts them back while the
    // session is still open.
    const ImageSlotPair working{WorkingParam, WorkingParamEx}, front = FrontSideStore, back = BackSideStore;
    const WORD sync = ModuleSettings().EndorseSync;
    ScanctlModule().moduleFolder = folder;
    UnloadFilterPlugins();
    // Legal paper, the whole page.
    for (ImageSlotParam* r : {&WorkingParam, &FrontSideStore.param, &BackSideStore.param}) {
        r->PaperSize = 21;
        r->RegionLeft = r->RegionTop = 0;
        r->RegionWidth = 102000;
        r->RegionLength = 168000;
        r->DefaultOverScan = 0;
        r->BorderDetection = 0;
    }
    ReadParamRecord window{};
    ComputeScanWindow(&window, kReadParamsImage);
    // The computed window counts 1200 units to the inch, a tenth of the region's scale: 14 x 1200
    // = 16800.
    EXPECT_EQ(window.Length, 16800u);
    std::strcpy(WorkingParamEx.DEndoX, "1.000");
    std::strcpy(WorkingParamEx.DEndoY, "2.000");
    // This unit code is not the imprinter page's, where SetUnit(1) means millimetres; here 1 is
    // inches and 0 millimetres.
    WorkingParamEx.DEndoUnit = 1;  // inches
    WorkingParamEx.DEndoCount = 7;
    std::strcpy(WorkingParamEx.DEndoString, "B%05ud");
    ModuleSettings().EndorseSync = 1;
    {
        // The inner block destroys the page, then its parent, before the plug-ins are unloaded
        // below.
        QWidget parent;
        CFuncFilterDlg page;
        page.Create(&parent);
        page.OnInitDialog();
        page.SetImprinterChoice(2);
        auto* list = page.Ctl<QListWidget>(kCtlFilterList);
        ASSERT_EQ(list->count(), 1);
        list->setCurrentRow(0);
        plat::HMODULE plugin = FilterPlugins().at(0).module;
        auto call = [&](const char* name) { return plat::GetProcAddress(plugin, name); };
        reinterpret_cast<void (*)(const char*)>(call("TestFilterReply"))("20.000");
        // Emptied so that a report found afterwards comes from this OnProperty call.
        plat::ClearShownMessageBoxes();
        page.OnProperty();
        // Two rounds: the first gives 2.000 and gets 20.000 back, which is cut to 14.000; the
        // second gives 14.000 and gets a value that fits, which ends the loop.
        EXPECT_EQ(reinterpret_cast<int (*)()>(call("TestFilterProperties"))(), 2);
        EXPECT_EQ(reinterpret_cast<int (*)()>(call("TestFilterSets"))(), 2);
        FilterParamBlock2 last{};
        ASSERT_EQ(reinterpret_cast<int (*)(void*, int)>(call("TestFilterLastSet"))(&last, sizeof last), 1);
        EXPECT_STREQ(last.offsetY, "14.000");
        EXPECT_STREQ(last.offsetX, "1.000");
        EXPECT_EQ(+last.counter, 7u);
        EXPECT_STREQ(last.templ, "B%05ud");
        EXPECT_EQ(+last.imprinter, 2);
        EXPECT_EQ(+last.sync, 1);
        bool reported = false;
        for (const auto& box : plat::ShownMessageBoxes())
            reported = reported || box.text.find("Input value is not acceptable.") != std::string::npos;
        EXPECT_TRUE(reported);
        for (const ImageSlotParamEx* x : {&WorkingParamEx, &FrontSideStore.ex, &BackSideStore.ex}) {
            EXPECT_STREQ(x->DEndoY, "14.000");
            EXPECT_EQ(+x->DEndoCount, 7u);
            EXPECT_EQ(+x->DEndoUnit, 1);
        }
    }
    UnloadFilterPlugins();
    ScanctlModule().moduleFolder = savedFolder;
    WorkingParam = working.param;
    WorkingParamEx = working.ex;
    FrontSideStore = front;
    BackSideStore = back;
    ModuleSettings().EndorseSync = sync;
    CloseSession();
}

// All three inputs are one inch, 1200 units: 25.4 / 25.4 x 1200, and 300 pixels / 300 dpi x 1200.
// The last argument matters for unit 2, pixels.
TEST(FilterOffsets, TextAndUnitsInTheBlocksUnits) {
    EXPECT_EQ(FilterTextToUnits("1", 1, 300), 1200);
    EXPECT_EQ(FilterTextToUnits("25.4", 0, 300), 1200);
    EXPECT_EQ(FilterTextToUnits("300", 2, 300), 1200);
    char text[16];
    FilterUnitsToText(16800, 1, 300, text, sizeof text);
    EXPECT_STREQ(text, "14.000");
    FilterUnitsToText(1200, 0, 300, text, sizeof text);
    EXPECT_STREQ(text, "25.400");
    // 600 units are half an inch, 100 pixels at 200 dpi; pixels are written with three decimals
    // too.
    FilterUnitsToText(600, 2, 200, text, sizeof text);
    EXPECT_STREQ(text, "100.000");
}

}  // namespace
