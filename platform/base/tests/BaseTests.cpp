#include "platform/base/DebugOutput.h"
#include "platform/base/Errors.h"
#include "platform/base/FindFile.h"
#include "platform/base/Locale.h"
#include "platform/base/MemoryProbe.h"
#include "platform/base/Paths.h"
#include "platform/base/Security.h"
#include "platform/base/Text.h"
#include "platform/base/Time.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

using namespace plat;

TEST(Text, Utf8Utf16RoundTripAndInvalidInput) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"abc", u"abc"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},  // surrogate pair
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
    }
    // Truncated, overlong and stray continuation bytes become U+FFFD.
    EXPECT_EQ(Utf8ToUtf16("a\xE6\x97"), u"a\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");
    EXPECT_EQ(Utf8ToUtf16("\x80z"), u"\uFFFDz");
    // An unpaired surrogate is replaced.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Text, Cp932) {
    // "日本" in Shift-JIS.
    const std::string sjis = "\x93\xfa\x96\x7b";
    EXPECT_EQ(Cp932ToUtf8(sjis), "\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(Utf8ToCp932("\xE6\x97\xA5\xE6\x9C\xAC"), sjis);
    EXPECT_EQ(Cp932ToUtf8("ab\xB1"), "ab\xEF\xBD\xB1");  // half-width katakana
    EXPECT_TRUE(IsCp932LeadByte(0x93));
    EXPECT_FALSE(IsCp932LeadByte('A'));
    EXPECT_FALSE(IsCp932LeadByte(0xB1));
    // A lone lead byte at the end does not crash and is replaced.
    EXPECT_EQ(Cp932ToUtf8("a\x93"), "a?");
}

TEST(Text, CaseAndTruncation) {
    EXPECT_TRUE(EqualsNoCase("Section", "sECTION"));
    EXPECT_FALSE(EqualsNoCase("Section", "Sections"));
    EXPECT_LT(CompareNoCase("abc", "ABD"), 0);
    char buf[4];
    EXPECT_EQ(CopyTruncated(buf, sizeof buf, "abcdef"), 3u);
    EXPECT_STREQ(buf, "abc");
    // A fixed field: padded with NULs, unterminated when filled, and a
    // source without a NUL is read no further than the field.
    char field[6];
    std::memset(field, 'x', sizeof field);
    CopyPadded(field, 5, "ab");
    EXPECT_EQ(std::string(field, sizeof field), std::string("ab\0\0\0x", 6));
    const char unterminated[3] = {'a', 'b', 'c'};
    std::memset(field, 'x', sizeof field);
    CopyPadded(field, 3, unterminated);
    EXPECT_EQ(std::string(field, sizeof field), "abcxxx");
}

TEST(Errors, LastErrorIsPerThread) {
    SetLastError(ERROR_INVALID_PARAMETER);
    std::thread([] { EXPECT_EQ(GetLastError(), ERROR_SUCCESS); SetLastError(5); }).join();
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), E_ACCESSDENIED);
    EXPECT_EQ(ErrorFromErrno(ENOENT), ERROR_FILE_NOT_FOUND);
}

TEST(Time, TickCountAdvances) {
    ULONGLONG a = GetTickCount64();
    Sleep(20);
    ULONGLONG b = GetTickCount64();
    EXPECT_GE(b - a, 19u);
    SYSTEMTIME st{};
    GetLocalTime(&st);
    EXPECT_GE(st.wYear, 2024);
    EXPECT_LE(st.wMonth, 12);
}

TEST(Time, PerformanceCounterRunsAtTenMegahertz) {
    LONGLONG frequency = 0;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency, 10'000'000);
    LONGLONG a = 0;
    LONGLONG b = 0;
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    const ULONGLONG ticksBefore = GetTickCount64();
    Sleep(30);
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    const ULONGLONG ticks = GetTickCount64() - ticksBefore;
    // The counter and the tick count run over the same clock.
    EXPECT_GE(b - a, 29 * frequency / 1000);
    EXPECT_LE(b - a, static_cast<LONGLONG>(ticks + 2) * frequency / 1000);
}

