// The later model builds: their model tables and capability tables, the
// device type a scanner gets in each, and the pages each build's sheet
// offers, on the simulated scanner.
#include "panel/shellext/DeviceInfoPage.h"
#include "panel/shellext/PageSet.h"
#include "panel/shellext/builds/BuildProfile.h"
#include "panel/shellext/StiDeviceContext.h"
#include "panel/shellext/builds/LaterBuild.h"
#include "panel/shellext/tests/ShellExtTestSupport.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"

#include "platform/com/ShellExtension.h"
#include "platform/module/Module.h"
#include "platform/ui/PropertySheet.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace shellext;

// Checks the later builds in three layers: their static tables, the type and row an opened device
// gets from them, and the pages offered by the real modules. A model table and its capability
// table run in parallel, so a row index found in the first is used in the second. The middle layer
// shares the process-wide page set and selected build, which Lookup sets up anew and TearDown
// resets. The module test loads each library and goes through its registration instead.
int RowCount(const ModelTableRow* rows) {
    int n = 0;
    while (rows[n].vendorLength != 0) ++n;
    return n;
}

// The match is exact, including letter case, and the first of several equal products wins. It
// returns -1 when the end row is reached.
int FindRow(const ModelTableRow* rows, const char* product) {
    for (int i = 0; rows[i].vendorLength != 0; ++i)
        if (std::string(rows[i].product) == product) return i;
    return -1;
}

TEST(LaterTables, EachBuildHasItsRowsOfEachType) {
    using Counts = std::map<int, int>;
    // The counts of a build add up to its row total: these make 100, and the sotek set makes 102.
    const Counts quarn = {{1, 16}, {2, 4}, {3, 12}, {5, 1}, {6, 12}, {7, 6}, {8, 3}, {9, 20}, {10, 1}, {12, 7},
                          {13, 3}, {14, 1}, {15, 2}, {16, 3}, {17, 1}, {18, 8}};
    const Counts sotek = {{1, 16}, {2, 4}, {3, 12}, {4, 2}, {5, 1}, {6, 12}, {7, 6}, {8, 3}, {9, 28}, {10, 1},
                          {12, 8}, {13, 3}, {14, 1}, {15, 5}};
    const struct {
        const char* build;
        int rows;
        Counts types;
    } cases[] = {
        {"quarnpanel", 100, quarn},
        {"pirnopanel", 100, quarn},
        {"raskopanel", 100, {{1, 16}, {2, 4}, {3, 10}, {4, 2}, {5, 1}, {6, 12}, {7, 6}, {8, 3}, {9, 28}, {10, 1},
                             {12, 8}, {13, 3}, {14, 1}, {15, 2}, {16, 3}}},
        {"resmapanel", 99, {{1, 16}, {2, 4}, {3, 12}, {5, 1}, {6, 12}, {7, 6}, {8, 3}, {9, 28}, {10, 1}, {12, 7},
                            {13, 3}, {14, 1}, {15, 2}, {16, 3}}},
        {"sotekpanel", 102, sotek},
        {"jorvapanel", 102, sotek},
        {"trivopanel", 99, {{1, 16}, {2, 4}, {3, 12}, {4, 2}, {5, 1}, {6, 12}, {7, 6}, {8, 3}, {9, 28}, {10, 1},
                            {12, 8}, {13, 3}, {14, 1}, {15, 2}}},
        {"ulmarpanel", 99, {{1, 16}, {2, 4}, {3, 12}, {4, 2}, {5, 2}, {6, 12}, {7, 6}, {8, 3}, {9, 28}, {10, 1},
                            {12, 8}, {13, 3}, {14, 2}}},
    };
    for (const auto& c : cases) {
        const BuildProfile* p = shellext_test::FindBuild(c.build);
        // Only a later build has the tables read below, so the pointer is checked before it is
        // followed.
        ASSERT_TRUE(p && p->later) << c.build;
        // Type 20 is what a device gets when its name is not in the build's table.
        EXPECT_EQ(p->unlistedType, 20) << c.build;
        const ModelTableRow* rows = LaterModelTable(*p->later);
        const DeviceCapabilityRow* caps = LaterCapabilityTable(*p->later);
        // A wrong count has to stop the test here, since the loop below indexes both tables up to
        // the expected count.
        ASSERT_EQ(RowCount(rows), c.rows) << c.build;
        Counts types;
        for (int i = 0; i < c.rows; ++i) {
            const ModelTableRow& r = rows[i];
            // A missing key starts at zero, so only types that occur enter the map. A type with no
            // rows must therefore be left out of the expected counts, not listed as 0.
            ++types[r.type];
            // The stored length must agree with the vendor text beside it, and a length of 0 is
            // kept for the end row.
            EXPECT_EQ(r.vendorLength, 7);
            EXPECT_STREQ(r.vendor, "Korvane");
            const std::string lib = r.scannerLibrary;
            EXPECT_EQ(lib.substr(lib.size() - 4), ".DLL") << c.build << " " << r.product;
            // Types 3 and 10 are the exceptions in the capability table: they have flags of their
            // own, and they alone carry an override.
            const WORD flags = r.type == 3 ? 0x0091 : r.type == 10 ? 0x0195 : 0x0011;
            EXPECT_EQ(caps[i].flags, flags) << c.build << " " << r.product;
            EXPECT_EQ(caps[i].override != nullptr, r.type == 3 || r.type == 10) << c.build << " " << r.product;
        }
        EXPECT_EQ(types, c.types) << c.build;
        EXPECT_EQ(caps[c.rows].flags, 0) << c.build;  // the all-zero row after the last
    }
}

