/*
 * Checks the profile (INI) calls, the IniFile class and OpenFileDenyWrite against real files on
 * disk. A typical test puts exact bytes in a file through the fixture, makes a call and compares
 * the return value, the buffer or the bytes left in the file, so line ends, comments and quotes
 * count as part of the result. The edit and refusal tables write the file afresh before each case,
 * so no case sees another's changes. One test runs the ini_writer role in two child processes on
 * the same file and reads it only after both have ended.
 */
#include "ProcessHelper.h"

#include "platform/base/Errors.h"
#include "platform/base/Paths.h"
#include "platform/base/Text.h"
#include "platform/config/FileStore.h"
#include "platform/config/Ini.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <optional>

using namespace plat;

namespace {

// GoogleTest builds a new fixture for each test, and SetUp sets dir_ before the body runs. Path,
// Make and Read share the default name "a.ini", so a test that names no file writes and reads back
// the same one.
class Ini : public ::testing::Test {
protected:
    void SetUp() override { dir_ = test::MakeTempDir("ini"); }
    std::string Path(const std::string& name = "a.ini") const { return JoinPath(dir_, name); }
    // Replaces the file's content and returns its path, so a loop can call it again to undo the
    // previous case's edits.
    std::string Make(const std::string& content, const std::string& name = "a.ini") const {
        test::WriteFile(Path(name), content);
        return Path(name);
    }
    std::string Read(const std::string& name = "a.ini") const { return test::ReadFile(Path(name)); }
    std::string dir_;
};

// A NUL-separated list as a vector, for comparing list results.
std::vector<std::string> SplitList(const char* buf, DWORD n) {
    std::vector<std::string> out;
    // n counts the NUL after each name but not the one that closes the list. For
    // "One\0Two\0Three\0" n is 14 and i goes 0, 4, 8, 14. An n of 0 gives an empty vector. Each
    // name must end in a NUL, because the string is built up to the next one.
    for (DWORD i = 0; i < n;) {
        std::string s(buf + i);
        out.push_back(s);
        i += static_cast<DWORD>(s.size()) + 1;
    }
    return out;
}

// Each row gives a file, a request and the expected length and text. The length leaves out the
// closing NUL, so a value cut to fit returns size - 1: "abcdef" with size 4 gives 3 and "abc". A
// default is cut the same way and also loses its trailing blanks.
TEST_F(Ini, GetStringCases) {
    struct Case {
        const char* what;
        std::optional<std::string> content;  // nullopt: no file
        const char* section;
        const char* key;
        const char* def;
        // Passed on as the buffer size, so it must not exceed the 64 bytes of buf below.
        DWORD size;
        DWORD ret;
        std::string buf;
    } cases[] = {
        {"missing file", std::nullopt, "S", "k", "def", 64, 3, "def"},
        {"missing section", "[T]\nk=v\n", "S", "k", "def", 64, 3, "def"},
        {"missing key", "[S]\nx=v\n", "S", "k", "dflt  \t", 64, 4, "dflt"},
        {"null default", "[S]\n", "S", "k", nullptr, 64, 0, ""},
        {"plain", "[S]\nk=value\n", "S", "k", "d", 64, 5, "value"},
        {"blanks around names and value", "  [ S ]  \n  k  =  a b  \n", "S", "k", "d", 64, 3, "a b"},
        {"names ignore case", "[Common]\nPageCode=0411\n", "COMMON", "pagecode", "d", 64, 4, "0411"},
        {"double quotes", "[S]\nk=\" x \"\n", "S", "k", "d", 64, 3, " x "},
        {"single quotes", "[S]\nk='y'\n", "S", "k", "d", 64, 1, "y"},
        {"unbalanced quote kept", "[S]\nk=\"y\n", "S", "k", "d", 64, 2, "\"y"},
        {"mixed quotes kept", "[S]\nk=\"y'\n", "S", "k", "d", 64, 3, "\"y'"},
        {"equals in value", "[S]\n000001=a=b=c\n", "S", "000001", "d", 64, 5, "a=b=c"},
        {"empty value is not the default", "[S]\nk=\n", "S", "k", "d", 64, 0, ""},
        {"cp932 bytes kept", "[S]\nk=\x93\xfa\x96\x7b\n", "S", "k", "d", 64, 4, "\x93\xfa\x96\x7b"},
        {"cp932 key name", "[S]\n\x93\xfa=1\n", "S", "\x93\xfa", "d", 64, 1, "1"},
        {"first duplicate key wins", "[S]\nk=1\nk=2\n", "S", "k", "d", 64, 1, "1"},
        {"first duplicate section wins", "[S]\na=1\n[S]\nk=2\n", "S", "k", "d", 64, 1, "d"},
        {"CRLF", "[S]\r\nk=v\r\n", "S", "k", "d", 64, 1, "v"},
        {"lone CR", "[S]\rk=v\r", "S", "k", "d", 64, 1, "v"},
        {"UTF-8 BOM", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", "d", 64, 1, "v"},
        {"no trailing newline", "[S]\nk=v", "S", "k", "d", 64, 1, "v"},
        {"comment line is no key", "[S]\n;k=v\n", "S", ";k", "d", 64, 1, "d"},
        {"key before any section", "k=v\n[S]\n", "S", "k", "d", 64, 1, "d"},
        {"value cut to size-1", "[S]\nk=abcdef\n", "S", "k", "d", 4, 3, "abc"},
        {"default cut to size-1", "", "S", "k", "abcdef", 3, 2, "ab"},
        {"size 1", "[S]\nk=abc\n", "S", "k", "d", 1, 0, ""},
    };
    for (const auto& c : cases) {
        // No content and empty content are different cases: nullopt names a file that is never
        // made, while "" makes an empty file.
        std::string file = c.content ? Make(*c.content, "c.ini") : Path("none.ini");
        char buf[64];
        // With the buffer full of X, a call that writes nothing cannot pass for one that returns
        // an empty string.
        std::memset(buf, 'X', sizeof(buf));
        DWORD r = GetPrivateProfileString(c.section, c.key, c.def, buf, c.size, file.c_str());
        EXPECT_EQ(r, c.ret) << c.what;
        EXPECT_EQ(std::string(buf), c.buf) << c.what;
    }
}

// With no buffer or a size of 0 there is no room even for the closing NUL, so the call returns 0
// and leaves the memory as it was.
TEST_F(Ini, GetStringWithoutBufferReturnsZero) {
    std::string f = Make("[S]\nk=v\n");
    EXPECT_EQ(GetPrivateProfileString("S", "k", "d", nullptr, 10, f.c_str()), 0u);
    char b[4] = "xx";
    EXPECT_EQ(GetPrivateProfileString("S", "k", "d", b, 0, f.c_str()), 0u);
    EXPECT_EQ(b[0], 'x');
}

// The default stands in for a missing key and for an empty value, but not for text without digits:
// "" with default 7 gives 7, while "abc" with default 9 gives 0. Reading stops at the first
// character that does not fit, so "12abc" is 12 and "0XfFz" is 255. Negative numbers come back as
// their unsigned pattern.
TEST_F(Ini, GetIntCases) {
    struct Case {
        const char* value;  // null: key missing
        INT def;
        UINT expected;
    } cases[] = {
        {nullptr, 20000, 20000u},  {nullptr, -1, static_cast<UINT>(-1)},
        {"", 7, 7u},               {"42", 0, 42u},
        {"  -7", 0, static_cast<UINT>(-7)},
        {"+5", 0, 5u},             {"0x1F", 0, 31u},
        {"0XfFz", 0, 255u},        {"12abc", 0, 12u},
        {"abc", 9, 0u},            {"\"17\"", 0, 17u},
        {"4294967297", 0, 1u},  // wraps as the Windows reader does
    };
    for (const auto& c : cases) {
        std::string content = "[S]\n";
        // A null value leaves the section with no key at all, unlike "", which writes the line
        // "k=".
        if (c.value) content += std::string("k=") + c.value + "\n";
        std::string f = Make(content);
        EXPECT_EQ(GetPrivateProfileInt("S", "k", c.def, f.c_str()), c.expected) << (c.value ? c.value : "(missing)");
    }
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 15, Path("missing.ini").c_str()), 15u);
}

