/*
 * Builds small classifier files in memory, writes them to a temporary folder and checks what the
 * loaders accept, how they order the data and what they leave behind after a refusal. Damaged
 * variants are made by changing single fields of a good MQDF file, so the byte layout in the
 * builder must agree with the offsets used in the tests. The remaining tests compare the packed
 * distance with a plain sum and check that the bigram tables are released.
 */
#include "ocr/Lineexe/BigramTable.h"
#include "ocr/base/FastDetailMatch.h"
#include "ocr/base/MqdfParams.h"
#include "ocr/base/ReductionTable.h"
#include "ocr/base/DictionarySet.h"
#include "ocr/base/TrackedAlloc.h"
#include "ocr/base/tests/DictionaryFiles.h"
#include "platform/base/FileSums.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using ocrtest::PutU16;
using ocrtest::PutU32;

// An MQDF file with the given codes, 288 dimensions and k axes each.
std::string MqdfBytes(const std::vector<uint16_t>& codes, int k, int dimension = 288) {
    // The header is 16 bytes: base variance, category count, eigenvalue scale and eigenvector
    // scale. Each category then holds a code and a dimension of two bytes each, one mean byte per
    // dimension, a two-byte axis count, the eigenvalues and finally the eigenvectors, axis after
    // axis.
    std::string s;
    const float sigma = 2.5f;
    uint32_t bits;
    std::memcpy(&bits, &sigma, 4);
    PutU32(s, bits);
    PutU32(s, static_cast<uint32_t>(codes.size()));
    PutU32(s, 100);
    PutU32(s, 1000);
    for (uint16_t code : codes) {
        PutU16(s, code);
        PutU16(s, static_cast<uint16_t>(dimension));
        // The mask keeps the means within 0 to 63 and makes them depend on the code, so a mean
        // that ends up with the wrong category shows.
        for (int d = 0; d < dimension; ++d) s += static_cast<char>((code + d) & 0x3F);
        PutU16(s, static_cast<uint16_t>(k));
        for (int j = 0; j < k; ++j) PutU16(s, static_cast<uint16_t>(500 + j));
        // The negative values wrap in the cast and must come back as signed numbers; j runs on
        // across the axes.
        for (int j = 0; j < k * dimension; ++j) PutU16(s, static_cast<uint16_t>(-j));
    }
    return s;
}

// The bytes with header word i replaced.
std::string WithWord(std::string bytes, int i, uint32_t v) {
    // The low byte goes first: 0x7FC00000 is stored as 00 00 C0 7F.
    for (int k = 0; k < 4; ++k) bytes[static_cast<size_t>(4 * i + k)] = static_cast<char>((v >> (8 * k)) & 0xFF);
    return bytes;
}

std::string Write(const std::string& bytes) {
    // The fixed name matters to the checksum test, which lists the file as file.bin.
    const std::string path = plat::test::MakeTempDir("cls") + "/file.bin";
    plat::test::WriteFile(path, bytes);
    return path;
}

TEST(MqdfParams, LoadsSortsAndKeepsAFallbackOfCodeZeroLast) {
    MqdfParams set;
    ASSERT_EQ(mqdf_load_params(Write(MqdfBytes({0x50, 0x20, 0x40, 0}, 2)).c_str(), &set), 0u);
    ASSERT_EQ(set.category_count, 4);
    EXPECT_FLOAT_EQ(set.base_variance, 2.5f);
    EXPECT_EQ(set.eigenvalue_scale, 100);
    EXPECT_EQ(set.eigenvector_scale, 1000);
    EXPECT_EQ(set.categories[0].code, 0x20);
    EXPECT_EQ(set.categories[1].code, 0x40);
    EXPECT_EQ(set.categories[2].code, 0x50);
    EXPECT_EQ(set.categories[3].code, 0);
    // The mean has to move together with its code in the sort: here it is 0x21, while the category
    // that came first in the file would give 0x11.
    EXPECT_EQ(set.categories[0].mean[1], (0x20 + 1) & 0x3F);
    EXPECT_EQ(set.categories[2].eigenvalues[1], 501);
    EXPECT_EQ(set.categories[2].eigenvectors[288 + 1], -(288 + 1));
    mqdf_free_params(&set);
    EXPECT_EQ(set.categories, nullptr);
    // A second release of the same set has to be harmless.
    mqdf_free_params(&set);

    ASSERT_EQ(mqdf_load_params(Write(MqdfBytes({}, 0)).c_str(), &set), 0u);
    EXPECT_EQ(set.category_count, 0);
    EXPECT_NE(set.categories, nullptr);  // loaded, though empty
    mqdf_free_params(&set);
    ASSERT_EQ(mqdf_load_params(Write(MqdfBytes({7}, 0)).c_str(), &set), 0u);
    EXPECT_EQ(set.categories[0].axis_count, 0);
    mqdf_free_params(&set);
}

