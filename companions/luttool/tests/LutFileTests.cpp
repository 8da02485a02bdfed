// LUT text files written and read back, and the malformed files refused.
#include "companions/luttool/LutFile.h"
#include "companions/luttool/LutRecords.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Path(const char* name) { return plat::test::MakeTempDir("lut") + "/" + name; }

LutBlock SampleBlock() {
    LutBlock b{};
    for (int i = 0; i < kLutTableSize; ++i) b.table[i] = (i % 7 == 0) ? kLutDropMark : kLutKeepMark;
    b.params[0] = {200, 10, 100, 1, 30, 1};
    b.params[1] = {5, 250, 60, 0, 180, 0};
    b.params[2] = {0, 128, 255, 1, 15, 1};
    return b;
}

// The header, the table and then the given numbers as colour lines.
std::string FileWith(const std::string& colours, const char* eol = "\r\n", const char* headerSep = ",") {
    std::string s = std::string("4096") + headerSep + "256," + eol;
    for (int line = 0; line < 256; ++line) {
        for (int i = 0; i < 16; ++i) s += "128,";
        s += eol;
    }
    return s + colours;
}

int CountLines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

TEST(LutFile, WrittenFileReadsBackTheSameBlock) {
    for (uint16_t count : {1, 2, 3}) {
        const std::string path = Path("custom.lut");
        const LutBlock written = SampleBlock();
        ASSERT_EQ(1, WriteLutFile(path, written, count));
        const std::string text = plat::test::ReadFile(path);
        EXPECT_EQ(257 + 6 * count, CountLines(text));
        EXPECT_EQ(0u, text.rfind("4096,256,\r\n", 0));
        LutBlock read;
        std::memset(&read, 0xAA, sizeof read);
        ASSERT_EQ(kLutReadComplete, ReadLutFile(path, &read));
        EXPECT_EQ(0, std::memcmp(read.table, written.table, kLutTableSize));
        for (int i = 0; i < kLutColours; ++i) {
            const LUT_PARAM want = i < count ? written.params[i] : LUT_PARAM{0, 0, 0, 0, 15, i == 0 ? 1u : 0u};
            EXPECT_EQ(0, std::memcmp(&want, &read.params[i], sizeof want)) << "count " << count << " colour " << i;
        }
        struct stat st{};
        ASSERT_EQ(0, ::stat(path.c_str(), &st));
        EXPECT_EQ(0666u, st.st_mode & 0777);
    }
}

TEST(LutFile, SeparatorsAndLineEndsDoNotMatter) {
    const std::string colours = "10,\r\n20,\r\n30,\r\n1,\r\n45,\r\n1,\r\n";
    LutBlock a{}, b{}, c{};
    const std::string p1 = Path("a.lut"), p2 = Path("b.lut"), p3 = Path("c.lut");
    plat::test::WriteFile(p1, FileWith(colours));
    plat::test::WriteFile(p2, FileWith("10,\n20,\n30,\n1,\n45,\n1,\n", "\n"));
    plat::test::WriteFile(p3, FileWith(colours, "\r\n", " "));
    ASSERT_EQ(kLutReadComplete, ReadLutFile(p1, &a));
    ASSERT_EQ(kLutReadComplete, ReadLutFile(p2, &b));
    ASSERT_EQ(kLutReadComplete, ReadLutFile(p3, &c));
    EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a));
    EXPECT_EQ(0, std::memcmp(&a, &c, sizeof a));
    EXPECT_EQ(10, a.params[0].red);
    EXPECT_EQ(20, a.params[0].green);
    EXPECT_EQ(30, a.params[0].blue);
    EXPECT_EQ(45, a.params[0].sensitivity);
}

TEST(LutFile, ColourValuesAreStoredAsRead) {
    // Sensitivity 300 keeps its low byte, dropout 5 reads as 1, a fourth
    // group is ignored.
    const std::string path = Path("v.lut");
    plat::test::WriteFile(path, FileWith("1,2,3,1,300,5,\r\n4,5,6,0,20,0,7,8,9,0,30,0,9,9,9,9,99,9,\r\n"));
    LutBlock b{};
    ASSERT_EQ(kLutReadComplete, ReadLutFile(path, &b));
    EXPECT_EQ(44, b.params[0].sensitivity);
    EXPECT_EQ(1u, uint32_t(b.params[0].dropout));
    EXPECT_EQ(7, b.params[2].red);
    EXPECT_EQ(30, b.params[2].sensitivity);
}

TEST(LutFile, ShortFilesReadAsIncomplete) {
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"only red, green and blue of the first colour", FileWith("10,\r\n20,\r\n30,\r\n")},
        {"the table cut short", FileWith("").substr(0, 400)},
    };
    for (const Case& c : cases) {
        const std::string path = Path("short.lut");
        plat::test::WriteFile(path, c.text);
        LutBlock b{};
        EXPECT_EQ(kLutReadIncomplete, ReadLutFile(path, &b)) << c.name;
        EXPECT_EQ(1u, uint32_t(b.params[0].dropout)) << c.name;
        EXPECT_EQ(15, b.params[1].sensitivity) << c.name;
    }
}