namespace {
// Sets the locale variables for one test and restores them.
class LocaleEnv {
public:
    LocaleEnv() {
        for (int i = 0; i < 3; ++i) {
            const char* v = std::getenv(kNames[i]);
            saved_[i] = v ? std::optional<std::string>(v) : std::nullopt;
        }
    }
    ~LocaleEnv() {
        for (int i = 0; i < 3; ++i) Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
    static void Set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};

private:
    std::optional<std::string> saved_[3];
};
}  // namespace

TEST(Locale, UserDefaultLangIdFromTheFirstSetVariable) {
    LocaleEnv env;
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        LANGID want;
    } cases[] = {
        {nullptr, nullptr, nullptr, 0x0409},              // nothing set: English (US)
        {nullptr, nullptr, "ja_JP.UTF-8", 0x0411},
        {nullptr, "de_DE.UTF-8", "ja_JP.UTF-8", 0x0407},  // LC_MESSAGES before LANG
        {"fr_CA.UTF-8", "de_DE", "ja_JP", 0x0C0C},        // LC_ALL first; a region row
        {"", "", "fr_FR@euro", 0x040C},                   // empty counts as unset
        {nullptr, nullptr, "en_GB.ISO-8859-1", 0x0809},
        {nullptr, nullptr, "nn_NO.UTF-8", 0x0814},
        {nullptr, nullptr, "zh_TW.UTF-8", 0x0404},
        {nullptr, nullptr, "zh_CN.UTF-8", 0x0804},        // the language's default row
        {nullptr, nullptr, "C.UTF-8", 0x0409},            // not a language
        {nullptr, nullptr, "xx_XX", 0x0409},              // unknown language
    };
    for (const auto& c : cases) {
        LocaleEnv::Set("LC_ALL", c.lcAll);
        LocaleEnv::Set("LC_MESSAGES", c.lcMessages);
        LocaleEnv::Set("LANG", c.lang);
        EXPECT_EQ(GetUserDefaultLangID(), c.want) << "case " << (&c - cases);
    }
    EXPECT_EQ(PRIMARYLANGID(0x0C0C), 0x0C);
    EXPECT_EQ(PRIMARYLANGID(0x0411), LANG_JAPANESE);
}

TEST(Paths, StateRootAndSpecialFolders) {
    const std::string root = test::CurrentStateRoot();
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(StateRoot(), root);
    EXPECT_EQ(GetSpecialFolder(SpecialFolder::CommonAppData), root + "/ProgramData");
    EXPECT_EQ(GetSpecialFolder(SpecialFolder::RoamingAppData), root + "/AppData/Roaming");
    EXPECT_EQ(GetSpecialFolder(SpecialFolder::LocalAppData), root + "/AppData/Local");
    EXPECT_EQ(GetSpecialFolder(SpecialFolder::Documents), root + "/Documents");
    EXPECT_EQ(GetTempPath(), root + "/Temp/");
    EXPECT_TRUE(DirectoryExists(root + "/AppData/Local"));

    // Without KORVANE_ROOT the XDG state folder is used.
    std::string xdg = test::MakeTempDir("xdg");
    unsetenv("KORVANE_ROOT");
    setenv("XDG_STATE_HOME", xdg.c_str(), 1);
    EXPECT_EQ(StateRoot(), xdg + "/korvane");
    // The machine's state (common data, the machine registry store) lies in
    // the package's folder when it is installed, never in the user's root;
    // a tree run without it keeps everything in the user's root.
    EXPECT_EQ(MachineStateRoot(), DirectoryExists("/var/lib/korvane") ? "/var/lib/korvane" : xdg + "/korvane");
    if (!DirectoryExists("/var/lib/korvane")) {
        EXPECT_EQ(GetSpecialFolder(SpecialFolder::CommonAppData), xdg + "/korvane/ProgramData");
    } else {
        EXPECT_EQ(JoinPath(MachineStateRoot(), "ProgramData").rfind(xdg, 0), std::string::npos);
    }
    EXPECT_EQ(GetSpecialFolder(SpecialFolder::LocalAppData), xdg + "/korvane/AppData/Local");
    unsetenv("XDG_STATE_HOME");
    setenv("KORVANE_ROOT", root.c_str(), 1);
    EXPECT_EQ(MachineStateRoot(), root);
}