TEST(MqdfParams, RefusesFilesThatEndEarlyOrLie) {
    const std::string good = MqdfBytes({1, 2}, 3);
    std::string hugeCount = good;
    // Bytes 4 to 7 are the category count, which becomes 0x7FFFFFFF.
    hugeCount[4] = hugeCount[5] = hugeCount[6] = '\xFF';
    hugeCount[7] = '\x7F';
    std::string hugeAxes = MqdfBytes({1}, 0);
    // The offset skips the header, the first category's code and dimension, and its 288 means. It
    // reaches the axis count, which becomes 65535 in a file that ends right there.
    hugeAxes[16 + 4 + 288] = hugeAxes[16 + 4 + 289] = '\xFF';
    const struct {
        const char* name;
        std::string bytes;
        uint32_t result;
    } cases[] = {
        {"header cut", good.substr(0, 10), 0x20006},
        {"eigenvectors cut", good.substr(0, good.size() - 1), 0x20006},
        {"count beyond the file", hugeCount, 0x20006},
        {"axis count beyond the file", hugeAxes, 0x20006},
        {"dimension other than 288", MqdfBytes({1}, 1, 16), 0x20006},
        {"a byte after the last category", good + std::string(1, '\0'), 0x20006},
        {"base variance NaN", WithWord(good, 0, 0x7FC00000), 0x20006},
        {"base variance infinite", WithWord(good, 0, 0x7F800000), 0x20006},
        {"base variance 0", WithWord(good, 0, 0), 0x20006},
        {"base variance negative", WithWord(good, 0, 0xC0200000), 0x20006},
        {"eigenvalue scale 0", WithWord(good, 2, 0), 0x20006},
        {"eigenvector scale 0", WithWord(good, 3, 0), 0x20006},
        {"eigenvector scale negative", WithWord(good, 3, 0xFFFFFFFF), 0x20006},
    };
    // Every refusal must leave the set empty, with no partly loaded categories for the caller to
    // release.
    for (const auto& c : cases) {
        MqdfParams set;
        EXPECT_EQ(mqdf_load_params(Write(c.bytes).c_str(), &set), c.result) << c.name;
        EXPECT_EQ(set.categories, nullptr) << c.name;
        EXPECT_EQ(set.category_count, 0) << c.name;
    }
    MqdfParams set;
    EXPECT_EQ(mqdf_load_params("/nonexistent/file.mqdf", &set), 0x20004u);
    // A file the checksum list beside it names must match the list.
    const std::string path = Write(good);
    const std::string folder = path.substr(0, path.rfind('/'));
    ASSERT_TRUE(plat::WriteFileSums(folder, kDictionarySumsList, {"file.bin"}));
    EXPECT_EQ(mqdf_load_params(path.c_str(), &set), 0u);
    mqdf_free_params(&set);
    std::string flipped = good;
    // Byte 100 lies among the first category's means, and the flipped bit only turns 17 into 16.
    // The file stays well formed, so just the checksum can refuse it.
    flipped[100] = static_cast<char>(flipped[100] ^ 1);
    plat::test::WriteFile(path, flipped);
    EXPECT_EQ(mqdf_load_params(path.c_str(), &set), 0x20006u);
    EXPECT_EQ(set.categories, nullptr);
}