TEST_F(Ini, NameListsAndSections) {
    std::string f = Make("[One]\na=1\n; note\nbare line\nbb = \"2\" \n[Two]\n[Three]\nc=3\n");
    char buf[256];

    // A null section asks for the list of section names, and the key is then ignored.
    DWORD n = GetPrivateProfileString(nullptr, "ignored", "def", buf, sizeof(buf), f.c_str());
    EXPECT_EQ(SplitList(buf, n), (std::vector<std::string>{"One", "Two", "Three"}));
    // 4 + 4 + 6 bytes: each name with its own NUL. The NUL that closes the list is not counted and
    // stands at buf[14].
    EXPECT_EQ(n, 14u);
    EXPECT_EQ(buf[n], '\0');
    EXPECT_EQ(GetPrivateProfileSectionNames(buf, sizeof(buf), f.c_str()), 14u);

    // A null key asks for the section's key names. "bare line" has no '=' and is therefore missing
    // here, though the whole-section read below returns it.
    n = GetPrivateProfileString("one", nullptr, "def", buf, sizeof(buf), f.c_str());
    EXPECT_EQ(SplitList(buf, n), (std::vector<std::string>{"a", "bb"}));

    // Keys and bare lines, as written but trimmed; comments left out.
    n = GetPrivateProfileSection("One", buf, sizeof(buf), f.c_str());
    // Blanks around '=' are dropped but the quotes stay, whereas reading the single value would
    // strip them.
    EXPECT_EQ(SplitList(buf, n), (std::vector<std::string>{"a=1", "bare line", "bb=\"2\""}));

    // Empty and missing sections give an empty list.
    for (const char* s : {"Two", "Nope"}) {
        // Clears away the previous list, so that the two NULs checked below must come from this
        // call.
        std::memset(buf, 'X', 4);
        EXPECT_EQ(GetPrivateProfileSection(s, buf, sizeof(buf), f.c_str()), 0u) << s;
        EXPECT_EQ(buf[0], '\0');
        EXPECT_EQ(buf[1], '\0');
        // The default is not used for a list: the result is 0, not the 3 characters of "def".
        EXPECT_EQ(GetPrivateProfileString(s, nullptr, "def", buf, sizeof(buf), f.c_str()), 0u) << s;
    }
}

