// The cabinet layer: round trip, the size limit, damaged cabinets and names
// that would leave the target folder.
#include "platform/cabinet/Cabinet.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>

#include <sys/stat.h>
#include <utime.h>

namespace plat {
namespace {

namespace fs = std::filesystem;

// Draws one byte from each generator step, so a given seed gives the same bytes on every run.
// Noise like this hardly compresses, which lets the tests below predict how large a cabinet gets.
std::string NoiseBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen());
    return s;
}

TEST(Cabinet, WritesAndReadsBackEveryEntryUnderItsName) {
    const std::string dir = test::MakeTempDir("cab");
    const std::string text(100000, 'a');
    ASSERT_TRUE(test::WriteFile(dir + "/a.txt", text));
    ASSERT_TRUE(test::WriteFile(dir + "/b.bin", NoiseBytes(70000, 1)));
    ASSERT_TRUE(test::WriteFile(dir + "/empty", ""));
    const std::string cab = dir + "/out.CAB";
    ASSERT_EQ(WriteCabinet(cab, {{dir + "/a.txt", "a.txt"}, {dir + "/b.bin", "sub\\b.bin"}, {dir + "/empty", "e"}}),
              CabStatus::Ok);
    // Stored raw, the inputs would take 170000 bytes. The noise keeps its roughly 70000, so the
    // bound leaves about 10000 for the text, the headers and the names.
    EXPECT_LT(fs::file_size(cab), 80000u);  // the text compresses
    EXPECT_TRUE(IsCabinet(cab));
    std::vector<std::string> names;
    ASSERT_EQ(ListCabinet(cab, &names), CabStatus::Ok);
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "sub\\b.bin", "e"}));
    const std::string out = dir + "/x";
    // The name arrives with its '\' and is appended as it is, so the extractor has to split
    // "sub\b.bin" and create both x and x/sub. The empty return skips "e", which is why that file
    // is absent afterwards.
    ASSERT_EQ(ExtractCabinet(cab, [&](const std::string& n) { return n == "e" ? std::string() : out + "/" + n; }),
              CabStatus::Ok);
    EXPECT_EQ(test::ReadFile(out + "/a.txt"), text);
    EXPECT_EQ(test::ReadFile(out + "/sub/b.bin"), test::ReadFile(dir + "/b.bin"));
    EXPECT_FALSE(fs::exists(out + "/e"));
}

TEST(Cabinet, AWriteThatPassesTheLimitOrMissesASourceLeavesNoCabinet) {
    const std::string dir = test::MakeTempDir("cab");
    ASSERT_TRUE(test::WriteFile(dir + "/n.bin", NoiseBytes(50000, 2)));
    // 50000 bytes of noise cannot shrink below 40000, so the limit is passed while data is being
    // written, not before the work starts.
    EXPECT_EQ(WriteCabinet(dir + "/big.CAB", {{dir + "/n.bin", "n.bin"}}, 40000), CabStatus::TooLarge);
    EXPECT_FALSE(fs::exists(dir + "/big.CAB"));
    EXPECT_EQ(WriteCabinet(dir + "/miss.CAB", {{dir + "/none", "none"}}), CabStatus::SourceOpen);
    EXPECT_FALSE(fs::exists(dir + "/miss.CAB"));
    // The source is readable here, so the status can only come from the cabinet's path: the writer
    // does not create missing parent folders.
    EXPECT_EQ(WriteCabinet(dir + "/no/such/folder.CAB", {{dir + "/n.bin", "n.bin"}}), CabStatus::CabFile);
}