TEST(ReductionTable, ReadsBigEndianValuesAndRefusesAShortFile) {
    DictionarySet set{};
    EXPECT_EQ(reduction_load_table(Write(ocrtest::ReductionBytes()).c_str(), &set), 0u);
    ASSERT_NE(set.reduction_data[0], nullptr);
    EXPECT_EQ(set.reduction_data[0][1], 1 - 2000);
    // The loader allocates the values and the caller frees them, so each successful load here is
    // paired with a release.
    OCR_FREE(set.reduction_data[0]);
    // Unlike the MQDF loader, this one accepts extra bytes at the end.
    EXPECT_EQ(reduction_load_table(Write(ocrtest::ReductionBytes() + "xyz").c_str(), &set), 0u);
    OCR_FREE(set.reduction_data[0]);
    // The table is 16 by 288 values of two bytes, 9216 bytes in all, so this file is one byte
    // short.
    EXPECT_EQ(reduction_load_table(Write(ocrtest::ReductionBytes().substr(0, 9215)).c_str(), &set), 6u);
    EXPECT_EQ(set.reduction_data[0], nullptr);
    EXPECT_EQ(reduction_load_table("/nonexistent/r.evc", &set), 4u);
}

TEST(FastDetailMatch, EqualsTheCityBlockDistanceOfClippedValues) {
    uint8_t templ[2 * 288], input[288];
    for (int i = 0; i < 288; ++i) {
        templ[i] = 0;
        // Both formulas stay below 58, so clipping at 63 plays no part in the comparison with the
        // plain sum.
        templ[288 + i] = static_cast<uint8_t>((i * 7) % 58);
        input[i] = static_cast<uint8_t>((i * 13) % 58);
    }
    uint32_t* table = nullptr;
    ASSERT_EQ(fast_detail_match_alloc(&table, templ, 2), 0);
    // 72 words of four bytes hold the 288 values.
    uint32_t packed[72];
    uint8_t full[288];
    std::memset(full, 63, sizeof(full));
    fast_detail_pack(packed, full);
    EXPECT_EQ(fast_detail_distance(table, packed), 288 * 63);
    full[0] = 100;  // counts as 63
    fast_detail_pack(packed, full);
    EXPECT_EQ(fast_detail_distance(table, packed), 288 * 63);
    fast_detail_pack(packed, templ + 288);
    // Each template takes 72 words of the table, so the second one starts at table + 72.
    EXPECT_EQ(fast_detail_distance(table + 72, packed), 0);
    fast_detail_pack(packed, input);
    int want = 0;
    for (int i = 0; i < 288; ++i) want += std::abs(templ[288 + i] - input[i]);
    EXPECT_EQ(fast_detail_distance(table + 72, packed), want);
    fast_detail_match_free(table);
    fast_detail_match_free(nullptr);
}

TEST(BigramTables, EndReleasesBothSlots) {
    EXPECT_EQ(yobl_ocr_end_bigram(), 0);  // nothing loaded
    auto* t = static_cast<BigramTable*>(OCR_CALLOC(1, sizeof(BigramTable)));
    t->entry_count = 2;
    t->entries = static_cast<BigramEntry*>(OCR_CALLOC(2, sizeof(BigramEntry)));
    // Entry 0 keeps the null successor list left by the zeroed allocation, so the release meets an
    // entry with a list and one without.
    t->entries[1].successors = static_cast<BigramSuccessor*>(OCR_CALLOC(3, sizeof(BigramSuccessor)));
    // From here the global slot owns the table and everything below it; the test must not free t
    // itself.
    bigram_forward_table = t;
    // The second table has no entries at all, and its entry pointer is null.
    bigram_backward_table = static_cast<BigramTable*>(OCR_CALLOC(1, sizeof(BigramTable)));
    EXPECT_EQ(yobl_ocr_end_bigram(), 0);
    EXPECT_EQ(bigram_forward_table, nullptr);
    EXPECT_EQ(bigram_backward_table, nullptr);
}

}  // namespace