// A list that does not fit is cut to size - 2 bytes, even in the middle of a name, and closed with
// two NULs. With size 9, "Alpha\0Beta\0" keeps the 7 bytes "Alpha\0B". With size 2 nothing but the
// two NULs is left and the result is 0.
TEST_F(Ini, TruncatedListsEndInTwoNulsAndReturnSizeMinusTwo) {
    std::string f = Make("[Alpha]\nk=1\n[Beta]\nlongkey=1\nz=2\n");
    struct Case {
        DWORD size;
        std::string bytes;  // the whole buffer
    } sectionCases[] = {
        {9, std::string("Alpha\0B\0\0", 9)},
        {8, std::string("Alpha\0\0\0", 8)},
        {7, std::string("Alpha\0\0", 7)},
        {2, std::string("\0\0", 2)},
    };
    for (const auto& c : sectionCases) {
        char buf[16];
        DWORD n = GetPrivateProfileSectionNames(buf, c.size, f.c_str());
        EXPECT_EQ(n, c.size - 2) << c.size;
        // Both strings are built with a length, so the NULs inside and at the end are compared
        // too.
        EXPECT_EQ(std::string(buf, c.size), c.bytes) << c.size;
    }
    char buf[16];
    EXPECT_EQ(GetPrivateProfileString("Beta", nullptr, "", buf, 6, f.c_str()), 4u);
    EXPECT_EQ(std::string(buf, 6), std::string("long\0\0", 6));
    // The entries are "longkey=1\0z=2\0". Ten bytes hold just the first with its NUL, so the cut
    // falls between entries and three NULs stand in a row.
    EXPECT_EQ(GetPrivateProfileSection("Beta", buf, 12, f.c_str()), 10u);
    EXPECT_EQ(std::string(buf, 12), std::string("longkey=1\0\0\0", 12));
    // Exactly fitting: no truncation.
    EXPECT_EQ(GetPrivateProfileSectionNames(buf, 12, f.c_str()), 11u);
    // Both names with their NULs take 11 bytes and the closing NUL the twelfth. The result is size
    // - 1, which tells a full list from a cut one, where it would be 10.
    EXPECT_EQ(std::string(buf, 12), std::string("Alpha\0Beta\0\0", 12));
}