TEST(Cabinet, DamagedCabinetsFailAndKeepTheFilesThatWereThere) {
    const std::string dir = test::MakeTempDir("cab");
    ASSERT_TRUE(test::WriteFile(dir + "/n.bin", NoiseBytes(200000, 3)));
    const std::string cab = dir + "/good.CAB";
    ASSERT_EQ(WriteCabinet(cab, {{dir + "/n.bin", "n.bin"}}), CabStatus::Ok);
    const std::string bytes = test::ReadFile(cab);
    const std::string out = dir + "/out";
    fs::create_directories(out);
    // Known content at the target path shows whether a failed extraction replaced, emptied or
    // removed the file that was there.
    ASSERT_TRUE(test::WriteFile(out + "/n.bin", "before"));
    const auto into = [&](const std::string& n) { return out + "/" + n; };

    // The middle of a cabinet of about 200000 bytes lies far behind the header and the single
    // name, so the changed bit hits compressed data and leaves the structure readable.
    std::string flipped = bytes;
    flipped[bytes.size() / 2] ^= 0x10;  // one bit in a stored block: only the checksum shows it
    struct Case {
        const char* what;
        std::string content;
        CabStatus expected;
    };
    // What separates the two statuses is the signature at the start. The first 20 bytes still
    // carry it, though the fixed header is longer, so that case is Corrupt; plain text and an
    // empty file lack it and give NotCabinet.
    const Case cases[] = {
        {"truncated", bytes.substr(0, bytes.size() / 2), CabStatus::Corrupt},
        {"flipped", flipped, CabStatus::Corrupt},
        {"header only", bytes.substr(0, 20), CabStatus::Corrupt},
        {"no cabinet", "plain text, no cabinet here", CabStatus::NotCabinet},
        {"empty", "", CabStatus::NotCabinet},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(test::WriteFile(dir + "/bad.CAB", c.content));
        EXPECT_EQ(ExtractCabinet(dir + "/bad.CAB", into), c.expected) << c.what;
        EXPECT_EQ(test::ReadFile(out + "/n.bin"), "before") << c.what;
        // n.bin must be the only entry in the folder, so a partly written or temporary file left
        // beside it would fail here.
        EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1) << c.what;
    }
    EXPECT_EQ(ExtractCabinet(dir + "/missing.CAB", into), CabStatus::NotFound);
}

TEST(Cabinet, NamesThatLeaveTheTargetFolderAreRefused) {
    const std::string dir = test::MakeTempDir("cab");
    ASSERT_TRUE(test::WriteFile(dir + "/f", "x"));
    // The first two names both resolve to deep/escape.txt when joined to deep/out. The absolute
    // ones would land inside out after the callback's prefix, so their refusal shows that the
    // stored name is judged, not the finished target.
    for (const char* name : {"..\\escape.txt", "sub\\..\\..\\escape.txt", "/abs.txt", "\\abs.txt", "c:\\abs.txt"}) {
        const std::string cab = dir + "/evil.CAB";
        // Packing accepts such names; the check belongs to extraction. The harmless entry goes
        // first, so an extractor that checked names one by one would already have written ok.txt.
        ASSERT_EQ(WriteCabinet(cab, {{dir + "/f", "ok.txt"}, {dir + "/f", name}}), CabStatus::Ok) << name;
        const std::string out = dir + "/deep/out";
        fs::remove_all(dir + "/deep");
        EXPECT_EQ(ExtractCabinet(cab, [&](const std::string& n) { return out + "/" + n; }), CabStatus::Corrupt)
            << name;
        EXPECT_FALSE(fs::exists(dir + "/deep/escape.txt")) << name;
        EXPECT_FALSE(fs::exists(dir + "/escape.txt")) << name;
        EXPECT_FALSE(fs::exists(out + "/ok.txt")) << name;  // refused before any entry
    }
}