TEST(Paths, OnlyFilesNoUserCanHaveWrittenAreTheAdministrators) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs to make files of the administrator and of a user";
    const std::string folder = test::MakeTempDir("admin");
    ::chmod(folder.c_str(), 0755);
    const std::string file = JoinPath(folder, "a.ini");
    ASSERT_TRUE(test::WriteFile(file, "[a]\nb=c\n"));
    ::chmod(file.c_str(), 0644);
    EXPECT_TRUE(IsAdministratorFile(file));
    ::chmod(file.c_str(), 0666);  // any user may rewrite it
    EXPECT_FALSE(IsAdministratorFile(file));
    ::chmod(file.c_str(), 0644);
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);  // a user's file
    EXPECT_FALSE(IsAdministratorFile(file));
    ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);
    ::chmod(folder.c_str(), 0777);  // a folder where anyone replaces it
    EXPECT_FALSE(IsAdministratorFile(file));
    ::chmod(folder.c_str(), 01777);  // unless the folder keeps each user's own
    EXPECT_TRUE(IsAdministratorFile(file));
    EXPECT_FALSE(IsAdministratorFile(JoinPath(folder, "none.ini")));
    EXPECT_FALSE(IsAdministratorFile(folder));
}

TEST(Paths, TempFileNamesAreNewEmptyFiles) {
    const std::string folder = GetTempPath();
    const std::string a = GetTempFileName(folder, "KVI"), b = GetTempFileName(folder, "KVI");
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(a.rfind(folder + "KVI", 0), 0u);
    EXPECT_EQ(a.substr(a.size() - 4), ".tmp");
    EXPECT_EQ(test::ReadFile(a), "");  // created, empty
    EXPECT_EQ(GetTempFileName(folder + "missing/", "KVI"), "");
    EXPECT_EQ(GetTempFileName("", "KVI"), "");
}

TEST(Paths, TempFilesOfEndedProcessesGoWhenTheNextIsMade) {
    const std::string folder = test::MakeTempDir("tmpsweep");
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const std::string d = std::to_string(dead);
    // What a killed process left (a file and the one it was writing beside
    // it), and what others own or another prefix names.
    const std::string stale = folder + "/KVI" + d + "_0.tmp", staleNew = folder + "/KVI" + d + "_3.tmp.new";
    const std::string live = folder + "/KVI1_0.tmp";  // process 1 never ends
    const std::string other = folder + "/KVT" + d + "_0.tmp", notOurs = folder + "/KVIabc.tmp";
    for (const auto& p : {stale, staleNew, live, other, notOurs}) ASSERT_TRUE(test::WriteFile(p, "left"));
    const std::string made = GetTempFileName(folder, "KVI");
    ASSERT_FALSE(made.empty());
    EXPECT_FALSE(FileExists(stale));
    EXPECT_FALSE(FileExists(staleNew));
    for (const auto& p : {live, other, notOurs, made}) EXPECT_TRUE(FileExists(p)) << p;
}

TEST(Paths, ModuleFolderIsTheCallersImage) {
    EXPECT_EQ(ThisModulePath(), test::SelfExe());
    EXPECT_EQ(ThisModuleFolder(), DirName(test::SelfExe()));
    EXPECT_EQ(ProgramFolder(), DirName(test::SelfExe()));
    EXPECT_EQ(ModulePathOf(nullptr), "");
    // The installation tree's root holds the platform layer's folder.
    EXPECT_EQ(SystemWindowsFolder() + "/platform", DirName(ModulePathOf(reinterpret_cast<const void*>(&StateRoot))));
}