TEST_F(Ini, WriteCreatesFileAndSection) {
    std::string f = Path("new.ini");
    ASSERT_TRUE(WritePrivateProfileString("Common", "PageCode", "0411", f.c_str()));
    EXPECT_EQ(Read("new.ini"), "[Common]\r\nPageCode=0411\r\n");
    ASSERT_TRUE(WritePrivateProfileString("Other", "k", "v", f.c_str()));
    // "common" finds the existing [Common]: the header keeps its spelling, and the new key goes to
    // the end of that section, not to the end of the file.
    ASSERT_TRUE(WritePrivateProfileString("common", "Description", "x y", f.c_str()));
    EXPECT_EQ(Read("new.ini"), "[Common]\r\nPageCode=0411\r\nDescription=x y\r\n[Other]\r\nk=v\r\n");
}

// An edit touches only the lines it must and keeps the file's LF line ends. A replaced line keeps
// the key's spelling but loses the blanks around '=': "TWO = 2" set through "two" becomes
// "TWO=22". A new key goes before the blank line that ends its section. Deleting a section takes
// its comments and blank lines with it, up to the next header.
TEST_F(Ini, WriteEditsKeepOtherLines) {
    const std::string original =
        "; head comment\n"
        "[A]\n"
        "one=1\n"
        "; about two\n"
        "TWO = 2\n"
        "bare\n"
        "\n"
        "[B]\n"
        "x=9\n";
    struct Case {
        const char* what;
        const char* section;
        const char* key;
        const char* value;
        std::string expected;
    } cases[] = {
        {"replace keeps place and other lines", "a", "two", "22",
         "; head comment\n[A]\none=1\n; about two\nTWO=22\nbare\n\n[B]\nx=9\n"},
        {"new key after the section's last line", "A", "three", "3",
         "; head comment\n[A]\none=1\n; about two\nTWO = 2\nbare\nthree=3\n\n[B]\nx=9\n"},
        {"null value deletes the key", "A", "one", nullptr,
         "; head comment\n[A]\n; about two\nTWO = 2\nbare\n\n[B]\nx=9\n"},
        {"null key deletes the section", "A", nullptr, nullptr, "; head comment\n[B]\nx=9\n"},
        {"deleting a missing key changes nothing", "B", "nope", nullptr, original},
    };
    for (const auto& c : cases) {
        std::string f = Make(original);
        EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, f.c_str())) << c.what;
        EXPECT_EQ(Read(), c.expected) << c.what;
    }
}

// The last line has no line end, so the write must supply one first; otherwise the new key would
// run on into the value "v".
TEST_F(Ini, WriteKeepsBomAndLineEndsAndReadsBack) {
    std::string f = Make("\xEF\xBB\xBF[S]\r\nk=v");
    ASSERT_TRUE(WritePrivateProfileString("S", "n", "\x93\xfa", f.c_str()));
    EXPECT_EQ(Read(), "\xEF\xBB\xBF[S]\r\nk=v\r\nn=\x93\xfa\r\n");
    char buf[16];
    EXPECT_EQ(GetPrivateProfileString("S", "N", "", buf, sizeof(buf), f.c_str()), 2u);
    EXPECT_STREQ(buf, "\x93\xfa");
}

