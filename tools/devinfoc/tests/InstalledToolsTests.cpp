// The maintenance programs as `cmake --install` lays them out: the installed
// devinfoc collects from the simulated scanner through the RztScInfo beside
// it and reports the version of the installed data source; wiaprobe finds
// its settings file beside it and ends at once on this system; the dialog
// programs are there to be started.
#include "platform/base/Paths.h"
#include "platform/config/Ini.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Process.h"
#include "platform/kernel/Wait.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace installed_tools_tests {
namespace {

namespace fs = std::filesystem;

const std::string kTree = std::string(KORVANE_OUTSIDE_PREFIX) + "/lib/twain/korvane";

// Runs a program of the installed tree; its exit code, or -1 when it did not
// start or end within the bound.
long RunInstalled(const std::vector<std::string>& args) {
    plat::STARTUPINFO si{};
    plat::PROCESS_INFORMATION pi{};
    const std::string cmd = plat::BuildCommandLine(args);
    if (!plat::CreateProcess(args[0].c_str(), cmd.c_str(), nullptr, nullptr, plat::FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    const bool ended = plat::WaitForSingleObject(pi.hProcess, 60000) == plat::WAIT_OBJECT_0;
    plat::DWORD code = 99;
    plat::GetExitCodeProcess(pi.hProcess, &code);
    plat::CloseHandle(pi.hProcess);
    plat::CloseHandle(pi.hThread);
    return ended ? static_cast<long>(static_cast<int>(code)) : -1;
}

// The value of a report element written in its available form.
std::string ElementValue(const std::string& report, const std::string& name) {
    const std::string open = "<" + name + ">\r\n";
    const std::size_t at = report.find(open);
    if (at == std::string::npos) return "(missing)";
    const std::size_t start = at + open.size();
    return report.substr(start, report.find("\r\n", start) - start);
}

// "a.b.c.d", four decimal numbers.
bool IsVersion(const std::string& text) {
    int dots = 0;
    bool digit = false;
    for (char c : text) {
        if (c == '.') {
            if (!digit) return false;
            ++dots;
            digit = false;
        } else if (c >= '0' && c <= '9') {
            digit = true;
        } else {
            return false;
        }
    }
    return dots == 3 && digit;
}

TEST(InstalledTools, DevinfocReportsTheSimulatedDeviceAndTheInstalledDataSource) {
    ASSERT_TRUE(fs::exists(kTree + "/devinfoc/RztScInfo.so"));
    const std::string dump = plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData), "Korvane/Kvrtwain/Dump");
    ASSERT_TRUE(plat::CreateDirectories(dump));
    ASSERT_TRUE(plat::test::WriteFile(dump + "/rztErlog.log", "[HWERR]\r\n"));
    const std::string out = plat::test::MakeTempDir("out");
    ASSERT_EQ(RunInstalled({kTree + "/devinfoc/devinfoc", "/S", "/path", out}), 0);
    const std::string report = plat::test::ReadFile(out + "/devinfoc.xml");
    EXPECT_EQ(ElementValue(report, "model"), "SIMSCAN DX100");
    EXPECT_EQ(ElementValue(report, "dev_status"), "Success to connect with the scanner!!");
    EXPECT_EQ(ElementValue(report, "err_status"), "Success to create scanner error log file");
    EXPECT_EQ(plat::test::ReadFile(out + "/devinfoc.log"), "[HWERR]\r\n");
    // The generation data source of the installed tree, read from its
    // version resource.
    const std::string version = ElementValue(report, "Drevin_IP_TWAIN_Ver");
    EXPECT_TRUE(IsVersion(version)) << version;
}

TEST(InstalledTools, WiaprobeHasItsSettingsAndTheDialogProgramsAreThere) {
    const std::string ini = kTree + "/wiaprobe/wiaprobe.ini";
    ASSERT_TRUE(fs::exists(ini));
    EXPECT_EQ(plat::GetPrivateProfileInt("Env", "WiaPollingTime", 0, ini.c_str()), 10000u);
    EXPECT_EQ(plat::GetPrivateProfileInt("Env", "LogMode", 7, ini.c_str()), 0u);
    // Not the one Windows version it serves: it ends at once, writing nothing.
    EXPECT_EQ(RunInstalled({kTree + "/wiaprobe/wiaprobe"}), 0);
    EXPECT_FALSE(fs::exists(kTree + "/wiaprobe/wiaprobe.log"));
    for (const char* program : {"twlogtool/twlogtool", "gammaedit/gammaedit"}) {
        const fs::path path = kTree + "/" + program;
        ASSERT_TRUE(fs::exists(path)) << program;
        EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_exec, fs::perms::none) << program;
    }
}

}  // namespace
}  // namespace installed_tools_tests
