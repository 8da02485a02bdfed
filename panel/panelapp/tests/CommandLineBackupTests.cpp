// The command-line backup and restore: the jobs run through the application
// start as the program runs them, against the simulated scanner's setting
// and pattern blocks and the panel's password file; their result codes.
#include "panel/panelapp/ModelNames.h"
#include "panel/panelapp/PanelApp.h"
#include "panel/panelapp/PanelPasswordHash.h"
#include "panel/panelapp/tests/PanelTestSupport.h"

#include "platform/config/Ini.h"
#include "platform/kernel/Handle.h"
#include "platform/kernel/Sync.h"
#include "simscanner/PanelMemories.h"
#include "simscanner/SimScanner.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <tuple>
#include <vector>

namespace {

class CommandLineBackupTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        plat::SetMessageBoxHeadless(true);
    }
    void TearDown() override {
        plat::SetMessageBoxHeadless(false);
        PanelTest::TearDown();
    }
    // Runs the program's start with these arguments; the exit code.
    static int Run(std::vector<std::string> args) {
        std::vector<const char*> argv{"panelapp"};
        for (const std::string& a : args) argv.push_back(a.c_str());
        CpanelappApp app;
        EXPECT_FALSE(app.InitInstance(static_cast<int>(argv.size()), argv.data()));
        return app.ExitInstance();
    }
    enum Block { kSettings = 4, kPatterns = 5 };
    static std::vector<uint8_t> Stored(Block which) {
        std::vector<uint8_t> b(simscanner::kPanelBlockMax);
        EXPECT_EQ(SimScannerGetMemory(0, which, 0, b.data(), uint32_t(b.size())), 0);
        b.resize(4 + ((b[0] << 8) | b[1]));
        return b;
    }
    static std::vector<uint8_t> ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteAll(const std::string& path, const std::vector<uint8_t>& data) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                    static_cast<std::streamsize>(data.size()));
    }
    void WithPatterns(const char* product) {
        ASSERT_TRUE(plat::WritePrivateProfileString(product, "SaveRestore", "1",
                                                    (ProgramFolderWithSlash() + "XqpSettings.ini").c_str()));
    }
    static std::string PasswordFile() {
        return plat::JoinPath(plat::GetSpecialFolder(plat::SpecialFolder::CommonAppData),
                              "Korvane/Kvrtwain/Xqp/panelapp.ini");
    }
    static std::string Key(const std::string& file, const char* key) {
        char value[256] = {};
        plat::GetPrivateProfileString("panelapp", key, "<none>", value, sizeof value, file.c_str());
        return value;
    }
};

TEST_F(CommandLineBackupTest, SettingsBlockSavedAndRestored) {
    Devices({model::DulvaZ});
    const std::string path = programFolder + "/settings.xqp";
    EXPECT_EQ(Run({"/GETXqpSETDATA", "/PATH", path}), 0);
    const std::vector<uint8_t> saved = ReadAll(path);
    ASSERT_EQ(saved.size(), 4 + simscanner::kXqpInitialLength);
    EXPECT_EQ(saved, Stored(kSettings));
    EXPECT_TRUE(plat::ShownMessageBoxes().empty());

    std::vector<uint8_t> changed = saved;
    changed[4 + 10] = 0x5A;
    WriteAll(path, changed);
    EXPECT_EQ(Run({"-SETXqpSETDATA", path}), 0);  // the path as a plain argument
    EXPECT_EQ(Stored(kSettings)[4 + 10], 0x5A);

    // Without a path the save goes to the temporary folder.
    std::remove((plat::GetTempPath() + "backup.xqp").c_str());
    EXPECT_EQ(Run({"/GETXqpSETDATA"}), 0);
    EXPECT_EQ(ReadAll(plat::GetTempPath() + "backup.xqp"), Stored(kSettings));
}

