/*
 * Checks the CRC-32 and file-sum functions against an independent reference and real files in a
 * scratch folder. The CRC tests feed the same bytes to the library and to a slow bit-by-bit
 * version, on disk and in memory, over lengths that end at different points of a block. The last
 * test writes a list of sums, then checks unchanged and altered contents against it.
 */
#include "platform/base/FileSums.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// The plain bit-wise CRC-32 (reflected 0xEDB88320), the reference the
// table-driven one must reproduce.
uint32_t ReferenceCrc(const std::vector<unsigned char>& data) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) {
        c ^= b;
        // The low bit leaves first. For c = 3 the bit is 1, so the step gives 0xEDB88320 ^ 1 =
        // 0xEDB88321.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// The destructor deletes by name, and rmdir removes only an empty folder, so a test that writes
// another file name must add it to the list there.
struct TempFolder {
    std::string dir;
    TempFolder() {
        char tmpl[] = "/tmp/filesums-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~TempFolder() {
        for (const char* n : {"a.bin", "sums"}) std::remove((dir + "/" + n).c_str());
        rmdir(dir.c_str());
    }
    std::string Write(const std::string& name, const std::vector<unsigned char>& data) const {
        const std::string path = dir + "/" + name;
        // The unnamed stream closes at the end of this statement, so the bytes are flushed before
        // the path is returned. Opening truncates, which lets a test reuse one name for shorter
        // data.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()),
                                                    static_cast<std::streamsize>(data.size()));
        return path;
    }
};

}  // namespace

// Lengths around the eight-byte steps and across the read buffer's end.
TEST(FileSums, CrcOfFilesOfManyLengths) {
    TempFolder t;
    uint32_t crc = 0;
    uint64_t size = 0;
    ASSERT_TRUE(plat::FileCrc32(t.Write("a.bin", {'1', '2', '3', '4', '5', '6', '7', '8', '9'}), &crc, &size));
    // The published CRC-32 check value for the digits 1 to 9, so the result does not rest on the
    // reference function alone.
    EXPECT_EQ(crc, 0xCBF43926u);
    EXPECT_EQ(size, 9u);

    std::mt19937 rng(7);
    for (size_t n : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{15}, size_t{17}, size_t{1} << 20,
                     (size_t{1} << 20) + 13, 3 * (size_t{1} << 20) - 5}) {
        std::vector<unsigned char> data(n);
        for (unsigned char& b : data) b = static_cast<unsigned char>(rng());
        ASSERT_TRUE(plat::FileCrc32(t.Write("a.bin", data), &crc, &size));
        EXPECT_EQ(crc, ReferenceCrc(data)) << n;
        EXPECT_EQ(size, n);
    }
    EXPECT_FALSE(plat::FileCrc32(t.dir + "/missing.bin", &crc, &size));
}

// In memory, every length up to a few folding blocks of either width and
// from odd addresses.
TEST(FileSums, CrcInMemory) {
    std::mt19937 rng(11);
    std::vector<unsigned char> data(1100);
    for (unsigned char& b : data) b = static_cast<unsigned char>(rng());
    for (size_t offset : {size_t{0}, size_t{3}})
        for (size_t n = 0; n + offset <= data.size(); ++n) {
            // The reference gets a copy, while Crc32 reads in place to keep the odd start address.
            const std::vector<unsigned char> part(data.begin() + static_cast<std::ptrdiff_t>(offset),
                                                  data.begin() + static_cast<std::ptrdiff_t>(offset + n));
            ASSERT_EQ(plat::Crc32(data.data() + offset, n), ReferenceCrc(part)) << offset << " " << n;
        }
}

TEST(FileSums, CheckAgainstTheList) {
    TempFolder t;
    const std::string path = t.Write("a.bin", std::vector<unsigned char>(100000, 0x5A));
    ASSERT_TRUE(plat::WriteFileSums(t.dir, "sums", {"a.bin"}));
    EXPECT_EQ(plat::CheckFileSum(path, "sums"), plat::FileSumCheck::Match);
    EXPECT_EQ(plat::CheckFileSum(path, "absent"), plat::FileSumCheck::Unlisted);
    std::vector<unsigned char> changed(100000, 0x5A);
    EXPECT_EQ(plat::CheckFileSum(path, "sums", changed.data(), changed.size()), plat::FileSumCheck::Match);
    EXPECT_EQ(plat::CheckFileSum(path, "sums", changed.data(), changed.size() - 1), plat::FileSumCheck::Mismatch);
    changed[99999] = 0x5B;  // same size, one bit differs
    // The file on disk still matches here, so the verdict must come from the bytes passed in.
    EXPECT_EQ(plat::CheckFileSum(path, "sums", changed.data(), changed.size()), plat::FileSumCheck::Mismatch);
    t.Write("a.bin", changed);
    EXPECT_EQ(plat::CheckFileSum(path, "sums"), plat::FileSumCheck::Mismatch);
}
