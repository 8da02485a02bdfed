// The result text of collections from the simulated scanner, through the
// collector's own run: the EEPROM image of each field layout rendered in a
// developer run, the network model's Linux logs as a real archive when its
// Wi-Fi switch is on, and one name for a user-level run's cabinet and its
// entries.
#include "tools/fwlogtool/CollectionRun.h"
#include "tools/fwlogtool/DeviceAccess.h"
#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/Packing.h"
#include "tools/fwlogtool/Readers.h"
#include "tools/fwlogtool/RunSettings.h"
#include "tools/fwlogtool/TraceLog.h"
#include "tools/fwlogtool/UserLevelRun.h"
#include "tools/fwlogtool/render/DeviceChecks.h"
#include "tools/fwlogtool/render/tests/RenderTestSupport.h"

#include "simscanner/FirmwareImages.h"
#include "simscanner/FirmwareLogs.h"
#include "simscanner/SimScanner.h"

#include "platform/base/Paths.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fwlogtool::rendertest {
namespace {

namespace fs = std::filesystem;

// Runs the collector against a simulated scanner and compares the text and files it leaves with
// known device bytes. SetUp makes the settings and the model list, Device writes the scanner's
// description, and Detect finds and selects it. A test then has Collect run the collection and
// searches the log it returns, or calls a lower entry point itself. Device must come before
// Detect, and Detect before Collect. Settings, selection, buffer and open device are shared by the
// process, so a test that needs a second device calls TearDown and SetUp by hand between the two.
class CollectedText : public ::testing::Test {
protected:
    // One device of product with the further devices.ini lines.
    // Each folder is a device of its own, whose memories start afresh.
    void Device(const std::string& product, const std::string& extra, const std::string& folder = "dev0") {
        // Count=1 keeps one device, which Detect relies on when it expects one scanner and selects
        // index 0. The extra lines land inside [Device0] because they come last, and each needs
        // its own line break.
        const std::string ini = "[Devices]\nCount=1\n[Device0]\nVendor=Korvane\nDeviceName=" + product + "\nProduct=" + product +
                                "\nFirmware=0D07\nRevision=0200\nInternalName=Sim-0\nFolder=" + folder + "\n" + extra;
        // A failed ASSERT leaves only this helper; the test that called it runs on.
        ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"), ini));
    }
    void SetUp() override {
        plat::SetMessageBoxHeadless(true);
        // Comes before the assignments below, which a reset would wipe out.
        ResetSettings();
        SetJapaneseMessages(false);
        SetNetWaitPauses(0, 0, 0);
        folder_ = plat::test::MakeTempDir("render");
        Settings().programFolder = folder_;
        Settings().iniPath = folder_ + "/fwlogtool.ini";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before Detect runs. The entries are family names, shorter than the products
        // the tests use: Arvo covers Arvo-6770, and Tamor covers Tamor 1.
        std::ofstream(Settings().iniPath) << "[SCANNER]\nNAME_000=Arvo\nNAME_001=rasko\nNAME_002=Resma\nNAME_003=Dulva\n"
                                             "NAME_004=KH Ostiv\nNAME_005=Nemba\nNAME_006=SIMSCAN\nNAME_007=Tamor\n";
        Settings().outputLogPath = folder_ + "/log/ScannerLog.log";
        fs::create_directories(folder_ + "/log");
    }
    // The model list and the buffer are ready before the search, and the selection comes last
    // because it needs a found scanner. The good values differ: AllocBuffer gives 1,
    // CheckTwainNotRunning gives 0, and DetectScanners gives the one device of the file.
    void Detect() {
        ReadModelList();
        ASSERT_EQ(AllocBuffer(), 1);
        ASSERT_EQ(CheckTwainNotRunning(), 0);
        ASSERT_EQ(DetectScanners(), 1);
        SelectScanner(0);
        SelectScannerData(0);
    }
    // Tests also call this halfway, and the layout loop ends with a SetUp that no Detect follows,
    // so every step must cope with nothing being open. FreeBuffer answers the AllocBuffer in
    // Detect.
    void TearDown() override {
        CloseStillImage();
        FreeBuffer();
        ReleaseCommandMutexes();
        ResetSettings();
    }
    // Runs the collection of the selected objects; the run's log.
    std::string Collect(const char* product, std::initializer_list<int> objects, bool developer) {
        Settings().developer = developer;
        Settings().executionScannerName = product;
        // Flags left from an earlier selection would add their objects to this run. The numbers
        // passed in are plain indexes into flags.
        ClearSelection();
        for (int o : objects) Selection().flags[o] = 1;
        // Starts at a value other than the expected 1, so a run that never writes its result fails
        // the check.
        std::int32_t result = 0;
        RunCollection(product, &result);
        // An EXPECT, because ASSERT returns without a value and compiles only in a void function.
        // The log is therefore returned even after a failed run.
        EXPECT_EQ(result, 1) << product;
        return plat::test::ReadFile(Settings().outputLogPath);
    }
    std::string folder_;
};

// One model for each field layout. The image letter goes into the EepromImage line and into the
// device's folder name, and the product must belong to a family that uses that layout. The lines
// are a selection in output order, with an empty string for a blank line.
struct LayoutCase {
    const char* product;
    const char* image;
    std::vector<std::string> lines;
};

// The known values of simscanner's images, as the layouts' tables render them.
const LayoutCase kImages[] = {
    {"Arvo-6770", "A",
     {"  +  5: (#000) OFFSET FB MAIN", "  -  3: (#001) OFFSET FB SUB", "  + 16: (#002) OFFSET ADF-Front MAIN",
      "  - 16: (#003) OFFSET ADF-Front SUB", "-0.85%: (#00A) Magnification ADF SUB", "- 0.2%: (#00C) Magnification ADF-Front MAIN",
      "25degC: (#009) Temperature of thermistor when sub-scanning magnification is adjusted.",
      "  -  5: (#0A0) ADF-Front-BW White adjustment value(R)", "  +  7: (#0B5) ADF-Back-Color White adjustment value(B)",
      "30degC: (#005) Temperature of thermistor when ADF white is adjusted",
      "    8074: (#2F/2E,26,126) Total Page Counter(ADF)", "    1500: (#7D/7C) Brake Roller Counter",
      "    1000: (#3D/3C) Pick Roller Counter", "  3: (#56) ADF-Front Optical error outbreak number of times",
      "  1: (#5A) Motor error outbreak number of times", "(#1D)       MF Setting = Check Overlapping and Length(15mm)",
      "(#29)       Life Counter Alarm Setting(Pick Rollers)  = 250,000 paper",
      "(#2A)       Life Counter Alarm Setting(Brake Rollers) = 200,000 paper(default)",
      "(#35)       USER OFFSET ADF-Front MAIN = +0.0mm, SUB = -0.5", "(#36)       USER OFFSET ADF-Back  MAIN = -0.5, SUB = +1.0",
      "(#38)       USER Magnification ADF SUB = -0.5", "(#40)       Power saving = 60 minutes",
      "(#53-55)    Date of shipment = 2025/04/27", "(#60-62)    Scanner use start date = 2026/12/01",
      "(#64-66)    Serial number = 123456", "(#77)       Specification for North America", "(#7E)       Country code = JVN",
      "(#E0,E1,E3) Document check enable area specification for Multifeed Detection, Start = 10mm, End = 128mm",
      "(#142)      Dropout color ADF-Front = Red, ADF-Back = Red/Blue",
      "(#148)      Intelligent Multifeed Function = Auto mode 1(Do not remember multifeed pattern at power-off)",
      "(#149)      Number of paper feeding retries = 5 times", "(#158)      Manual-feed timeout = 110 seconds", ""}},
    {"rasko 7", "B",
     {"   +  4: (#002) OFFSET ADF-Front MAIN", " -0.05%: (#00A) Magnification ADF SUB",
      "   0x1F: (#EF,F8) ADF-Front(R) White adjustment value(Extended Up)",
      "   0x2A: (#E2,FB) ADF-Back(R) White adjustment value(Extended Down)",
      "  +1.5%: (#100) Right and left gradation differences revision(ADF-Front R-200dpi)",
      "      0: (#101) Right and left gradation differences revision(ADF-Back  G-200dpi)",
      "     523: (#2F/2E,26,2A) Total Page Counter(ADF)", "   12900: (#31/30) Cycle Counter after cleaning(message display exists)",
      "    2000: (#3D/3C) Pick Roller Counter", "    2500: (#3F/3E) Brake Roller Counter",
      "       %: (#CC) Pre-Imprinter unconnected", "     50%: (#CD) Post-Imprinter Ink residual quantity",
      "  2: (#160) ADF-Front Optical error outbreak number of times",
      "  9: (#16B) Switch background error outbreak number of times", "(#10)       For domestic",
      "(#53-55)    Date of shipment = 2024/02/03", "(#64-66)    Serial number = 12345", "(#76)       Overscan = Edge + 8mm + 4mm",
      "(#77)       Specification for Japan", "(#B4)       Soft-Pick = Enable(Default)",
      "(#C5)       Number of paper feeding retries = 12 times", "(#CF)       Manual-feed timeout = 180 seconds",
      "(#D0)       MF Setting = Check Length(20mm)", "(#DC)       USER OFFSET ADF-Front MAIN = -2.0mm, SUB = -0.5",
      "(#148)      Power saving = 60 minutes", ""}},
    {"Resma 2", "C",
     {"  -  2: (#002) OFFSET ADF-Front MAIN", "+0.85%: (#00A) Magnification ADF SUB",
      "  - 10: (#0A3) ADF-Front-Color White adjustment value(R)", "  + 17: (#0B0) ADF-Back-BW White adjustment value(R)",
      "   12345: (#26-29) Total Page Counter", "     261: (#7D/7C/3D) Pad Counter", "   66064: (#3C/31/30) Pick Roller Counter",
      "  2: (#56) ADF-Front Optical error outbreak number of times", "  1: (#5F) EEPROM(1K) error",
      "  0: (#74) US Sensor error outbreak number of times", "(#53-55)    Date of shipment = 2023/11/30",
      "(#64-66)    Serial number = 42", "(#77)       Specification for JVN",
      "(#35)       USER OFFSET ADF-Front MAIN = -1.0, SUB = +0.5", "(#38)       USER Magnification ADF SUB = -0.3", ""}},
    {"Dulva 5", "D",
     {"   +  3: (#02) OFFSET ADF-Front MAIN", " -0.05%: (#07) Magnification ADF SUB",
      "   0x40: (#0E,3E) ADF-Front(R) White adjustment value(Extended Up)", "     42: (#015) Brake power adjustment value(H)",
      " 23degC: (#0DB) Temperature of thermistor when ADF white is adjusted.",
      "   66051: (#19C-19F) Total Page Counter(ADF)",
      "    4096: (#1A8-1AB) Cycle Counter after cleaning",
      "   10000: (#194-197) Pick Roller Counter", "  2: (#1F0) Flash Error outbreak number of times",
      "(#14)       For domestic", "(#35)       USER OFFSET ADF-Front MAIN = +0.0mm, SUB = +0.0mm (Default)",
      "(#53-55)    Date of shipment = 2022/01/02", "(#64-66)    Serial number = 7",
      "(#A6)       Custom Dropout = Valid, Color1 = Valid, Color2/3 = Invalid, Color1 = Black priority, Color2/3 = Not black priority",
      "(#10E)      Number of paper feeding retries = 4 times", "(#10F)      MF Setting = Check Length(15mm)",
      "(#11C,110,116) Document check enable area(Left US-Sensor) specification for Multifeed Detection, Start = 10mm, End = 20mm",
      "(#11D)      Overscan = Edge + 15mm", "(#127)      Manual-feed timeout = 900 seconds",
      "(#128)      Dropout color(ADF) = None", "(#12A)      Power saving = 61 minutes(Set prohibition!!!)",
      "(#12B)      Intelligent Multifeed Function = Auto mode 2(Do not remember multifeed pattern at power-off)",
      "(#1C0-1C3)  Feed Roller Life Counter Alarm Setting = 00200000", ""}},
};

// Layouts A to D share this loop, each pass being a whole cycle of device, detection and
// collection; layout E has the next test to itself.
TEST_F(CollectedText, EachLayoutsImageIsRenderedFieldByField) {
    for (const LayoutCase& c : kImages) {
        SCOPED_TRACE(c.product);
        Device(c.product, std::string("EepromImage=") + c.image + "\n", std::string("image") + c.image);
        Detect();
        const std::string log = Collect(c.product, {1}, true);
        EXPECT_NE(log.find(" Data Name : " + std::string(c.product) + " EEPROM Data\r\n"), std::string::npos);
        EXPECT_NE(log.find(" Data Name : " + std::string(c.product) + " Get Harsware Status Data\r\n"), std::string::npos);
        EXPECT_TRUE(InOrder(log, c.lines));
        // The note on a short object contains this word, so its absence shows that each image is
        // long enough for its layout.
        EXPECT_EQ(log.find("damaged"), std::string::npos);
        // Closes this pass's scanner and gives the next pass a new folder and log. After the last
        // pass a fresh fixture remains, which the framework's own TearDown then closes.
        TearDown();
        SetUp();
    }
}

// The flatbed model's image, whole: its 256 bytes and every line of the
// field text.
TEST_F(CollectedText, TheFlatbedImageInFull) {
    Device("KH Ostiv", "EepromImage=E\n", "imageE");
    Detect();
    const std::string log = Collect("KH Ostiv", {1}, true);
    // Built as exact text with its line breaks, because this test looks for one unbroken stretch
    // and not for picked lines.
    std::string fields =
        "Value : (Address) Content\r\n-------------------------\r\n"
        "  -  4: (#00) OFFSET MAIN\r\n  +  0: (#01) OFFSET SUB\r\n-0.15%: (#0B) Magnification SUB\r\n"
        "+0.00%: (#0D) Magnification MAIN\r\n   200: (#A0) BW White adjustment value(R) 300dpi\r\n";
    // The nine values from #A1 to #A9 are 0 in this image, so only the labels differ. Their
    // neighbours #A0 (200) and #AA (127) are written out.
    for (const char* row : {"(#A1) BW White adjustment value(G) 300dpi", "(#A2) BW White adjustment value(B) 300dpi",
                            "(#A3) BW White adjustment value(W) 300dpi", "(#A4) BW White adjustment value(R) 600dpi",
                            "(#A5) BW White adjustment value(G) 600dpi", "(#A6) BW White adjustment value(B) 600dpi",
                            "(#A7) BW White adjustment value(W) 600dpi", "(#A8) Color White adjustment value(R)",
                            "(#A9) Color White adjustment value(G)"})
        fields += std::string("     0: ") + row + "\r\n";
    // The page counter is a computed number. The E case of the field tests gets the same 8030 from
    // 16 at #2D/2C and 3 at #27: 16 * 500 + 3 * 10.
    fields += "   127: (#AA) Color White adjustment value(B)\r\n"
              "\r\nCounter : (Address) Content\r\n-------------------------\r\n    8030: (#2D/2C,27) Total Page Counter\r\n"
              "\r\nCounter : (Address) Content (Error Log Information)\r\n-------------------------\r\n"
              "  1: (#75) Carrier error outbreak number of times\r\n  0: (#76) Motor error outbreak number of times\r\n"
              "  0: (#77) Image transfer error outbreak number of times\r\n  0: (#78) Data transfer error outbreak number of times\r\n"
              "\r\n(Address)   Setting\r\n-------------------------\r\n"
              "(#53-55)   Date of shipment = 2021/06/07\r\n(#60-62)   Scanner use start date = 2000/00/00\r\n"
              "(#64-66)   Serial number = 99\r\n(#7E)      Country code = ????\r\n"
              "(#1B,1C)   Page Edge Filler  TOP = 3mm, Bottom = 0mm, Left = 2mm, Right = 0mm\r\n"
              "(#37)      USER OFFSET MAIN = +2.0mm, SUB = -2.0mm\r\n\r\n";
    const auto dump = log.find(" Data Name : KH Ostiv EEPROM Data\r\n");
    ASSERT_NE(dump, std::string::npos);
    // Joins the last hexadecimal row, bytes 240 to 255, to the first field line. One search thus
    // shows that the dump ends there, that one blank line follows and that nothing else comes
    // between. It starts at dump, so an earlier object cannot satisfy it.
    EXPECT_NE(log.find("00F0,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00    ................\r\n\r\n" + fields, dump),
              std::string::npos)
        << log.substr(dump);
    // The image the device holds is the one the test expects.
    EXPECT_EQ(simscanner::EepromImageFields(simscanner::EepromImageLayout::kE).size(), 16u);
}

// The flash tables, the lifetime log, the error log and the last error of a system-on-chip
// model, collected and rendered; the lines are written here from the
// renderers' tables and the device's known bytes.
TEST_F(CollectedText, TheLogsAndTablesOfTheSimulatedScanner) {
    Device("Tamor 1", "VendorPage=120=8\n", "logs");  // with the last-error command
    Detect();
    const std::string log = Collect("Tamor 1", {5, 6, 14}, true);
    // The block count is a literal while the loop below runs to kFlashInfoBlocks, so a change in
    // the simulator's number of blocks needs an edit here too.
    std::vector<std::string> lines = {" Data Name : Tamor 1 Flash Information(SOC)", "All Block Count =    3", ""};
    for (std::uint32_t e = 0; e < simscanner::kFlashInfoBlocks; ++e) {
        auto b = [&](std::uint32_t k) { return simscanner::FlashInfoByte(250, e, k); };
        char line[128];
        // Values of several bytes have the high byte first: 0x12 and 0x34 at 2 and 3 print as
        // 0x1234. Byte 8 stands alone although it is printed four digits wide. Byte 4 is made
        // unsigned before the shift, since 0x80 or more moved up by 24 bits does not fit a signed
        // int.
        std::snprintf(line, sizeof line, "%04u / %02x%02x       / 0x%04x / 0x%08x / 0x%04x / 0x%02x(?)", e, b(0), b(1),
                      b(2) << 8 | b(3), unsigned(b(4)) << 24 | b(5) << 16 | b(6) << 8 | b(7), b(8), b(9));
        lines.push_back(line);
    }
    EXPECT_TRUE(InOrder(log, lines));
    // The lifetime log: table T7 of the Tamor family, slots 0-62.
    auto entry = [](std::uint32_t slot) {
        std::uint32_t v = 0;
        // An entry is four bytes, high byte first, and the entries begin after four leading bytes.
        // Slot 0 is bytes 4 to 7, slot 13 is bytes 56 to 59, and slot 62 ends at byte 255.
        for (std::uint32_t k = 0; k < 4; ++k) v = v << 8 | simscanner::LifetimeByte(4 + 4 * slot + k);
        return v;
    };
    char cover[64], lamp[64];
    // Printed as a signed number, so an entry with its top bit set would show as negative.
    std::snprintf(cover, sizeof cover, "%10d\t; Cover open count", static_cast<std::int32_t>(entry(0)));
    // The line is in hours, so the stored number is divided by 60. Writing 60.0 keeps the
    // fraction: 90 gives 1.5, not 1. Even the largest 32-bit entry gives 71582788.2, which still
    // fits the ten-character column.
    std::snprintf(lamp, sizeof lamp, "%10.1f\t; Lamp(LED) lighting time (h)", entry(13) / 60.0);
    EXPECT_TRUE(InOrder(log, {" Data Name : Tamor 1 Lifetime Log", "     Count\t; Content", "=========================", cover,
                              lamp}));
    // The error log: a jam, a roller alarm, a power-off and a driver start,
    // with the texts of the model's table.
    EXPECT_TRUE(InOrder(log, {" Data Name : Tamor 1 Error Log ", "All Log Count =     4", "",
                              "LogNo.  YYYY/MM/DD TT:MM:SS    All Scan    ERROR\tContent",
                              "                                  Count     CODE",
                              "=============================================================",
                              "    1 ; 2026/03/14 09:26:53        1200     0x31\tSensor JAM",
                              "    2 ; 2026/04/02 17:05:11       15000     ----\tExpendable supplies Alarm(Pick Roller)",
                              "    3 ; 2026/05/20 08:00:00       15020     0x0300\tPower Off(Power button pushed for two seconds)",
                              "    4 ; 2026/06/01 12:30:45       15020     ----\tDriver started", ""}));
    // The last error, by the scanner's own command: a multi-feed.
    EXPECT_TRUE(InOrder(log, {" Data Name : Tamor 1 Last Error ", "YYYY/MM/DD  ERROR\tContent", "             CODE",
                              "=============================================================",
                              "2026/06/01 12:31:02  0x55\tMulti feed", ""}));
    EXPECT_EQ(log.find("damaged"), std::string::npos);
}

// The boot check by the device's firmware versions: the first update
// request decides; an imprinter's lets the collection go on.
TEST_F(CollectedText, TheBootCheckStopsOrGoesOnByTheUpdateRequests) {
    auto message = [](int id) {
        // Loading fills a shared buffer. The lambda's plain auto return type hands back a copy, so
        // a later load cannot change a text already fetched.
        LoadMessageText2(id);
        return MessageBuffer2();
    };
    Device("rasko 7", "FirmwareMore=0050        0050    \n", "mdc");
    Detect();
    std::int32_t result = 0;
    // The return value says whether the collection may go on, and result says why. Here it is 0
    // with -30; the imprinter case below returns 1 although its result is not 0 either.
    EXPECT_EQ(FormatBootInformation("rasko 7", &result), 0);
    EXPECT_EQ(result, -30);
    EXPECT_EQ(DetailText(), message(5036) + "\r\n  Update object : MDC Firm\r\n");
    TearDown();
    SetUp();
    Device("rasko 7", "FirmwareMore=0200005000500200    \n", "imprinters");
    Detect();
    EXPECT_EQ(FormatBootInformation("rasko 7", &result), 1);
    EXPECT_EQ(result, 0x0C);
    // The namespace is spelled out because the test class inherits a member named Run from the
    // framework, which a plain Run() would find first.
    EXPECT_FALSE(fwlogtool::Run().imprinterReady);
    // The line break stands before the message here, while in the stopping text above it stands
    // after it.
    EXPECT_EQ(DetailText(), "\r\n" + message(5037) + "  Update object : Imprinter Firm(Imp)\r\n");
    TearDown();
    SetUp();
    Device("rasko 7", "", "current");
    Detect();
    EXPECT_EQ(FormatBootInformation("rasko 7", &result), 1);
    // The variable still holds 0x0C from the case before, so 0 shows that the call writes its
    // result even when there is nothing to update.
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(fwlogtool::Run().imprinterReady);
    EXPECT_NE(fwlogtool::Run().presence[0], 0u);  // the main firmware's word
}

// The network model's Linux logs: none while its Wi-Fi switch is off; with
// the switch on, the archive the unit gives, which tar lists.
TEST_F(CollectedText, TheNetworkModelsLinuxLogsNeedItsWifiSwitch) {
    // A device file without a WifiSwitch line describes a unit whose switch is off. The second
    // half turns it on, under another folder name.
    Device("Nemba-N1", "");
    Detect();
    std::string log = Collect("Nemba-N1", {15}, false);
    EXPECT_NE(log.find("Linux logs were not output. (Wi-Fi switch is Off)\r\n"), std::string::npos);
    TearDown();
    SetUp();
    Device("Nemba-N1", "WifiSwitch=1\n", "wifi");
    Detect();
    log = Collect("Nemba-N1", {15}, true);
    EXPECT_NE(log.find("  WIFI_SW(bit7)    = 1 : Wi-Fi switch is ON.\r\n"), std::string::npos);
    EXPECT_NE(log.find("Linux logs were output(Nemba-N1_LinuxLog.bin).\r\n"), std::string::npos);
    const std::string archive = folder_ + "/log/Nemba-N1_LinuxLog_data.tgz";
    // The tar steps below need the whole archive, hence the ASSERT. If the file is missing,
    // file_size throws, which the framework reports as a failure of this test.
    ASSERT_EQ(fs::file_size(archive), simscanner::NetArchiveLength());
    const std::string listing = folder_ + "/listing.txt";
    // Standard error is joined after standard output has been sent to the file, so tar's own
    // complaint also lands in the listing that is printed on failure. The quotes keep a path with
    // blanks in one piece.
    ASSERT_EQ(std::system(("tar tzf '" + archive + "' > '" + listing + "' 2>&1").c_str()), 0)
        << plat::test::ReadFile(listing);
    std::string names;
    for (const simscanner::NetArchiveEntry& e : simscanner::NetArchiveEntries()) names += std::string(e.name) + "\n";
    // The listing has one name per line in archive order, so this equality covers the number, the
    // names and the order of the entries.
    EXPECT_EQ(plat::test::ReadFile(listing), names);
    const std::string first = folder_ + "/first.txt";
    // The O option writes the entry's content to standard output and creates no file. The entry
    // name is outside the quotes, so it must hold no blank or special shell character.
    ASSERT_EQ(std::system(("tar xzOf '" + archive + "' " + simscanner::NetArchiveEntries()[0].name + " > '" + first + "'").c_str()), 0);
    EXPECT_EQ(plat::test::ReadFile(first), simscanner::NetArchiveEntries()[0].text);
}

// A user-level run without a log name: the cabinet, the log inside it and
// the objects all carry the product name as the scanner gives it.
TEST_F(CollectedText, TheCabinetAndItsEntriesShareTheScannersName) {
    Device("SIMSCAN DX100", "");
    Detect();
    // Replaces the path from SetUp. The worker is expected to keep this folder and put its own
    // name in place of ScannerLog.
    Settings().outputLogPath = folder_ + "/ScannerLog.log";
    // The start time becomes part of the name, each piece padded with zeros: 9:02:27 on the last
    // day of the year gives 20261231_090227. Setting it by hand makes the name predictable.
    Settings().startTime.wYear = 2026, Settings().startTime.wMonth = 12, Settings().startTime.wDay = 31;
    Settings().startTime.wHour = 9, Settings().startTime.wMinute = 2, Settings().startTime.wSecond = 27;
    EXPECT_EQ(CollectionWorker(), 1);
    const std::string base = "SIMSCAN DX100_20261231_090227";
    ASSERT_TRUE(fs::exists(folder_ + "/" + base + ".CAB")) << "no " << base << ".CAB";
    const std::string back = plat::test::MakeTempDir("cab");
    // The cabinet is unpacked as a tar archive despite its ending. A new folder is used, so the
    // files found there can only have come out of the cabinet.
    ASSERT_EQ(ExtractTarArchive(folder_ + "/" + base + ".CAB", back, ""), 0);
    EXPECT_TRUE(fs::exists(back + "/" + base + ".log"));
    // Object files carry the product name without the time stamp, unlike the log and the cabinet.
    EXPECT_TRUE(fs::exists(back + "/SIMSCAN DX100_FirmVL.bin"));
    // The worker stores the new path in the settings, so code that runs after it finds the log
    // under its final name.
    EXPECT_EQ(Settings().outputLogPath, folder_ + "/" + base + ".log");
}

}  // namespace
}  // namespace fwlogtool::rendertest