TEST(Paths, ContainedRelativePaths) {
    struct Case {
        const char* path;
        bool ok;
    } cases[] = {
        {"a.ini", true},          {"sub/a.ini", true},  {"sub\\a.ini", true},
        {"sub/../a.ini", true},   {"../a.ini", false},  {"sub/../../a", false},
        {"/etc/passwd", false},   {"C:\\x", false},     {"", false},
        {"..\\x", false},         {"./a", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsContainedRelativePath(c.path), c.ok) << c.path;
    EXPECT_EQ(ToNativePath("a\\b\\c"), "a/b/c");
    EXPECT_EQ(JoinPath("/x/", "/y"), "/x/y");
    EXPECT_EQ(DirName("/x/y.ini"), "/x");
    EXPECT_EQ(BaseName("/x/y.ini"), "y.ini");
}

// Windows paths name folders in any case; the tree has one.
TEST(Paths, FoundWithoutRegardToCase) {
    const std::string root = test::MakeTempDir("nocase");
    ASSERT_TRUE(CreateDirectories(root + "/twain_32/Kvrscan32"));
    ASSERT_TRUE(test::WriteFile(root + "/twain_32/Kvrscan32/RzterGuid.ini", "x"));
    EXPECT_EQ(FindPathNoCase(root + "/TWAIN_32/KVRSCAN32/rzterguid.ini"), root + "/twain_32/Kvrscan32/RzterGuid.ini");
    EXPECT_EQ(FindPathNoCase(root + "/twain_32/Kvrscan32"), root + "/twain_32/Kvrscan32");
    // A folder of the same name in another case is no match for a missing
    // file: the path comes back as written.
    EXPECT_EQ(FindPathNoCase(root + "/TWAIN_32/missing.ini"), root + "/TWAIN_32/missing.ini");
    EXPECT_EQ(FindPathNoCase(""), "");
    // Two folders that differ in case are one folder to Windows: the path is
    // found below either, and both are listed.
    ASSERT_TRUE(CreateDirectories(root + "/twain_32/kvrscan32/DUMP"));
    ASSERT_TRUE(test::WriteFile(root + "/twain_32/Kvrscan32/FXL/x.ini", "x"));
    EXPECT_EQ(FindPathNoCase(root + "/TWAIN_32/KVRSCAN32/fxl/X.INI"), root + "/twain_32/Kvrscan32/FXL/x.ini");
    EXPECT_EQ(FindPathsNoCase(root + "/TWAIN_32/KVRSCAN32"),
              (std::vector<std::string>{root + "/twain_32/Kvrscan32", root + "/twain_32/kvrscan32"}));
    EXPECT_TRUE(FindPathsNoCase(root + "/twain_32/missing").empty());
}

// Debugger output reaches standard error only while the switch is set.
TEST(DebugOutput, GoesToStandardErrorWhenSwitchedOn) {
    unsetenv("KORVANE_DEBUG_OUTPUT");
    testing::internal::CaptureStderr();
    OutputDebugStringA("hidden\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    setenv("KORVANE_DEBUG_OUTPUT", "1", 1);
    testing::internal::CaptureStderr();
    OutputDebugStringA("shown ");
    OutputDebugFormat("%u ms\t: %s\n", 12u, "dwGetEdges");
    OutputDebugStringA(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "shown 12 ms\t: dwGetEdges\n");
    unsetenv("KORVANE_DEBUG_OUTPUT");
}

// A shared folder is made with its parents and the rights of its list; an
// existing folder, a file in the way and a relative path are told apart.
TEST(SharedFolder, CreatedWithParentsAndRights) {
    const std::string root = plat::test::MakeTempDir("shared");
    auto* acl = static_cast<ACL*>(LocalAlloc(LMEM_ZEROINIT, sizeof(ACL)));
    ASSERT_NE(acl, nullptr);
    acl->mode = 0777;
    SECURITY_DESCRIPTOR descriptor{};
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    EXPECT_FALSE(InitializeSecurityDescriptor(&descriptor, 2));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE));
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), &descriptor, FALSE};
    const std::string folder = root + "/a/b/c";
    EXPECT_EQ(SHCreateDirectoryExA(nullptr, folder.c_str(), &attributes), static_cast<int>(ERROR_SUCCESS));
    for (const std::string& made : {root + "/a", folder}) {
        struct stat st {};
        ASSERT_EQ(::stat(made.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0777u) << made;
    }
    EXPECT_EQ(SHCreateDirectoryExA(nullptr, folder.c_str(), &attributes), static_cast<int>(ERROR_ALREADY_EXISTS));
    plat::test::WriteFile(root + "/file", "x");
    EXPECT_EQ(SHCreateDirectoryExA(nullptr, (root + "/file/sub").c_str(), nullptr), static_cast<int>(ERROR_FILE_EXISTS));
    EXPECT_EQ(SHCreateDirectoryExA(nullptr, "relative/x", nullptr), static_cast<int>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(LocalFree(acl), nullptr);
}

// Two pages of which the second cannot be read: probes that reach into it
// are bad, probes that end before it are not.
TEST(MemoryProbe, ReportsUnreadableBytesAndUnterminatedStrings) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    void* map = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(map, MAP_FAILED);
    char* first = static_cast<char*>(map);
    ASSERT_EQ(::mprotect(first + page, page, PROT_NONE), 0);
    std::memset(first, 'a', page);
    char* tail = first + page - 8;  // the last eight readable bytes

    EXPECT_FALSE(IsBadReadPtr(first, page));
    EXPECT_FALSE(IsBadReadPtr(tail, 8));
    EXPECT_TRUE(IsBadReadPtr(tail, 9));
    EXPECT_TRUE(IsBadReadPtr(first + page, 1));
    EXPECT_TRUE(IsBadReadPtr(nullptr, 1));
    EXPECT_FALSE(IsBadReadPtr(nullptr, 0));

    EXPECT_TRUE(IsBadStringPtrA(tail, ~UINT_PTR{0}));  // runs into the unreadable page
    EXPECT_FALSE(IsBadStringPtrA(tail, 8));            // stops at its limit first
    tail[7] = '\0';
    EXPECT_FALSE(IsBadStringPtrA(tail, ~UINT_PTR{0}));
    EXPECT_FALSE(IsBadStringPtrA(first + 5, ~UINT_PTR{0}));  // across the whole first page
    EXPECT_TRUE(IsBadStringPtrA(first + page, ~UINT_PTR{0}));
    EXPECT_TRUE(IsBadStringPtrA(nullptr, 1));
    EXPECT_FALSE(IsBadStringPtrA("text", ~UINT_PTR{0}));
    ::munmap(map, 2 * page);
}