// The checksums cover only the data: a damaged name or file count shows in
// the entries' own structure, and such a cabinet is refused before anything
// is written.
TEST(Cabinet, DamagedNamesAndCountsAreRefused) {
    const std::string dir = test::MakeTempDir("cab");
    ASSERT_TRUE(test::WriteFile(dir + "/f", "x"));
    const std::string cab = dir + "/good.CAB";
    ASSERT_EQ(WriteCabinet(cab, {{dir + "/f", "first.txt"}, {dir + "/f", "sub\\second.txt"}}), CabStatus::Ok);
    const std::string bytes = test::ReadFile(cab);
    // Names are stored uncompressed in the file entries, so the text can be found in the raw bytes
    // and serves as the anchor for the damage below.
    const size_t name = bytes.find("sub\\second.txt");
    ASSERT_NE(name, std::string::npos);
    auto with = [&](size_t at, char c) {
        std::string b = bytes;
        b[at] = c;
        return b;
    };
    // Byte 28 is the low byte of the header's file count. With two entries stored, a delta of 1
    // claims three and -1 claims one, while the entries themselves stay untouched.
    auto count = [&](int delta) {
        std::string b = bytes;
        b[28] = static_cast<char>(static_cast<unsigned char>(b[28]) + delta);
        return b;
    };
    // Each case changes one byte. The fixed part of a file entry is 16 bytes long with the folder
    // index at offset 8, hence name - 8; index 5 is past the only folder. A NUL at the name's
    // first byte makes the name empty and leaves its other characters as stray bytes before the
    // data.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"control character in a name", with(name + 2, '\x01')},
        {"name cut by a NUL", with(name, '\0')},
        {"one entry more than written", count(1)},
        {"one entry less", count(-1)},
        {"folder index past the folders", with(name - 8, '\x05')},
        {"reserved field", with(4, '\x01')},
    };
    const std::string out = dir + "/out";
    for (const auto& c : cases) {
        ASSERT_TRUE(test::WriteFile(dir + "/bad.CAB", c.bytes));
        EXPECT_EQ(ExtractCabinet(dir + "/bad.CAB", [&](const std::string& n) { return out + "/" + n; }),
                  CabStatus::Corrupt)
            << c.what;
        // The first entry is intact in most of these cases, so even the folder's absence matters:
        // the whole list is checked before anything is created.
        EXPECT_FALSE(fs::exists(out)) << c.what;
    }
}

// A link below the target folder, made before the extraction, is never
// written through: the entry gives TargetFile, the link's target stays.
TEST(Cabinet, ALinkInTheTargetFolderIsNotWrittenThrough) {
    const std::string dir = test::MakeTempDir("cab");
    ASSERT_TRUE(test::WriteFile(dir + "/f", "new"));
    const std::string cab = dir + "/c.CAB";
    ASSERT_EQ(WriteCabinet(cab, {{dir + "/f", "sub\\x.bin"}}), CabStatus::Ok);
    const std::string out = dir + "/out", elsewhere = dir + "/elsewhere";
    fs::create_directories(out);
    fs::create_directories(elsewhere);
    // The link sits exactly where the entry's own folder would have to be made, so following it
    // would put x.bin into elsewhere.
    fs::create_directory_symlink(elsewhere, out + "/sub");
    const auto into = [&](const std::string& n) {
        std::string r = n;
        for (char& ch : r)
            if (ch == '\\') ch = '/';
        return out + "/" + r;
    };
    EXPECT_EQ(ExtractCabinet(cab, into, out), CabStatus::TargetFile);
    EXPECT_FALSE(fs::exists(elsewhere + "/x.bin"));
    // A target outside the root is refused too; without links it extracts.
    fs::remove(out + "/sub");
    // Only the link was removed, not the folder it pointed to. With no link in the way, the
    // refusal here can come only from the target lying beside the root instead of below it.
    EXPECT_EQ(ExtractCabinet(cab, [&](const std::string&) { return dir + "/x.bin"; }, out), CabStatus::TargetFile);
    EXPECT_FALSE(fs::exists(dir + "/x.bin"));
    ASSERT_EQ(ExtractCabinet(cab, into, out), CabStatus::Ok);
    EXPECT_EQ(test::ReadFile(out + "/sub/x.bin"), "new");
}

