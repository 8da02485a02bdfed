/*
 * Writes small dictionary folders to disk, loads them with load_dictionary_set and checks the
 * codes, features and tables that come out. A DictionaryFolder is valid as constructed; a test may
 * then change or remove files before loading into a LoadedSet. In the results checked here 0 means
 * loaded, 4 a file that could not be opened and 6 content that was refused, and after a refusal
 * ExpectEmpty looks for leftover memory. read_management_file is also run alone on text in memory.
 * File numbers are positions in the folder's paths, so reordering those changes which file a case
 * damages.
 */
#include "ocr/base/DictionarySet.h"
#include "ocr/base/tests/DictionaryFiles.h"
#include "platform/base/FileSums.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ocrtest::DictionaryFolder;

// Frees the set when the scope ends, even when an ASSERT leaves the test early. It also runs after
// failed loads and after an explicit release, so release_dictionary_set has to accept a set that
// is already empty.
struct LoadedSet {
    // Zeroed because the release would otherwise act on indeterminate pointers if a test stopped
    // before loading.
    DictionarySet set{};
    ~LoadedSet() { release_dictionary_set(&set); }
};

// Nothing of a set stays allocated after a failure.
void ExpectEmpty(const DictionarySet& s) {
    EXPECT_EQ(s.code_list, nullptr);
    EXPECT_EQ(s.coarse_features, nullptr);
    EXPECT_EQ(s.detail_features, nullptr);
    EXPECT_EQ(s.record_buffer, nullptr);
    EXPECT_EQ(s.basic_index, nullptr);
    EXPECT_EQ(s.reduction_data[0], nullptr);
    EXPECT_EQ(s.bit_count_table, nullptr);
    EXPECT_EQ(s.index_table_1[0], nullptr);
    EXPECT_EQ(s.fast_match_table, nullptr);
}

TEST(DictionaryLoading, LoadsTheSetWithIndexReductionAndBasicRuns) {
    DictionaryFolder dic({0x8250, 0x8250, 0x8260}, {0x41, 0x42});
    LoadedSet l;
    l.set.has_sse2 = 1;
    ASSERT_EQ(load_dictionary_set(dic.Pointers().data(), 7, &l.set), 0u);
    const DictionarySet& s = l.set;
    ASSERT_EQ(s.code_count, 5u);
    const uint16_t codes[] = {0x8250, 0x8250, 0x8260, 0x41, 0x42};
    // Records are stored in loader order: the three basic ones first, then the two of USER1. USER2
    // is empty and adds none.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.code_list[i], codes[i]);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s.coarse_features) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s.detail_features) % 16, 0u);
    // Record 3 is the first user record, so this proves that user features follow the basic ones
    // without a gap: (0x41 + 1) & 0x7F is 0x42.
    EXPECT_EQ(s.coarse_features[3 * 16 + 1], (0x41 + 1) & 0x7F);
    // Last record, sixth detail value: 0x42 is 66, and 66 * 3 + 5 = 203, which leaves 29 modulo
    // 58.
    EXPECT_EQ(s.detail_features[4 * 288 + 5], (0x42 * 3 + 5) % 58);
    // Runs of equal codes: {A,0,0,0}, {A,1,1,0}, {B,0,2,1}.
    const BasicIndexEntry want[] = {{0x8250, 0, 0, 0}, {0x8250, 1, 1, 0}, {0x8260, 0, 2, 1}};
    // The second field restarts at 0 with each new code, the third is the record number and the
    // fourth counts distinct codes. 0x8260 is the first of its run, in record 2, and the second
    // code, hence 0, 2, 1.
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(s.basic_index[i], nullptr);
        EXPECT_EQ(std::memcmp(s.basic_index[i], &want[i], sizeof(BasicIndexEntry)), 0) << i;
    }
    // A block holds start and end pairs; MOJI_NUM fills pair 0 as 0 to count, and KANJI is pair
    // 12.
    EXPECT_EQ(s.category_blocks[0][1], 3);
    EXPECT_EQ(s.category_blocks[0][2 * 12], 0);  // KANJI start
    EXPECT_EQ(s.category_blocks[0][2 * 12 + 1], 3);
    EXPECT_EQ(s.category_blocks[1][1], 2);
    EXPECT_EQ(s.index_loaded, 1u);
    EXPECT_EQ(s.index_words, 2u);
    // Buckets of width 2 over 256 values give 128 per section.
    EXPECT_EQ(s.bucket_counts[15], 128);
    // The last word of the whole index, 0xF17F1, so a slip in the section, table, bucket or word
    // stride would show here.
    EXPECT_EQ(s.index_table_2[15][127][1], static_cast<uint32_t>(15 << 16 | 1 << 12 | 127 << 4 | 1));
    EXPECT_EQ(s.bit_count_table[0xFFFF], 16);
    EXPECT_EQ(s.bit_count_table[0x0101], 2);
    EXPECT_EQ(s.reduction_loaded, 1u);
    // The first and last of 4608 big-endian values; a negative and a positive one together catch a
    // wrong byte order or a lost sign.
    EXPECT_EQ(s.reduction_data[0][0], -2000);
    EXPECT_EQ(s.reduction_data[0][4607], 4607 - 2000);
    EXPECT_EQ(s.record_buffer, nullptr);
    EXPECT_EQ(s.fast_match_table, nullptr);  // only without SSE2
}

