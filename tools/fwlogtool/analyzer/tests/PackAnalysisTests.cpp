// The analysis of collected packs: packs written by the test (object files
// and a text log, packed by the collector's own cabinet writer or by tar) and
// a pack the collector made from the simulated scanner.
#include "tools/fwlogtool/CollectionRun.h"
#include "tools/fwlogtool/DeviceAccess.h"
#include "tools/fwlogtool/MessageTables.h"
#include "tools/fwlogtool/OutputFiles.h"
#include "tools/fwlogtool/Packing.h"
#include "tools/fwlogtool/Readers.h"
#include "tools/fwlogtool/RunSettings.h"
#include "tools/fwlogtool/UserLevelRun.h"
#include "tools/fwlogtool/analyzer/PackAnalysis.h"
#include "tools/fwlogtool/render/Renderers.h"
#include "tools/fwlogtool/render/tests/RenderTestSupport.h"

#include "simscanner/FirmwareImages.h"
#include "simscanner/FirmwareLogs.h"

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

// Builds the bytes of an object file: the header for the model, then the data. The header is made
// from the model name alone, so it cannot tell how long the data is.
std::string Object(const char* model, const std::vector<std::uint8_t>& data) {
    std::uint8_t header[kObjectHeaderSize];
    MakeObjectHeader(model, header);
    return std::string(reinterpret_cast<const char*>(header), sizeof header) + std::string(data.begin(), data.end());
}

// Gives each test its own temporary folder: files go into content_, the packs made from it into
// root_. Keeping packs outside content_ stops an earlier pack from being packed into the next one.
class Analysis : public ::testing::Test {
protected:
    void SetUp() override {
        // Without this a message box raised during a run would wait for an answer that nobody
        // gives.
        plat::SetMessageBoxHeadless(true);
        // The settings are shared by the whole process, and several tests here change paths, the
        // developer flag or the packing flag. Each test therefore starts from the reset values.
        ResetSettings();
        SetJapaneseMessages(false);
        root_ = plat::test::MakeTempDir("pack");
        content_ = root_ + "/content";
        fs::create_directories(content_);
    }
    // Creates the parent folders too, so a path such as "Firmware/readme.txt" works. A failed
    // ASSERT leaves this helper and not the calling test, which goes on with the failure recorded.
    void Put(const std::string& relative, const std::string& bytes) {
        const fs::path p = fs::path(content_) / relative;
        fs::create_directories(p.parent_path());
        ASSERT_TRUE(plat::test::WriteFile(p.string(), bytes));
    }
    // Packs the content folder into root/name.CAB; the pack's path.
    std::string Cabinet(const std::string& name, const std::string& folder = "") {
        const std::string cab = root_ + "/" + name + ".CAB";
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns a string.
        EXPECT_EQ(CreateCabinet(folder.empty() ? content_ : folder, cab), 0);
        return cab;
    }
    // Runs the analysis in the order it needs: reset, pack path, extraction, summary. The summary
    // is put together from texts the extraction leaves in a, so it must come last. The reset lets
    // one PackAnalysis serve several packs without texts of the last one remaining.
    std::string Analyse(const std::string& pack, PackAnalysis& a) {
        a.Reset();
        a.packPath = pack;
        ExtractAndConvertPack(a);
        BuildSummaryText(a);
        return a.extractionFolder;
    }
    std::string root_, content_;
};

// The objects of a Tamor scanner, each with values its renderer shows.
struct TamorObjects {
    // All buffers start as zeros, so what the renderers show beyond zero can be traced to the few
    // bytes set in the constructor. The error log is a two-byte count followed by two entries of
    // sixteen bytes.
    std::vector<std::uint8_t> inquiry = std::vector<std::uint8_t>(240, 0), status = std::vector<std::uint8_t>(32, 0),
                              firm = std::vector<std::uint8_t>(64, 0), eeprom = std::vector<std::uint8_t>(512, 0),
                              ex = std::vector<std::uint8_t>(1024, 0), lifetime = std::vector<std::uint8_t>(256, 0),
                              errorLog = std::vector<std::uint8_t>(2 + 32, 0);
    TamorObjects() {
        inquiry[128] = 0x01;
        status[2] = 0x80;
        // Copies four characters without a terminating zero; the zero after them comes from the
        // buffer. They return as "Main= 0D07".
        std::memcpy(firm.data(), "0D07", 4);
        eeprom[0x1F0] = 2;
        // The date of shipment, one byte each for year, month and day: 0x19, 4 and 0x1B are 25, 4
        // and 27, shown as 2025/04/27.
        eeprom[0x53] = 0x19, eeprom[0x54] = 4, eeprom[0x55] = 0x1B;
        ex[0x380] = 3;
        // The values are four bytes long with the high byte first. Byte 7 is the low byte of the
        // value after the leading four bytes, hence the 12 shown as the cover open count.
        lifetime[3] = 1, lifetime[7] = 12;
        // The low byte of the count, which has its high byte first: two entries.
        errorLog[1] = 2;
        for (int n = 0; n < 2; ++n) {
            std::uint8_t* e = errorLog.data() + 2 + 16 * n;
            // Hour, minute, second and scan count stay zero, so both entries show 00:00:00 and 0
            // scans. Type 1 with 0x40 gives the "ADF Cover open" text.
            e[0] = 26, e[1] = 12, e[2] = 31, e[6] = 1, e[7] = 0x40;
        }
    }
};