TEST_F(Ini, WriteSection) {
    std::string f = Make("[A]\nold=1\n;c\n[B]\nb=2\n");
    // The literal's own terminator follows the written \0, which gives the two NULs that end the
    // list. The new entries replace the whole body of [A], its comment line included.
    ASSERT_TRUE(WritePrivateProfileSection("a", "n1=x\0n2=y\0", f.c_str()));
    EXPECT_EQ(Read(), "[A]\nn1=x\nn2=y\n[B]\nb=2\n");
    ASSERT_TRUE(WritePrivateProfileSection("C", "c=3\0", f.c_str()));
    // A null list removes the section with its header, which leaves [C] directly after [A].
    ASSERT_TRUE(WritePrivateProfileSection("B", nullptr, f.c_str()));
    EXPECT_EQ(Read(), "[A]\nn1=x\nn2=y\n[C]\nc=3\n");
}

TEST_F(Ini, WriteFailures) {
    std::string missingFolder = JoinPath(dir_, "no/such/folder/x.ini");
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", missingFolder.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // A write creates a missing file but not the folders above it.
    EXPECT_FALSE(FileExists(missingFolder));

    EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "v", Path().c_str()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // A folder where the file should be.
    CreateDirectories(Path("dir.ini"));
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", Path("dir.ini").c_str()));
    EXPECT_NE(GetLastError(), ERROR_SUCCESS);

    // Deleting from a file that does not exist creates nothing.
    EXPECT_TRUE(WritePrivateProfileString("S", "k", nullptr, Path("ghost.ini").c_str()));
    EXPECT_FALSE(FileExists(Path("ghost.ini")));
}

// Each refused text would read back as something else: blanks at the ends of a name are trimmed,
// ']' ends a header, the first '=' ends a key, a leading ';' or '[' makes the line a comment or a
// header, and CR or LF starts a new line. The name is checked for deletions too, as the row "New "
// with a null key shows.
TEST_F(Ini, WritesTheFileCannotHoldFailAndChangeNothing) {
    const std::string original = "[S]\r\nk=v\r\n";
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {" S", "k", "v"},       {"S ", "k", "v"},         {"\tS", "n", "v"},
        {"a]b", "k", "v"},      {"S]", "k", "v"},         {"S\r\n[T", "k", "v"},
        {"S", " k", "v"},       {"S", "k\t", "v"},        {"S", "a=b", "v"},
        {"S", "=", "v"},        {"S", ";k", "v"},         {"S", "[k", "v"},
        {"S", "k\nx", "v"},     {"S", "k", "v\r\n[Evil]\r\nx=1"}, {"S", "k", "v\rx=1"},
        {"S", "new", "v\n"},    {"New", "k\r", "v"},     {"New ", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        std::string f = Make(original);
        // The same call is made twice, so a refusal that left something behind for the next call
        // would show.
        for (int round = 0; round < 2; ++round) {
            // Clears the code, so that the one read below was set by this call.
            SetLastError(0);
            EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, f.c_str()))
                << "[" << c.section << "] " << (c.key ? c.key : "(null)");
            EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
            EXPECT_EQ(Read(), original) << "[" << c.section << "] " << (c.key ? c.key : "(null)");
        }
    }
    // The same through the wide form and a whole section.
    std::string f = Make(original);
    EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"a\nb=c", Utf8ToUtf16(f).c_str()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // As a line of its own, "[Evil]" would start a new section inside the body of [S].
    EXPECT_FALSE(WritePrivateProfileSection("S", "a=1\0[Evil]\0", f.c_str()));
    EXPECT_FALSE(WritePrivateProfileSection("S", "a=1\nb=2\0", f.c_str()));
    EXPECT_FALSE(WritePrivateProfileSection(" S", "a=1\0", f.c_str()));
    EXPECT_EQ(Read(), original);

    // Names the file holds as they are still work, and values keep '=' and ';'.
    const Case fine[] = {{"[S", "k", "v"}, {";S", "k", "v"}, {"S=1", "k", "v"}, {"S", "k]", "a=b;c"}, {"S", "k[", "["}};
    // These go one after another into the same file. A header line starts with its own '[', so a
    // section name may begin with '[' or ';', and a value may hold '=' because the line is split
    // at the first one.
    for (const auto& c : fine) {
        ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, f.c_str())) << c.section << " " << c.key;
        char buf[32];
        GetPrivateProfileString(c.section, c.key, "", buf, sizeof buf, f.c_str());
        EXPECT_STREQ(buf, c.value) << c.section << " " << c.key;
    }
}