TEST(DictionaryLoading, OptionalFilesAndTheFastMatchTable) {
    DictionaryFolder dic;
    auto p = dic.Pointers();
    // Null paths for the reduction table and category index are allowed: the load succeeds and
    // only the loaded flags stay 0.
    p[0] = nullptr;
    p[1] = nullptr;
    LoadedSet l;
    l.set.has_sse2 = 0;
    ASSERT_EQ(load_dictionary_set(p.data(), 7, &l.set), 0u);
    EXPECT_EQ(l.set.index_loaded, 0u);
    EXPECT_EQ(l.set.reduction_loaded, 0u);
    EXPECT_EQ(l.set.bit_count_table, nullptr);
    ASSERT_NE(l.set.fast_match_table, nullptr);
    // Word 0 of record 0: four clipped values, guard bits set.
    const uint8_t* d = l.set.detail_features;
    // Each value takes 6 bits with a guard bit above it, at bits 27, 20, 13 and 6. The test
    // features stay below 58, so they fit. For code 0x8250 the first four are 30, 31, 32 and 33,
    // which gives 0x0BD7F061.
    const uint32_t w0 = 0x08102040u | uint32_t{d[0]} << 21 | uint32_t{d[1]} << 14 | uint32_t{d[2]} << 7 | d[3];
    EXPECT_EQ(l.set.fast_match_table[0], w0);
}

