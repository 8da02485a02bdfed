// profimport and profexport of this build's installation tree run as
// commands, as the installer runs them: exit codes, the boxes they show
// (written to the ui log, as no display is there), the single instance per
// data-source type and the permission rule.
#include "KorvaneVersion.h"
#include "companions/profiletools/ProfileArchive.h"
#include "companions/profiletools/tests/ToolProcess.h"

#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace profiletools;
using plat::test::ReadFile;
using plat::test::WriteFile;

namespace {

struct ToolRun {
    int code = -1;
    std::vector<std::string> boxes;  // "<caption>|<text>" of each box, in order
};

// The boxes the ui log holds since the given line.
std::vector<std::string> Boxes(size_t& seen) {
    std::vector<std::string> out;
    const std::string log = ReadFile(plat::JoinPath(plat::StateRoot(), "eventlog/ui.log"));
    size_t at = 0, line = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        const std::string l = log.substr(at, end - at);
        at = end + 1;
        if (line++ < seen) continue;
        const size_t caption = l.find("caption=\""), text = l.find("\" text=\"");
        if (caption == std::string::npos || text == std::string::npos) continue;
        std::string t = l.substr(text + 8, l.size() - text - 9);
        for (size_t p; (p = t.find("\\n")) != std::string::npos;) t.replace(p, 2, "\n");
        out.push_back(l.substr(caption + 9, text - caption - 9) + "|" + t);
    }
    seen = line;
    return out;
}

class ToolCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        fs::create_directories(profiles);
        WriteFile(profiles + "/RZTS_EX000001.xml", "mine");
    }

    ToolRun Tool(const char* tool, const std::vector<std::string>& args, const char* environment = nullptr) {
        ToolRun r;
        r.code = profiletools::test::RunToolProcess(tool, args, environment);
        r.boxes = Boxes(logLines);
        return r;
    }

    void Settings(const std::string& setting, const std::string& password = "") {
        WriteFile(plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData), "Korvane/Vondra/twsourceGui.ini"),
                  "[Config]\nSettingFileSetting=" + setting + "\nSettingFileString=" + password + "\n");
    }

    const std::string profiles =
        plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData), "Korvane/Vondra/RZTS");
    const std::string out = plat::test::MakeTempDir("out");
    size_t logLines = 0;
};

const std::string kImporter = "Scanning Profile Importer (TWAIN)";
const std::string kExporter = "Scanning Profile Exporter (TWAIN)";

}  // namespace

TEST_F(ToolCommands, ExportAndImportWithTheirBoxes) {
    const std::string archive = out + "/set.kda";
    ToolRun r = Tool("profexport", {"-c", "Front desk", "-f", archive});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.boxes, std::vector<std::string>{kExporter + "|Profiles have been exported."});
    // The information box, also with -m; the driver version is the tree's.
    r = Tool("profimport", {"-m", "-i", "-f", archive});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.boxes, std::vector<std::string>{"Scanning Profile Importer|Archive Information\nDriver Version :\n"
                                                "     " KORVANE_VERSION "\nDescription :\n     Front desk"});
    WriteFile(profiles + "/RZTS_EX000002.xml", "later");
    r = Tool("profimport", {"-f", archive});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.boxes, std::vector<std::string>{kImporter + "|Profiles have been imported."});
    EXPECT_EQ(ReadFile(profiles + "/RZTS_EX000001.xml"), "mine");
    EXPECT_FALSE(fs::exists(profiles + "/RZTS_EX000002.xml"));
    // The installer's line shows nothing.
    r = Tool("profimport", {"-a", "-m", "-z", "-f", archive});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.boxes.empty());
    // An existing archive without -o; with -m nothing is shown.
    r = Tool("profexport", {"-m", "-f", archive});
    EXPECT_EQ(r.code, PTR_FILE_EXISTS);
    EXPECT_TRUE(r.boxes.empty());
    r = Tool("profexport", {"-o", "-m", "-f", archive});
    EXPECT_EQ(r.code, 0);
    // A missing archive.
    r = Tool("profimport", {"-f", out + "/none.kda"});
    EXPECT_EQ(r.code, PTR_FILE_NOT_FOUND);
    EXPECT_EQ(r.boxes, std::vector<std::string>{kImporter + "|Failed to import profiles.\nFile was not found."});
    r = Tool("profimport", {"-i", "-f", out + "/none.kda"});
    EXPECT_EQ(r.code, PTR_FILE_NOT_FOUND);
    EXPECT_EQ(r.boxes, std::vector<std::string>{kImporter + "|File was not found."});
}

// profexport -o replaces a regular file only: a FIFO, and a symbolic link to
// a file of a temporary folder standing in for a device node, stay as they
// are, and what the link names is not written.
TEST_F(ToolCommands, ExportReplacesOnlyARegularFile) {
    const std::string device = out + "/device";
    WriteFile(device, "device");
    const std::string link = out + "/link.kda", fifo = out + "/fifo.kda", dangling = out + "/dangling.kda";
    fs::create_symlink(device, link);
    fs::create_symlink(out + "/nothing", dangling);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& target : {link, fifo, dangling}) {
        const ToolRun r = Tool("profexport", {"-o", "-m", "-f", target});
        EXPECT_EQ(r.code, PTR_ACCESS_DENIED) << target;
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFile(device), "device");
    EXPECT_TRUE(fs::is_fifo(fifo));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    // Nothing else was made: no temporary, no file where the dangling link points.
    EXPECT_EQ(names, (std::vector<std::string>{"dangling.kda", "device", "fifo.kda", "link.kda"}));
}

