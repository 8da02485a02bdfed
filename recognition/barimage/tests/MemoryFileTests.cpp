/*
 * Exercises CMemoryFile, a byte buffer with one position that read, write, gets and seek work
 * from. Bad arguments and file errors are thrown as plain LONG status codes, which Thrown turns
 * into a return value, while a seek outside the content just returns -1. Loading and saving go
 * through real files in a temporary folder.
 */
#include "recognition/barimage/ImpStatus.h"
#include "recognition/barimage/MemoryFile.h"

#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

LONG Thrown(const std::function<void()>& f) {
    try {
        f();
    } catch (LONG status) {
        return status;
    }
    return 0;
}

TEST(MemoryFile, WritesReadsAndSeeks) {
    CMemoryFile f("0123456789", 10);
    EXPECT_EQ(f.size(), 10u);
    // Writing five bytes at position 2 ends the content at 7, so the old bytes 7 to 9 are dropped
    // rather than kept behind the new ones.
    EXPECT_EQ(f.seek(2), 2);
    EXPECT_EQ(f.write("abcde", 5), 5u);
    EXPECT_EQ(f.size(), 7u);  // the content ends after the write
    EXPECT_EQ(std::string(f.begin(), f.size()), "01abcde");
    EXPECT_EQ(f.seek(11), -1);
    EXPECT_EQ(f.seek(-1), -1);
    EXPECT_EQ(f.seek(1), 1);
    char buf[8] = {};
    EXPECT_EQ(f.read(buf, 3), 3u);
    EXPECT_STREQ(buf, "1ab");
    EXPECT_EQ(f.read(buf, 0), 0u);
    f.push_back('!');
    EXPECT_EQ(f.size(), 8u);
    // The earlier read stopped at position 4 of "01abcde!", so four bytes are left even though
    // eight are asked for.
    EXPECT_EQ(f.read(buf, 8), 4u);  // the position did not move with push_back
    EXPECT_EQ(f.read(buf, 8), 0u);
    f.clear();
    EXPECT_EQ(f.size(), 0u);
    EXPECT_EQ(Thrown([&] { f.write(nullptr, 1); }), static_cast<LONG>(IMP_E_PARAM));
    EXPECT_EQ(Thrown([&] { f.read(nullptr, 1); }), static_cast<LONG>(IMP_E_PARAM));
}

TEST(MemoryFile, ReadsLines) {
    CMemoryFile f;
    f.puts("one\ntwo\nlast");
    // puts leaves the position behind the text, so it has to go back before the lines can be read.
    f.seek(0);
    char line[16];
    EXPECT_STREQ(f.gets(line, 1), "");  // no room: nothing read
    EXPECT_STREQ(f.gets(line, sizeof line), "one\n");
    // Three bytes of room take two characters and the terminating zero; the next call goes on
    // inside the same line.
    EXPECT_STREQ(f.gets(line, 3), "tw");
    EXPECT_STREQ(f.gets(line, sizeof line), "o\n");
    EXPECT_STREQ(f.gets(line, sizeof line), "last");
    EXPECT_EQ(f.gets(line, sizeof line), nullptr);
    EXPECT_EQ(Thrown([&] { f.gets(nullptr, 4); }), static_cast<LONG>(IMP_E_PARAM));
}

TEST(MemoryFile, LoadsAndSaves) {
    const std::string dir = plat::test::MakeTempDir();
    CMemoryFile f("payload", 7);
    f.save((dir + "/a.bin").c_str());
    CMemoryFile g((dir + "/a.bin").c_str());
    EXPECT_EQ(std::string(g.begin(), g.size()), "payload");
    EXPECT_EQ(Thrown([&] { g.load((dir + "/missing").c_str()); }), static_cast<LONG>(IMP_E_READ));
    EXPECT_EQ(std::string(g.begin(), g.size()), "payload");  // kept
    EXPECT_EQ(Thrown([&] { g.load(""); }), static_cast<LONG>(IMP_E_PARAM));
    EXPECT_EQ(Thrown([&] { g.save((dir + "/no/such/dir").c_str()); }), static_cast<LONG>(IMP_E_WRITE));
    CMemoryFile empty;
    EXPECT_EQ(Thrown([&] { empty.save((dir + "/b.bin").c_str()); }), static_cast<LONG>(IMP_E_PARAM));
    // 128 MiB or more is refused (a sparse file).
    const std::string big = dir + "/big.bin";
    std::FILE* b = std::fopen(big.c_str(), "wb");
    ASSERT_NE(b, nullptr);
    // One byte written at the last offset makes the file exactly 134217728 bytes, the smallest
    // size that is refused.
    std::fseek(b, 134217728 - 1, SEEK_SET);
    std::fputc(0, b);
    std::fclose(b);
    EXPECT_EQ(Thrown([&] { g.load(big.c_str()); }), static_cast<LONG>(IMP_E_READ));

    CMemoryFile taken("xyz", 3);
    // After dismiss the object no longer owns its buffer. begin still returns it, and the caller
    // has to free it with release.
    taken.dismiss();
    char* content = taken.begin();
    EXPECT_EQ(std::string(content, 3), "xyz");
    CMemoryFile::release(content);
}

}  // namespace
