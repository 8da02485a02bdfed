// Collection runs through the tree's RztScInfo on the simulated scanner: the
// local device with its counters, dates and life log; every simulated device
// behind the registered adapters; one adapter by address; failing adapters;
// runs that cannot start; the command line; and the installed program.
#include "tools/devinfoc/Collector.h"
#include "tools/devinfoc/DevinfocApp.h"
#include "tools/eventrelay/HardwareErrorLog.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Sync.h"
#include "platform/kernel/Wait.h"
#include "platform/module/Module.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/ui/MessageBox.h"
#include "simscanner/FirmwareLogs.h"
#include "simscanner/SimScanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace devinfoc::collection_tests {
namespace {

namespace fs = std::filesystem;

// Set while the program starts, before any test runs; SetUp checks it, so a library that could not
// be held fails the fixture's tests at once.
const bool kLibraryHeld = plat::test::HoldTreeLibrary("devinfoc/RztScInfo.so");

std::string Read(const std::string& path) {
    std::string text = plat::test::ReadFile(path), out;
    // Carriage returns are dropped so that expected texts can be written with plain newlines.
    // Checks that compare exact bytes use ReadFile directly.
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
// Matches the report's layout, with the value on a line of its own between the tags. An empty
// value does not look like this: the tests search for "<model/>" then.
std::string Element(const char* name, const std::string& value) {
    return std::string("<") + name + ">\n" + value + "\n</" + name + ">\n";
}
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // Moves on by one character after a hit, so overlapping matches would be counted too.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A SEND DIAGNOSTIC of the simulated scanner, as the driver sends it.
void Diagnostic(int device, const char* name, const std::vector<std::uint8_t>& params) {
    // Copies exactly 16 bytes, so the name has to be padded with blanks to at least that length,
    // as in "FIRST READ DATE ". The parameters follow directly behind it.
    std::vector<std::uint8_t> block(name, name + 16);
    block.insert(block.end(), params.begin(), params.end());
    // The length is put into a single byte, which limits name and parameters together to 255
    // bytes.
    const std::uint8_t cdb[6] = {0x1D, 0, 0, 0, static_cast<std::uint8_t>(block.size()), 0};
    std::uint32_t moved = 0;
    // Starting at 0xFF makes the check of the status fail if the call never writes it.
    std::uint8_t sense[18], status = 0xFF;
    // A failing ASSERT leaves this helper only; the calling test records the failure and goes on.
    ASSERT_EQ(SimScannerExecute(device, cdb, 6, 2, block.data(), static_cast<std::uint32_t>(block.size()), &moved, sense,
                                sizeof sense, &status),
              0);
    ASSERT_EQ(status, 0) << name;
}

// Each test gets a fresh output folder, an empty list of message boxes and a cleared success flag.
// Devices and Adapters prepare the simulated hardware and the registered adapters; Run and Report
// then start a collection and read its result.
struct Collection : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(kLibraryHeld);
        // Boxes are recorded instead of waiting for a user, so tests can check whether one was
        // raised.
        plat::SetMessageBoxHeadless(true);
        plat::ClearShownMessageBoxes();
        // The flag belongs to the process; a success in an earlier test would otherwise influence
        // the box decision in this one.
        ClearSuccessSeenForTests();
        out = plat::test::MakeTempDir("out");
    }
    // The simulated devices of these model ids.
    static void Devices(const std::vector<int>& models) {
        // Sections here count from 0 (Device0, Device1), while the adapter sections below count
        // from 1.
        const std::string ini = plat::JoinPath(plat::StateFolder("simscanner"), "devices.ini");
        plat::WritePrivateProfileString("Devices", "Count", std::to_string(models.size()).c_str(), ini.c_str());
        for (std::size_t i = 0; i < models.size(); ++i)
            plat::WritePrivateProfileString(("Device" + std::to_string(i)).c_str(), "Model", std::to_string(models[i]).c_str(),
                                            ini.c_str());
    }
    // The adapters the adapter software registered, one per address.
    static std::string Adapters(const std::vector<std::string>& addresses, int current, int select) {
        const std::string folder = AdapterSettingsFolder();
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // a string.
        EXPECT_TRUE(plat::CreateDirectories(folder));
        const std::string file = folder + rzt::kAdapterSettingsFile;
        plat::WritePrivateProfileString("Common", "Total", std::to_string(addresses.size()).c_str(), file.c_str());
        plat::WritePrivateProfileString("Common", "Current", std::to_string(current).c_str(), file.c_str());
        plat::WritePrivateProfileString("Common", "Select", std::to_string(select).c_str(), file.c_str());
        for (std::size_t i = 0; i < addresses.size(); ++i)
            plat::WritePrivateProfileString(std::to_string(i + 1).c_str(), "IP", addresses[i].c_str(), file.c_str());
        // The path goes back to the test so that it can check what a run left in the settings.
        return file;
    }
    int Run(std::vector<std::string> args) {
        // Puts silent mode, the output folder and the name in front, so a test passes just the
        // options it is about. Its outputs are therefore "report" with differing extensions in the
        // test's own folder.
        args.insert(args.begin(), {"/S", "/path", out, "/n", "report"});
        return RunDevinfoc(args);
    }
    std::string Report() { return Read(out + "/report.xml"); }
    std::string out;
};

