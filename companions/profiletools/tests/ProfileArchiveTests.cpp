// The .kda profile archive: written from a folder, its header read, its files
// recreated; damaged or hostile archives refused with nothing left behind.
#include "companions/profiletools/ProfileArchive.h"
#include "companions/profiletools/tests/ArchiveBytes.h"

#include "platform/base/Errors.h"
#include "platform/base/FileErrors.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace profiletools;
using profiletools::test::ArchiveBytes;
using plat::test::MakeTempDir;
using plat::test::ReadFile;
using plat::test::WriteFile;

namespace {

// Exercises the profile archive from both sides: folders are packed and unpacked again, and
// archives put together byte by byte are fed to the reader to see them refused. Most tests share a
// fixture with a source folder, a target folder and an archive path, and judge a result by its
// code together with what is left on disk. The rule behind nearly all of them is that a failed run
// changes nothing: no partial archive, no extracted file, no lost older file. Paths are widened
// one byte at a time, so they need to be plain ASCII. The closing tests check the path rule and
// the error codes and messages without the fixture.
std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Directory iteration has no defined order, so the names are sorted to make them comparable with a
// fixed list.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// GoogleTest builds a new fixture for each test, so these folders start out empty every time. The
// archive itself does not exist until a test writes it, and it has a folder to itself so that a
// listing shows anything left beside it.
class ProfileArchiveTest : public ::testing::Test {
protected:
    std::string profiles = MakeTempDir("profiles");
    std::string target = MakeTempDir("target");
    std::string archive = MakeTempDir("out") + "/set.kda";

    // Replaces the archive with the given bytes and unpacks it. The target is not emptied first,
    // so a test that calls this repeatedly relies on each refusal having left nothing there.
    int Extract(const std::string& bytes) {
        WriteFile(archive, bytes);
        return ExtractProfileArchive(U(archive), U(target));
    }
};

TEST_F(ProfileArchiveTest, FolderRoundTripsWithHeaderAndTimes) {
    std::string binary(300, '\0');
    // 7 shares no factor with 256, so the first 256 bytes take on every byte value once, zero and
    // line ends included. Content handled as text or cut at a zero would not survive.
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7);
    WriteFile(profiles + "/Default.dat", "profile one");
    WriteFile(profiles + "/.hidden", binary);
    WriteFile(profiles + "/empty.txt", "");
    fs::create_directory(profiles + "/sub");  // folders are not archived
    WriteFile(profiles + "/sub/inner", "x");
    // The time lies well in the past, so a file that merely kept its moment of extraction would
    // fail the check at the end.
    const auto when = fs::file_time_type::clock::now() - std::chrono::hours(50);
    fs::last_write_time(profiles + "/Default.dat", when);

    ArchiveInfo info;
    info.description = u"Office set";
    info.driverVersion = u"1.2.3";
    info.dsType = KDA_DS_TWAIN;
    ASSERT_EQ(WriteProfileArchive(U(profiles), U(archive), info, false), PTR_SUCCESS);

    const std::string bytes = ReadFile(archive);
    // Stops here on a short file, since substr throws when its start lies beyond the end.
    ASSERT_GE(bytes.size(), 38u);
    // A record is an 8-byte header plus its data. "KDAR" takes 10 data bytes, four 2-byte
    // characters and a terminator, giving 18; "0.0.0" takes 12, giving 20. Together they are the
    // 38 bytes required above.
    EXPECT_EQ(bytes.substr(0, 18), ArchiveBytes().Text(1, 1, "KDAR").bytes);
    EXPECT_EQ(bytes.substr(18, 20), ArchiveBytes().Text(1, 2, "0.0.0").bytes);
    EXPECT_EQ(bytes.substr(bytes.size() - 8), ArchiveBytes().End().bytes);

    ArchiveInfo read;
    ASSERT_EQ(ReadArchiveInfo(U(archive), read), PTR_SUCCESS);
    EXPECT_EQ(read.description, u"Office set");
    EXPECT_EQ(read.driverVersion, u"1.2.3");
    EXPECT_EQ(read.dsType, KDA_DS_TWAIN);