TEST(DictionaryLoading, ManagementFileForms) {
    const struct {
        const char* name;
        const char* text;
        bool basic;
        uint32_t result;
        int kanjiStart, kanjiEnd, count;
    } cases[] = {
        {"basic keyword", "BASICKANRIFILE\nMOJI_NUM 12\n", true, 0, 0, 0, 12},
        {"user keyword as basic", "USERKANRIFILE\nMOJI_NUM 1\n", true, 6, 0, 0, 0},
        {"leading blanks, tabs, CR", "  BASICKANRIFILE\r\nMOJI_NUM\t4\r\nKANJI\t1 3\r\n", true, 0, 1, 3, 4},
        {"key with one value", "BASICKANRIFILE\nMOJI_NUM 2\nKANJI 1\n", true, 6, 0, 0, 0},
        {"unknown name skipped", "USERKANRIFILE\nOTHER 1 2\nMOJI_NUM 3\n", false, 0, 0, 0, 3},
        {"empty first line", "\nMOJI_NUM 3\n", true, 6, 0, 0, 0},
        {"empty file", "", true, 6, 0, 0, 0},
        {"line without a name", "BASICKANRIFILE\n\nMOJI_NUM 3\n", true, 6, 0, 0, 0},
        {"MOJI_NUM without value", "BASICKANRIFILE\nMOJI_NUM\n", true, 6, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // fmemopen may refuse a length of zero, so the empty case uses an empty temporary file.
        // The const_cast is harmless because the stream is opened for reading only.
        std::FILE* f = std::strlen(c.text) ? fmemopen(const_cast<char*>(c.text), std::strlen(c.text), "rb")
                                           : std::tmpfile();
        ASSERT_NE(f, nullptr);
        uint16_t block[kCategoryBlockWords];
        EXPECT_EQ(read_management_file(f, c.basic, block), c.result) << c.name;
        std::fclose(f);
        // The block is compared only after a success; the zeros in the failing rows are
        // placeholders.
        if (c.result != 0) continue;
        EXPECT_EQ(block[0], 0) << c.name;
        EXPECT_EQ(block[1], c.count) << c.name;
        EXPECT_EQ(block[24], c.kanjiStart) << c.name;
        EXPECT_EQ(block[25], c.kanjiEnd) << c.name;
    }
    // Only 26 lines after the keyword are read.
    std::string text = "BASICKANRIFILE\n";
    for (int i = 0; i < 26; ++i) text += "X 1 1\n";
    text += "MOJI_NUM 9\n";
    std::FILE* f = fmemopen(text.data(), text.size(), "rb");
    uint16_t block[kCategoryBlockWords];
    EXPECT_EQ(read_management_file(f, true, block), 0u);
    EXPECT_EQ(block[1], 0);
    std::fclose(f);
}

TEST(DictionaryLoading, MalformedFilesGiveTheirCodesAndLeaveNothing) {
    // Each row replaces one file of a valid set with the codes 1, 1, 2, so the result can only
    // come from that file. In "basic one record short" the third record needs 306 bytes and finds
    // 100; the reduction table needs 4608 * 2 = 9216 bytes and gets 9215.
    const struct {
        const char* name;
        int file;
        std::string bytes;
        uint32_t result;
    } cases[] = {
        {"basic with 100 trailing bytes", 2, ocrtest::DictionaryBytes("BASICDICFILE", {1, 1, 2}, 100), 0},
        {"basic one record short", 2, ocrtest::DictionaryBytes("BASICDICFILE", {1, 2}, 100), 6},
        {"basic shorter than its header", 2, "BASIC", 6},
        {"basic keyword wrong", 2, ocrtest::DictionaryBytes("BASICDICFILX", {1, 1, 2}), 6},
        {"user header keyword cut", 4, ocrtest::DictionaryBytes("USERDICFILE3", {1}), 6},
        {"user record cut", 4, ocrtest::DictionaryBytes("USERDICFILE30", {1}).substr(0, 100), 6},
        {"basic management wrong keyword", 3, "USERKANRIFILE\nMOJI_NUM 3\n", 6},
        {"index bucket width 0", 1, ocrtest::CategoryIndexBytes(2, 2, 3) + std::string("\x02\x00\x00\x00", 4), 6},
        {"index cut in section 5", 1, ocrtest::CategoryIndexBytes(2, 2, 5), 6},
        {"index word counts differ", 1, ocrtest::CategoryIndexBytes(2, 2, 1) + ocrtest::CategoryIndexBytes(3, 2, 15),
         6},
        {"reduction one byte short", 0, ocrtest::ReductionBytes().substr(0, 9215), 6},
        // Ranges past their dictionary's count (the classifier once read
        // past the templates) or reversed.
        {"range past MOJI_NUM", 3, ocrtest::ManagementText("BASICKANRIFILE", 3, "KANJI 0 4\n"), 6},
        {"range far past MOJI_NUM", 3, ocrtest::ManagementText("BASICKANRIFILE", 3, "NUM_F 60000 65535\n"), 6},
        {"range reversed", 3, ocrtest::ManagementText("BASICKANRIFILE", 3, "KANJI 2 1\n"), 6},
        {"user range past MOJI_NUM", 5, ocrtest::ManagementText("USERKANRIFILE", 1, "YOKO_ALL 0 2\n"), 6},
        {"range up to MOJI_NUM", 3, ocrtest::ManagementText("BASICKANRIFILE", 3, "KANJI 1 3\n"), 0},
        {"index bit sets too short", 1, ocrtest::CategoryIndexBytes(0, 2), 6},
    };
    for (const auto& c : cases) {
        DictionaryFolder dic({1, 1, 2});
        dic.Write(c.file, c.bytes);
        LoadedSet l;
        l.set.has_sse2 = 1;
        EXPECT_EQ(load_dictionary_set(dic.Pointers().data(), 7, &l.set), c.result) << c.name;
        if (c.result != 0) ExpectEmpty(l.set);
    }
    // Files that cannot be opened: management first, then dictionaries, then the index.
    for (int file : {1, 3, 4, 7}) {
        // Without a checksum list a missing file answers 4; a missing file that is listed answers
        // 6, as checked further down.
        DictionaryFolder dic;
        std::remove(dic.paths[file].c_str());
        LoadedSet l;
        EXPECT_EQ(load_dictionary_set(dic.Pointers().data(), 7, &l.set), 4u) << file;
        ExpectEmpty(l.set);
    }
    // A file named by the checksum list beside it must match the list; a
    // file it does not name, or a folder without a list, is not checked.
    // The files the loader reads itself are checked from the copy it reads:
    // a listed dictionary, management or index file that differs, or a
    // listed one that is missing, refuses the set too.
    {
        const std::vector<std::string> listed{"3all_reduceM.cix", "3all_reduceM.dic", "3all_reduceM.mag"};
        // The replacements keep to the file formats and fit three records, so the refusal has to
        // come from the checksum and not from the parser.
        const struct {
            const char* name;
            int file;
            std::string bytes;  // empty: the file is removed
        } damaged[] = {
            {"index", 1, ocrtest::CategoryIndexBytes(2, 4)},
            {"basic dictionary", 2, ocrtest::DictionaryBytes("BASICDICFILE", {1, 1, 3})},
            {"management file", 3, ocrtest::ManagementText("BASICKANRIFILE", 3, "KANJI 0 2\n")},
            {"missing basic dictionary", 2, ""},
        };
        for (const auto& c : damaged) {
            DictionaryFolder dic({1, 1, 2});
            // The sums must be taken before the damage below, or the list would describe the
            // damaged file and the load would pass.
            ASSERT_TRUE(plat::WriteFileSums(dic.dir, kDictionarySumsList, listed));
            if (c.bytes.empty())
                std::remove(dic.paths[static_cast<size_t>(c.file)].c_str());
            else
                dic.Write(c.file, c.bytes);
            LoadedSet l;
            l.set.has_sse2 = 1;
            EXPECT_EQ(load_dictionary_set(dic.Pointers().data(), 7, &l.set), 6u) << c.name;
            ExpectEmpty(l.set);
        }
    }
    {
        DictionaryFolder dic({1, 1, 2});
        ASSERT_TRUE(plat::WriteFileSums(dic.dir, kDictionarySumsList, {"3all_reduceM.evc", "3all_reduceM.dic"}));
        LoadedSet good;
        good.set.has_sse2 = 1;
        EXPECT_EQ(load_dictionary_set(dic.Pointers().data(), 7, &good.set), 0u);
        release_dictionary_set(&good.set);
        std::string evc = ocrtest::ReductionBytes();
        // Flips one bit and keeps the length, so only the checksum can notice. Offset 2930 is the
        // high byte of value 1465, which turns from -535 into -4631.
        evc[2930] = static_cast<char>(evc[2930] ^ 0x10);
        dic.Write(0, evc);
        LoadedSet l;
        l.set.has_sse2 = 1;
        EXPECT_EQ(load_dictionary_set(dic.Pointers().data(), 7, &l.set), 6u);
        ExpectEmpty(l.set);
        dic.Write(4, ocrtest::DictionaryBytes("USERDICFILE30", {0x42}));  // not listed: read as it is
        // Restores the listed bytes so that the sum matches again. The replaced USER1.dic still
        // holds one record, as its management file says.
        dic.Write(0, ocrtest::ReductionBytes());
        // Loads into the set that was just refused, so a failed load must leave it fit for another
        // try.
        EXPECT_EQ(load_dictionary_set(dic.Pointers().data(), 7, &l.set), 0u);
    }
    // A dictionary the mask leaves out need not exist.
    DictionaryFolder dic;
    // Mask 3 selects the basic and first user dictionaries; bit 2, which stands for USER2, is
    // clear, so its missing file is not an error.
    std::remove(dic.paths[6].c_str());
    LoadedSet l;
    EXPECT_EQ(load_dictionary_set(dic.Pointers().data(), 3, &l.set), 0u);
}

}  // namespace