TEST_F(Collection, ALocalRunReportsTheDeviceItReads) {
    // Counters as the device keeps them, the first scan's date and an error log.
    Diagnostic(0, "DEBUG,E2T,WRT  W", {0x01, 0x90, 0x00, 0x08, 0, 1, 0xE2, 0x40, 0, 0, 0x16, 0x2E});
    // The last two bytes, 0x10E1, are 4321, which the report must show as nb_pages.
    Diagnostic(0, "DEBUG,E2T,WRT  W", {0x00, 0x40, 0x00, 0x02, 0x10, 0xE1});
    // The value 77 has to come back as nb_pad.
    Diagnostic(0, "DEBUG,E2T,WRT  W", {0x00, 0x46, 0x00, 0x02, 0x00, 77});
    // The last three bytes are year, month and day; the report shows them as "2024/ 2/ 9", with
    // blanks for padding.
    Diagnostic(0, "FIRST READ DATE ", {0, 24, 2, 9});
    // The hardware-error log as the event relay keeps it, with one error.
    const std::string log = eventrelay::HardwareErrorLogPath();
    ASSERT_TRUE(plat::CreateDirectories(plat::DirName(log)));
    eventrelay::HardwareError error;
    error.productName = "SIMSCAN DX100";
    error.errorClass = 0x03;
    error.asc = 0x3A;
    error.hardwareCode = 0x11;
    error.serialNumber = 1234560;
    // SYSTEMTIME has the day of the week in third place and the day in fourth, so 1 and 5 mean
    // Monday the 5th.
    const plat::SYSTEMTIME when{2024, 2, 1, 5, 9, 10, 11, 0};
    ASSERT_TRUE(eventrelay::WriteEventLine(log, eventrelay::FormatEventLine(when, error, "Paper jam")));
    // Kept from before the run, to compare the copy in the output folder with it.
    const std::string relayLog = plat::test::ReadFile(log);
    // Makes sure the log really holds an entry; two empty files would also compare equal below.
    ASSERT_GT(relayLog.size(), eventrelay::kLogLineSize);

    // The option adds the life log, which the test needs for Lifelog_size and for report.bin.
    EXPECT_EQ(Run({"/AddExtInfo"}), 0);
    const std::string text = Report();
    // Some expected values are scaled: nb_lf_pick 120000 is 12 units of 10000, and nb_cyc_clean
    // 5000 is 5 units of 1000.
    for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{
             {"model", "SIMSCAN DX100"}, {"n_serial", "KVR1234560A"}, {"firmware", "0D01"},
             {"first_num", "2024/ 2/ 9"}, {"nb_pages", "4321"}, {"nb_pick", "123456"}, {"nb_pad", "77"},
             {"nb_clean", "5678"}, {"nb_lf_pick", "120000"}, {"nb_cyc_clean", "5000"}, {"nb_inkpos", "100%"},
             {"phys_info", "SCSI"}, {"Lifelog_size", "256"}, {"dev_status", "Success to connect with the scanner!!"},
             {"err_status", "Success to create scanner error log file"}})
        EXPECT_TRUE(Has(text, Element(name, value))) << name << "\n" << text;
    // Values this local device does not have appear as empty elements and are not left out; the
    // adapter address is among them, as no adapter is involved.
    for (const char* empty : {"<nb_dest/>", "<nb_pages_FB/>", "<KQV/>", "<eml_mode/>", "<quillon_IP/>"})
        EXPECT_TRUE(Has(text, empty)) << empty;
    // Compared byte for byte, including the line ends that Read would remove.
    EXPECT_EQ(plat::test::ReadFile(out + "/report.log"), relayLog);
    const std::string life = plat::test::ReadFile(out + "/report.bin");
    // Checked before the loop, which runs over the file's own length and would pass on an empty
    // file.
    ASSERT_EQ(life.size(), simscanner::kLifetimeLength);
    for (std::uint32_t i = 0; i < life.size(); ++i)
        ASSERT_EQ(static_cast<std::uint8_t>(life[i]), simscanner::LifetimeByte(i)) << i;
}