// A temporary file is named after its target and the writer's process id:
// ".a.ini.tmp<pid>_<number>". A write to a.ini removes those whose process has ended, and must
// leave the files of running writers, of other targets and of names without a numeric id.
TEST_F(Ini, WriterRemovesTemporariesOfWritersThatDied) {
    // What a writer killed before its rename leaves, and what others own.
    const int dead = test::EndedProcessId();
    ASSERT_GT(dead, 0);
    const std::string stale = Path(".a.ini.tmp" + std::to_string(dead) + "_0");
    const std::string live = Path(".a.ini.tmp1_0");  // process 1 never ends
    const std::string otherFile = Path(".b.ini.tmp" + std::to_string(dead) + "_0");
    const std::string notOurs = Path(".a.ini.tmpx_1");
    for (const auto& p : {stale, live, otherFile, notOurs}) ASSERT_TRUE(test::WriteFile(p, "half"));
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", Path().c_str()));
    EXPECT_FALSE(FileExists(stale));
    EXPECT_TRUE(FileExists(live));
    EXPECT_TRUE(FileExists(otherFile));
    EXPECT_TRUE(FileExists(notOurs));
    EXPECT_EQ(Read(), "[S]\r\nk=v\r\n");
}

TEST_F(Ini, MalformedFilesGiveDefaults) {
    std::string junk;
    // 7919 is odd, so each run of 256 steps yields every byte value once, NUL, CR, LF and '['
    // among them. The 4096 bytes are the same on each run.
    for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) & 0xFF);
    const std::string hugeLine(1 << 20, 'q');
    struct Case {
        const char* what;
        std::string content;
    } cases[] = {
        {"binary junk", junk},
        {"1 MB line", hugeLine + "\n[S]\nk=" + hugeLine},
        {"1 MB line without newline", hugeLine},
        {"header without ]", "[S\nk=v"},
        {"NUL bytes", std::string("[S]\nk\0=v\n\0\0\0", 12)},
        {"only brackets", "[\n]\n[]\n=\n==\n"},
    };
    for (const auto& c : cases) {
        // The leading newline ends whatever line the junk left open, so [Good] starts on a line of
        // its own and must be found despite what stands before it.
        std::string f = Make(c.content + "\n[Good]\nkey=ok\n");
        char buf[64];
        EXPECT_EQ(GetPrivateProfileString("Missing", "k", "def", buf, sizeof(buf), f.c_str()), 3u) << c.what;
        EXPECT_EQ(GetPrivateProfileInt("Missing", "k", 5, f.c_str()), 5u) << c.what;
        EXPECT_EQ(GetPrivateProfileString("Good", "key", "def", buf, sizeof(buf), f.c_str()), 2u) << c.what;
        // The names found in junk are not compared; the call only has to get through the file
        // within its buffer.
        std::vector<char> names(8192);
        GetPrivateProfileSectionNames(names.data(), static_cast<DWORD>(names.size()), f.c_str());
        // A write leaves the junk in place and adds the key.
        EXPECT_TRUE(WritePrivateProfileString("New", "k", "v", f.c_str())) << c.what;
        EXPECT_EQ(GetPrivateProfileInt("New", "k", 0, f.c_str()), 0u) << c.what;
        EXPECT_EQ(GetPrivateProfileString("New", "k", "", buf, sizeof(buf), f.c_str()), 1u) << c.what;
    }
}