// The cabinet is written only onto a regular file or a new path: a link at
// its path keeps its target, a pipe there is not waited on.
TEST(Cabinet, TheCabinetIsNotWrittenThroughALinkOrIntoAPipe) {
    const std::string dir = test::MakeTempDir("cab");
    ASSERT_TRUE(test::WriteFile(dir + "/f", "x"));
    ASSERT_TRUE(test::WriteFile(dir + "/victim", "keep me"));
    fs::create_symlink(dir + "/victim", dir + "/link.CAB");
    EXPECT_EQ(WriteCabinet(dir + "/link.CAB", {{dir + "/f", "f"}}), CabStatus::CabFile);
    EXPECT_EQ(test::ReadFile(dir + "/victim"), "keep me");
    // Nothing reads from this pipe, so a plain blocking open for writing would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo((dir + "/pipe.CAB").c_str(), 0600), 0);
    EXPECT_EQ(WriteCabinet(dir + "/pipe.CAB", {{dir + "/f", "f"}}), CabStatus::CabFile);
    // A regular file is replaced whole, and no work file stays.
    ASSERT_TRUE(test::WriteFile(dir + "/old.CAB", "old"));
    ASSERT_EQ(WriteCabinet(dir + "/old.CAB", {{dir + "/f", "f"}}), CabStatus::Ok);
    EXPECT_TRUE(IsCabinet(dir + "/old.CAB"));
    int entries = 0;
    // rfind with position 0 tests for a prefix, and each match adds 1. The finished old.CAB has no
    // dot after its name, so it is not counted.
    for (const auto& e : fs::directory_iterator(dir)) entries += e.path().filename().string().rfind("old.CAB.", 0) == 0;
    EXPECT_EQ(entries, 0);
}

TEST(Cabinet, FileTimesAreStoredAsLocalTimeAndComeBack) {
    const std::string dir = test::MakeTempDir("cabtime");
    ASSERT_TRUE(test::WriteFile(dir + "/t.bin", "timed"));
    const char* oldTz = std::getenv("TZ");
    // Copied before setenv, because changing the variable may invalidate the text getenv returned.
    // Afterwards oldTz serves only to tell whether TZ was set at all.
    const std::string savedTz = oldTz ? oldTz : "";
    // In POSIX notation the sign is reversed: -9 means nine hours ahead of UTC. The zone has no
    // daylight saving, so the expected hour does not depend on the date.
    setenv("TZ", "JST-9", 1);
    tzset();
    // DOS times count in steps of two seconds, so a time on the full hour survives the round trip
    // exactly and can be compared for equality at the end.
    const time_t noonUtc = 1717243200;  // 2024-06-01 12:00:00 UTC, 21:00 in the zone
    const utimbuf times{noonUtc, noonUtc};
    ASSERT_EQ(utime((dir + "/t.bin").c_str(), &times), 0);
    const std::string cab = dir + "/t.CAB";
    // Packing and extraction both run under the changed zone, so 12:00 UTC is stored as 21:00 and
    // converted back. Their results are kept and asserted after TZ is restored, since a failing
    // ASSERT leaves the function at once.
    const CabStatus written = WriteCabinet(cab, {{dir + "/t.bin", "t.bin"}});
    const CabStatus extracted = ExtractCabinet(cab, [&](const std::string& n) { return dir + "/x/" + n; });
    struct stat info {};
    const int statResult = ::stat((dir + "/x/t.bin").c_str(), &info);
    if (oldTz)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    ASSERT_EQ(written, CabStatus::Ok);
    ASSERT_EQ(extracted, CabStatus::Ok);
    // The file entry's DOS time (after size, offset and folder): hour 21.
    const std::string bytes = test::ReadFile(cab);
    // Offset 16 of the header holds the little-endian position of the first file entry. Its low
    // two bytes are enough for a cabinet this small.
    const std::size_t firstFile = static_cast<unsigned char>(bytes[16]) | static_cast<unsigned char>(bytes[17]) << 8;
    const unsigned dosTime = static_cast<unsigned char>(bytes[firstFile + 12]) |
                             static_cast<unsigned char>(bytes[firstFile + 13]) << 8;
    // The top five bits hold the hour: 21:00:00 is stored as 21 << 11, or 43008. Storing UTC
    // instead would give 12.
    EXPECT_EQ(dosTime >> 11, 21u);
    ASSERT_EQ(statResult, 0);
    EXPECT_EQ(info.st_mtime, noonUtc);
}

}  // namespace
}  // namespace plat