TEST_F(Analysis, TheObjectsOfAPackAreRenderedAndWrittenBesideThem) {
    const TamorObjects o;
    Put("Tamor_Inquiry.bin", Object("Tamor", o.inquiry));
    Put("Tamor_GetHWStatus.bin", Object("Tamor", o.status));
    Put("Tamor_FirmVL.bin", Object("Tamor", o.firm));
    Put("Tamor_EEPROM.bin", Object("Tamor", o.eeprom));
    Put("Tamor_EEPROMEX.bin", Object("Tamor", o.ex));
    // This object and the next are counted among the pack's objects but get no text file; both
    // halves are checked below.
    Put("Tamor_EEPROMBkup.bin", Object("Tamor", std::vector<std::uint8_t>(512, 1)));
    Put("Tamor_EEPROMImp.bin", Object("Tamor", std::vector<std::uint8_t>(64, 1)));
    Put("Tamor_LIFETIME.bin", Object("Tamor", o.lifetime));
    Put("Tamor_ERRORLOG.bin", Object("Tamor", o.errorLog));
    Put("Tamor_20261231_090227.log", "Log collection Start.\r\n\r\nDate = 2026/12/31\r\nTime = 09:02:27\r\n"
                                     "Execution scanner name = Tamor\r\nSerial no. = KVRAC34560\r\n\r\n"
                                     "****************************************\r\n");
    // A second log in the pack. It must not be taken for the scanner's log, whose opening words
    // are checked at the end.
    Put("Result.log", "result");
    PackAnalysis a;
    const std::string folder = Analyse(Cabinet("Tamor_20261231_090227"), a);
    // The folder is the pack's path without ".CAB", so it lies beside the pack.
    EXPECT_EQ(folder, root_ + "/Tamor_20261231_090227");
    // Nine object files were put in; the two logs do not count as objects.
    ASSERT_EQ(a.objects.size(), 9u);

    // The expected texts are rendered with the developer flag on, although the analysis ran before
    // it was set. The equalities below therefore also show that the analysis renders the developer
    // form whatever the caller's setting.
    Settings().developer = true;
    std::string want;
    FormatEepromData("Tamor", o.eeprom.data(), o.eeprom.size(), want);
    EXPECT_EQ(a.eeprom, want);
    // The text kept in memory and the file written beside the object must be the same, byte for
    // byte.
    EXPECT_EQ(plat::test::ReadFile(folder + "/Tamor_EEPROM.txt"), want);
    FormatExEepromData("Tamor", o.ex.data(), o.ex.size(), want);
    EXPECT_EQ(a.exEeprom, want);
    RenderHardwareStatus("Tamor", o.status.data(), o.status.size(), want);
    EXPECT_EQ(a.hardwareStatus, want);
    RenderInquiryObject("Tamor", o.inquiry.data(), o.inquiry.size(), want);
    EXPECT_EQ(a.inquiry, want);
    Settings().developer = false;
    EXPECT_FALSE(fs::exists(folder + "/Tamor_EEPROMBkup.txt"));
    EXPECT_FALSE(fs::exists(folder + "/Tamor_EEPROMImp.txt"));
    for (const char* t : {"Inquiry", "GetHWStatus", "FirmVL", "EEPROMEX", "LIFETIME", "ERRORLOG"})
        EXPECT_TRUE(fs::exists(folder + "/Tamor_" + t + ".txt")) << t;
    EXPECT_TRUE(InOrder(a.firmware, {"Main= 0D07"}));
    EXPECT_TRUE(InOrder(a.lifetime, {"        12\t; Cover open count"}));
    EXPECT_TRUE(InOrder(a.errorLog, {"    2 ; 2026/12/31 00:00:00           0     0x40\tADF Cover open"}));
    EXPECT_EQ(a.imprinterLine, "Imprinter = Yes\r\n");
    EXPECT_EQ(a.emulationLine, "Emulation = No\r\n");
    // The counters: the EEPROM's error counters, then the extended ones.
    EXPECT_EQ(a.counter.rfind("Counter : (Address) Content (Error Log Information)\r\n-------------------------\r\n"
                              "  2: (#1F0) Flash Error outbreak number of times\r\n",
                              0),
              0u);
    // Starting the search with the line end before the first counter and running on into the
    // second shows that nothing stands between the two groups.
    EXPECT_NE(a.counter.find("\r\n  2: (#1F0) Flash Error outbreak number of times\r\n  3: (Ex#380) EEPROM error outbreak"),
              std::string::npos);
    // The EEPROM of this pack carries no error code and there is no last-error object, so the text
    // stays empty and no record of zeros is rendered.
    EXPECT_EQ(a.derivedLastError, 0);
    EXPECT_EQ(a.lastError, "");
    // The summary: the log's header lines, the EEPROM's dates, the lines of
    // the inquiry object, the firmware and the EEPROM counters.
    EXPECT_TRUE(InOrder(a.summary, {"Date = 2026/12/31", "Execution scanner name = Tamor",
                                    "Date of shipment = 2025/04/27", "Serial no. = KVRAC34560", "Imprinter = Yes",
                                    "Emulation = No", "", "Main= 0D07", "Counter : (Address) Content"}));
    // The log was read, the result log was not.
    EXPECT_EQ(a.log.rfind("Log collection Start.", 0), 0u);
}

TEST_F(Analysis, TheLastErrorFromTheEepromAndFromItsObject) {
    std::vector<std::uint8_t> eeprom(512, 0);
    // For this model the code is read straight from byte 99, unlike the model at the end of the
    // test, where another byte says where to look.
    eeprom[99] = 0x40;
    Put("Dulva 5_EEPROM.bin", Object("Dulva 5", eeprom));
    PackAnalysis a;
    Analyse(Cabinet("derived"), a);
    EXPECT_EQ(a.derivedLastError, 0x40);
    // A derived error has a code but no date or time. The text must equal the rendering of a
    // record that is zero except for the code in byte 7.
    std::uint8_t record[16] = {};
    record[7] = 0x40;
    std::string want;
    FormatLastError("Dulva 5", record, 16, want);
    EXPECT_EQ(a.lastError, want);
    // With a last-error object its rendering stands, in either order.
    std::uint8_t own[16] = {26, 1, 2, 3, 4, 5, 0, 0x41};
    Put("Dulva 5_LastError.bin", Object("Dulva 5", std::vector<std::uint8_t>(own, own + 16)));
    // The content folder still holds the EEPROM file, so this pack offers both sources: 0x40 from
    // the EEPROM and 0x41 from the object. The text must show the second.
    Analyse(Cabinet("both"), a);
    FormatLastError("Dulva 5", own, 16, want);
    EXPECT_EQ(a.lastError, want);
    // The first-letter variant of source A: the byte at 367 + v.
    std::vector<std::uint8_t> a367(512, 0);
    // Byte 367 holds 3, so the code is read at 367 + 3 = 370, which gives 0x55.
    a367[367] = 3, a367[370] = 0x55;
    // Empties the content so that the Dulva 5 files, above all the last-error object, do not get
    // into this pack. Put creates the folder again.
    fs::remove_all(content_);
    Put("rasko_EEPROM.bin", Object("rasko", a367));
    Analyse(Cabinet("sourceA"), a);
    EXPECT_EQ(a.derivedLastError, 0x55);
}