TEST(LaterTables, TheNamedModelsCarryTheirFixedFacts) {
    const struct {
        const char* build;
        const char* product;
        DeviceType type;
        WORD paper, interface, misc;
    } cases[] = {
        {"quarnpanel", "Quarn 7060C", 18, 1, 2, 0x14CF}, {"pirnopanel", "Quarn 7080", 18, 1, 2, 0x14CF},
        {"raskopanel", "Quarn 7060C", 9, 1, 2, 0x14CF},  {"pirnopanel", "Pirno 2020", 17, 4, 16, 0x0008},
        {"raskopanel", "Rasko 9200", 16, 2, 2, 0x15DF},  {"raskopanel", "Xantu 9220", 16, 2, 2, 0x15DF},
        {"resmapanel", "Resma 3010", 16, 1, 16, 0x144D}, {"resmapanel", "Pelda 7060", 16, 1, 2, 0x145F},
        {"sotekpanel", "Sotek 8120", 15, 2, 16, 0x14DF}, {"jorvapanel", "Jorva 8130", 15, 2, 2, 0x14DF},
        {"trivopanel", "Trivo 8140", 15, 2, 2, 0x14DF},  {"ulmarpanel", "Ulmar 7160B", 14, 2, 2, 0x144F},
    };
    for (const auto& c : cases) {
        const LaterBuild& b = *shellext_test::FindBuild(c.build)->later;
        const int i = FindRow(LaterModelTable(b), c.product);
        // A product that is not found gives -1, which must not reach the table index below.
        ASSERT_GE(i, 0) << c.build << " " << c.product;
        EXPECT_EQ(LaterModelTable(b)[i].type, c.type) << c.build << " " << c.product;
        const DeviceCapabilityRow& cap = LaterCapabilityTable(b)[i];
        EXPECT_EQ(cap.paperSize, c.paper) << c.product;
        EXPECT_EQ(cap.interfaceCode, c.interface) << c.product;
        EXPECT_EQ(cap.functions, c.misc) << c.product;
    }
    // Neighbouring builds do not share their newest models, so a hit here would mean that the
    // wrong table was returned.
    EXPECT_EQ(FindRow(LaterModelTable(*shellext_test::FindBuild("trivopanel")->later), "Sotek 8120"), -1);
    EXPECT_EQ(FindRow(LaterModelTable(*shellext_test::FindBuild("ulmarpanel")->later), "Trivo 8140"), -1);
}

class LaterBuildsOnScanner : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(shellext_test::StartUiOnSimScanner()); }
    void TearDown() override {
        ReleaseStiDevice();
        SelectBuild("dulvapanel");
    }
    // The device type and row the build gives a device of this name.
    static void Lookup(const char* build, const std::string& name) {
        // The order matters: the build decides which table is searched, the named device supplies
        // the name, and the release drops the earlier result so that opening looks the name up
        // again.
        ASSERT_TRUE(SelectBuild(build));
        shellext_test::UseNamedDevice("Model=36\nDeviceName=" + name);
        ReleaseStiDevice();
        shellext_test::OpenSimDevice();
    }
};