TEST_F(CommandLineBackupTest, ResultCodesOfTheSettingsJob) {
    const std::string missing = programFolder + "/none.xqp";
    Devices({});
    EXPECT_EQ(Run({"/GETXqpSETDATA", "/SETXqpSETDATA"}), -7);  // the search comes first
    Devices({model::DulvaZ});
    EXPECT_EQ(Run({"/GETXqpSETDATA", "/SETXqpSETDATA"}), -6);
    EXPECT_EQ(Run({"/SETXqpSETDATA"}), -4);
    EXPECT_EQ(Run({"/SETXqpSETDATA", "/PATH", missing}), -4);
    EXPECT_EQ(Run({"/SETXqpSETDATA", "/PATH", programFolder}), -4);  // a folder is no settings file
    EXPECT_EQ(Run({"/GETXqpSETDATA", "/PATH", programFolder + "/no/such/folder/x.xqp"}), -5);
    EXPECT_EQ(Run({"/GETXqpSETDATA", "/BOGUS"}), -6);
    // Another job of the kind holds its mutex.
    plat::HANDLE other = plat::CreateMutex(nullptr, plat::FALSE, "panelappInUse");
    EXPECT_EQ(Run({"/GETXqpSETDATA"}), -2);
    plat::CloseHandle(other);
    // The scanner refuses the block.
    const std::string path = programFolder + "/good.xqp";
    ASSERT_EQ(Run({"/GETXqpSETDATA", "/PATH", path}), 0);
    ASSERT_EQ(SimScannerControl(0, "storerefuse 1"), 0);
    EXPECT_EQ(Run({"/SETXqpSETDATA", "/PATH", path}), -3);
    EXPECT_EQ(Run({"/SETXqpSETDATA", "/PATH", path}), 0);
    // A file longer than any block is refused whole, not cut to its low
    // 16 bits of length.
    const std::vector<uint8_t> before = Stored(kSettings);
    std::vector<uint8_t> huge(0x10000 + 8, 0x77);
    huge[0] = 0x00;
    huge[1] = 0x04;  // cut to 8 bytes, a block of its own length
    WriteAll(path, huge);
    EXPECT_EQ(Run({"/SETXqpSETDATA", "/PATH", path}), -3);
    EXPECT_EQ(Stored(kSettings), before);
}

// A restore that does not fit the scanner is refused before anything is
// written: a 4-byte file, a length field of 0, a block of another length
// (another model's), bytes after the block, a changed record. The scanner's
// block stays as it was.
TEST_F(CommandLineBackupTest, RestoresThatDoNotFitTheScannerWriteNothing) {
    Devices({model::DulvaZ});
    const std::string path = programFolder + "/fit.xqp";
    ASSERT_EQ(Run({"/GETXqpSETDATA", "/PATH", path}), 0);
    const std::vector<uint8_t> good = ReadAll(path);
    const std::vector<uint8_t> before = Stored(kSettings);
    ASSERT_EQ(good, before);
    std::vector<uint8_t> zero = {0, 0, 0, 0};
    std::vector<uint8_t> other(4 + 400, 0x5A);
    other[0] = 400 >> 8, other[1] = 400 & 0xFF, other[2] = other[3] = 0;
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    std::vector<uint8_t> record = good;
    record[3] ^= 0x01;
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        int result;
    } cases[] = {
        {"4 bytes of the scanner's record", std::vector<uint8_t>(good.begin(), good.begin() + 4), -4},
        {"length field 0", zero, -3},
        {"another model's block", other, -3},
        {"a byte after the block", longer, -3},
        {"a changed record", record, -3},
    };
    for (const auto& c : cases) {
        WriteAll(path, c.file);
        EXPECT_EQ(Run({"/SETXqpSETDATA", "/PATH", path}), c.result) << c.what;
        EXPECT_EQ(Stored(kSettings), before) << c.what;
    }
    WriteAll(path, good);
    EXPECT_EQ(Run({"/SETXqpSETDATA", "/PATH", path}), 0);

    // With patterns: a pattern block of another length, or a tag away from
    // its place, leaves both blocks as they were.
    Devices({model::DulvaZ}, "VendorPage=115=8\n");
    WithPatterns(model::DulvaZ);
    ASSERT_EQ(Run({"/GETXqpSETDATA", "/PATH", path}), 0);
    const std::vector<uint8_t> both = ReadAll(path);
    const std::vector<uint8_t> settings = Stored(kSettings), pattern = Stored(kPatterns);
    std::vector<uint8_t> otherPattern = both;
    otherPattern[settings.size() + 4 + 1] ^= 0x02;  // the pattern length
    otherPattern.resize(settings.size() + 4 + 4 + ((otherPattern[settings.size() + 4] << 8) | otherPattern[settings.size() + 5]));
    std::vector<uint8_t> movedTag(both.begin(), both.begin() + static_cast<long>(settings.size()));
    movedTag.push_back(0);
    movedTag.insert(movedTag.end(), both.begin() + static_cast<long>(settings.size()), both.end());
    for (const auto& [what, file, result] : {std::tuple{"pattern of another length", otherPattern, -3},
                                             std::tuple{"tag one byte late", movedTag, -4}}) {
        WriteAll(path, file);
        EXPECT_EQ(Run({"/SETXqpSETDATA", "/PATH", path}), result) << what;
        EXPECT_EQ(Stored(kSettings), settings) << what;
        EXPECT_EQ(Stored(kPatterns), pattern) << what;
    }
}