TEST_F(Analysis, NestedCabinetsInFirmwareFolders) {
    const std::string inner1 = root_ + "/inner1", inner2 = root_ + "/inner2";
    fs::create_directories(inner1);
    fs::create_directories(inner2);
    // Filled with the character '1' and not with the number 1, so the version is readable and
    // comes out as "1111".
    ASSERT_TRUE(plat::test::WriteFile(inner1 + "/Tamor_FirmVL.bin", Object("Tamor", std::vector<std::uint8_t>(64, '1'))));
    ASSERT_TRUE(plat::test::WriteFile(inner2 + "/Tamor_LIFETIME.bin", Object("Tamor", std::vector<std::uint8_t>(256, 0))));
    // The inner cabinets are made in root_, and copies of them go into the content. Each thus
    // reaches the pack just once, inside a Firmware folder.
    const std::string cab1 = Cabinet("one", inner1), cab2 = Cabinet("two", inner2);
    // A Firmware folder without a cabinet. It is counted with the others and must not stop the
    // search of the remaining ones.
    Put("Firmware/readme.txt", "no cabinet here");
    // copy_file does not create folders, so the targets must exist first.
    fs::create_directories(content_ + "/a/Firmware");
    fs::create_directories(content_ + "/b/Firmware");
    fs::copy_file(cab1, content_ + "/a/Firmware/one.CAB");
    fs::copy_file(cab2, content_ + "/b/Firmware/two.CAB");
    PackAnalysis a;
    Analyse(Cabinet("nested"), a);
    EXPECT_EQ(a.firmwareFolders.size(), 3u);
    // One object from each inner cabinet: the search must go on after the first cabinet it opens.
    EXPECT_EQ(a.objects.size(), 2u);
    EXPECT_TRUE(InOrder(a.firmware, {"Main= 1111"}));
    EXPECT_NE(a.lifetime.find("Lifetime Log"), std::string::npos);
}

// A pack with only a text log: the texts are its sections.
TEST_F(Analysis, TheTextsNoObjectGaveComeFromTheLog) {
    // Developer mode is on just while the sections are rendered. It is off again before the
    // analysis, which has to take the sections from the log as they stand.
    Settings().developer = true;
    std::string firmware, eeprom, ex, lifetime, errors, status;
    std::vector<std::uint8_t> image(512, 0), exImage(1024, 0), life(256, 0), st(32, 0);
    image[0x1F0] = 4;
    exImage[0x380] = 7;
    life[3] = 1;
    std::uint8_t version[64] = {'0', 'D', '0', '7'};
    FormatFirmwareVersion("Tamor", version, 64, firmware);
    FormatEepromData("Tamor", image.data(), image.size(), eeprom);
    FormatExEepromData("Tamor", exImage.data(), exImage.size(), ex);
    FormatLifetimeLog("Tamor", life.data(), life.size(), lifetime);
    // An error log without entries still has its heading, and the heading is what the search for
    // the section needs.
    FormatErrorLog("Tamor", nullptr, 0, errors, 0);
    RenderHardwareStatus("Tamor", st.data(), st.size(), status);
    Settings().developer = false;
    // The header part of a log ends at the row of asterisks. The "Program(...)" line is there to
    // be left out of the summary.
    const std::string head = "Log collection Start.\r\n\r\nDate = 2026/12/31\r\nTime = 09:02:27\r\nProgram(fwlogtool.exe) 1.0\r\n"
                             "Execution scanner name = Tamor\r\nSerial no. = X\r\n\r\n****************************************\r\n";
    // This line belongs to no section. It stands right after the lifetime log to check that the
    // lifetime text ends before it.
    const std::string flash = "2 flash logs were output(Tamor_ScfLogXXX.bin).\r\n";
    Put("ScannerLog.log", head + status + firmware + eeprom + ex + lifetime + flash + errors);
    Put("Result.log", "Result");
    PackAnalysis a;
    Analyse(Cabinet("logonly"), a);
    EXPECT_EQ(a.objects.size(), 0u);
    // A section runs from its rule to the next section's rule: it holds
    // that section's leading line end.
    EXPECT_EQ(a.firmware, firmware.substr(2) + "\r\n");
    // Dropping two characters removes the line end the renderer starts with, which in the log
    // falls to the section before. The line end added here is in turn the one that opens the next
    // section.
    EXPECT_EQ(a.eeprom, eeprom.substr(2) + "\r\n");
    EXPECT_EQ(a.exEeprom, ex.substr(2) + "\r\n");
    // Cut after its last counter line, before the flash-log line.
    EXPECT_EQ(a.lifetime, lifetime.substr(2, lifetime.size() - 4));
    // This section is the first after the header, so its start is cut at the header's row of
    // asterisks and not at the end of another section.
    EXPECT_EQ(a.hardwareStatus, status.substr(2) + "\r\n");
    // "Error Log" stands in the EEPROM's error counters first; the section is
    // the one under its own heading.
    EXPECT_EQ(a.errorLog, errors.substr(2));
    // With no objects, the counters are taken from the EEPROM sections of the log: 4 from address
    // 0x1F0 and 7 from the extended address 0x380.
    EXPECT_TRUE(InOrder(a.counter, {"Counter : (Address) Content (Error Log Information)", "-------------------------",
                                    "  4: (#1F0) Flash Error outbreak number of times", "  7: (Ex#380) EEPROM error outbreak number of times"}));
    EXPECT_TRUE(InOrder(a.summary, {"Date = 2026/12/31", "Time = 09:02:27", "Execution scanner name = Tamor", "Serial no. = X",
                                    "", "Main= 0D07"}));
    EXPECT_EQ(a.summary.find("Program(fwlogtool.exe)"), std::string::npos);
    // OSC user mode: the firmware piece and the counter piece without tags.
    Settings().analyzerStart = true;
    // The summary alone is emptied and built again. The texts from the extraction stay in a, so a
    // difference to the summary above comes from the changed setting.
    a.summary.clear();
    BuildSummaryText(a);
    EXPECT_TRUE(InOrder(a.summary, {"FirmVL = 0D07", "", "Counter :  Content", "-------------------------", "       0:  Total Page Counter(ADF)"}));
    EXPECT_EQ(a.summary.find("(#"), std::string::npos);
    // The title stands seven characters into this text with no rule before it. The cut must return
    // an empty string and not reach back before the start.
    EXPECT_EQ(CutLogSection("short\r\nFirmware Revision", "Firmware Revision"), "");
}