TEST_F(Collection, ADeviceThatDoesNotAnswerFailsTheRun) {
    // Makes device 0 stop answering, so the run must fail with exit code 1 and still write a
    // report.
    ASSERT_EQ(SimScannerControl(0, "disconnect"), 0);
    EXPECT_EQ(Run({}), 1);
    EXPECT_TRUE(Has(Report(), Element("dev_status", "Scanner not found or Scanner in use")));
    EXPECT_TRUE(Has(Report(), "<model/>"));
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());  // silent
    // Brings the device back so that the disconnect does not reach beyond this test.
    ASSERT_EQ(SimScannerControl(0, "reconnect"), 0);
}

// Every simulated device, each behind an adapter of its own: one report with
// a numbered element per scanner; the adapter software's selection is as
// before; only the current adapter's error log is copied.
TEST_F(Collection, EverySimulatedDeviceBehindTheAdapters) {
    // Every model the simulated scanner can be.
    const std::vector<std::pair<int, const char*>> kinds = {
        {0x24, "SIMSCAN DX100"}, {0x25, "SIMSCAN DX110"}, {0x26, "SIMSCAN DX200"}, {0x27, "SIMSCAN DX210"},
        {0x02, "SIMSCAN DV100"}, {0x1D, "SIMSCAN RK100"}, {0x11, "SIMSCAN VM100"}, {0x40, "SIMSCAN PN100"},
        {0x13, "SIMSCAN GT100"}, {0x18, "SIMSCAN HK100"}, {0x0C, "SIMSCAN JV100"}};
    // The numbers of devices, adapters and expected elements all follow from the list, so a new
    // model needs just one more row there.
    const int count = static_cast<int>(kinds.size());
    std::vector<int> models;
    std::vector<std::string> addresses;
    for (int n = 1; n <= count; ++n) {
        models.push_back(kinds[n - 1].first);
        addresses.push_back("10.0.0." + std::to_string(n));
    }
    Devices(models);
    // Current (2) and Select (3) differ from each other and from the last adapter visited, so the
    // checks at the end can tell a restored selection from a leftover one.
    const std::string file = Adapters(addresses, 2, 3);
    EXPECT_EQ(Run({"/Quillon", "all"}), 0);
    const std::string text = Report();
    // A search backwards that may start only at position 0 tests whether the text begins with
    // this.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Quillon><scanner1>", 0), 0u);
    const std::string last = "</scanner" + std::to_string(count) + ">\n</Quillon>";
    // The closing tags must be the very last characters, so nothing may follow the final scanner.
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    EXPECT_EQ(Count(text, "<Quillon>"), 1u);
    for (int n = 1; n <= count; ++n) {
        SCOPED_TRACE(kinds[n - 1].second);
        // The closing bracket belongs to the search text: without it "<scanner1" would also match
        // scanner10 and scanner11.
        const std::size_t begin = text.find("<scanner" + std::to_string(n) + ">");
        const std::size_t end = text.find("</scanner" + std::to_string(n) + ">");
        ASSERT_NE(begin, std::string::npos);
        ASSERT_NE(end, std::string::npos);
        // Cutting out one scanner's element ties the checks to it; over the whole report, another
        // scanner's value could satisfy them.
        const std::string part = text.substr(begin, end - begin);
        EXPECT_TRUE(Has(part, Element("model", kinds[n - 1].second)));
        EXPECT_TRUE(Has(part, Element("dev_status", "Success to connect with the scanner!!")));
        EXPECT_TRUE(Has(part, "<n_serial>\nKVR"));
        EXPECT_TRUE(Has(part, Element("quillon_IP", addresses[n - 1])));
        EXPECT_TRUE(Has(part, Element("quillon_name", "Quillon" + std::to_string(n))));
        // Adapter 2 is the current one, so its element alone tells about the error log, which is
        // empty here. The others say "Unknown".
        EXPECT_TRUE(Has(part, Element("err_status", n == 2 ? "There is no scanner error" : "Unknown")));
    }
    EXPECT_TRUE(Has(text, Element("n_serial", "KVR1234560A")));
    EXPECT_EQ(plat::GetPrivateProfileInt("Common", "Current", 0, file.c_str()), 2u);
    EXPECT_EQ(plat::GetPrivateProfileInt("Common", "Select", 0, file.c_str()), 3u);
}