// Names compare without regard to letter case but over their full length. The same product can
// have another type in another build: Quarn 7060C is 18 in quarnpanel and 9 in resmapanel.
TEST_F(LaterBuildsOnScanner, FindsTheDeviceTypeInTheBuildsTable) {
    const struct {
        const char* build;
        const char* name;
        DeviceType type;
        bool listed;
    } cases[] = {
        {"quarnpanel", "Quarn 7060C", 18, true},  {"pirnopanel", "QUARN 7060c", 18, true},  // letter case
        {"resmapanel", "Quarn 7060C", 9, true},   {"ulmarpanel", "Quarn 7060C", 9, true},
        {"raskopanel", "Quarn 7060C.", 20, false},  // one more character
        {"raskopanel", "Rasko 9200", 16, true},   {"trivopanel", "Rasko 9200", 20, false},
        {"ulmarpanel", "Ulmar 7160A", 14, true},  {"sotekpanel", "SIMSCAN DX100", 13, true},
    };
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Lookup(c.build, c.name));
        EXPECT_EQ(ThePageSet().deviceType, c.type) << c.build << " " << c.name;
        const int32_t row = ThePageSet().modelRow;
        if (c.listed) {
            ASSERT_GE(row, 0) << c.build << " " << c.name;
            // The row is checked as well as the type, because many rows share a type and the right
            // type alone could come from the wrong row.
            EXPECT_STRCASEEQ(ModelTable()[row].product, c.name);
        } else {
            EXPECT_EQ(row, -1) << c.build << " " << c.name;
        }
    }
    // The product ulmarpanel lists twice resolves to its first row.
    ASSERT_NO_FATAL_FAILURE(Lookup("ulmarpanel", "SIMSCAN JV100"));
    EXPECT_EQ(ThePageSet().deviceType, 5);
    const int32_t first = ThePageSet().modelRow;
    // The row after the one found holds the same product, which proves that the table has a
    // duplicate and that the lookup stopped at the first.
    EXPECT_STREQ(ModelTable()[first + 1].product, "SIMSCAN JV100");
    EXPECT_EQ(FindRow(ModelTable(), "SIMSCAN JV100"), first);
}

TEST_F(LaterBuildsOnScanner, AnUnlistedOrOldFamilyDeviceIsNotServed) {
    ASSERT_NO_FATAL_FAILURE(Lookup("raskopanel", "Rasko 9201"));
    RunDeviceCheck();
    // State 1 marks a device that the pages do not serve; state 0 marks one that they do.
    EXPECT_EQ(ThePageSet().deviceState, 1);
    // This name is in the table, so the lookup succeeds and the type stays 4. It is the device
    // check that turns the old family away.
    ASSERT_NO_FATAL_FAILURE(Lookup("raskopanel", "Gemlo 4010"));  // type 4
    RunDeviceCheck();
    EXPECT_EQ(ThePageSet().deviceType, 4);
    EXPECT_EQ(ThePageSet().deviceState, 1);
    // A served device after two refused ones shows that state 1 does not stick.
    ASSERT_NO_FATAL_FAILURE(Lookup("raskopanel", "Rasko 9200"));
    RunDeviceCheck();
    EXPECT_EQ(ThePageSet().deviceState, 0);
}

// A sheet a page asked to close (state 3): every page kind gets the
// "can't use now" box, and the first page's end keeps the device for the
// pages still open.
TEST_F(LaterBuildsOnScanner, ASheetAskedToCloseWarnsOnEveryPageAndKeepsTheDevice) {
    ASSERT_NO_FATAL_FAILURE(Lookup("raskopanel", "Rasko 9200"));
    RunDeviceCheck();
    ASSERT_EQ(ThePageSet().deviceState, 0);
    plat::SetMessageBoxHeadless(true);
    for (DevicePageKind kind : {kPageDiagnosis, kPageDeviceInfo, kPageDeviceSet, kPageAbout}) {
        plat::ClearShownMessageBoxes();
        // The state is set again on each pass, so every page kind starts from the close request
        // whatever the previous call left behind.
        ThePageSet().deviceState = 3;
        EXPECT_EQ(PreparePageDevice(&PageRecordOf(kind), kind, nullptr), 0) << kind;
        const auto shown = plat::ShownMessageBoxes();
        ASSERT_EQ(shown.size(), 1u) << kind;
        EXPECT_EQ(shown[0].text, ModuleString(1405)) << kind;
        EXPECT_EQ(shown[0].caption, "Attention");
    }
    // In state 3 this call only clears the state to 0; the type and the device pointer stay valid
    // for the other pages.
    ReleaseStiDevice();  // the first page ends
    EXPECT_EQ(ThePageSet().deviceState, 0);
    EXPECT_EQ(ThePageSet().deviceType, 16);
    EXPECT_NE(ThePageSet().sti, nullptr);
    // With the state back at 0 the same call now really releases, and type, row and pointer return
    // to their empty values.
    ReleaseStiDevice();  // the next one releases
    EXPECT_EQ(ThePageSet().deviceType, 0);
    EXPECT_EQ(ThePageSet().modelRow, -1);
    EXPECT_EQ(ThePageSet().sti, nullptr);
}