TEST(LutFile, MalformedFilesAreRefusedAndTheBlockKept) {
    std::string badValue = FileWith("1,2,3,1,20,1,\r\n");
    badValue.replace(badValue.find("128,", 20), 4, "256,");
    const struct Case {
        const char* name;
        std::string text;
        bool create;
    } cases[] = {
        {"missing file", "", false},
        {"empty file", "", true},
        {"larger than 64 KiB", FileWith(std::string(70000, ' ')), true},
        {"wrong table size", "4095,256,\r\n", true},
        {"wrong level count", "4096,255,\r\n", true},
        {"a table value above 255", badValue, true},
        {"no numbers", "abc\r\n", true},
    };
    for (const Case& c : cases) {
        const std::string path = Path("bad.lut");
        if (c.create) plat::test::WriteFile(path, c.text);
        LutBlock b;
        std::memset(&b, 0x5A, sizeof b);
        EXPECT_EQ(kLutReadMalformed, ReadLutFile(path, &b)) << c.name;
        EXPECT_EQ(0x5A, b.table[0]) << c.name;
        EXPECT_EQ(0x5A, b.params[2].sensitivity) << c.name;
    }
}

TEST(LutFile, WriteFailsOnAnUnwritablePath) {
    EXPECT_EQ(0, WriteLutFile(plat::test::MakeTempDir("lut") + "/no/such/folder/x.lut", SampleBlock(), 1));
}

// A file that opens for writing but whose rights cannot be opened to every
// user (the kernel refuses any mode change of a process file, even to root)
// is reported as not written, and nothing is written into it.
TEST(LutFile, WriteFailsWhenTheFileCannotBeOpenedToEveryUser) {
    const std::string comm = plat::test::ReadFile("/proc/self/comm");
    EXPECT_EQ(0, WriteLutFile("/proc/self/comm", SampleBlock(), 1));
    EXPECT_EQ(comm, plat::test::ReadFile("/proc/self/comm"));
}

// The writer writes a regular file only: a symbolic link (also one whose
// target is missing), a FIFO or a folder at the path is left as it is, and
// what a link names (a file of a temporary folder standing in for a device
// node) is neither written nor given other rights. A FIFO is not waited on.
TEST(LutFile, WriteTouchesNothingButARegularFile) {
    namespace fs = std::filesystem;
    const std::string folder = plat::test::MakeTempDir("lut");
    const std::string device = folder + "/device";  // what a link names
    const struct Case {
        const char* name;
        void (*make)(const std::string& path, const std::string& device);
    } cases[] = {
        {"link to a file", [](const std::string& p, const std::string& d) { fs::create_symlink(d, p); }},
        {"link to nothing", [](const std::string& p, const std::string& d) { fs::create_symlink(d + ".none", p); }},
        {"FIFO", [](const std::string& p, const std::string&) { ASSERT_EQ(0, ::mkfifo(p.c_str(), 0600)); }},
        {"folder", [](const std::string& p, const std::string&) { fs::create_directory(p); }},
    };
    for (const Case& c : cases) {
        const std::string path = folder + "/custom.lut";
        fs::remove_all(path);
        ASSERT_TRUE(plat::test::WriteFile(device, "device"));
        ::chmod(device.c_str(), 0600);
        c.make(path, device);
        EXPECT_EQ(0, WriteLutFile(path, SampleBlock(), 1)) << c.name;
        LutBlock b{};
        EXPECT_EQ(kLutReadMalformed, ReadLutFile(path, &b)) << c.name;
        EXPECT_EQ("device", plat::test::ReadFile(device)) << c.name;
        struct stat st{};
        ASSERT_EQ(0, ::stat(device.c_str(), &st));
        EXPECT_EQ(0600u, st.st_mode & 0777) << c.name;
        EXPECT_FALSE(fs::exists(device + ".none")) << c.name;
        EXPECT_EQ(c.name == std::string("folder"), fs::is_directory(fs::symlink_status(path))) << c.name;
    }
}

// A write that cannot be completed (here the process's file-size limit
// stands for a full disk) leaves the old table whole, never an emptied file.
TEST(LutFile, AFailedWriteKeepsTheOldFile) {
    const std::string path = Path("custom.lut");
    ASSERT_EQ(1, WriteLutFile(path, SampleBlock(), 1));
    const std::string before = plat::test::ReadFile(path);
    LutBlock larger = SampleBlock();
    larger.params[0].red = 7;
    struct rlimit limit {};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &limit));
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = limit;
    small.rlim_cur = before.size() + 10;  // the three colours need more
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    const int result = WriteLutFile(path, larger, 3);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(0, result);
    EXPECT_EQ(before, plat::test::ReadFile(path));
}

// The shared file is rewritten by users other than the one who made it: such
// a user cannot change its rights but needs not to (it is open to every
// user), and the write succeeds with the file's owner and inode kept. Needs
// root to act as another user.
TEST(LutFile, AnotherUserRewritesTheSharedFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    char folderName[] = "/tmp/lutshareXXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(folderName));
    const std::string folder = folderName;
    ::chmod(folder.c_str(), 0777);
    const std::string path = folder + "/custom.lut";
    ASSERT_EQ(1, WriteLutFile(path, SampleBlock(), 1));
    struct stat before{};
    ASSERT_EQ(0, ::stat(path.c_str(), &before));
    LutBlock edited = SampleBlock();
    edited.params[0].red = 42;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // nobody's ids
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        ::_exit(WriteLutFile(path, edited, 1) == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    LutBlock read{};
    EXPECT_EQ(kLutReadComplete, ReadLutFile(path, &read));
    EXPECT_EQ(42, read.params[0].red);
    struct stat after{};
    ASSERT_EQ(0, ::stat(path.c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_uid, after.st_uid);
    EXPECT_EQ(0666u, after.st_mode & 0777);
    std::filesystem::remove_all(folder);
}

}  // namespace