TEST_F(Collection, AFailingAdapterIsReportedWithItsAddress) {
    Devices({0x24, 0x25});
    Adapters({"10.0.0.1", "10.0.0.2"}, 1, 1);
    // Device 1 sits behind the second adapter, as devices count from 0 and adapters from 1.
    ASSERT_EQ(SimScannerControl(1, "disconnect"), 0);
    EXPECT_EQ(Run({"/Quillon", "ALL"}), 0);  // one adapter answered
    // From the second element to the end of the text, so the values of the adapter that answered
    // cannot satisfy the checks.
    const std::string second = Report().substr(Report().find("<scanner2>"));
    EXPECT_TRUE(Has(second, Element("dev_status", "Scanner not found or Scanner in use")));
    EXPECT_TRUE(Has(second, Element("quillon_IP", "10.0.0.2")));
    EXPECT_TRUE(Has(second, "<model/>"));
    ASSERT_EQ(SimScannerControl(0, "disconnect"), 0);
    EXPECT_EQ(Run({"/Quillon", "ALL"}), 1);  // none did
    // Both elements carry the failure text now, one for each adapter.
    EXPECT_EQ(Count(Report(), "Scanner not found or Scanner in use"), 2u);
    // Both devices were disconnected along the way and both are brought back.
    for (int d : {0, 1}) ASSERT_EQ(SimScannerControl(d, "reconnect"), 0);
}

TEST_F(Collection, OneAdapterByItsAddress) {
    Devices({0x24, 0x25, 0x26});
    // The third address has capital letters while the run below asks for it in small ones, so the
    // match has to ignore case.
    const std::string file = Adapters({"10.0.0.1", "10.0.0.2", "Scanner.Example"}, 1, 1);
    EXPECT_EQ(Run({"/Quillon", "scanner.example"}), 0);
    // In a run for one adapter the selection stays where the run put it, unlike in a run over all
    // adapters.
    EXPECT_EQ(plat::GetPrivateProfileInt("Common", "Select", 0, file.c_str()), 3u);
    std::string text = Report();
    EXPECT_TRUE(Has(text, "<Quillon><scanner><!--"));
    EXPECT_TRUE(Has(text, Element("model", "SIMSCAN DX200")));
    // The report shows the address as it was registered, not as it was typed.
    EXPECT_TRUE(Has(text, Element("quillon_IP", "Scanner.Example")));
    // Without a target the current adapter is selected.
    EXPECT_EQ(Run({"/Quillon"}), 0);
    // Select goes from 3 to 1, the value of Current, which shows that the run changed it.
    EXPECT_EQ(plat::GetPrivateProfileInt("Common", "Select", 0, file.c_str()), 1u);
    EXPECT_TRUE(Has(Report(), Element("model", "SIMSCAN DX100")));
    // An address no adapter has: handed on, refused, "Select" untouched.
    EXPECT_EQ(Run({"/Quillon", "10.9.9.9"}), 1);
    EXPECT_EQ(plat::GetPrivateProfileInt("Common", "Select", 0, file.c_str()), 1u);
    // Compares the beginning of the message; the full text goes on over several lines.
    EXPECT_TRUE(Has(Report(), "<dev_status>\nCan not communicate with Quillon."));
}

