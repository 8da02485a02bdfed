// Driver switches of vdwReadThreadParam.ini, section "Config" of
// twsourceGui.ini, the onxDCmn queries and the pattern-file readers.
//
// The source reads its ini file and onxDCmn from its own module folder. So
// that no test writes beside the built module, the switch tests run in a
// child process that loads a copy of twsource from a temporary installation
// folder (found first through LD_LIBRARY_PATH).
#include "source/caps/CapabilityContainer.h"
#include "source/core/CTWAINDS_Vondra.h"
#include "source/core/CustomVocabulary.h"
#include "source/caps/CapabilityContainerHelpers.h"

#include "platform/base/Paths.h"
#include "platform/kernel/Handle.h"
#include "platform/module/Module.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Wait.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

namespace driver_switches_tests {

namespace {

constexpr TW_UINT32 kAllMsgs = 31;

// The path of the twsource module this program runs with (an address taken
// in the program itself could name the program instead).
std::string TwsourcePath() {
    // DS_Entry is looked up by name in the loaded twsource.so, and its address is mapped back to
    // the file it came from. ReportSwitches treats an empty path as a failure.
    const auto entry = plat::GetProcAddress(plat::GetModuleHandleA("twsource.so"), "DS_Entry");
    return plat::ModulePathOf(reinterpret_cast<const void*>(entry));
}

// Each field is zeroed first and strncpy copies at most size - 1 bytes, so a longer string is cut
// but still ends in a NUL.
TW_IDENTITY Identity(const char* manufacturer, const char* family, const char* product) {
    TW_IDENTITY id{};
    std::strncpy(id.Manufacturer, manufacturer, sizeof id.Manufacturer - 1);
    std::strncpy(id.ProductFamily, family, sizeof id.ProductFamily - 1);
    std::strncpy(id.ProductName, product, sizeof id.ProductName - 1);
    return id;
}

// ---- child: report every switch as "name=value" lines into args[0] ----

KORVANE_CHILD_ROLE(report_switches) {
    // The exit code is the only sign of trouble the parent gets: 2 for a missing report path, 3
    // for a report that could not be written. Any non-zero code makes ReportSwitches return an
    // empty map.
    if (args.empty()) return 2;
    // The scanner id is a static member, set before construction so that the constructor already
    // sees it. The tests below keep the same order.
    CTWAINDS_Vondra::m_ScannerID = 40;
    CTWAINDS_Vondra ds(TW_IDENTITY{});
    std::ostringstream out;
    out << "folder=" << plat::DirName(TwsourcePath()) << "\n";
    out << "old=" << ds.isUseCapDefaultValueOfOldDriver() << "\n";
    out << "inch=" << ds.isSetInchToAllUnitCapabilities() << "\n";
    out << "unitAtOpen=" << ds.isUseUnitAtOpenDS_AtShowUI() << "\n";
    out << "conventional=" << ds.IsUseConventionalSupportedsizes() << "\n";
    // Two digits: first what the method returns, then the member itself, so "11" means that both
    // are 1. A disagreement would show as "01" or "10". zoneCrop is written the same way.
    out << "resetFrame=" << ds.IsResetFrameAtFeederChanged() << ds.m_ResetFrameAtFeederChanged << "\n";
    out << "zoneCrop=" << ds.IsChangeZoneCropMode() << ds.m_ChangeZoneCropMode << "\n";
    out << "layout=" << ds.getImagelayoutMode() << "\n";
    out << "single=" << ds.getMoveToSingleimageMode() << "\n";
    // The queries read the calling application from m_AppIdentity, so the identity has to be
    // stored before each group of them.
    ds.m_AppIdentity = Identity("ABBYY (BIT Software)", "Fam", "ScanManager");
    out << "physAbbyy=" << ds.IsChangePhysicalsizeByFeedtype("Fam", "ScanManager") << "\n";
    ds.m_AppIdentity = Identity("Other", "F2", "ScanManager");
    out << "physOther=" << ds.IsChangePhysicalsizeByFeedtype("F2", "ScanManager") << "\n";
    out << "physListed=" << ds.IsChangePhysicalsizeByFeedtype("F2", "N2") << "\n";
    // F2 belongs to the second listed pair and Name to the first. The expected 0 shows that family
    // and name must match within one pair.
    out << "physHalf=" << ds.IsChangePhysicalsizeByFeedtype("F2", "Name") << "\n";
    out << "usa=" << ds.IsUSA() << "\n";
    // The condition code is static, so it is cleared here to make the code reported below come
    // from createLanguageContainer alone.
    CTWAINDS_Vondra::setConditionCode(0);
    CTWAINContainerInt language(CAP_LANGUAGE, TWTY_UINT16, TWON_ENUMERATION, TARGET_DEVICE, 7, 0, kAllMsgs);
    const TW_UINT16 rc = ds.createLanguageContainer(&language);
    // The line is "rc/condition", extended by "/list size/current value" only on success. A
    // failure therefore reads "1/1", and a filled list reads "0/0/12/65535".
    out << "language=" << rc << "/" << CTWAINDS_Vondra::getConditionCode();
    TW_UINT32 current = 0;
    if (rc == TWRC_SUCCESS && language.GetCurrent(current))
        out << "/" << language.GetValueList().size() << "/" << current;
    out << "\n";
    return plat::test::WriteFile(args[0], out.str()) ? 0 : 3;
}

// Runs report_switches against a temporary installation holding iniText
// (and onxDCmn when withCommon); the reported lines by name.
std::map<std::string, std::string> ReportSwitches(const std::string& iniText, bool withCommon) {
    namespace fs = std::filesystem;
    // Every way to fail in this function ends in an empty map, so callers must assert that the
    // result is not empty before they read single lines.
    const std::string module = TwsourcePath();
    if (module.empty()) return {};
    const std::string builtFolder = plat::DirName(module);
    const std::string folder = plat::JoinPath(plat::test::MakeTempDir("install"), "Kvrvondra");
    std::error_code ec;
    // A failure here is not checked separately: copy_file sets ec anew and cannot succeed without
    // the folder, so the check after it covers both steps.
    fs::create_directories(folder, ec);
    fs::copy_file(module, plat::JoinPath(folder, "twsource.so"), ec);
    if (ec) return {};
    const std::string common = plat::JoinPath(builtFolder, "onxDCmn.so");
    // The built folder is on the library path in either case. What withCommon changes is whether
    // onxDCmn lies beside the copied twsource, which is where the source looks for it.
    if (withCommon) fs::copy_file(common, plat::JoinPath(folder, "onxDCmn.so"), ec);
    if (!plat::test::WriteFile(plat::JoinPath(folder, "vdwReadThreadParam.ini"), iniText)) return {};

    const std::string report = plat::JoinPath(folder, "report.txt");
    // The environment is one block of NUL-terminated "name=value" entries closed by an extra NUL.
    // Only env.data() is passed on, without a length, so that last NUL is what marks the end.
    std::string env;
    // The temporary folder precedes the built one in LD_LIBRARY_PATH, otherwise the child would
    // load the built module. KORVANE_ROOT hands the parent's state root to the child, LANG fixes
    // the locale that the US variant test relies on, and the offscreen platform lets Qt run
    // without a display.
    for (const std::string& var :
         {"KORVANE_ROOT=" + plat::test::CurrentStateRoot(),
          "LD_LIBRARY_PATH=" + folder + ":" + builtFolder + ":" + plat::JoinPath(builtFolder, "../../platform"),
          std::string("LANG=en_US.UTF-8"), std::string("QT_QPA_PLATFORM=offscreen")})
        env += var + '\0';
    env += '\0';
    const std::string cmd = plat::test::ChildCommandLine("report_switches", {report});
    plat::PROCESS_INFORMATION pi{};
    if (!plat::CreateProcess(nullptr, cmd.c_str(), nullptr, nullptr, plat::FALSE, 0, env.data(), nullptr, nullptr,
                             &pi))
        return {};
    plat::WaitForSingleObject(pi.hProcess, 30000);
    // Starting from 1 makes a query that leaves the variable alone count as a failed child.
    plat::DWORD exitCode = 1;
    plat::GetExitCodeProcess(pi.hProcess, &exitCode);
    // Both handles are closed before the exit code is judged, so the early return below does not
    // leak them.
    plat::CloseHandle(pi.hProcess);
    plat::CloseHandle(pi.hThread);
    std::map<std::string, std::string> lines;
    if (exitCode != 0) return lines;
    std::istringstream in(plat::test::ReadFile(report));
    for (std::string line; std::getline(in, line);) {
        // The split is at the first '=', so a value may itself contain one. Lines without '=' are
        // dropped.
        const auto eq = line.find('=');
        if (eq != std::string::npos) lines[line.substr(0, eq)] = line.substr(eq + 1);
    }
    // The path is brought into canonical form because the child reports where its module was
    // really loaded from, which can differ in spelling from the temporary path, for example
    // through a symbolic link.
    lines["expectedFolder"] = fs::weakly_canonical(folder, ec).string();
    return lines;
}

TEST(DriverSwitches, IniSwitchesAndPhysicalSizeApplications) {
    // In the mode of IsChangePhysicalsizeByFeedtype, an absent key leaves the built-in
    // manufacturer rule, 1 accepts any application, 2 consults the numbered list, and 7 accepts
    // none. Two expectations are easy to misread: IsChangeZoneCropMode=1 turns zoneCrop from "11"
    // to "00", and MoveToSingleimageMode=5 is reported as 0 while 2 is kept.
    const struct {
        const char* what;
        const char* ini;
        // Only the names listed here are compared, so a case can name just the switches it is
        // about.
        std::map<std::string, std::string> expected;
    } cases[] = {
        {"defaults", "",
         {{"old", "0"}, {"inch", "1"}, {"unitAtOpen", "1"}, {"conventional", "0"}, {"resetFrame", "00"},
          {"zoneCrop", "11"}, {"layout", "0"}, {"single", "0"},
          // by default only that manufacturer's ScanManager switches the physical size
          {"physAbbyy", "1"}, {"physOther", "0"}, {"physListed", "0"}}},
        {"all set",
         "[Common]\nIsUseCapDefaultValueOfOldDriver=1\nIsSetInchToAllUnitCapabilities=0\n"
         "IsUseUnitAtOpenDS_AtShowUI=0\nIsUseConventionalSupportedsizes=1\nIsResetFrameAtFeederChanged=1\n"
         "IsChangeZoneCropMode=1\nImagelayoutMode=3\nMoveToSingleimageMode=5\n"
         "[ICAP_PHYSICAL_WIDHT_HEIGHT]\nIsChangePhysicalsizeByFeedtype=2\nproductFamily001=Fam\n"
         "productName001=Name\nproductFamily002=F2\nproductName002=N2\n",
         {{"old", "1"}, {"inch", "0"}, {"unitAtOpen", "0"}, {"conventional", "1"}, {"resetFrame", "11"},
          {"zoneCrop", "00"}, {"layout", "3"}, {"single", "0"},
          {"physAbbyy", "0"}, {"physOther", "0"}, {"physListed", "1"}, {"physHalf", "0"}}},
        {"list ends at the first empty pair",
         "[Common]\nMoveToSingleimageMode=2\n[ICAP_PHYSICAL_WIDHT_HEIGHT]\nIsChangePhysicalsizeByFeedtype=2\n"
         "productFamily001=Fam\nproductName001=Name\nproductFamily003=F2\nproductName003=N2\n",
         {{"single", "2"}, {"physListed", "0"}}},
        {"always", "[ICAP_PHYSICAL_WIDHT_HEIGHT]\nIsChangePhysicalsizeByFeedtype=1\n",
         {{"physOther", "1"}, {"physListed", "1"}}},
        {"unknown mode", "[ICAP_PHYSICAL_WIDHT_HEIGHT]\nIsChangePhysicalsizeByFeedtype=7\n",
         {{"physAbbyy", "0"}, {"physListed", "0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto got = ReportSwitches(c.ini, false);
        ASSERT_FALSE(got.empty()) << "child failed";
        EXPECT_EQ(got["folder"], got["expectedFolder"]);  // the copy, not the built module, was loaded
        // A line missing from the report reads as an empty string through operator[], so it fails
        // the comparison instead of passing unnoticed.
        for (const auto& [name, value] : c.expected) EXPECT_EQ(got[name], value) << name;
        // Without onxDCmn there is no US variant and no language list.
        EXPECT_EQ(got["usa"], "0");
        // Return code 1 is TWRC_FAILURE and condition 1 is TWCC_BUMMER. No list size follows
        // because the container was not filled.
        EXPECT_EQ(got["language"], "1/1");
    }
}

TEST(DriverSwitches, LanguagesAndUsVariantFromTheCommonLibrary) {
    const std::string common = plat::JoinPath(plat::DirName(TwsourcePath()), "onxDCmn.so");
    // Without the library there is nothing to copy beside the module, and the expectations below
    // could not hold.
    if (!plat::FileExists(common)) GTEST_SKIP() << "onxDCmn is not built";
    auto got = ReportSwitches("", true);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got["usa"], "1");  // LANG=en_US
    // twelve codes; the user's locale (0xFFFF) first and the default
    EXPECT_EQ(got["language"], "0/0/12/65535");
}

// ---- section "Config" of twsourceGui.ini ----

class GuiConfigTest : public ::testing::Test {
protected:
    // Replaces ds with a new source holding just the containers that setConfigSetting is tested
    // on. Each list runs from 0 to count - 1 with its last item current, for example 3 for
    // ICAP_EXT_DESKEWMODE. A test can thus tell a value that was written from one that was left
    // alone. Calling it again discards the previous source.
    void Build(const TW_IDENTITY& creator, TW_UINT32 panelMask) {
        CTWAINDS_Vondra::m_ScannerID = 40;
        ds = std::make_unique<CTWAINDS_Vondra>(creator);
        const struct {
            TW_UINT16 id;
            TW_UINT32 count;
        } rows[] = {{ICAP_EXT_TABCROPENABLED, 2}, {ICAP_EXT_DESKEWMODE, 4}, {ICAP_EXT_CROPROTATIONORDER, 2},
                    {CAP_EXT_OPERATIONPANELENABLED, 8}, {ICAP_EXT_JPEGCOMPRESSIONFORMAT, 3}};
        for (const auto& row : rows) {
            auto* c = new CTWAINContainerInt(row.id, TWTY_UINT16, TWON_ENUMERATION, TARGET_DEVICE, 7, 0, kAllMsgs);
            for (TW_UINT32 v = 0; v < row.count; ++v) c->AddItem(v, v == row.count - 1);
            ds->m_CapMap.emplace(row.id, c);
        }
        auto* mask = new CTWAINContainerInt(INTERNAL_CAP_OPERATIONPANELMASK, TWTY_UINT16, TWON_ONEVALUE, TARGET_DEVICE,
                                            7, 0, 0x0D);
        // The mask holds one bit per panel button: scan and send-to are the two low bits, and the
        // flatbed cover button is 4. A mask of 7 allows all three.
        mask->AddItem(panelMask, true);
        ds->m_InternalCapMap[INTERNAL_CAP_OPERATIONPANELMASK] = mask;
    }
    TW_UINT32 Current(TW_UINT16 id) {
        // 0xFFFF lies outside all the lists built above, so a missing container or an unreadable
        // value cannot pass for a real one.
        TW_UINT32 v = 0xFFFF;
        auto it = ds->m_CapMap.find(id);
        if (it != ds->m_CapMap.end()) static_cast<CTWAINContainerInt*>(it->second)->GetCurrent(v);
        return v;
    }
    static void WriteConfig(const char* personality, const std::string& text) {
        const std::string dir = plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData),
                                               std::string("Korvane/") + personality);
        plat::CreateDirectories(dir);
        // ASSERT_TRUE returns from this helper only. After a failed write the calling test runs
        // on, but it is still reported as failed.
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(dir, "twsourceGui.ini"), text));
    }
    std::unique_ptr<CTWAINDS_Vondra> ds;
};