// Extraction fails, yet Analyse goes on to build the summary. Both steps have to cope with empty
// texts, and none of the file's bytes may appear as a log.
TEST_F(Analysis, APackThatCannotBeExtractedHasNoTexts) {
    ASSERT_TRUE(plat::test::WriteFile(root_ + "/broken.CAB", "not a cabinet"));
    PackAnalysis a;
    Analyse(root_ + "/broken.CAB", a);
    EXPECT_TRUE(a.eeprom.empty() && a.log.empty() && a.summary.empty() && a.objects.empty());
}

TEST_F(Analysis, ATarPackOfTheSimulatedScanner) {
    // A collection of the flatbed model, its folder packed with tar.
    const std::string ini = "[Devices]\nCount=1\n[Device0]\nVendor=Korvane\nDeviceName=KH Ostiv\nProduct=KH Ostiv\n"
                            "Firmware=0D07\nRevision=0200\nInternalName=Sim-0\nFolder=tarpack\nEepromImage=E\n";
    // The simulated scanner takes its devices from this file in its state folder, so the file has
    // to be there before DetectScanners runs. Every test that collects writes its own list.
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"), ini));
    Settings().programFolder = root_;
    Settings().iniPath = root_ + "/fwlogtool.ini";
    // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
    // file before ReadModelList needs it.
    std::ofstream(Settings().iniPath) << "[SCANNER]\nNAME_000=KH Ostiv\n";
    Settings().outputLogPath = root_ + "/ScannerLog.log";
    Settings().noPacking = true;  // the log folder is copied, not packed
    ReadModelList();
    // The collection depends on this order: model names, buffer, check for a running TWAIN
    // session, detection. ASSERT stops the test at the first step that fails, since the worker
    // could not run without it.
    ASSERT_EQ(AllocBuffer(), 1);
    ASSERT_EQ(CheckTwainNotRunning(), 0);
    ASSERT_EQ(DetectScanners(), 1);
    // The start time becomes part of the folder's name. Hour, minute and second keep their reset
    // values, hence "_20261231_000000".
    Settings().startTime.wYear = 2026, Settings().startTime.wMonth = 12, Settings().startTime.wDay = 31;
    EXPECT_EQ(CollectionWorker(), 1);
    // The device, the buffer and the mutexes are given back before the pack is opened; the
    // analysis works from files alone.
    CloseStillImage();
    FreeBuffer();
    ReleaseCommandMutexes();
    const std::string base = "KH Ostiv_20261231_000000";
    ASSERT_TRUE(fs::is_directory(root_ + "/" + base)) << "no copied log folder";
    const std::string tgz = root_ + "/pack.tar.gz";
    // The single quotes are needed because the model name has a space in it. With -C and "." the
    // archive holds relative names and none of the temporary path.
    ASSERT_EQ(std::system(("tar czf '" + tgz + "' -C '" + root_ + "/" + base + "' .").c_str()), 0);
    Settings().noPacking = false;
    PackAnalysis a;
    Analyse(tgz, a);
    // Just the last extension is removed: "pack.tar.gz" becomes "pack.tar", which is here the name
    // of a folder.
    EXPECT_EQ(a.extractionFolder, root_ + "/pack.tar");
    EXPECT_TRUE(InOrder(a.eeprom, {" Data Name : KH Ostiv EEPROM Data", "(#37)      USER OFFSET MAIN = +2.0mm, SUB = -2.0mm"}));
    EXPECT_TRUE(InOrder(a.hardwareStatus, {" Data Name : KH Ostiv Get Harsware Status Data"}));
    EXPECT_TRUE(InOrder(a.summary, {"Execution scanner name = KH Ostiv"}));
    EXPECT_NE(a.inquiry.find("Inquiry Data(Standard)"), std::string::npos);
}