TEST_F(Collection, RunsWithoutRegisteredAdapters) {
    // One adapter: the address is incorrect, said in an unnumbered report.
    EXPECT_EQ(Run({"/Quillon", "10.0.0.1"}), 1);
    // The opening tag has no number, which sets this report apart from one over several adapters.
    EXPECT_TRUE(Has(Report(), "<Quillon><scanner>"));
    EXPECT_TRUE(Has(Report(), Element("dev_status", "The IP address is incorrect.")));
    // All adapters: not found.
    EXPECT_EQ(Run({"/Quillon", "ALL"}), 1);
    EXPECT_TRUE(Has(Report(), Element("dev_status", "Scanner not found or Scanner in use")));
    // Even a run over all adapters writes a single scanner without a number when none is
    // registered.
    EXPECT_TRUE(Has(Report(), "</scanner>\n</Quillon>"));
}

TEST_F(Collection, ALibraryWithoutItsEntryPointsCollectsNothing) {
    AppOptions app;
    // A null name returns the handle of the running program: a valid module, but one in which the
    // lookups must fail.
    app.library = plat::GetModuleHandleA(nullptr);  // this program exports none of them
    MainDialogData data;
    data.reportPath = out + "/report.xml";
    data.logPath = out + "/report.log";
    // Uses the Collector directly, since RunDevinfoc would not take a library chosen by the test.
    Collector(app, data, nullptr).Collect(true, true);
    EXPECT_EQ(app.exitCode, 1);
    // The run fails before anything is written, in contrast to a device that does not answer,
    // which still gets a report.
    EXPECT_FALSE(fs::exists(data.reportPath));
    EXPECT_EQ(data.devStatus, kUnknown);
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());
}

TEST_F(Collection, ASecondInstanceDoesNothing) {
    // Holding the mutex of this name makes the test look like a running first instance.
    plat::HANDLE held = plat::CreateMutex(nullptr, plat::FALSE, "devinfoc");
    ASSERT_NE(held, nullptr);
    // The exit code is 0 with and without a collection, so the missing report is what shows that
    // the run did nothing.
    EXPECT_EQ(Run({}), 0);
    EXPECT_FALSE(fs::exists(out + "/report.xml"));
    // The mutex disappears with its last handle; after that the same call collects normally.
    plat::CloseHandle(held);
    EXPECT_EQ(Run({}), 0);
    EXPECT_TRUE(fs::exists(out + "/report.xml"));
}