// Files by a pattern: wildcards and letters as Windows matches them, the
// names in case-blind order, folders left out, and the times they were made.
TEST(FindFiles, PatternsOrderAndCreationTimes) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    const Case cases[] = {
        {"RZTER0411.ini", "RZTER*11.ini", true}, {"rzter0411.INI", "RZTER*11.ini", true},
        {"RZTERGUID.ini", "RZTER*11.ini", false}, {"VLJPGUID.CHM", "*GUID.CHM", true},
        {"GUID.CHM", "*GUID.CHM", true},          {"A0404.CHM", "*0404.CHM", true},
        {"ab", "a?", true},                        {"a", "a?", false},
        {"abcabd", "*abd", true},                  {"x.ini", "*", true},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesFilePattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;

    const std::string dir = plat::test::MakeTempDir("find");
    for (const char* name : {"b11.ini", "A11.ini", "c.txt"}) ASSERT_TRUE(plat::test::WriteFile(dir + "/" + name, "x"));
    ASSERT_EQ(::mkdir((dir + "/d11.ini").c_str(), 0755), 0);
    const std::vector<FoundFile> found = FindFiles(dir, "*11.INI");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].name, "A11.ini");
    EXPECT_EQ(found[1].name, "b11.ini");
    EXPECT_GT(found[0].creationTimeNs, 0);
    EXPECT_TRUE(FindFiles(dir + "/missing", "*").empty());
}