TEST_F(GuiConfigTest, DefaultsWithoutAFile) {
    // With all buttons allowed by the mask, the 3 expected for the panel comes from the defaults
    // and not from the limit. Build had left 7 there.
    Build(TW_IDENTITY{}, 7);
    EXPECT_EQ(ds->setConfigSetting(), 0);
    EXPECT_EQ(Current(ICAP_EXT_TABCROPENABLED), 1u);
    EXPECT_EQ(Current(ICAP_EXT_DESKEWMODE), 0u);
    EXPECT_EQ(Current(ICAP_EXT_CROPROTATIONORDER), 0u);
    EXPECT_EQ(Current(CAP_EXT_OPERATIONPANELENABLED), 3u);  // scan and send-to
    EXPECT_EQ(Current(ICAP_EXT_JPEGCOMPRESSIONFORMAT), 1u);
}

TEST_F(GuiConfigTest, FileValuesLimitedByThePanelMask) {
    WriteConfig("Vondra",
                "[Config]\nTabCropEnabled=0\nDeskewMode=3\nCropRotationOrder=1\nHWScanBtnEnabled=1\n"
                "HWSendToBtnEnabled=0\nHWFBCoverEnabled=1\nJpegCompressionFormat=2\n");
    // The file asks for scan (1) and cover (4) but not send-to, and mask 5 allows exactly these
    // two, giving 1 + 4 = 5. All five values differ from those expected without a file.
    Build(TW_IDENTITY{}, 5);
    EXPECT_EQ(ds->setConfigSetting(), 0);
    EXPECT_EQ(Current(ICAP_EXT_TABCROPENABLED), 0u);
    EXPECT_EQ(Current(ICAP_EXT_DESKEWMODE), 3u);
    EXPECT_EQ(Current(ICAP_EXT_CROPROTATIONORDER), 1u);
    EXPECT_EQ(Current(CAP_EXT_OPERATIONPANELENABLED), 5u);
    EXPECT_EQ(Current(ICAP_EXT_JPEGCOMPRESSIONFORMAT), 2u);

    // A model without panel buttons gets none, whatever the file says.
    Build(TW_IDENTITY{}, 0);
    // The file still asks for scan and cover here, so the 0 can only come from the mask.
    ds->setConfigSetting();
    EXPECT_EQ(Current(CAP_EXT_OPERATIONPANELENABLED), 0u);

    // A value the capability does not offer leaves it as it was.
    WriteConfig("Vondra", "[Config]\nDeskewMode=9\n");
    Build(TW_IDENTITY{}, 7);
    // The list offers 0 to 3, so 9 is refused. The result is the 3 from Build and not the 0 used
    // without a file, so a refused value is not replaced by the default.
    ds->setConfigSetting();
    EXPECT_EQ(Current(ICAP_EXT_DESKEWMODE), 3u);  // the last item is the default here
}