    ASSERT_EQ(ExtractProfileArchive(U(archive), U(target)), PTR_SUCCESS);
    EXPECT_EQ(Names(target), (std::vector<std::string>{".hidden", "Default.dat", "empty.txt"}));
    EXPECT_EQ(ReadFile(target + "/Default.dat"), "profile one");
    EXPECT_EQ(ReadFile(target + "/.hidden"), binary);
    EXPECT_EQ(fs::file_size(target + "/empty.txt"), 0u);
    // Times travel in 100-ns ticks.
    const auto drift = fs::last_write_time(target + "/Default.dat") - fs::last_write_time(profiles + "/Default.dat");
    // Cutting a time to whole ticks loses at most 99 ns, hence the strict bound. The comparison
    // uses the source file's stored time, as the file system may itself have rounded the one that
    // was set.
    EXPECT_LT(std::chrono::abs(drift), std::chrono::nanoseconds(100));
}

TEST_F(ProfileArchiveTest, EmptyFolderHoldsOnlyTheHeaderAndExtractsNothing) {
    ArchiveInfo info;
    info.dsType = KDA_DS_ISIS;
    ASSERT_EQ(WriteProfileArchive(U(profiles), U(archive), info, false), PTR_SUCCESS);
    // The explicit length 4 is needed: built from the literal alone, the string would end at the
    // first zero and hold one byte.
    std::string type = ArchiveBytes().Header(1, 5, 10, 1).bytes + std::string("\x01\0\0\0", 4);
    // Comparing the whole file shows that an unset description or driver version writes no record
    // at all, rather than an empty one.
    EXPECT_EQ(ReadFile(archive), ArchiveBytes().Start().Raw(type).End().bytes);

    ArchiveInfo read;
    ASSERT_EQ(ReadArchiveInfo(U(archive), read), PTR_SUCCESS);
    EXPECT_FALSE(read.description);
    EXPECT_FALSE(read.driverVersion);
    EXPECT_EQ(read.dsType, KDA_DS_ISIS);
    EXPECT_EQ(ExtractProfileArchive(U(archive), U(target)), PTR_SUCCESS);
    EXPECT_TRUE(Names(target).empty());
}

TEST_F(ProfileArchiveTest, HeaderReaderStopsBeforeTheFiles) {
    // Whatever follows the first file property is never read.
    WriteFile(archive, ArchiveBytes().Start().Text(1, 4, "9.9.9").Header(2, KDA_FILE_NAME, 9, 60000).bytes);
    ArchiveInfo read;
    // The file name record announces 60000 items, but the bytes end right after its header and no
    // end record follows. Reading on would therefore fail.
    ASSERT_EQ(ReadArchiveInfo(U(archive), read), PTR_SUCCESS);
    EXPECT_EQ(read.driverVersion, u"9.9.9");
    // No source type record was written, so the field stays 0.
    EXPECT_EQ(read.dsType, 0);
}