TEST_F(CommandLineBackupTest, ModelAndFirmwareGate) {
    struct Case {
        const char* product;
        const char* firmware;
        int result;
    } const cases[] = {
        {model::ElvikDj, "0A30", 0},  {model::CorvinDj, "0A30", -8}, {model::CorvinDj, "0C30", 0},
        {model::Xantu, "0Q20", -8},   {model::Xantu, "0Q30", 0},     {model::JorvaLower, "0D09", -8},
        {model::JorvaLower, "0D10", 0}, {model::Dulva, "0Z00", -8},  {model::Vemor, "0000", 0},
    };
    for (const Case& c : cases) {
        Devices({c.product}, std::string("Firmware=") + c.firmware + "\n");
        EXPECT_EQ(Run({"/GETXqpSETDATA", "/PATH", programFolder + "/gate.xqp"}), c.result)
            << c.product << " " << c.firmware;
    }
}

TEST_F(CommandLineBackupTest, PatternTravelsWithTheSettingsWhereTheModelKeepsIt) {
    Devices({model::Dulva}, "VendorPage=115=8\nFirmware=0Z00\n");
    WithPatterns(model::Dulva);
    // Dulva itself is refused by the gate; DulvaZ keeps patterns too.
    Devices({model::DulvaZ}, "VendorPage=115=8\n");
    WithPatterns(model::DulvaZ);
    const std::string path = programFolder + "/patterns.xqp";
    EXPECT_EQ(Run({"/GETXqpSETDATA", "/PATH", path}), 0);
    const std::vector<uint8_t> file = ReadAll(path);
    const std::vector<uint8_t> settings = Stored(kSettings), pattern = Stored(kPatterns);
    ASSERT_EQ(file.size(), settings.size() + 4 + pattern.size());
    EXPECT_EQ(std::string(file.begin() + settings.size(), file.begin() + settings.size() + 4), "QMFS");
    EXPECT_TRUE(std::equal(pattern.begin(), pattern.end(), file.begin() + settings.size() + 4));

    std::vector<uint8_t> changed = file;
    changed[4 + 1] = 0x11;                           // a settings byte
    changed[settings.size() + 4 + 4 + 2] = 0x22;     // a pattern byte
    WriteAll(path, changed);
    EXPECT_EQ(Run({"/SETXqpSETDATA", "/PATH", path}), 0);
    EXPECT_EQ(Stored(kSettings)[4 + 1], 0x11);
    EXPECT_EQ(Stored(kPatterns)[4 + 2], 0x22);

    // A file without the marker restores the settings alone.
    std::vector<uint8_t> plain(changed.begin(), changed.begin() + static_cast<long>(settings.size()));
    plain[4 + 1] = 0x33;
    WriteAll(path, plain);
    EXPECT_EQ(Run({"/SETXqpSETDATA", "/PATH", path}), 0);
    EXPECT_EQ(Stored(kSettings)[4 + 1], 0x33);
    EXPECT_EQ(Stored(kPatterns)[4 + 2], 0x22);
    // A marker whose pattern length runs past the file's end is refused
    // before anything is written.
    std::vector<uint8_t> cut = changed;
    cut.resize(settings.size() + 4 + 10);
    cut[4 + 1] = 0x44;
    WriteAll(path, cut);
    EXPECT_EQ(Run({"/SETXqpSETDATA", "/PATH", path}), -4);
    EXPECT_EQ(Stored(kSettings)[4 + 1], 0x33);
}

// With an administrator password the panel is in View Only mode, and the
// command line changes nothing either: neither the scanner's settings nor
// the password (which only the panel's dialog changes, with the old one).
TEST_F(CommandLineBackupTest, ViewOnlyHoldsForTheCommandLineRestores) {
    Devices({model::DulvaZ});
    const std::string path = programFolder + "/settings.xqp";
    ASSERT_EQ(Run({"/GETXqpSETDATA", "/PATH", path}), 0);
    std::vector<uint8_t> changed = ReadAll(path);
    changed[4 + 10] ^= 0x5A;
    WriteAll(path, changed);
    const std::string digest = MakePanelPasswordHash("Admin1");
    ASSERT_TRUE(plat::WritePrivateProfileString("panelapp", "AdminString", digest.c_str(), PasswordFile().c_str()));
    const std::vector<uint8_t> before = Stored(kSettings);
    EXPECT_EQ(Run({"/SETXqpSETDATA", "/PATH", path}), -10);
    EXPECT_EQ(Stored(kSettings), before);
    // A backup without a password does not remove the one in force.
    const std::string empty = programFolder + "/nopwd.ini";
    for (const char* kv : {"Info=password", "Level=1", "AdminString=", "ViewMode=0"}) {
        const std::string pair(kv);
        const auto eq = pair.find('=');
        ASSERT_TRUE(plat::WritePrivateProfileString("panelapp", pair.substr(0, eq).c_str(), pair.substr(eq + 1).c_str(),
                                                    empty.c_str()));
    }
    EXPECT_EQ(Run({"/SETPASSWORD", "/PWDPATH", empty}), -10);
    EXPECT_EQ(Key(PasswordFile(), "AdminString"), digest);
    // Saving is still allowed.
    EXPECT_EQ(Run({"/GETXqpSETDATA", "/PATH", programFolder + "/again.xqp"}), 0);
}