// Every simulated device collected into its pack and each pack opened the
// way the analyzer window opens it: each object's shown fields against the
// values the simulated scanner holds, worked out here from its data (the
// EEPROM images of layouts A to E, the extended EEPROM, the error log, the
// last error and the lifetime log). Then one pack cut short.
TEST_F(Analysis, ThePacksOfTheSimulatedDevicesShowWhatTheDevicesHold) {
    using simscanner::EepromImageLayout;
    // The layout and the letter say the same thing twice: the letter goes into devices.ini for the
    // simulated scanner, the layout yields the expected bytes. Change one together with the other.
    struct Device {
        const char* product;
        EepromImageLayout layout;
        const char* image;
    };
    const Device devices[] = {{"Arvo-6770", EepromImageLayout::kA, "A"}, {"rasko 7", EepromImageLayout::kB, "B"},
                              {"Resma 2", EepromImageLayout::kC, "C"},   {"Dulva 5", EepromImageLayout::kD, "D"},
                              {"KH Ostiv", EepromImageLayout::kE, "E"},  {"Tamor 1", EepromImageLayout::kNone, ""}};
    constexpr int kDevices = static_cast<int>(std::size(devices));
    std::string ini = "[Devices]\nCount=" + std::to_string(kDevices) + "\n";
    std::string names = "[SCANNER]\n";
    for (int i = 0; i < kDevices; ++i) {
        const std::string n = std::to_string(i);
        ini += "[Device" + n + "]\nVendor=Korvane\nDeviceName=" + devices[i].product + "\nProduct=" + devices[i].product +
               "\nFirmware=0D07\nRevision=0200\nInternalName=Sim-" + n + "\nFolder=packs" + n + "\nEepromImage=" +
               devices[i].image + "\nVendorPage=120=8\n";  // with the last-error command
        // The key has three digits, of which just the last varies, so this form serves at most ten
        // devices.
        names += "NAME_00" + n + "=" + devices[i].product + "\n";
    }
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"), ini));
    Settings().programFolder = root_;
    Settings().iniPath = root_ + "/fwlogtool.ini";
    std::ofstream(Settings().iniPath) << names;
    Settings().outputLogPath = root_ + "/ScannerLog.log";
    Settings().startTime.wYear = 2026, Settings().startTime.wMonth = 12, Settings().startTime.wDay = 31;
    ReadModelList();
    ASSERT_EQ(AllocBuffer(), 1);
    ASSERT_EQ(CheckTwainNotRunning(), 0);
    ASSERT_EQ(DetectScanners(), 1);
    // A device that was not detected would otherwise show up much later, as a pack that cannot be
    // opened.
    ASSERT_EQ(GetScannerCount(), kDevices);
    // One run collects all the devices, each into its own cabinet named after the product; packOf
    // below works out those names.
    EXPECT_EQ(CollectionWorker(), 1);
    CloseStillImage();
    FreeBuffer();
    ReleaseCommandMutexes();
    auto packOf = [&](const char* product) { return root_ + "/" + product + "_20261231_000000.CAB"; };

    // What the device holds.
    auto image = [](EepromImageLayout layout) {
        // Starts from zeros, so bytes the layout does not fill have a fixed value.
        std::vector<std::uint8_t> e(1024, 0);
        simscanner::FillEepromImage(layout, e.data(), static_cast<std::uint32_t>(e.size()));
        return e;
    };
    // Lines longer than 159 characters are cut. The compiler cannot check the arguments against
    // the format here, so their types must fit it exactly.
    auto format = [](const char* f, auto... v) {
        char line[160];
        std::snprintf(line, sizeof line, f, v...);
        return std::string(line);
    };
    // The value the first line with label shows after " = "; empty when no
    // line carries the label.
    auto settingOf = [](const std::string& text, const std::string& label) {
        // The value starts three characters after the label, past " = ". In "Date of shipment =
        // 2025/04/27" the label has 16 characters, so the value begins at 19.
        for (const std::string& line : Lines(text))
            if (const auto at = line.find(label + " = "); at != std::string::npos) return line.substr(at + label.size() + 3);
        return std::string();
    };

    enum class Kind { kEeprom, kCounters, kErrorLog, kLastError, kLifetime };
    // A pair of device and kind of data. The flag matters for the last error alone, where a code
    // the table lacks is shown as "----" and "Undefined".
    struct Case {
        int device;
        Kind kind;
        bool codeInTable = true;  // the family's code table names the code
    };
    const Case cases[] = {
        {0, Kind::kEeprom}, {1, Kind::kEeprom}, {2, Kind::kEeprom}, {3, Kind::kEeprom}, {4, Kind::kEeprom},
        {0, Kind::kCounters}, {1, Kind::kCounters}, {2, Kind::kCounters}, {3, Kind::kCounters}, {4, Kind::kCounters},
        {5, Kind::kCounters}, {1, Kind::kErrorLog}, {5, Kind::kErrorLog}, {0, Kind::kLastError, false}, {1, Kind::kLastError},
        {4, Kind::kLastError, false}, {5, Kind::kLastError}, {1, Kind::kLifetime}, {5, Kind::kLifetime},
    };
    PackAnalysis a;
    // No device has the index -1, so the first case always opens its pack. Later cases open one
    // again when the device differs from that of the case before.
    int opened = -1;
    for (const Case& c : cases) {
        const Device& d = devices[c.device];
        // The case number is the distance of c from the start of the array. This works because the
        // loop takes c by reference; a copy would have an unrelated address.
        SCOPED_TRACE(std::string(d.product) + " case " + std::to_string(&c - cases));
        if (opened != c.device) {
            Analyse(packOf(d.product), a);
            opened = c.device;
            ASSERT_FALSE(a.objects.empty());
            EXPECT_EQ(a.summary.find("damaged"), std::string::npos);
        }
        const std::vector<std::uint8_t> e = image(d.layout);
        switch (c.kind) {
            case Kind::kEeprom: {
                // The identity settings every layout keeps at the same place,
                // on the EEPROM page and in the summary.
                const std::string shipment = format("20%02u/%02u/%02u", e[0x53], e[0x54], e[0x55]);
                const std::string useStart = format("20%02u/%02u/%02u", e[0x60], e[0x61], e[0x62]);
                // Three bytes with the high byte first: 1, 2 and 3 would give 65536 + 512 + 3 =
                // 66051.
                const std::string serial = format("%u", unsigned(e[0x64]) << 16 | e[0x65] << 8 | e[0x66]);
                EXPECT_EQ(settingOf(a.eeprom, "Date of shipment"), shipment) << a.eeprom;
                EXPECT_EQ(settingOf(a.eeprom, "Scanner use start date"), useStart) << a.eeprom;
                EXPECT_EQ(settingOf(a.eeprom, "Serial number"), serial) << a.eeprom;
                EXPECT_EQ(settingOf(a.summary, "Date of shipment"), shipment) << a.summary;
                EXPECT_EQ(settingOf(a.summary, "Scanner use start date"), useStart) << a.summary;
                EXPECT_EQ(a.eeprom.find("damaged"), std::string::npos);
                break;
            }
            case Kind::kCounters: {
                // The error counters the error-log page shows: each one-byte
                // counter "n: (#addr)" of the EEPROM or "(Ex#addr)" of the
                // extended EEPROM, against the byte the device holds there.
                int compared = 0;
                for (const std::string& line : Lines(a.counter)) {
                    unsigned shown = 0, at = 0;
                    // Room for the two characters that %2[Ex] may store and the terminating zero.
                    char ex[3] = {};
                    int used = 0;
                    // The count returned by sscanf does not tell whether the closing ")" matched.
                    // %n is reached after it, so used stays 0 when the tag goes on after the
                    // address, and such a line is skipped.
                    if (std::sscanf(line.c_str(), " %u: (#%x)%n", &shown, &at, &used) == 2 && used > 0) {
                        // The address comes out of the text under test, so it is checked before it
                        // is used as an index.
                        ASSERT_LT(at, e.size()) << line;
                        EXPECT_EQ(shown, e[at]) << line;
                    } else if (std::sscanf(line.c_str(), " %u: (%2[Ex]#%x)%n", &shown, ex, &at, &used) == 3 && used > 0) {
                        EXPECT_EQ(shown, simscanner::ExEepromByte(at)) << line;
                    } else {
                        continue;
                    }
                    ++compared;
                }
                // Without this the case would pass when no line had the expected form.
                EXPECT_GE(compared, 1) << a.counter;
                break;
            }
            case Kind::kErrorLog: {
                // Date, time, scan count and code of every entry; the old
                // eight-byte entries of the Rasko pair carry the date and code.
                const bool shortEntries = simscanner::HasShortErrorLogEntries(d.product);
                std::vector<std::string> lines = {format("All Log Count = %5u", simscanner::kErrorLogEntries)};
                for (std::uint32_t n = 0; n < simscanner::kErrorLogEntries; ++n) {
                    const simscanner::ErrorLogEntry& x = simscanner::kErrorLog[n];
                    // The lines are built as beginnings, up to the part known from the simulated
                    // data. The texts after the code are left open.
                    std::string line = format("%5u ; 20%02u/%02u/%02u ", n + 1, x.year, x.month, x.day);
                    // A short entry has neither time nor scan count, so after the date one more
                    // space is all that is expected.
                    if (!shortEntries) line += format("%02u:%02u:%02u  %10u     ", x.hour, x.minute, x.second, x.scans);
                    else line += " ";
                    // The code is checked for entries of type 1. For the others the line must
                    // match up to the code column.
                    if (x.type == 1) line += format("0x%02X\t", x.code);
                    lines.push_back(line);
                }
                const std::vector<std::string> shown = Lines(a.errorLog);
                // The position is not set back between entries, so they must appear in their
                // order. Once a line is missing, the search stands at the end and the lines after
                // it are reported too.
                std::size_t at = 0;
                for (const std::string& want : lines) {
                    while (at < shown.size() && shown[at].rfind(want, 0) != 0) ++at;
                    EXPECT_LT(at, shown.size()) << "no line \"" << want << "\"\n" << a.errorLog;
                }
                EXPECT_EQ(a.errorLog.find("Undefined"), std::string::npos) << a.errorLog;
                break;
            }
            case Kind::kLastError: {
                const simscanner::ErrorLogEntry& x = simscanner::kLastError;
                const std::string when = format("20%02u/%02u/%02u %02u:%02u:%02u  ", x.year, x.month, x.day, x.hour, x.minute, x.second);
                // The date and time must be shown in both cases; what follows depends on whether
                // the family's table has the code.
                EXPECT_TRUE(HasLineStarting(a.lastError, when + (c.codeInTable ? format("0x%02X\t", x.code) : "----\tUndefined")))
                    << a.lastError;
                break;
            }
            case Kind::kLifetime: {
                // The first fourteen slots: thirteen counts, then the lamp's
                // lighting time in minutes shown in hours.
                auto slot = [](std::uint32_t s) {
                    // Slots follow the leading four bytes, high byte first: slot 0 is bytes 4 to
                    // 7, slot 13 bytes 56 to 59.
                    std::uint32_t v = 0;
                    for (std::uint32_t k = 0; k < 4; ++k) v = v << 8 | simscanner::LifetimeByte(4 + 4 * s + k);
                    return v;
                };
                std::vector<std::string> shown;
                // Count lines are known by the tab and semicolon. The column heading has them as
                // well and is left out by its words, or every slot would be compared one line too
                // early.
                for (const std::string& line : Lines(a.lifetime))
                    if (line.find("\t; ") != std::string::npos && line.find("Count\t; Content") == std::string::npos)
                        shown.push_back(line.substr(0, line.find('\t')));
                ASSERT_GE(shown.size(), 14u) << a.lifetime;
                // The counts are shown as signed numbers, so a slot with its top bit set is
                // expected as a negative one.
                for (std::uint32_t s = 0; s < 13; ++s) EXPECT_EQ(shown[s], format("%10d", static_cast<std::int32_t>(slot(s)))) << s;
                // Dividing by 60.0 keeps the fraction: 90 minutes would be shown as 1.5.
                EXPECT_EQ(shown[13], format("%10.1f", slot(13) / 60.0));
                break;
            }
        }
    }

    // A pack cut short, in the tar form the analyzer also opens: its tar
    // stream stops in the middle of an object. The objects before the cut
    // are shown as the whole pack shows them, the one cut is said damaged.
    PackAnalysis whole, part;
    Analyse(packOf("Tamor 1"), whole);
    const std::string tar = root_ + "/whole.tar", cut = root_ + "/cut.tar.gz";
    // The extraction folder now holds the rendered .txt files as well, so the archive takes just
    // the objects and logs. Changing into the folder keeps the names free of a path.
    ASSERT_EQ(std::system(("cd '" + whole.extractionFolder + "' && tar cf '" + tar + "' *.bin *.log").c_str()), 0);
    // A tar file is a multiple of 512 bytes, so half of it is a multiple of 256. Adding 100 leaves
    // a remainder of 100 or 356 within a block, never 0.
    const std::string half = std::to_string(fs::file_size(tar) / 2 + 100);  // not on a block's edge
    // The cut is made before compression. The gzip stream itself is complete, and it is the tar
    // inside that ends early.
    ASSERT_EQ(std::system(("head -c " + half + " '" + tar + "' | gzip > '" + cut + "'").c_str()), 0);
    Analyse(cut, part);
    EXPECT_FALSE(part.objects.empty());
    EXPECT_LT(part.objects.size(), whole.objects.size());
    int same = 0, damaged = 0;
    // Goes through the texts by pointers to members, so that each is compared with the same text
    // of the whole pack.
    for (std::string PackAnalysis::*text : {&PackAnalysis::inquiry, &PackAnalysis::hardwareStatus, &PackAnalysis::firmware,
                                            &PackAnalysis::eeprom, &PackAnalysis::exEeprom, &PackAnalysis::lifetime,
                                            &PackAnalysis::errorLog, &PackAnalysis::lastError}) {
        // An empty text belongs to an object after the cut, or to one this scanner does not have.
        if ((part.*text).empty()) continue;
        if (part.*text == whole.*text) ++same;
        else if ((part.*text).find("damaged") != std::string::npos) ++damaged;
        else ADD_FAILURE() << part.*text;
    }
    EXPECT_GT(same, 0);
    // One cut can hit one object at most. None is allowed too, as the cut may fall into a log or
    // into an object without a text in this list.
    EXPECT_LE(damaged, 1);
}