TEST_F(GuiConfigTest, IsisReadsItsOwnFileAndKeepsTheJpegFormat) {
    // The two files differ in DeskewMode, 1 against 2, so the value found later tells which one
    // was read.
    WriteConfig("Vondra", "[Config]\nDeskewMode=1\nJpegCompressionFormat=0\n");
    WriteConfig("VondraISIS", "[Config]\nDeskewMode=2\nJpegCompressionFormat=0\n");
    Build(Identity("x", "ISIS-Linker", "y"), 7);
    ASSERT_EQ(ds->getDsType(), DS_TYPE_ISIS);
    // Without a CAP_EXT_OPERATIONPANELENABLED container the rest still applies.
    auto it = ds->m_CapMap.find(CAP_EXT_OPERATIONPANELENABLED);
    // The map holds a raw pointer, so erasing the entry would not free the container. It is
    // deleted first, while the iterator still gives access to it.
    delete it->second;
    ds->m_CapMap.erase(it);
    EXPECT_EQ(ds->setConfigSetting(), 0);
    EXPECT_EQ(Current(ICAP_EXT_DESKEWMODE), 2u);
    // 2 is the last item set by Build. Had the file been applied it would be 0, and the default
    // without a file would be 1.
    EXPECT_EQ(Current(ICAP_EXT_JPEGCOMPRESSIONFORMAT), 2u);  // untouched default
}