TEST_F(CommandLineBackupTest, PasswordFileSavedAndRestored) {
    Devices({});
    std::remove(PasswordFile().c_str());
    const std::string backup = programFolder + "/pwd.ini";
    // No password file: the backup is a file that sets no password.
    EXPECT_EQ(Run({"/GETPASSWORD", "/PWDPATH", backup}), 0);
    EXPECT_EQ(Key(backup, "Info"), "password");
    EXPECT_EQ(Key(backup, "Level"), "1");
    EXPECT_EQ(Key(backup, "AdminString"), "");
    EXPECT_EQ(Key(backup, "ViewMode"), "0");

    ASSERT_TRUE(plat::WritePrivateProfileString("panelapp", "AdminString", "pbkdf2-sha256$1$AAAA$BBBB", backup.c_str()));
    EXPECT_EQ(Run({"/SETPASSWORD", "/PWDPATH", backup}), 0);
    EXPECT_EQ(Key(PasswordFile(), "AdminString"), "pbkdf2-sha256$1$AAAA$BBBB");
    // With a password file the backup is its copy.
    std::remove(backup.c_str());
    EXPECT_EQ(Run({"/GETPASSWORD", "/PWDPATH", backup}), 0);
    EXPECT_EQ(ReadAll(backup), ReadAll(PasswordFile()));

    const std::string other = programFolder + "/other.ini";
    ASSERT_TRUE(plat::WritePrivateProfileString("panelapp", "Info", "Password", other.c_str()));
    EXPECT_EQ(Run({"/SETPASSWORD", "/PWDPATH", other}), -9);
    EXPECT_EQ(Run({"/SETPASSWORD", "/PWDPATH", programFolder + "/missing.ini"}), -4);
    EXPECT_EQ(Run({"/SETPASSWORD"}), -4);
    EXPECT_EQ(Run({"/GETPASSWORD", "/SETPASSWORD"}), -6);
    EXPECT_EQ(Key(PasswordFile(), "AdminString"), "pbkdf2-sha256$1$AAAA$BBBB");
    // Settings and password flags together run the settings job only.
    Devices({model::DulvaZ});
    std::remove(backup.c_str());
    EXPECT_EQ(Run({"/GETXqpSETDATA", "/PATH", programFolder + "/s.xqp", "/GETPASSWORD", "/PWDPATH", backup}), 0);
    EXPECT_FALSE(plat::FileExists(backup));
}

// A password an earlier version kept in clear text leaves the panel only as
// a digest: in the backup it writes and in the password file it restores;
// the file's other keys are kept as they were.
TEST_F(CommandLineBackupTest, ClearTextPasswordTravelsAsADigest) {
    Devices({});
    const std::string legacy = programFolder + "/legacy.ini";
    const char* keys[][2] = {{"Info", "password"}, {"Level", "1"}, {"AdminString", "Secret42"}, {"ViewMode", "0"}};
    for (const auto& kv : keys) ASSERT_TRUE(plat::WritePrivateProfileString("panelapp", kv[0], kv[1], legacy.c_str()));

    EXPECT_EQ(Run({"/SETPASSWORD", "/PWDPATH", legacy}), 0);
    const std::string restored = Key(PasswordFile(), "AdminString");
    EXPECT_TRUE(IsPanelPasswordHash(restored)) << restored;
    EXPECT_TRUE(PanelPasswordMatches(restored, "Secret42", false));
    EXPECT_EQ(Key(PasswordFile(), "Info"), "password");
    EXPECT_EQ(Key(PasswordFile(), "Level"), "1");
    EXPECT_EQ(Key(legacy, "AdminString"), "Secret42");  // the user's file is left alone
    EXPECT_FALSE(plat::FileExists(PasswordFile() + ".restore"));

    // A password file still in clear text is backed up as a digest.
    ASSERT_TRUE(plat::WritePrivateProfileString("panelapp", "AdminString", "Secret42", PasswordFile().c_str()));
    const std::string backup = programFolder + "/digest.ini";
    EXPECT_EQ(Run({"/GETPASSWORD", "/PWDPATH", backup}), 0);
    const std::string saved = Key(backup, "AdminString");
    EXPECT_TRUE(IsPanelPasswordHash(saved)) << saved;
    EXPECT_TRUE(PanelPasswordMatches(saved, "Secret42", false));
    EXPECT_EQ(Key(backup, "Info"), "password");
    EXPECT_EQ(Key(backup, "Level"), "1");
    EXPECT_EQ(Key(backup, "ViewMode"), Key(PasswordFile(), "ViewMode"));
}