// The flash tables, the factory calibration and the PRNU data: the analyzer
// converts no object of theirs, so a pack shows them through its text log,
// where a collection in text mode writes their renderings. Each simulated
// device's pack is opened as the analyzer opens it and every field of those
// sections of its log text is checked against the bytes the device holds.
TEST_F(Analysis, TheLogOfATextModeCollectionShowsTheFlashTablesAndCalibration) {
    // The flash text is both the ending of the section title and the choice of table. The devices
    // between them cover the two flash tables, a model without one, and both forms of the PRNU
    // data.
    struct Device {
        const char* product;
        const char* image;
        const char* flash;  // the flash table the model has (empty: none)
        bool calibration;
    };
    const Device devices[] = {{"Arvo-6770", "A", "(Main)", false},
                              {"Tamor 1", "", "(SOC)", false},
                              {"Calbo 1", "", "", true}};
    constexpr int kDevices = static_cast<int>(std::size(devices));
    std::string ini = "[Devices]\nCount=" + std::to_string(kDevices) + "\n", names = "[SCANNER]\n";
    for (int i = 0; i < kDevices; ++i) {
        const std::string n = std::to_string(i);
        ini += "[Device" + n + "]\nVendor=Korvane\nDeviceName=" + devices[i].product + "\nProduct=" + devices[i].product +
               "\nFirmware=0D07\nRevision=0200\nInternalName=Sim-" + n + "\nFolder=text" + n + "\nEepromImage=" +
               devices[i].image + "\n";
        names += "NAME_00" + n + "=" + devices[i].product + "\n";
    }
    ASSERT_TRUE(plat::test::WriteFile(plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini"), ini));
    Settings().programFolder = root_;
    Settings().iniPath = root_ + "/fwlogtool.ini";
    std::ofstream(Settings().iniPath) << names;
    Settings().developer = true;
    ReadModelList();
    ASSERT_EQ(AllocBuffer(), 1);
    ASSERT_EQ(CheckTwainNotRunning(), 0);
    ASSERT_EQ(DetectScanners(), 1);
    ASSERT_EQ(GetScannerCount(), kDevices);
    // Each device's run as the settings dialog starts it, with the firmware
    // version, the flash information, the calibration and the PRNU data
    // chosen, then packed into root/product/product.CAB.
    for (int i = 0; i < kDevices; ++i) {
        const std::string folder = root_ + "/" + devices[i].product;
        // The log goes into a folder of its own below the product's folder, because that whole
        // folder is packed and then deleted. The cabinet ends up one level higher and survives.
        fs::create_directories(folder + "/log");
        Settings().outputFolder = folder;
        Settings().outputLogName = std::string(devices[i].product) + ".log";
        Settings().outputLogPath = folder + "/log/" + Settings().outputLogName;
        SelectScanner(i);
        SelectScannerData(i);
        Settings().executionScannerName = devices[i].product;
        Settings().currentScanner = i;
        // The selection is shared, so it is cleared before the four flags are set, and nothing
        // chosen for an earlier device remains.
        ClearSelection();
        for (int o : {0, 14, 18, 19}) Selection().flags[o] = 1;
        std::int32_t result = 0;
        RunCollection(devices[i].product, &result);
        EXPECT_EQ(result, 1) << devices[i].product;
        // The order matters: the files are gathered into the log folder, the folder is packed, and
        // then it is deleted. Deleting earlier would leave nothing to pack.
        GatherLogFiles();
        PackLogFolder();
        DeleteLogFolder();
    }
    CloseStillImage();
    FreeBuffer();
    ReleaseCommandMutexes();
    // Turned off before the packs are opened; the sections checked below come from the log as the
    // collection wrote it.
    Settings().developer = false;

    auto settingOf = [](const std::string& text, const std::string& label) {
        for (const std::string& line : Lines(text))
            if (const auto at = line.find(label + " = "); at != std::string::npos) return line.substr(at + label.size() + 3);
        return std::string();
    };
    // The bytes of a hex row "oooo,hh,...,hh" (16, or fewer in the last
    // row); 0 when the line is none.
    auto hexRow = [](const std::string& line, unsigned& offset, unsigned (&b)[16]) {
        int used = 0;
        // Words can begin with hex digits too: "Date" would be read as DA with used at 2. Asking
        // for at least four characters turns such lines away.
        if (std::sscanf(line.c_str(), "%x%n", &offset, &used) != 1 || used < 4) return 0u;
        const char* at = line.c_str() + used;
        unsigned n = 0;
        while (n < 16 && std::sscanf(at, ",%2x%n", &b[n], &used) == 1) at += used, ++n;
        // A line that begins like an offset but has no ",hh" after it also gives 0 here, so
        // callers need just one test.
        return n;
    };
    // The values of a point row: "%04X," each after the row number.
    auto points = [](const std::string& line) {
        std::vector<unsigned> v;
        // The first value is found from its comma and not from the row number, whose width then
        // does not matter.
        const auto comma = line.find(',');
        if (comma == std::string::npos || comma < 4) return v;
        // Each value takes five characters, four digits and a comma. With the first comma at 7 the
        // values start at 3, 8, 13 and so on, until no comma stands where one is due.
        for (std::size_t at = comma - 4; at + 5 <= line.size() && line[at + 4] == ','; at += 5)
            v.push_back(static_cast<unsigned>(std::stoul(line.substr(at, 4), nullptr, 16)));
        return v;
    };

    PackAnalysis a;
    for (const Device& d : devices) {
        SCOPED_TRACE(d.product);
        Analyse(root_ + "/" + d.product + "/" + d.product + ".CAB", a);
        ASSERT_FALSE(a.log.empty());
        if (*d.flash) {
            // Block number, version, check sum, start address, size and
            // attribute of each block of the module's table.
            const bool soc = std::string(d.flash) == "(SOC)";
            // Tells the simulated scanner which of its two tables the expected bytes are taken
            // from.
            const std::uint32_t code = soc ? 250 : 251;
            const std::string section = CutLogSection(a.log, std::string("Flash Information") + d.flash);
            ASSERT_FALSE(section.empty()) << a.log;
            // Both headings show the same number but are padded differently, with three spaces for
            // the SOC table and two for the main one.
            EXPECT_TRUE(HasLineStarting(section, (soc ? "All Block Count = " : "All Block Count = ") +
                                                     std::string(soc ? "   " : "  ") + std::to_string(simscanner::kFlashInfoBlocks)))
                << section;
            std::uint32_t blocks = 0;
            for (const std::string& line : Lines(section)) {
                unsigned number = 0, version = 0, sum = 0, start = 0, size = 0, attribute = 0;
                int used = 0;
                // Rows of the table begin with a block number and a version; other lines do not
                // yield both values and are passed over.
                if (std::sscanf(line.c_str(), "%u / %4x%n", &number, &version, &used) != 2) continue;
                // The search starts after the version, so the slash between block number and
                // version is not found again.
                const auto rest = line.find("/ 0x", static_cast<std::size_t>(used));
                ASSERT_NE(rest, std::string::npos) << line;
                ASSERT_EQ(std::sscanf(line.c_str() + rest, "/ 0x%x / 0x%x / 0x%x / 0x%x", &sum, &start, &size, &attribute), 4)
                    << line;
                auto byte = [&](std::uint32_t k) { return unsigned(simscanner::FlashInfoByte(code, number, k)); };
                // Block numbers must run from 0 without a gap. As the expected bytes are looked up
                // by the number shown, a repeated row would otherwise match itself.
                EXPECT_EQ(number, blocks) << line;
                // The block's bytes in order: version in 0 and 1, check sum in 2 and 3, start
                // address in 4 to 7, then one byte each for size and attribute. Longer values have
                // their high byte first.
                EXPECT_EQ(version, byte(0) << 8 | byte(1)) << line;
                EXPECT_EQ(sum, byte(2) << 8 | byte(3)) << line;
                EXPECT_EQ(start, byte(4) << 24 | byte(5) << 16 | byte(6) << 8 | byte(7)) << line;
                EXPECT_EQ(size, byte(8)) << line;
                EXPECT_EQ(attribute, byte(9)) << line;
                ++blocks;
            }
            EXPECT_EQ(blocks, simscanner::kFlashInfoBlocks) << section;
        } else {
            EXPECT_NE(a.log.find("does not have Flash Information."), std::string::npos);
        }
        if (d.calibration) {
            // Every byte of the eight blocks, row by row.
            for (std::uint32_t type = 1; type <= 4; ++type)
                for (std::uint32_t resolution : {300u, 600u}) {
                    // Types count from 1, hence the index type - 1. Type 1 at 300 gives the title
                    // "Calibration Data(AGC_300)".
                    static const char* const kTypes[] = {"AGC", "ShadingBlack", "ShadingWhite", "ShadingBase"};
                    const std::string title = std::string("Calibration Data(") + kTypes[type - 1] + "_" + std::to_string(resolution) + ")";
                    SCOPED_TRACE(title);
                    const std::string section = CutLogSection(a.log, title);
                    ASSERT_FALSE(section.empty());
                    const std::uint32_t length = simscanner::CalibrationLength(type, resolution);
                    std::uint32_t bytes = 0;
                    for (const std::string& line : Lines(section)) {
                        unsigned offset = 0, b[16];
                        const unsigned n = hexRow(line, offset, b);
                        if (n == 0) continue;
                        // The offset printed must equal the number of bytes seen so far, so a
                        // missing or repeated row is noticed at once. ASSERT stops there, since
                        // each byte after it would fail as well.
                        ASSERT_EQ(offset, bytes) << line;
                        for (unsigned k = 0; k < n; ++k, ++bytes)
                            ASSERT_EQ(b[k], simscanner::CalibrationByte(type, resolution, bytes)) << line;
                    }
                    // Rows are checked one by one above, so a section that ends too early is
                    // noticed only by its total.
                    EXPECT_EQ(bytes, length) << section.substr(0, 400);
                    EXPECT_EQ(section.find("damaged"), std::string::npos);
                }
        } else {
            EXPECT_NE(a.log.find("does not have Calibration Data."), std::string::npos);
        }
        // PRNU: the nine channels of 127 points of the raw form, or the
        // detection form's two sides of 63 points (after its 8-byte head).
        const std::string prnu = CutLogSection(a.log, "PRNU Data");
        ASSERT_FALSE(prnu.empty()) << a.log;
        // The points of all rows go into one list. The comparison at the end covers their values,
        // number and order, but not the row headings.
        std::vector<unsigned> shown;
        for (const std::string& line : Lines(prnu))
            for (unsigned v : points(line)) shown.push_back(v);
        std::vector<unsigned> want;
        if (d.calibration) {
            auto byte = [](std::uint32_t i) { return unsigned(simscanner::PrnuStepByte(i)); };
            // The information: detections and correction values of both sides.
            auto field = [&](std::uint32_t i) { return byte(i) << 8 | byte(i + 1); };
            // The top bit of the field is a flag and the lower 15 bits are the number: 0x8005
            // gives "5(Registrable number over)".
            auto detections = [&](std::uint32_t i) {
                return std::to_string(field(i) & 0x7FFF) + ((field(i) & 0x8000) ? "(Registrable number over)" : "");
            };
            // The spaces belong to the label, because settingOf looks for the label directly
            // followed by " = ". Letters and padding must match the rendered line exactly.
            EXPECT_EQ(settingOf(prnu, "Number of detection (Front Side)       "), detections(0)) << prnu;
            EXPECT_EQ(settingOf(prnu, "Detection correction value (Front Side)"), std::to_string(field(2)));
            EXPECT_EQ(settingOf(prnu, "Number of detection (Back Side)        "), detections(4));
            EXPECT_EQ(settingOf(prnu, "Detection correction value (BAck Side) "), std::to_string(field(6)));
            for (std::uint32_t side = 0; side < 2; ++side)
                for (std::uint32_t n = 0; n < 63; ++n) {
                    // Each side takes 144 bytes after the 8-byte head, and its points start 2
                    // bytes in. Point 0 lies at 10 for the first side and at 154 for the second.
                    const std::uint32_t i = 8 + 144 * side + 2 + 2 * n;
                    // 0xFFFF marks a place without a point. The rendering leaves it out, so it is
                    // not expected either.
                    if (const unsigned v = byte(i) << 8 | byte(i + 1); v != 0xFFFF) want.push_back(v);
                }
        } else {
            auto byte = [](std::uint32_t i) { return unsigned(simscanner::PrnuByte(i)); };
            for (std::uint32_t channel = 0; channel < 9; ++channel)
                for (std::uint32_t n = 0; n < 127; ++n) {
                    // A channel takes 256 bytes, of which the 127 points fill 254; the last two
                    // are not compared. Channel 1 thus starts at 256.
                    const std::uint32_t i = 256 * channel + 2 * n;
                    if (const unsigned v = byte(i) << 8 | byte(i + 1); v != 0xFFFF) want.push_back(v);
                }
        }
        EXPECT_EQ(shown, want) << prnu.substr(0, 600);
    }
}

}  // namespace
}  // namespace fwlogtool::rendertest
