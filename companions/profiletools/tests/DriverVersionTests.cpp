// The installed driver version from the libraries of the module list, and
// how an archive's version compares with it.
#include "companions/profiletools/DriverVersion.h"
#include "companions/profiletools/ProfileArchive.h"
#include "companions/profiletools/tests/ToolTestSupport.h"

#include <gtest/gtest.h>

using namespace profiletools;
using namespace profiletools::test;

namespace {

// Checks how the installed driver version is derived from a semicolon-separated module list, and
// how an archive's version is ranked against it. The first tests hand the list or a single entry
// straight to the routines, and the helper here folds any nonzero result into text such as "<5>",
// so one comparison covers both success and failure. The last test goes the long way: it writes a
// settings file that points at a made-up driver folder, then lets the comparison find the version
// through it. That settings path is shared state, which is why it is reset after each test.
std::string Version(const std::string& list, int* code = nullptr) {
    std::u16string v;
    const int rc = DriverVersionOfModules(U(list), v);
    if (code) *code = rc;
    return rc ? "<" + std::to_string(rc) + ">" : plat::Utf16ToUtf8(v);
}

class DriverVersionTest : public ::testing::Test {
protected:
    void TearDown() override { SetToolIniPathForTests(""); }
};

TEST_F(DriverVersionTest, TheHighestListedLibraryWithoutItsLastPart) {
    const std::string a = VersionFolder("2.1.0.100"), b = VersionFolder("2.1.3.7");
    EXPECT_EQ(Version(a + ";" + b), "2.1.3");
    // Neither the order of the entries nor the empty ones made by ";;" and the closing ";" may
    // change the result.
    EXPECT_EQ(Version(b + ";;" + a + ";"), "2.1.3");
    // A folder without the library is passed over; none at all is 5.
    const std::string empty = plat::test::MakeTempDir("nolib");
    EXPECT_EQ(Version(empty + ";" + a), "2.1.0");
    EXPECT_EQ(Version(empty), "<5>");
    EXPECT_EQ(Version(""), "<5>");
    EXPECT_EQ(Version(";;"), "<5>");
    // A version without a dot, and a malformed entry.
    EXPECT_EQ(Version(VersionFolder("7")), "<255>");
    // Unlike a folder without the library, a malformed entry fails the whole list, even with a
    // usable folder after it.
    EXPECT_EQ(Version("ab;" + a), "<255>");
    // A last folder X86 (any case) stands for its parent.
    EXPECT_EQ(Version(b + "/x86"), "2.1.3");
}

TEST_F(DriverVersionTest, LibraryPaths) {
    const std::string windows = plat::SystemWindowsFolder();
    // Relative entries are placed under the Windows folder. The last two rows reach the same
    // length by both routes: a folder path of 251 characters plus the 13 of "/twsource.dll" makes
    // 264.
    const struct {
        std::string entry;
        int code;
        std::string path;
    } cases[] = {
        {"/opt/kvr/ds", 0, "/opt/kvr/ds/twsource.dll"},
        {"/opt/kvr/ds/X86", 0, "/opt/kvr/ds/twsource.dll"},
        {"twain_32\\Kvrvondra", 0, windows + "/twain_32/Kvrvondra/twsource.dll"},
        {"twain_32/Kvrvondra/x86", 0, windows + "/twain_32/Kvrvondra/twsource.dll"},
        {"C:\\Drivers\\ds", 0, "C:/Drivers/ds/twsource.dll"},
        {"abc", PTR_INTERNAL_ERROR, ""},
        {"/" + std::string(260, 'd'), PTR_INTERNAL_ERROR, ""},
        {"/" + std::string(250, 'd'), PTR_INTERNAL_ERROR, ""},  // no room for the file name
        {std::string(250 - windows.size(), 'r'), PTR_INTERNAL_ERROR, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.substr(0, 40));
        std::u16string path;
        ASSERT_EQ(BuildDataSourcePath(U(c.entry), path), c.code);
        // Failing rows carry no expected path, so what the routine leaves in the output then is
        // not pinned down.
        if (!c.code) {
            EXPECT_EQ(plat::Utf16ToUtf8(path), c.path);
        }
    }
}

TEST_F(DriverVersionTest, VersionsCompareByNumber) {
    const std::u16string best = u"2.1.10.0";
    const struct {
        const char16_t* candidate;
        int result;
    } cases[] = {
        {u"2.1.10.0", 0}, {u"2.1.9.99", -1}, {u"2.1.11.0", 1}, {u"3.0.0.0", 1},
        {u"2.1.x.0", -1},  // no number counts as 0
        {u"2.1.10", 0},    // a missing part counts as 0
        {u"2.1.10.0.5", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(CompareDriverVersions(&best, c.candidate), c.result) << plat::Utf16ToUtf8(c.candidate);
    // With no best version yet, even the lowest candidate wins, so a search can start from null.
    EXPECT_EQ(CompareDriverVersions(nullptr, u"0.0.0.0"), 1);
}

// The state describes the archive, not the driver: 1.5 installed against an archive of 1.4 gives
// "older". Third parts are ignored, so 1.4.99 equals 1.4.5.1.
TEST_F(DriverVersionTest, ArchiveStatesByTheFirstTwoParts) {
    const struct {
        const char* installed;
        const char16_t* archive;
        int code, state;
    } cases[] = {
        {"1.4.5.1", u"1.4.0", 0, kArchiveSameVersion},
        {"1.5.0.1", u"1.4.0", 0, kArchiveOlder},
        {"1.3.9.1", u"1.4.0", 0, kArchiveNewer},
        {"1.4.5.1", u"1.4.99", 0, kArchiveSameVersion},
        {"1.4.5.1", u"7", PTR_INTERNAL_ERROR, -1},
        {"1.4.5.1", u"", PTR_INTERNAL_ERROR, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installed);
        WriteToolIni(VersionFolder(c.installed));
        // The two error rows expect to find this -1 again after the call.
        int state = -1;
        EXPECT_EQ(CompareArchiveVersion(c.archive, state), c.code);
        EXPECT_EQ(state, c.state);
    }
    // The installed version comes from the settings file's module list.
    WriteToolIni(plat::test::MakeTempDir("nolib"));
    int state = -1;
    EXPECT_EQ(CompareArchiveVersion(u"1.4.0", state), PTR_ENVIRONMENT_INCORRECT);
    // A missing settings file gives the same code as a module list without the library.
    SetToolIniPathForTests(plat::JoinPath(plat::test::CurrentStateRoot(), "missing.ini"));
    std::u16string version;
    EXPECT_EQ(GetInstalledDriverVersion(version), PTR_ENVIRONMENT_INCORRECT);

    // From an archive's header.
    WriteToolIni(VersionFolder("1.5.0.1"));
    const std::string archive = plat::test::MakeTempDir("a") + "/old.kda";
    ArchiveInfo info;
    info.driverVersion = u"1.4.0";
    // The packed folder is empty, as the header alone carries the version.
    ASSERT_EQ(WriteProfileArchive(U(plat::test::MakeTempDir("p")), U(archive), info, false), PTR_SUCCESS);
    EXPECT_EQ(ReadArchiveVersionState(U(archive), state), PTR_SUCCESS);
    EXPECT_EQ(state, kArchiveOlder);
    EXPECT_EQ(ReadArchiveVersionState(U(archive + "x"), state), PTR_FILE_NOT_FOUND);
}

}  // namespace