TEST_F(ProfileArchiveTest, ExistingArchiveIsKeptWithoutOverwriteAndReplacedWithIt) {
    WriteFile(profiles + "/a.dat", "new");
    WriteFile(archive, "old archive");
    EXPECT_EQ(WriteProfileArchive(U(profiles), U(archive), {}, false), PTR_FILE_EXISTS);
    EXPECT_EQ(ReadFile(archive), "old archive");

    // A failing overwrite keeps the old archive too.
    EXPECT_EQ(WriteProfileArchive(U(profiles + "/missing"), U(archive), {}, true), PTR_INVALID_PATH);
    EXPECT_EQ(ReadFile(archive), "old archive");
    // The listing also shows that the failed overwrite left no working file beside the archive.
    EXPECT_EQ(Names(fs::path(archive).parent_path().string()), std::vector<std::string>{"set.kda"});

    // The replaced archive keeps the old one's permissions.
    fs::permissions(archive, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The old content was no valid archive, so replacing a file does not depend on what it held.
    ASSERT_EQ(WriteProfileArchive(U(profiles), U(archive), {}, true), PTR_SUCCESS);
    EXPECT_EQ(fs::status(archive).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(ExtractProfileArchive(U(archive), U(target)), PTR_SUCCESS);
    EXPECT_EQ(ReadFile(target + "/a.dat"), "new");

    // Overwrite allowed and nothing there: a new archive.
    const std::string fresh = fs::path(archive).parent_path().string() + "/fresh.kda";
    EXPECT_EQ(WriteProfileArchive(U(profiles), U(fresh), {}, true), PTR_SUCCESS);
    EXPECT_TRUE(fs::is_regular_file(fresh));
}

TEST_F(ProfileArchiveTest, AFolderIsNeverAnArchive) {
    const std::string folder = fs::path(archive).parent_path().string() + "/folder.kda";
    fs::create_directory(folder);
    WriteFile(folder + "/keep", "k");
    // The overwrite flag must make no difference: it permits replacing a file, not a folder.
    for (bool overwrite : {false, true}) {
        EXPECT_EQ(WriteProfileArchive(U(profiles), U(folder), {}, overwrite), PTR_ACCESS_DENIED);
        EXPECT_TRUE(fs::is_directory(folder));
        EXPECT_EQ(Names(folder), std::vector<std::string>{"keep"});
    }
    // A pipe in place of an archive is refused at once, never waited on.
    const std::string pipe = fs::path(archive).parent_path().string() + "/pipe.kda";
    // Opening a pipe for reading normally blocks until someone opens it for writing. Nobody does
    // here, so a reader that simply opened the path would hang the test.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ArchiveInfo info;
    EXPECT_EQ(ReadArchiveInfo(U(pipe), info), PTR_NOT_AN_ARCHIVE);
    EXPECT_EQ(ExtractProfileArchive(U(pipe), U(target)), PTR_NOT_AN_ARCHIVE);
    // And a pipe in a profile folder is not archived.
    ASSERT_EQ(mkfifo((profiles + "/fifo").c_str(), 0600), 0);
    WriteFile(profiles + "/a.dat", "a");
    ASSERT_EQ(WriteProfileArchive(U(profiles), U(archive), {}, false), PTR_SUCCESS);
    ASSERT_EQ(ExtractProfileArchive(U(archive), U(target)), PTR_SUCCESS);
    EXPECT_EQ(Names(target), std::vector<std::string>{"a.dat"});
}

TEST_F(ProfileArchiveTest, WriteFailuresLeaveNoPartialArchive) {
    // This folder does not exist either, yet the code differs from that of the missing folder
    // below: the length is judged before existence.
    const std::string longFolder = "/" + std::string(257, 'f');
    EXPECT_EQ(WriteProfileArchive(U(longFolder), U(archive), {}, false), PTR_PATH_TOO_LONG);
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_EQ(WriteProfileArchive(U(profiles + "/missing"), U(archive), {}, false), PTR_INVALID_PATH);
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_EQ(WriteProfileArchive(U(profiles), U(target + "/no/such/dir.kda"), {}, false), PTR_INVALID_PATH);
    ArchiveInfo huge;
    // The item count in a record header has 16 bits and ends at 65535, so 70000 characters cannot
    // be described by one record.
    huge.description = std::u16string(70000, u'd');
    EXPECT_EQ(WriteProfileArchive(U(profiles), U(archive), huge, false), PTR_BAD_COMMAND_PARAMETER);
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_EQ(WriteProfileArchive(U(profiles), u"C:x.kda", {}, false), PTR_BAD_NAME_CHARACTERS);
}

// An archive whose structure a damaged byte breaks is refused whole before
// any file is made: a flipped bit in any record header, in a file's size, in
// the format version or the source type, an unknown header item, a header
// item after the files, a property missing or twice, bytes after the end.
TEST_F(ProfileArchiveTest, DamagedArchivesWriteNothing) {
    WriteFile(profiles + "/a.dat", "first profile");
    WriteFile(profiles + "/b.dat", std::string(40, 'b'));
    ArchiveInfo info;
    info.description = u"set";
    info.driverVersion = u"1.2.3";
    info.dsType = KDA_DS_TWAIN;
    ASSERT_EQ(WriteProfileArchive(U(profiles), U(archive), info, false), PTR_SUCCESS);
    const std::string good = ReadFile(archive);
    // Where the record headers lie, and the data bytes that carry structure.
    std::vector<size_t> structural;
    // Holds the value of the latest file size record. A content record has no usable count of its
    // own, so the walk needs this to step over it.
    std::uint64_t size = 0;
    for (size_t at = 0; at + 8 <= good.size();) {
        // Reads a little-endian 16-bit value. The uint8_t casts matter where char is signed: a
        // byte of 0x80 or more would otherwise extend its sign over the upper half.
        const auto u16 = [&](size_t i) { return static_cast<uint16_t>(uint8_t(good[i]) | uint8_t(good[i + 1]) << 8); };
        const uint16_t kind = u16(at), id = u16(at + 2), type = u16(at + 4), count = u16(at + 6);
        for (size_t i = 0; i < 8; ++i) structural.push_back(at + i);
        // For other records the length is count times item size: "KDAR" with 5 items of 2 bytes
        // gives 10, which puts the next header at 0 + 8 + 10 = 18.
        size_t length = kind == KDA_KIND_CONTENT ? size : count * ItemSize(type);
        if (kind == KDA_KIND_PROPERTY && id == KDA_FILE_SIZE) {
            size = 0;
            for (int i = 0; i < 8; ++i) size |= std::uint64_t(uint8_t(good[at + 8 + i])) << (8 * i);
            for (size_t i = 0; i < 8; ++i) structural.push_back(at + 8 + i);
        }
        // Only these two header values are held to fixed contents. A changed letter in the
        // description or driver version still makes a well-formed archive, so those bytes are left
        // out.
        if (kind == KDA_KIND_HEADER && (id == KDA_HDR_FORMAT_VERSION || id == KDA_HDR_DS_TYPE))
            for (size_t i = 0; i < length; ++i) structural.push_back(at + 8 + i);
        at += 8 + length;
        if (kind == KDA_KIND_END) break;
    }
    int refused = 0;
    for (size_t at : structural) {
        if (at < 18) continue;  // the signature record: refused by its own check
        // One flip in the lower half of the byte and one in the upper. The character '0' (0x30)
        // becomes '1' (0x31) with bit 0 and a space (0x20) with bit 4.
        for (int bit : {0, 4}) {
            std::string damaged = good;
            damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
            const int rc = Extract(damaged);
            if (rc == PTR_SUCCESS) {
                // A size that still frames the records (none here) would be read as such.
                ADD_FAILURE() << "byte " << at << " bit " << bit << " was taken";
                // Files from an accepted archive would make the following rounds fail for the
                // wrong reason, so the target is made anew.
                fs::remove_all(target);
                fs::create_directory(target);
                continue;
            }
            ++refused;
            // An assertion rather than an expectation, because a leftover file would spoil every
            // later round.
            ASSERT_TRUE(Names(target).empty()) << "byte " << at << " bit " << bit;
        }
    }
    // Guards against a walk that ended early and tested next to nothing. With two flips a byte,
    // more than 100 refusals need at least 51 structural bytes.
    EXPECT_GT(refused, 100);
    // These are built from scratch, as one flipped bit cannot produce them. In the row with a
    // missing property the size 1 matches the single content byte, so the lengths agree and only
    // the incomplete set of properties is wrong.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"unknown header item", ArchiveBytes().Start().Text(1, 9, "x").File("a.dat", "a").End().bytes},
        {"header item after a file", ArchiveBytes().Start().File("a.dat", "a").Text(1, 4, "1.2.3").End().bytes},
        {"a property missing", ArchiveBytes().Start().Text(2, KDA_FILE_NAME, "a").U64(KDA_FILE_SIZE, 1).Header(3, 0, 0, 0).Raw("a").End().bytes},
        {"a property twice", ArchiveBytes().Start().U64(KDA_FILE_SIZE, 9).File("a.dat", "a").End().bytes},
        {"a byte after the end", ArchiveBytes().Start().File("a.dat", "a").End().Raw("x").bytes},
        {"another kind", ArchiveBytes().Start().File("a.dat", "a").Header(7, 0, 0, 0).End().bytes},
        {"another format version", ArchiveBytes().Text(1, 1, "KDAR").Text(1, 2, "0.0.1").File("a.dat", "a").End().bytes},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Extract(c.bytes), PTR_NOT_AN_ARCHIVE) << c.what;
        EXPECT_TRUE(Names(target).empty()) << c.what;
    }
    // The undamaged archive must still unpack into the same folder, which shows that the refusals
    // came from the damage and not from the setup.
    ASSERT_EQ(Extract(good), PTR_SUCCESS);
    EXPECT_EQ(Names(target), (std::vector<std::string>{"a.dat", "b.dat"}));
}