// A trace line keeps up to 512 characters of prefix and text.
TEST_F(LaterBuildsOnScanner, ATraceLineKeeps512Characters) {
    ASSERT_NO_FATAL_FAILURE(Lookup("sotekpanel", "Sotek 8120"));
    // The prefix takes 14 characters and LongTrace 9, so of the 600 x characters 489 fit into the
    // 512.
    const std::string text = "LongTrace" + std::string(600, 'x');
    TraceToStiErrorLog(ThePageSet().sti, kTraceInformation, text.c_str());
    const std::string log =
        plat::test::ReadFile(plat::JoinPath(plat::StateFolder("eventlog"), "StillImage.log"));
    // The search runs from the end because the log may hold earlier lines, and the last match is
    // the one just written.
    const size_t at = log.rfind("[INFORMATION] LongTrace");
    ASSERT_NE(at, std::string::npos);
    const size_t end = log.find('\n', at);
    EXPECT_EQ(log.substr(at, end - at), ("[INFORMATION] " + text).substr(0, 512));
}

// The later modules as the property sheet loads them: the pages each sheet
// gets by device.
TEST_F(LaterBuildsOnScanner, EachModulesSheetOffersThePagesOfItsDevice) {
    const struct {
        const char* build;
        const char* path;
        const char* name;
        int pages;
        // Cases without a fifth value open the sheet of the root item; the image item is the
        // exception.
        LONG itemType = plat::WiaItemTypeRoot;
    } cases[] = {
        {"ulmarpanel", KORVANE_ULMARPANEL_PATH, "Ulmar 7160A", 4},
        {"ulmarpanel", KORVANE_ULMARPANEL_PATH, "Nelko 5010", 3},   // no Device Set page
        {"ulmarpanel", KORVANE_ULMARPANEL_PATH, "Nelko 8010", 4},   // only the first six characters agree
        {"ulmarpanel", KORVANE_ULMARPANEL_PATH, "Sotek 8120", 0},   // not listed
        {"ulmarpanel", KORVANE_ULMARPANEL_PATH, "Gemlo 4020", 0},   // type 4
        {"quarnpanel", KORVANE_QUARNPANEL_PATH, "quarn 7080z", 4},
        {"quarnpanel", KORVANE_QUARNPANEL_PATH, "Nelko 6010", 3},
        {"quarnpanel", KORVANE_QUARNPANEL_PATH, "Unlisted 1", 1, plat::WiaItemTypeImage},  // the feeder page alone
        // Each module runs with its own table: its own models, not its neighbours'.
        {"pirnopanel", KORVANE_PIRNOPANEL_PATH, "Pirno 2020", 4},
        {"pirnopanel", KORVANE_PIRNOPANEL_PATH, "Rasko 9200", 0},
        {"raskopanel", KORVANE_RASKOPANEL_PATH, "Xantu 9210", 4},
        {"raskopanel", KORVANE_RASKOPANEL_PATH, "Resma 3010", 0},
        {"resmapanel", KORVANE_RESMAPANEL_PATH, "Pelda 7060", 4},
        {"resmapanel", KORVANE_RESMAPANEL_PATH, "Gemlo 4010", 0},
        {"sotekpanel", KORVANE_SOTEKPANEL_PATH, "Sotek 8120D", 4},
        {"sotekpanel", KORVANE_SOTEKPANEL_PATH, "Resma 3010", 0},
        {"trivopanel", KORVANE_TRIVOPANEL_PATH, "Trivo 8140C", 4},
        {"trivopanel", KORVANE_TRIVOPANEL_PATH, "Sotek 8120", 0},
        {"jorvapanel", KORVANE_JORVAPANEL_PATH, "Jorva 8130C", 4},
        {"jorvapanel", KORVANE_JORVAPANEL_PATH, "Trivo 8140C", 0},
    };
    for (const auto& c : cases) {
        // No build is selected in the test itself: each module brings its own, and the class id
        // passed below picks the module to be asked.
        plat::HMODULE module = plat::LoadLibraryA(c.path);
        ASSERT_NE(module, nullptr) << c.path;
        auto reg = reinterpret_cast<HRESULT (*)()>(plat::GetProcAddress(module, "DllRegisterServer"));
        // The module must be registered before the sheet is opened, since the sheet finds its
        // extensions by device class.
        ASSERT_TRUE(reg && reg() == plat::S_OK) << c.path;
        shellext_test::UseNamedDevice(std::string("Model=36\nDeviceName=") + c.name);
        plat::PropertySheet sheet("SimScanner Properties");
        // The result is 1 even where no pages are expected, so a refused device shows in the page
        // count and not here.
        ASSERT_EQ(plat::OpenDeviceSheetExtensions(sheet, shellext_test::FindBuild(c.build)->deviceUiClass, "SimScanner-0000",
                                                  c.itemType),
                  1);
        EXPECT_EQ(sheet.PageCount(), c.pages) << c.build << " " << c.name;
        // A sheet without pages is not shown. The others are closed with Cancel, so the run
        // applies no settings.
        if (c.pages) {
            sheet.Show();
            sheet.PressButton(plat::PSBTN_CANCEL);
        }
    }
}

}  // namespace