TEST_F(ToolCommands, ParseErrorsAlwaysShowTheirBox) {
    for (const auto& args : {std::vector<std::string>{"-m", "-x"}, {"-m", "-p"}}) {
        const ToolRun r = Tool("profimport", args);
        EXPECT_EQ(r.code, PTR_BAD_COMMAND_PARAMETER);
        EXPECT_EQ(r.boxes,
                  std::vector<std::string>{kImporter + "|Failed to import profiles.\nCommand parameter is not correct."});
    }
    const ToolRun r = Tool("profexport", {"-m", "-i"});
    EXPECT_EQ(r.code, PTR_BAD_COMMAND_PARAMETER);
    EXPECT_EQ(r.boxes, std::vector<std::string>{kExporter + "|Failed to export profiles.\nCommand parameter is not correct."});
    const ToolRun path = Tool("profexport", {"-f", std::string(260, 'p')});
    EXPECT_EQ(path.code, PTR_PATH_TOO_LONG);
}

TEST_F(ToolCommands, PasswordSettingGuardsTheCommands) {
    const std::string archive = out + "/set.kda";
    ASSERT_EQ(Tool("profexport", {"-m", "-f", archive}).code, 0);
    Settings("1", "Front9");
    for (const auto& args : {std::vector<std::string>{"-m", "-f", archive}, {"-m", "-p", "front9", "-f", archive}}) {
        EXPECT_EQ(Tool("profimport", args).code, PTR_NO_PERMISSION);
    }
    const ToolRun refused = Tool("profexport", {"-o", "-f", archive});
    EXPECT_EQ(refused.code, PTR_NO_PERMISSION);
    EXPECT_EQ(refused.boxes,
              std::vector<std::string>{kExporter + "|Failed to export profiles.\nNo permission to perform the task."});
    EXPECT_EQ(Tool("profimport", {"-m", "-p", "Front9", "-f", archive}).code, 0);
    // Without a stored password nobody gets in, not even with an empty one.
    Settings("1");
    EXPECT_EQ(Tool("profimport", {"-m", "-p", "", "-f", archive}).code, PTR_NO_PERMISSION);
    EXPECT_EQ(Tool("profimport", {"-m", "-z", "-f", archive}).code, 0);
    Settings("7");
    EXPECT_EQ(Tool("profexport", {"-m", "-o", "-f", archive}).code, PTR_NO_PERMISSION);
}

TEST_F(ToolCommands, APasswordIsNotLeftInTheProcessList) {
    // Without -f the exporter opens its window (offscreen) and stays.
    plat::PROCESS_INFORMATION pi{};
    ASSERT_TRUE(profiletools::test::StartToolProcess("profexport", {"-c", "Desk", "-p", "Hidden9"}, nullptr, pi));
    const std::string cmdline = "/proc/" + std::to_string(pi.dwProcessId) + "/cmdline";
    std::string seen;
    for (int i = 0; i < 600; ++i) {
        seen = ReadFile(cmdline);
        if (seen.find("Desk") != std::string::npos && seen.find("Hidden9") == std::string::npos) break;
        plat::Sleep(50);
    }
    EXPECT_EQ(plat::WaitForSingleObject(pi.hProcess, 0), plat::WAIT_TIMEOUT) << "the window did not stay";
    EXPECT_NE(seen.find("Desk"), std::string::npos);
    EXPECT_EQ(seen.find("Hidden9"), std::string::npos);
    plat::TerminateProcess(pi.hProcess, 0);
    plat::WaitForSingleObject(pi.hProcess, 60000);
    plat::CloseHandle(pi.hProcess);
    plat::CloseHandle(pi.hThread);
}

TEST_F(ToolCommands, OneToolOfATypeAtATime) {
    plat::HANDLE held = plat::CreateMutex(nullptr, plat::TRUE, "Global\\KVRVONDRA_PFEXIM_TWAIN_MUTEX");
    ASSERT_NE(held, nullptr);
    for (const char* tool : {"profimport", "profexport"}) {
        const ToolRun r = Tool(tool, {"-m", "-f", out + "/x.kda"});
        EXPECT_EQ(r.code, PTR_OTHER_TOOL_RUNNING) << tool;
        ASSERT_EQ(r.boxes.size(), 1u);
        EXPECT_NE(r.boxes[0].find("|\"Scanning Profile Exporter\" or \"Scanning Profile Importer\" is already running."),
                  std::string::npos);
    }
    plat::CloseHandle(held);
    // The ISIS tools' mutex does not hold the TWAIN tools back.
    held = plat::CreateMutex(nullptr, plat::TRUE, "Global\\KVRVONDRA_PFEXIM_ISIS_MUTEX");
    EXPECT_EQ(Tool("profexport", {"-m", "-f", out + "/x.kda"}).code, 0);
    plat::CloseHandle(held);
}

TEST_F(ToolCommands, WithoutADisplayTheWindowIsNotOpened) {
    // Only the state root and the paths a program needs.
    std::string block;
    for (const char* name : {"KORVANE_ROOT", "PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* v = std::getenv(name)) block += std::string(name) + "=" + v + '\0';
    block += '\0';
    const ToolRun window = Tool("profimport", {}, block.data());
    EXPECT_EQ(window.code, PTR_ENVIRONMENT_INCORRECT);
    EXPECT_EQ(window.boxes, std::vector<std::string>{kImporter + "|The environment is incorrect."});
    // A command runs all the same.
    EXPECT_EQ(Tool("profexport", {"-m", "-f", out + "/headless.kda"}, block.data()).code, 0);
    EXPECT_TRUE(fs::exists(out + "/headless.kda"));
}