// The wide forms count characters, not bytes. The value is 5 characters long but takes 9 bytes in
// the file: four characters of two bytes each and the '='.
TEST_F(Ini, WideFormsConvertFromCp932) {
    std::u16string file = Utf8ToUtf16(Path("w.ini"));
    const char16_t* name = u"\u65E5\u672C\u8A9E=\u540D";  // value holds an equals sign
    ASSERT_TRUE(WritePrivateProfileStringW(u"Informations", u"000001", name, file.c_str()));
    EXPECT_EQ(Read("w.ini"), "[Informations]\r\n000001=\x93\xfa\x96\x7b\x8c\xea=\x96\xbc\r\n");
    WCHAR buf[16];
    EXPECT_EQ(GetPrivateProfileStringW(u"informations", u"000001", u"", buf, 16, file.c_str()), 5u);
    EXPECT_EQ(std::u16string(buf), name);
    // Room for 3 characters leaves 2 and the NUL, and the cut never splits a character's two
    // bytes.
    EXPECT_EQ(GetPrivateProfileStringW(u"Informations", u"000001", u"", buf, 3, file.c_str()), 2u);
    EXPECT_EQ(std::u16string(buf), u"\u65E5\u672C");
    // A list of one name: its 6 characters and its NUL.
    EXPECT_EQ(GetPrivateProfileStringW(u"Informations", nullptr, u"", buf, 16, file.c_str()), 7u);
    EXPECT_EQ(std::u16string(buf), u"000001");
    EXPECT_EQ(GetPrivateProfileIntW(u"Informations", u"none", 12, file.c_str()), 12u);
}

// A name without a folder is placed in "Windows" below the state root, not in the current folder.
// A full path keeps its place and only has its backslashes turned into slashes.
TEST_F(Ini, BareFileNameLivesInTheWindowsFolder) {
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", "kvrtwsti.ini"));
    std::string expected = JoinPath(JoinPath(test::CurrentStateRoot(), "Windows"), "kvrtwsti.ini");
    EXPECT_EQ(ResolveProfilePath("kvrtwsti.ini"), expected);
    EXPECT_TRUE(FileExists(expected));
    EXPECT_EQ(ResolveProfilePath("C:\\a\\b.ini"), "C:/a/b.ini");
}

TEST_F(Ini, IniFileForManyReads) {
    IniFile f;
    EXPECT_EQ(f.Load(Path("none.ini")), ERROR_FILE_NOT_FOUND);
    // After a failed Load the object can still be asked, and answers with the default.
    EXPECT_EQ(f.GetInt("S", "k", 3), 3u);
    std::string p = Make("[Front]\nShadow=15\nGamma='22'\n");
    ASSERT_EQ(f.Load(p), ERROR_SUCCESS);
    // Entries come in file order with names spelled as in the file, and the quotes around 22 are
    // stripped.
    EXPECT_EQ(f.Entries("front"),
              (std::vector<std::pair<std::string, std::string>>{{"Shadow", "15"}, {"Gamma", "22"}}));
    EXPECT_EQ(f.GetInt("FRONT", "gamma", 0), 22u);
    EXPECT_EQ(f.GetString("Front", "none", "d"), "d");
    ASSERT_EQ(IniFile::Update(p, [](IniFile& doc) { return doc.Set("Front", "Shadow", "16") && doc.Set("Back", "Shadow", "1"); }),
              ERROR_SUCCESS);
    // Gamma keeps its quotes here, since an update rewrites only the lines that were set. The new
    // section goes to the end.
    EXPECT_EQ(Read(), "[Front]\nShadow=16\nGamma='22'\n[Back]\nShadow=1\n");
}