// The program itself runs a job without a display and ends with its code.
TEST_F(CommandLineBackupTest, TheProgramRunsAJobWithoutADisplay) {
    const std::string backup = programFolder + "/program.ini";
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '") +
                                KORVANE_PANELAPP_PROGRAM + "' /GETPASSWORD /PWDPATH '" + backup + "' >/dev/null 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Key(backup, "Info"), "password");
    status = std::system((std::string("env -u DISPLAY '") + KORVANE_PANELAPP_PROGRAM + "' /SETPASSWORD >/dev/null 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(static_cast<int8_t>(WEXITSTATUS(status)), -4);
}

// The settings job as the program runs it: the block saved to an absolute
// path and restored from it, and the codes of a missing file and of no
// scanner.
TEST_F(CommandLineBackupTest, TheProgramRunsTheSettingsJob) {
    Devices({model::DulvaZ});
    const auto program = [](const std::string& args) {
        const std::string command =
            std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" KORVANE_PANELAPP_PROGRAM "' ")
                .append(args)
                .append(" >/dev/null 2>&1");
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? static_cast<int>(static_cast<int8_t>(WEXITSTATUS(status))) : 1000;
    };
    const std::string path = programFolder + "/program.xqp";
    EXPECT_EQ(program("/GETXqpSETDATA /PATH '" + path + "'"), 0);
    std::vector<uint8_t> saved = ReadAll(path);
    ASSERT_EQ(saved, Stored(kSettings));
    saved[4 + 3] ^= 0x5A;
    WriteAll(path, saved);
    EXPECT_EQ(program("/SETXqpSETDATA '" + path + "'"), 0);
    EXPECT_EQ(Stored(kSettings), saved);
    EXPECT_EQ(program("/SETXqpSETDATA /PATH '" + programFolder + "/missing.xqp'"), -4);
    Devices({});
    EXPECT_EQ(program("/GETXqpSETDATA /PATH '" + path + "'"), -7);
}

}  // namespace

namespace {

// The program's exit status and what it wrote on both streams.
std::pair<int, std::string> RunProgram(const std::string& command) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return {-1, ""};
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    return {pclose(pipe), output};
}

// Without a display, or on one that refuses the connection, the window
// program says what is wrong and ends with 1 (Qt would abort it). The
// display refusing: a socket that takes no client.
TEST(PanelAppProgram, WithoutAUsableDisplayItSaysWhatIsWrong) {
    std::string name;
    std::string socketPath;
    int fd = -1;
    for (int n = 600 + static_cast<int>(getpid() % 300) + 7; n < 1000 && fd < 0; ++n) {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(n);
        std::error_code ec;
        std::filesystem::create_directories("/tmp/.X11-unix", ec);
        if (std::filesystem::exists(path, ec)) continue;
        fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
        if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            name = ":" + std::to_string(n);
            socketPath = path;
        } else if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
    const std::string program = std::string("'") + KORVANE_PANELAPP_PROGRAM + "' /BOGUS";
    const auto none = RunProgram("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + program);
    ASSERT_TRUE(WIFEXITED(none.first)) << none.second;
    EXPECT_EQ(WEXITSTATUS(none.first), 1);
    EXPECT_NE(none.second.find("panelapp: the operation panel needs a display (DISPLAY or WAYLAND_DISPLAY): no display "
                               "is set"),
              std::string::npos)
        << none.second;
    if (fd < 0) GTEST_SKIP() << "/tmp/.X11-unix cannot be written";
    const auto refused = RunProgram("env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=" + name + " " + program);
    close(fd);
    std::remove(socketPath.c_str());
    ASSERT_TRUE(WIFEXITED(refused.first)) << refused.second;
    EXPECT_EQ(WEXITSTATUS(refused.first), 1);
    EXPECT_NE(refused.second.find("the X display " + name + " (DISPLAY) refuses the connection"), std::string::npos)
        << refused.second;
}

}  // namespace