TEST(DriverSwitches, CapabilityErrorMessageNumber) {
    CTWAINDS_Vondra::m_ScannerID = 40;
    CTWAINDS_Vondra ds(TW_IDENTITY{});
    EXPECT_EQ(ds.getCapErrMsgNo(), 1);
}

// ---- pattern files ----

struct PatternCase {
    const char* what;
    std::string text;
    bool isis;
    // The most data values a reader may store. It also goes with the ISIS header form: the cases
    // with 256 have one header number, reported in both outputs, and those with 1024 have two.
    TW_UINT16 limit;
    // 1 for a file that was read, 0 for a rejected one. The other expectations are checked only
    // for 1.
    int result;
    TW_UINT16 first, second;
    size_t dataCount;  // data bytes expected, each equal to its index % 256
};

// Writes 0, 1, 2 and so on, wrapping to 0 after 255, with a line break after every 16th number and
// a comma elsewhere. Both kinds of separator are thus exercised, and Numbers(300) has 44 values
// more than a limit of 256.
std::string Numbers(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += std::to_string(i % 256) + (i % 16 == 15 ? "\r\n" : ", ");
    return s;
}

TEST(PatternFiles, TwainAndIsisForms) {
    // Header numbers may be 256 but data values must fit a byte, which is why a 256 among the data
    // rejects the file. In the ISIS form everything up to the first line feed is a title, so the
    // 99 in "title 99" is not taken as a number.
    const PatternCase cases[] = {
        {"gamma, TWAIN form", "256 256\n" + Numbers(256), false, 256, 1, 256, 256, 256},
        {"halftone, fewer values than the limit", "8,8;" + Numbers(64), false, 1024, 1, 8, 8, 64},
        {"more values than the limit are left unread", "256 1 " + Numbers(300), false, 256, 1, 256, 1, 256},
        {"a value of 256 rejects the file", "256 256 1 2 256 3", false, 256, 0, 0, 0, 0},
        {"TWAIN form needs a digit first", "gamma\n256 " + Numbers(256), false, 256, 0, 0, 0, 0},
        {"TWAIN form needs two header numbers", "256", false, 256, 0, 0, 0, 0},
        {"gamma, ISIS form: one header number", "gamma 1\n256 " + Numbers(256), true, 256, 1, 256, 256, 256},
        {"halftone, ISIS form: two header numbers", "title 99\n4 4\n" + Numbers(16), true, 1024, 1, 4, 4, 16},
        {"ISIS form without a line feed", "256 256 1 2 3", true, 256, 0, 0, 0, 0},
        {"empty file", "", false, 256, 0, 0, 0, 0},
    };
    const std::string dir = plat::test::MakeTempDir("pattern");
    CTWAINDS_Vondra::m_ScannerID = 40;
    CTWAINDS_Vondra ds(TW_IDENTITY{});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = plat::JoinPath(dir, "p.txt");
        ASSERT_TRUE(plat::test::WriteFile(path, c.text));
        // The buffer is as large as the biggest limit and filled with 0xEE, so a byte written too
        // far would be seen just behind the expected data.
        std::vector<uint8_t> data(1024, 0xEE);
        TW_UINT16 first = 0, second = 0;
        const int rc = c.isis ? ds.loadPatternFileForISIS(path.c_str(), &first, &second, data.data(), c.limit)
                              : ds.loadPatternFile(path.c_str(), &first, &second, data.data(), c.limit);
        EXPECT_EQ(rc, c.result);
        if (rc != 1) continue;
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
        for (size_t i = 0; i < c.dataCount; ++i) ASSERT_EQ(data[i], i % 256) << i;
        EXPECT_EQ(data[c.dataCount], 0xEE);  // nothing written past the values read
    }

    // Missing arguments, a missing file and a folder read as failures.
    std::vector<uint8_t> data(256);
    TW_UINT16 a = 0, b = 0;
    EXPECT_EQ(ds.loadPatternFile(nullptr, &a, &b, data.data(), 256), 0);
    EXPECT_EQ(ds.loadPatternFile(plat::JoinPath(dir, "p.txt").c_str(), nullptr, &b, data.data(), 256), 0);
    EXPECT_EQ(ds.loadPatternFile(plat::JoinPath(dir, "none.txt").c_str(), &a, &b, data.data(), 256), 0);
    EXPECT_EQ(ds.loadPatternFileForISIS(dir.c_str(), &a, &b, data.data(), 256), 0);
}

TEST(PatternFiles, NextNumberSkipsSeparators) {
    // Letters separate numbers just as blanks and punctuation do, leading zeros are read as
    // decimal, and the last number is the largest a uint32_t can hold.
    const std::string text = "  12,x007;;4294967295 ";
    const char* cursor = text.data();
    const char* end = cursor + text.size();
    uint32_t v = 0;
    std::vector<uint32_t> got;
    while (CTWAINDS_Vondra::nextNumber(cursor, end, v)) got.push_back(v);
    EXPECT_EQ(got, (std::vector<uint32_t>{12, 7, 4294967295u}));
    // The call that finds no further number still consumes the trailing blank, so the cursor stops
    // at the end and not before it.
    EXPECT_EQ(cursor, end);
}

}  // namespace

}  // namespace driver_switches_tests