// Writes count keys "<prefix><i>" into one file.
KORVANE_CHILD_ROLE(ini_writer) {
    const std::string& file = args.at(0);
    const std::string& prefix = args.at(1);
    int count = std::stoi(args.at(2));
    for (int i = 0; i < count; ++i) {
        std::string key = prefix + std::to_string(i);
        // Ends at the first failed write, and the exit code 1 reaches the parent through
        // WaitChild.
        if (!WritePrivateProfileString("S", key.c_str(), std::to_string(i).c_str(), file.c_str())) return 1;
    }
    return 0;
}

TEST_F(Ini, ConcurrentWritersFromTwoProcessesLoseNothing) {
    std::string f = Path("shared.ini");
    const int count = 150;
    // Both children are started before either is waited for, so their writes can overlap. A writer
    // that stored a tree read before the other's last change would drop that key, and the count of
    // 300 below would fall short.
    int a = test::StartChild("ini_writer", {f, "a", std::to_string(count)});
    int b = test::StartChild("ini_writer", {f, "b", std::to_string(count)});
    EXPECT_EQ(test::WaitChild(a), 0);
    EXPECT_EQ(test::WaitChild(b), 0);
    IniFile doc;
    ASSERT_EQ(doc.Load(f), ERROR_SUCCESS);
    EXPECT_EQ(doc.KeyNames("S").size(), 2u * count);
    for (int i = 0; i < count; ++i) {
        // The default -1 becomes 4294967295, which no i reaches. With a default of 0, a lost "a0"
        // would go unnoticed.
        EXPECT_EQ(doc.GetInt("S", "a" + std::to_string(i), -1), static_cast<UINT>(i));
        EXPECT_EQ(doc.GetInt("S", "b" + std::to_string(i), -1), static_cast<UINT>(i));
    }
}

// A share-deny-write open: the file is made when missing and never cut, a
// second writer is refused while the first holds it, and links and missing
// folders are refused.
TEST(FileDenyWrite, OneWriterAtATime) {
    const std::string dir = test::MakeTempDir("deny");
    const std::string path = JoinPath(dir, "log.txt");
    ASSERT_TRUE(test::WriteFile(path, "kept"));
    DWORD error = 0;
    std::FILE* first = config::OpenFileDenyWrite(path, &error);
    ASSERT_NE(first, nullptr) << error;
    // The second open comes from the same process, so the refusal holds between two opens and not
    // only between two processes.
    EXPECT_EQ(config::OpenFileDenyWrite(path, &error), nullptr);
    EXPECT_EQ(error, ERROR_SHARING_VIOLATION);
    char head[5] = {};
    // Shows that the handle can read as well, starts at the beginning and finds the old content
    // uncut.
    ASSERT_EQ(std::fread(head, 1, 4, first), 4u);
    EXPECT_STREQ(head, "kept");
    // Closing the file ends the denial, so the open below succeeds.
    std::fclose(first);
    std::FILE* again = config::OpenFileDenyWrite(path, &error);
    ASSERT_NE(again, nullptr);
    std::fclose(again);
    EXPECT_EQ(test::ReadFile(path), "kept");
    std::FILE* made = config::OpenFileDenyWrite(JoinPath(dir, "new.txt"), &error);
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    EXPECT_TRUE(FileExists(JoinPath(dir, "new.txt")));
    EXPECT_EQ(config::OpenFileDenyWrite(JoinPath(dir, "none/log.txt"), &error), nullptr);
    EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);
    // The link's target exists and nobody holds it at this point, so the refusal below is due to
    // the link itself.
    ASSERT_EQ(::symlink(path.c_str(), JoinPath(dir, "link").c_str()), 0);
    EXPECT_EQ(config::OpenFileDenyWrite(JoinPath(dir, "link"), &error), nullptr);
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
}

}  // namespace