TEST_F(ProfileArchiveTest, MalformedArchivesAreRefusedAndLeaveNothing) {
    // The name alone fits the usual 255-byte limit for file names; it becomes too long only once
    // the target folder's path is put before it.
    const std::string name240(240, 'n');
    // Broken structure gives one code and a forbidden name another. Several rows place a good file
    // before the bad entry, so a reader that unpacks as it goes and does not clean up would leave
    // a.dat behind.
    struct Case {
        const char* what;
        std::string bytes;
        int code;
    } cases[] = {
        {"empty file", "", PTR_NOT_AN_ARCHIVE},
        {"signature in lower case", ArchiveBytes().Text(1, 1, "kdar").Text(1, 2, "0.0.0").End().bytes, PTR_NOT_AN_ARCHIVE},
        {"signature with a tail", ArchiveBytes().Text(1, 1, "KDARX").End().bytes, PTR_NOT_AN_ARCHIVE},
        {"cut inside a header", ArchiveBytes().Start().bytes.substr(0, 12), PTR_NOT_AN_ARCHIVE},
        {"no end record", ArchiveBytes().Start().File("a.dat", "aaa").bytes, PTR_NOT_AN_ARCHIVE},
        {"content cut short", ArchiveBytes().Start().File("a.dat", "aaa").File("b.dat", "bbbb").bytes.substr(0, 120),
         PTR_NOT_AN_ARCHIVE},
        {"content before any name", ArchiveBytes().Start().U64(KDA_FILE_SIZE, 3).Header(3, 0, 0, 0).Raw("abc").End().bytes,
         PTR_NOT_AN_ARCHIVE},
        {"content without a size", ArchiveBytes().Start().Text(2, KDA_FILE_NAME, "a").Header(3, 0, 0, 0).Raw("abc").End().bytes,
         PTR_NOT_AN_ARCHIVE},
        {"size beyond the file", ArchiveBytes().Start().Text(2, KDA_FILE_NAME, "a").U64(KDA_FILE_SIZE, 0xFFFFFFF0u).Header(3, 0, 0, 0).End().bytes,
         PTR_NOT_AN_ARCHIVE},
        {"parent folder", ArchiveBytes().Start().File("a.dat", "a").File("..", "x").End().bytes, PTR_BAD_NAME_CHARACTERS},
        {"dot", ArchiveBytes().Start().File(".", "x").End().bytes, PTR_BAD_NAME_CHARACTERS},
        {"climbing path", ArchiveBytes().Start().File("../evil", "x").End().bytes, PTR_BAD_NAME_CHARACTERS},
        {"absolute path", ArchiveBytes().Start().File("/tmp/evil", "x").End().bytes, PTR_BAD_NAME_CHARACTERS},
        {"backslash", ArchiveBytes().Start().File("..\\evil", "x").End().bytes, PTR_BAD_NAME_CHARACTERS},
        {"reserved character", ArchiveBytes().Start().File("a?b", "x").End().bytes, PTR_BAD_NAME_CHARACTERS},
        {"empty name", ArchiveBytes().Start().File("", "x").End().bytes, PTR_BAD_NAME_CHARACTERS},
        {"name too long for the folder", ArchiveBytes().Start().File(name240, "x").End().bytes, PTR_PATH_TOO_LONG},
        {"same name twice", ArchiveBytes().Start().File("a.dat", "1").File("a.dat", "2").End().bytes, PTR_FILE_EXISTS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Extract(c.bytes), c.code);
        EXPECT_TRUE(Names(target).empty());
        // "../evil" taken literally would land beside the target, where the listing of the target
        // cannot show it.
        EXPECT_FALSE(fs::exists(fs::path(target).parent_path() / "evil"));
    }
    ArchiveInfo info;
    // Reading only the header must apply the same case-sensitive signature check as extraction.
    WriteFile(archive, ArchiveBytes().Text(1, 1, "kdar").End().bytes);
    EXPECT_EQ(ReadArchiveInfo(U(archive), info), PTR_NOT_AN_ARCHIVE);
    EXPECT_EQ(ReadArchiveInfo(U(target + "/none.kda"), info), PTR_FILE_NOT_FOUND);
    EXPECT_EQ(ReadArchiveInfo(U("/" + std::string(260, 'a')), info), PTR_PATH_TOO_LONG);
    // A folder has its own code here, whereas a pipe in the same place counts as not being an
    // archive.
    EXPECT_EQ(ExtractProfileArchive(U(target), U(target)), PTR_ACCESS_DENIED);  // a folder is no archive
}