TEST(DevinfocCommandLine, OptionsAndNames) {
    struct Case {
        std::vector<std::string> args;
        bool silent, adapter, overwrite;
        // An empty optional means that no target was given, which differs from an empty text.
        std::optional<std::string> target;
        std::string folder, name;
        bool extInfo = false;
    };
    // Among the targets, "ALL" wins in either order and otherwise the first address is kept. A
    // later /Local turns the adapter mode off but leaves the target, and an option between
    // /Quillon and a bare word makes that word the name.
    const Case cases[] = {
        {{"/Silent"}, true, false, false, std::nullopt, "", ""},
        {{"-s", "/OW", "-addextinfo"}, true, false, true, std::nullopt, "", "", true},
        {{"/path", "/tmp/x", "/n", "name.xml", "bare"}, false, false, false, std::nullopt, "/tmp/x", "name.xml"},
        {{"C:\\logs\\sub\\mine.txt"}, false, false, false, std::nullopt, "", "mine.txt"},
        {{"/Quillon", "10.0.0.1", "ALL"}, false, true, false, "ALL", "", ""},
        {{"/Quillon", "all", "10.0.0.1"}, false, true, false, "all", "", ""},
        {{"/Quillon", "10.0.0.1", "10.0.0.2"}, false, true, false, "10.0.0.1", "", ""},
        {{"/Quillon", "10.0.0.1", "/Local"}, false, false, false, "10.0.0.1", "", ""},
        {{"/Quillon", "/Silent", "bare"}, true, true, false, std::nullopt, "", "bare"},
        {{"/unknown", "x.log"}, false, false, false, std::nullopt, "", "x.log"},
        {{"/path", "/var/tmp", "/var/tmp/y.log"}, false, false, false, std::nullopt, "/var/tmp", ""},
        {{"/var/tmp/z.log"}, false, false, false, std::nullopt, "", "z.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::BuildCommandLine(c.args));
        // Fresh options for each case, so no value can carry over from the one before.
        AppOptions app;
        app.silent = app.adapterOption = true;  // the parser clears them
        CMyCommandLineInfo info(app);
        ParseCommandLine(c.args, info);
        EXPECT_EQ(app.silent, c.silent);
        EXPECT_EQ(app.adapterOption, c.adapter);
        EXPECT_EQ(app.overwrite, c.overwrite);
        EXPECT_EQ(app.target, c.target);
        EXPECT_EQ(app.folder, c.folder);
        EXPECT_EQ(app.baseName, c.name);
        EXPECT_EQ(app.extInfo != 0, c.extInfo);
    }
}

// The default names: the temporary folder (with its own separator, so the
// path holds two) and "devinfoc"; a name that is a folder there, or that
// leaves the output folder, falls back to them.
TEST_F(Collection, OutputNamesFallBackToTheDefaults) {
    const std::string temp = plat::GetTempPath();
    EXPECT_EQ(RunDevinfoc({"/S"}), 0);
    EXPECT_TRUE(fs::exists(temp + "/devinfoc.xml"));
    // A folder with the report's name makes it impossible to write the file there.
    ASSERT_TRUE(plat::CreateDirectories(out + "/taken.xml"));
    EXPECT_EQ(RunDevinfoc({"/S", "/path", out, "/n", "taken"}), 0);
    // The log must not appear under the refused name either: both outputs fall back together.
    EXPECT_FALSE(fs::exists(out + "/taken.log"));
    // Removed first, so that finding the file after the next run proves that this run wrote it.
    fs::remove(temp + "/devinfoc.xml");
    EXPECT_EQ(RunDevinfoc({"/S", "/path", out, "/n", "../escaped"}), 0);
    EXPECT_FALSE(fs::exists(out + "/../escaped.xml"));
    EXPECT_TRUE(fs::exists(temp + "/devinfoc.xml"));
    // "n" with ".xml" keeps it: both outputs get their own extension behind it.
    EXPECT_EQ(RunDevinfoc({"/S", "/path", out, "/n", "name.xml"}), 0);
    // The given name is not stripped of its extension, hence the doubled ".xml".
    EXPECT_TRUE(fs::exists(out + "/name.xml.xml"));
}

// The installed program, as a script starts it; and the same program in a
// tree without RztScInfo, which ends at once without output.
TEST_F(Collection, TheInstalledProgram) {
    auto run = [](const std::string& exe, const std::string& folder) {
        plat::STARTUPINFO si{};
        plat::PROCESS_INFORMATION pi{};
        const std::string cmd = plat::BuildCommandLine({exe, "/S", "/path", folder});
        // EXPECT is needed here as well, because the lambda returns a value.
        EXPECT_TRUE(plat::CreateProcess(exe.c_str(), cmd.c_str(), nullptr, nullptr, plat::FALSE, 0, nullptr, nullptr, &si, &pi));
        // Waits for at most a minute, so a program that hangs cannot block the tests forever.
        plat::WaitForSingleObject(pi.hProcess, 60000);
        // 99 is no expected result, so an exit code that could not be read does not pass for 0.
        plat::DWORD code = 99;
        plat::GetExitCodeProcess(pi.hProcess, &code);
        plat::CloseHandle(pi.hProcess);
        plat::CloseHandle(pi.hThread);
        return code;
    };
    EXPECT_EQ(run(plat::test::TreeFile("devinfoc/devinfoc"), out), 0u);
    // No name is passed to the program, so the report has the default one, in the folder given.
    EXPECT_TRUE(Has(Read(out + "/devinfoc.xml"), Element("model", "SIMSCAN DX100")));
    const std::string bare = plat::test::MakeTreeFolder("devinfoc");
    // Copies the program alone; without the library beside it the collection cannot start.
    fs::copy_file(plat::test::TreeFile("devinfoc/devinfoc"), bare + "/devinfoc");
    const std::string empty = plat::test::MakeTempDir("empty");
    EXPECT_EQ(run(bare + "/devinfoc", empty), 0u);
    // The exit code is 0 here too, so the empty folder is the proof that nothing was written.
    EXPECT_TRUE(fs::is_empty(empty));
}

}  // namespace
}  // namespace devinfoc::collection_tests