TEST_F(ProfileArchiveTest, ExtractionNeverReplacesAnExistingProfile) {
    WriteFile(target + "/b.dat", "mine");
    // The clash comes with the second file, so a.dat, which had no conflict, must be absent as
    // well. The file that was there before must outlast any cleanup.
    EXPECT_EQ(Extract(ArchiveBytes().Start().File("a.dat", "a").File("b.dat", "theirs").End().bytes), PTR_FILE_EXISTS);
    EXPECT_EQ(Names(target), std::vector<std::string>{"b.dat"});
    EXPECT_EQ(ReadFile(target + "/b.dat"), "mine");
}

TEST_F(ProfileArchiveTest, ContentRecordNeedsItsLength) {
    WriteFile(archive, ArchiveBytes().Header(3, 0, 0, 0).Raw("abcd").bytes);
    std::FILE* f = std::fopen(archive.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ProfileArchiveRecord h{};
    std::vector<uint8_t> data;
    // The header of a content record carries a count of 0, so the length must come from the
    // caller, who knows it from the size record. Passing 0 here is an error instead of an empty
    // read.
    EXPECT_EQ(ReadArchiveRecord(f, h, data, 0), PTR_INTERNAL_ERROR);
    // The failed call may have moved the file position, and the second read has to start at the
    // record header again.
    std::rewind(f);
    EXPECT_EQ(ReadArchiveRecord(f, h, data, 4), PTR_SUCCESS);
    EXPECT_EQ(std::string(data.begin(), data.end()), "abcd");
    std::fclose(f);
}

// A colon is accepted only as the second character, and then only at the end of the path or before
// a slash or backslash. "C:set.kda" fails on what follows the colon, "set:1.kda" on its position,
// and "C:\a:b" on its second colon.
TEST(ProfileArchivePaths, BadArchivePaths) {
    const struct {
        const char16_t* path;
        bool bad;
    } cases[] = {
        {u"/home/u/set.kda", false}, {u"C:", false},           {u"C:\\set.kda", false}, {u"C:/set.kda", false},
        {u"C:set.kda", true},        {u"set:1.kda", true},     {u":x", true},           {u"C:\\a:b", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsBadArchivePath(c.path), c.bad) << plat::test::CurrentStateRoot();
}

TEST(ProfileArchiveCodes, Win32ErrorsAndMessages) {
    const struct {
        uint32_t error;
        int code;
    } map[] = {
        {plat::ERROR_SUCCESS, 0},          {plat::ERROR_NOT_ENOUGH_MEMORY, 3}, {plat::ERROR_OUTOFMEMORY, 3},
        {plat::ERROR_INVALID_PARAMETER, 7}, {plat::ERROR_ACCESS_DENIED, 6},    {plat::ERROR_FILE_NOT_FOUND, 9},
        {plat::ERROR_FILE_EXISTS, 1},      {plat::ERROR_WRITE_PROTECT, 6},     {plat::ERROR_HANDLE_DISK_FULL, 4},
        {plat::ERROR_PATH_NOT_FOUND, 8},   {plat::ERROR_SHARING_VIOLATION, 14}, {plat::ERROR_INVALID_NAME, 18},
        {plat::ERROR_ALREADY_EXISTS, 255},
    };
    // Different errors may share a code, such as access denied and write protection with 6. The
    // two "exists" errors do not: ERROR_FILE_EXISTS gives 1, while ERROR_ALREADY_EXISTS gets 255
    // and so reads as an internal error below.
    for (const auto& m : map) EXPECT_EQ(MapWin32Error(m.error), m.code) << m.error;
    // The flag tells import from export and selects the wording on success.
    EXPECT_EQ(ResultMessage(0, true), "Profiles have been imported.");
    EXPECT_EQ(ResultMessage(0, false), "Profiles have been exported.");
    EXPECT_EQ(ResultMessage(15, true),
              "\"Scanning Profile Exporter\" or \"Scanning Profile Importer\" is already running.");
    EXPECT_EQ(ResultMessage(18, true), "A file name can't contain any of the following characters:\n\\ / : * ? \" < > |");
    EXPECT_EQ(ResultMessage(MapWin32Error(plat::ERROR_ALREADY_EXISTS), true), "Internal Error.");
    // 19 has no text of its own and falls back to the general message, so a caller gets something
    // to show for it too.
    EXPECT_EQ(ResultMessage(19, false), "Internal Error.");
}

}  // namespace
